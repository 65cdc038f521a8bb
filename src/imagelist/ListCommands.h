#pragma once

#include <QObject>
#include <optional>
#include <vector>

class QItemSelectionModel;

namespace imagelist {

class ImageListModel;

// The commands that rearrange the image list or take entries out of it, on
// the list and the selection that both views share: moves, the shuffle, the
// sort by a column and the removal of the selected entries.
//
// The list is in its sorted state from a sort by a column until the user
// arranges it (a move or a shuffle); a resize of the list sorts it again
// only in that state, so that an arrangement is never lost to a pane being
// opened. The column and the direction stay for the next sort.
class ListCommands : public QObject
{
    Q_OBJECT
public:
    ListCommands(ImageListModel* model, QItemSelectionModel* selection, QObject* parent = nullptr);

    // Rows with any part selected, in ascending order: the report view
    // selects whole rows, the thumbnail view the first column alone, and
    // both views are one list.
    std::vector<int> selectedRows() const;
    void selectRows(const std::vector<int>& rows);

    // Moves the selected entries one place up or down; the selection moves
    // with them. Returns the row to scroll into view when anything moved.
    std::optional<int> moveSelected(bool up);
    // "Randomize Image List"; the selection stays on its rows.
    void shuffle();
    // A click on a column's header: sorts by it in the other direction.
    void sortByColumn(int column);
    // The list's size changed: sorts again while in the sorted state.
    void sortAgain();
    void deleteSelected();

    int sortColumn() const { return m_sortColumn; } // -1: none
    bool sortAscending() const { return m_sortAscending; }
    bool inSortedState() const { return m_sortedState; }

Q_SIGNALS:
    // Whether the header's arrow for sortColumn() and sortAscending() shows:
    // it stands for the order the list is in, going when entries come in out
    // of that order, are moved or shuffled out of it, or the list is cleared.
    void sortArrowChanged(bool shown);

private:
    void sorted();
    void checkOrder(int first, int last);

    ImageListModel* m_model;
    QItemSelectionModel* m_selection;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_sortedState = false;
    bool m_arrowShown = false;
};

} // namespace imagelist
