/*
 * Sets up the image list's report and thumbnail views and the details view (fonts, selection,
 * editing and sizing), and provides ListViewKeys, an event filter for the list views. The two list
 * setups take the caller's model and selection model, so one selection can be shared by both
 * views. The filter claims Select All and a plain Delete when Qt asks whether any widget wants the
 * key, so no window shortcut takes them. It then turns Delete and Return/Enter key presses into
 * the two callbacks it was built with.
 */
#include "ListViews.h"

#include "app/scaling/Fonts.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QTreeView>

namespace app {

void setUpReportView(QTreeView* view, QAbstractItemModel* model, QItemSelectionModel* selection)
{
    view->setFont(uiFont(13, false));
    view->setModel(model);
    view->setSelectionModel(selection);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setIconSize(QSize(16, 16));
    view->header()->setFont(uiFont(13, false));
    view->header()->setSectionsClickable(true);
    view->header()->setSectionsMovable(false);
    view->header()->setStretchLastSection(false);
    view->header()->setSortIndicatorShown(false);
    const int widths[] = {600, 100, 180, 180};
    for (int c = 0; c < 4; ++c)
        view->setColumnWidth(c, widths[c]);
}

void setUpThumbnailView(QListView* view, QAbstractItemModel* model, QItemSelectionModel* selection)
{
    view->setFont(uiFont(13, false));
    view->setModel(model);
    view->setSelectionModel(selection);
    view->setViewMode(QListView::IconMode);
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformItemSizes(true);
    view->setWordWrap(false);
    // With word wrap off, a long file name is cut in the middle, so both its start and its
    // extension stay visible.
    view->setTextElideMode(Qt::ElideMiddle);
    view->setSpacing(6);
    // Batched layout places items 500 at a time between event-loop passes, so a long list does not
    // hold up the interface while it is laid out.
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(500);
}

void setUpDetailsView(QTreeView* view, QAbstractItemModel* model)
{
    view->setFont(uiFont(11, false));
    view->setModel(model);
    view->header()->setFont(uiFont(11, false));
    view->setMinimumWidth(200);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setUniformRowHeights(true);
    view->setRootIsDecorated(false);
    view->setColumnWidth(0, 180);
    view->header()->setStretchLastSection(true);
}

ListViewKeys::ListViewKeys(std::function<void()> deleteSelected, std::function<void()> open,
                           QObject* parent)
    : QObject(parent), m_deleteSelected(std::move(deleteSelected)), m_open(std::move(open))
{}

bool ListViewKeys::eventFilter(QObject* watched, QEvent* e)
{
    // Delete counts only without modifiers, so Shift+Delete and similar keys pass on to the view.
    const auto plainDelete = [](const QKeyEvent* key) {
        return key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier;
    };
    // Accepting a ShortcutOverride tells Qt that the focused widget wants the key itself, so a
    // window action with the same shortcut does not fire and the key arrives as a KeyPress. Select
    // All is only claimed here; the view's own key handling then selects the items.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (key->matches(QKeySequence::SelectAll) || plainDelete(key)) {
            key->accept();
            return true;
        }
    } else if (e->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(e);
        if (plainDelete(key)) {
            m_deleteSelected();
            return true;
        }
        // The keypad's Enter carries KeypadModifier, which is masked off; Return or Enter with
        // Shift, Ctrl or Alt is left to the view.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_open();
            return true;
        }
    }
    return QObject::eventFilter(watched, e);
}

} // namespace app
