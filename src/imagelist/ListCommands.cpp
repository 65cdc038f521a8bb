/*
 * Carries out list commands on the shared model and selection, and keeps the header's sort arrow
 * true to the list's order. The constructor hooks model signals so that every reset, insertion or
 * layout change checks the order again around the changed rows. m_sortedState tells sortAgain()
 * whether it may re-sort: sortByColumn() sets it, and moves and shuffles clear it.
 */
#include "ListCommands.h"

#include "imagelist/ImageListModel.h"
#include "imagelist/ListMoves.h"

#include <QItemSelectionModel>
#include <algorithm>
#include <chrono>
#include <climits>
#include <random>

namespace imagelist {

ListCommands::ListCommands(ImageListModel* model, QItemSelectionModel* selection, QObject* parent)
    : QObject(parent), m_model(model), m_selection(selection)
{
    // A reset passes the empty range 1..0, which always hides the arrow.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { checkOrder(1, 0); });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { checkOrder(first - 1, last + 1); });
    // Layout changes cover sorts, moves and shuffles alike, so the whole list is checked.
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { checkOrder(0, INT_MAX); });
}

std::vector<int> ListCommands::selectedRows() const
{
    return imagelist::selectedRows(*m_selection);
}

void ListCommands::selectRows(const std::vector<int>& rows)
{
    imagelist::selectRows(*m_selection, rows);
}

std::optional<int> ListCommands::moveSelected(bool up)
{
    std::vector<bool> selected(size_t(m_model->count()), false);
    for (int r : selectedRows())
        selected[size_t(r)] = true;
    const std::vector<bool> before = selected;
    std::optional<size_t> scrollTo;
    m_model->rearrange([&](std::vector<ImageListEntry>& entries) {
        scrollTo = up ? ListViewItemsUp(entries, selected) : ListViewItemsDown(entries, selected);
    });
    // ListViewItemsUp/Down move the selection flags with the entries; unchanged flags, as with a
    // selection already at the top, mean nothing moved.
    if (selected == before)
        return std::nullopt; // nothing moved
    m_sortedState = false;
    std::vector<int> rows;
    for (size_t i = 0; i < selected.size(); ++i)
        if (selected[i])
            rows.push_back(int(i));
    selectRows(rows);
    return scrollTo ? std::optional<int>(int(*scrollTo)) : std::nullopt;
}

void ListCommands::shuffle()
{
    if (m_model->count() == 0)
        return;
    m_sortedState = false;
    // The seed mixes the clock with random_device, so shuffles differ from run to run.
    std::mt19937_64 rng(std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                        std::random_device{}());
    m_model->rearrange(
        [&](std::vector<ImageListEntry>& entries) { ImageListRandomize(entries, rng); });
}

void ListCommands::sortByColumn(int column)
{
    m_sortColumn = column;
    // The direction flips whatever the column; since m_sortAscending starts true, the first click
    // sorts descending.
    m_sortAscending = !m_sortAscending;
    m_sortedState = true;
    sorted();
}

void ListCommands::sortAgain()
{
    if (m_sortedState)
        sorted();
}

void ListCommands::sorted()
{
    m_model->sort(m_sortColumn, m_sortAscending);
    // The arrow is shown only for a real column; a column below zero sorts nothing in the model.
    m_arrowShown = m_sortColumn >= 0;
    Q_EMIT sortArrowChanged(m_arrowShown);
}

// An empty range (first > last) stands for a list that was replaced.
void ListCommands::checkOrder(int first, int last)
{
    if (m_arrowShown &&
        (first > last || !m_model->isInOrder(m_sortColumn, m_sortAscending, first, last))) {
        m_arrowShown = false;
        Q_EMIT sortArrowChanged(false);
    }
}

void ListCommands::deleteSelected()
{
    const std::vector<int> rows = selectedRows();
    // The removed entries' thumbnail slots stay in the store; no later entry
    // takes them over.
    if (!rows.empty())
        m_model->removeEntries(rows);
}

} // namespace imagelist
