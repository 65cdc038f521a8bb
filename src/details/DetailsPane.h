#pragma once

#include "details/DetailsList.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QTreeView;

namespace details {

class DetailsListModel;
class DetailsReader;

// What the pane asks of the window that holds it.
struct DetailsPaneHooks
{
    // The file to save the list to, `proposedPath` offered; empty when the
    // user cancels.
    std::function<QString(const QString& proposedPath)> askSaveFileName;
    // Runs a command of the pop-up menu, reporting an error it raises.
    std::function<void(const std::function<void()>&)> runCommand;
};

// The window side of the details pane: fills the list view from its model,
// reading files on a thread of its own so that a slow file never holds up
// the window, and runs the four commands of its pop-up menu.
class DetailsPane : public QObject
{
    Q_OBJECT
public:
    // Width of the "Attribute name" column at 100 % scaling.
    static constexpr int kAttributeColumnWidth = 180;

    DetailsPane(QTreeView* view, DetailsListModel* model, DetailsPaneHooks hooks,
                QObject* parent = nullptr);
    ~DetailsPane() override;

    // Refills the list with the details of `fileName`. The list keeps what
    // it shows until they are read (and is emptied if that takes long); a
    // newer fill, showNoFileSelected or clear discards the result.
    void FillDetailsList(const QString& fileName);
    // One row "No file selected.", grouping off.
    void showNoFileSelected();
    // Nothing at all (the hidden pane).
    void clear();
    // True from FillDetailsList until its result is shown or discarded.
    bool filling() const { return m_filling; }

    void CopyValueToClipboard1Click();
    void CopyNameAndValueToClipboard1Click();
    void CopyAllToClipboard1Click();
    void SaveCompleteListToFile1Click();

    QMenu* PopupMenuDetails;

Q_SIGNALS:
    // The details of a file are shown.
    void filled(const QString& fileName);

protected:
    bool event(QEvent* event) override;

private:
    void showResult(std::uint64_t request, const QString& fileName, const DetailsList& list);
    void afterReset();
    void discardPendingFill();
    // The text of the selected row; nullopt when no row is selected.
    std::optional<QString> selectedRowText(bool withCaption) const;

    QTreeView* m_view;
    DetailsListModel* m_model;
    DetailsPaneHooks m_hooks;
    std::uint64_t m_request = 0;
    bool m_filling = false;
    QTimer m_stale; // empties the list when a fill takes long
    std::unique_ptr<DetailsReader> m_reader;
};

// The name the save command proposes: the picture's name followed by
// " details.txt", in the picture's folder.
QString proposedDetailsFileName(const QString& pictureFileName);

} // namespace details
