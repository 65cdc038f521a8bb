#pragma once

#include <QObject>
#include <functional>

class QAbstractItemModel;
class QItemSelectionModel;
class QListView;
class QTreeView;

namespace app {

// The image list's two views over one model and one selection: the report
// (one row per picture, four columns) and the thumbnails.
void setUpReportView(QTreeView* view, QAbstractItemModel* model, QItemSelectionModel* selection);
void setUpThumbnailView(QListView* view, QAbstractItemModel* model, QItemSelectionModel* selection);
// The details pane's view: attribute and value.
void setUpDetailsView(QTreeView* view, QAbstractItemModel* model);

// Delete and Select All are the list views' own keys, whichever window is
// active, so that the list's commands only show them; Return and Enter act
// as a double-click. Installed on each view.
class ListViewKeys : public QObject
{
public:
    ListViewKeys(std::function<void()> deleteSelected, std::function<void()> open, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_deleteSelected;
    std::function<void()> m_open;
};

} // namespace app
