/*
 * Builds a two-column item model (caption, value) from a DetailsList so that a tree view can show
 * it. setList copies the list, drops every old item and rebuilds everything in one pass. Group
 * headers are created first. Each row is then attached under its header or placed at top level,
 * and the headers join the model only when grouping is on. Every row item carries its position in
 * m_list under kRowIndexRole. isGroup and rowAt use that role to tell headers from rows and to map
 * a view index back to the stored DetailsRow.
 */
#include "DetailsListModel.h"

namespace details {

namespace {

// Item data: the row's position in the list; groups have none.
constexpr int kRowIndexRole = Qt::UserRole + 1;

// Both items get the same index, so rowAt gives the same row whichever column was clicked. The
// flags leave out ItemIsEditable, so cells can be selected but not edited. An absent value shows
// as empty text.
QList<QStandardItem*> rowItems(const DetailsRow& row, int index)
{
    auto* caption = new QStandardItem(row.caption);
    auto* value = new QStandardItem(row.value.value_or(QString()));
    for (QStandardItem* item : {caption, value}) {
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(index, kRowIndexRole);
    }
    return {caption, value};
}

} // namespace

DetailsListModel::DetailsListModel(QObject* parent) : QStandardItemModel(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Attribute name"), QStringLiteral("Value")});
}

void DetailsListModel::setList(const DetailsList& list, const QString& fileName)
{
    // The copy is stored before any items are built. Pointers returned by rowAt point into this
    // copy and stay valid until the next setList.
    m_list = list;
    m_fileName = fileName;
    removeRows(0, rowCount());

    const auto& rows = m_list.rows();
    QList<QList<QStandardItem*>> groups;
    for (const QString& header : m_list.groups()) {
        auto* item = new QStandardItem(header);
        item->setFlags(Qt::ItemIsEnabled);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        auto* empty = new QStandardItem;
        empty->setFlags(Qt::ItemIsEnabled);
        groups.append(QList<QStandardItem*>{item, empty});
    }
    // Rows go into their group before it joins the model: one insertion per
    // top-level item.
    for (int i = 0; i < int(rows.size()); ++i) {
        // A row's group is an index into groups(). With grouping off, every row goes to the top
        // level whatever its group, and so does a row whose group is negative.
        const int group = m_list.grouping() ? rows[std::size_t(i)].group : -1;
        if (group >= 0)
            groups[group].front()->appendRow(rowItems(rows[std::size_t(i)], i));
        else
            appendRow(rowItems(rows[std::size_t(i)], i));
    }
    // Ungrouped rows were appended in the loop above, so they come before the headers. For
    // example, row 0 in group -1 and row 1 in group 0 give: row 0, then header 0 holding row 1.
    // Headers that never join the model have no owner, so they are deleted here.
    if (m_list.grouping())
        for (const auto& group : groups)
            appendRow(group);
    else
        for (const auto& group : groups)
            qDeleteAll(group);
}

void DetailsListModel::clearAll()
{
    // The list is built with grouping off, and the file name takes its empty default. The pane's
    // save command therefore does nothing until the next fill.
    DetailsList empty;
    empty.setGrouping(false);
    setList(empty);
}

void DetailsListModel::showNoFileSelected()
{
    setList(DetailsList::noFileSelected());
}

bool DetailsListModel::isGroup(const QModelIndex& index) const
{
    // Only top-level items without the row role are headers. Column 0 is checked so that a
    // header's empty second cell also counts as part of the group.
    return index.isValid() && !index.parent().isValid() &&
           !itemFromIndex(index.siblingAtColumn(0))->data(kRowIndexRole).isValid();
}

const DetailsRow* DetailsListModel::rowAt(const QModelIndex& index) const
{
    // itemFromIndex only works for this model's own indexes, so indexes from any other model are
    // refused first.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    const QVariant i = itemFromIndex(index)->data(kRowIndexRole);
    // A missing role means a header. The bounds check guards against an index outside m_list.
    if (!i.isValid() || i.toInt() < 0 || i.toInt() >= int(m_list.rows().size()))
        return nullptr;
    return &m_list.rows()[std::size_t(i.toInt())];
}

} // namespace details
