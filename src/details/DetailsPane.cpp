/*
 * Connects a tree view and its DetailsListModel to a DetailsReader that reads files on its own
 * thread. FillDetailsList numbers each request. The reader's result comes back as a
 * DetailsReadEvent posted to this object. event() passes it to showResult, which shows it only if
 * its number is still the newest and a fill is still pending. A single-shot timer blanks the list
 * when a read takes longer than kStaleMs. showNoFileSelected and clear bump the number so that
 * late results are ignored. The four pop-up commands copy or save the model's list, run through
 * hooks.runCommand when that hook is set.
 */
#include "DetailsPane.h"

#include "details/DetailsListModel.h"
#include "details/DetailsReader.h"
#include "platform/FileWriting.h"
#include "platform/system/ThreadHandOver.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QTreeView>

namespace details {

namespace {

// How long a fill may keep the previous file's details on show.
constexpr int kStaleMs = 150;

// The static local is initialised once, so the reader thread that posts the event and this thread
// that checks it see the same registered type.
QEvent::Type detailsReadEventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

// A file's details, read on the reader's thread and posted to the pane.
// The event owns the list, so it is freed on the pane's thread, with the
// event, whether it was delivered or not.
class DetailsReadEvent : public QEvent
{
public:
    DetailsReadEvent(std::uint64_t request, QString fileName, DetailsList list)
        : QEvent(detailsReadEventType()), request(request), fileName(std::move(fileName)),
          list(std::move(list))
    {}
    // platform::handedOver is called here as well as in DetailsPane::event, so it is reached even
    // for an event that is dropped without being delivered.
    ~DetailsReadEvent() override { platform::handedOver(this); }

    const std::uint64_t request;
    const QString fileName;
    const DetailsList list;
};

} // namespace

DetailsPane::DetailsPane(QTreeView* view, DetailsListModel* model, DetailsPaneHooks hooks,
                         QObject* parent)
    : QObject(parent), m_view(view), m_model(model), m_hooks(std::move(hooks))
{
    // With single selection, selectedRowText only needs the first selected index. Users cannot
    // fold items because afterReset opens every group.
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setItemsExpandable(false);
    m_view->setExpandsOnDoubleClick(false);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenuDetails = new QMenu(m_view);
    PopupMenuDetails->setObjectName(QStringLiteral("PopupMenuDetails"));
    // Turns a member handler into a menu slot. When runCommand is set, the slot runs the handler
    // through it; otherwise it calls the handler directly.
    const auto command = [this](void (DetailsPane::*handler)()) {
        return [this, handler] {
            if (m_hooks.runCommand)
                m_hooks.runCommand([this, handler] { (this->*handler)(); });
            else
                (this->*handler)();
        };
    };
    PopupMenuDetails->addAction(QStringLiteral("Copy Value To Clipboard"), this,
                                command(&DetailsPane::CopyValueToClipboard1Click));
    PopupMenuDetails->addAction(QStringLiteral("Copy Name And Value To Clipboard"), this,
                                command(&DetailsPane::CopyNameAndValueToClipboard1Click));
    PopupMenuDetails->addAction(QStringLiteral("Copy Complete List To Clipboard"), this,
                                command(&DetailsPane::CopyAllToClipboard1Click));
    PopupMenuDetails->addAction(QStringLiteral("Save Complete List To File..."), this,
                                command(&DetailsPane::SaveCompleteListToFile1Click));
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // A scroll area reports customContextMenuRequested in viewport coordinates, so the
        // position is mapped from the viewport, not from the view.
        PopupMenuDetails->popup(m_view->viewport()->mapToGlobal(at));
    });

    m_stale.setSingleShot(true);
    m_stale.setInterval(kStaleMs);
    connect(&m_stale, &QTimer::timeout, this, [this] {
        // If the result has already been shown, m_filling is false and the list is left alone.
        // Blanking the list does not clear m_filling, so the late result is still shown when it
        // arrives. Meanwhile the file name is empty, so saving does nothing.
        if (m_filling) {
            DetailsList empty;
            m_model->setList(empty);
            afterReset();
        }
    });

    // Results come back on the reader's thread and are shown on this one.
    // The reader is joined before this object's QObject part goes, and Qt
    // drops what is still posted to it then.
    m_reader = std::make_unique<DetailsReader>(
        [this](std::uint64_t request, const QString& fileName, const DetailsList& list) {
            // Runs on the reader's thread. The event takes copies of the name and list so they
            // outlive this call.
            platform::postHandOver(this, new DetailsReadEvent(request, fileName, list));
        });
}

DetailsPane::~DetailsPane() = default;

void DetailsPane::FillDetailsList(const QString& fileName)
{
    m_filling = true;
    // The pre-increment gives each fill a new number. For example, filling A and then B sends
    // requests 1 and 2, and a late result for 1 fails the check in showResult.
    m_reader->request(++m_request, fileName);
    // Restarting the timer on every fill measures the stale delay from the newest request.
    m_stale.start();
}

bool DetailsPane::event(QEvent* event)
{
    // Called for every event, before the type is checked.
    platform::handedOver(event);
    if (event->type() != detailsReadEventType())
        return QObject::event(event);
    const auto* read = static_cast<const DetailsReadEvent*>(event);
    showResult(read->request, read->fileName, read->list);
    return true;
}

void DetailsPane::showResult(std::uint64_t request, const QString& fileName,
                             const DetailsList& list)
{
    // A result is shown only for the newest request and only while a fill is pending.
    if (request != m_request || !m_filling)
        return; // a newer fill or state has replaced it
    m_filling = false;
    m_stale.stop();
    m_model->setList(list, fileName);
    afterReset();
    Q_EMIT filled(fileName);
}

void DetailsPane::discardPendingFill()
{
    // The reader still finishes a request already taken, but its number no longer matches
    // m_request, so showResult drops it.
    ++m_request;
    m_filling = false;
    m_stale.stop();
}

void DetailsPane::showNoFileSelected()
{
    discardPendingFill();
    m_model->showNoFileSelected();
    afterReset();
}

void DetailsPane::clear()
{
    discardPendingFill();
    m_model->clearAll();
    afterReset();
}

void DetailsPane::afterReset()
{
    // Group headers use the whole width; groups are always open.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (m_model->isGroup(m_model->index(row, 0)))
            m_view->setFirstColumnSpanned(row, QModelIndex(), true);
    m_view->expandAll();
}

std::optional<QString> DetailsPane::selectedRowText(bool withCaption) const
{
    const QModelIndexList selected = m_view->selectionModel()->selectedIndexes();
    // rowAt returns null for a group header, so both copy commands do nothing while a header is
    // selected.
    const DetailsRow* row = selected.isEmpty() ? nullptr : m_model->rowAt(selected.front());
    if (!row)
        return std::nullopt;
    // A row without a value copies as empty text.
    return withCaption ? rowText(*row) : row->value.value_or(QString());
}

void DetailsPane::CopyValueToClipboard1Click()
{
    if (const auto text = selectedRowText(false))
        QGuiApplication::clipboard()->setText(*text);
}

void DetailsPane::CopyNameAndValueToClipboard1Click()
{
    if (const auto text = selectedRowText(true))
        QGuiApplication::clipboard()->setText(*text);
}

void DetailsPane::CopyAllToClipboard1Click()
{
    // Copies whatever the model holds, even a list that belongs to no file.
    QGuiApplication::clipboard()->setText(detailsText(m_model->list()));
}

void DetailsPane::SaveCompleteListToFile1Click()
{
    // The list is saved under the name of the picture it describes.
    const QString picture = m_model->fileName();
    // The name is empty for "No file selected.", after clear, and while the stale timer has
    // blanked the list. The command also does nothing when there is no hook to ask for a target.
    if (picture.isEmpty() || !m_hooks.askSaveFileName)
        return;
    const QString target = m_hooks.askSaveFileName(proposedDetailsFileName(picture));
    if (target.isEmpty())
        return;
    // The text is written as UTF-8.
    platform::writeFileAtomically(target, detailsText(m_model->list()).toUtf8());
}

QString proposedDetailsFileName(const QString& pictureFileName)
{
    const QFileInfo picture(pictureFileName);
    // absolutePath resolves a relative name against the current directory. For example,
    // "/pics/a.jpg" gives "/pics/a.jpg details.txt".
    return picture.absolutePath() + u'/' + picture.fileName() + QStringLiteral(" details.txt");
}

} // namespace details
