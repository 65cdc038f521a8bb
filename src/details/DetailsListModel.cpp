#include "DetailsListModel.h"

namespace details {

DetailsListModel::DetailsListModel(QObject* parent) : QStandardItemModel(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Attribute name"), QStringLiteral("Value")});
}

void DetailsListModel::clearAll()
{
    removeRows(0, rowCount());
    m_groupView = false;
    m_currentGroup = -1;
}

int DetailsListModel::addGroup(const QString& header)
{
    auto* item = new QStandardItem(header);
    item->setEditable(false);
    QFont bold = item->font();
    bold.setBold(true);
    item->setFont(bold);
    auto* empty = new QStandardItem;
    empty->setEditable(false);
    appendRow({item, empty});
    m_currentGroup = rowCount() - 1;
    return m_currentGroup;
}

void DetailsListModel::addRow(const QString& caption, const QString& value)
{
    auto* c = new QStandardItem(caption);
    auto* v = new QStandardItem(value);
    c->setEditable(false);
    v->setEditable(false);
    if (m_groupView && m_currentGroup >= 0)
        item(m_currentGroup)->appendRow({c, v});
    else
        appendRow({c, v});
}

void DetailsListModel::showNoFileSelected()
{
    clearAll();
    addRow(QStringLiteral("No file selected."));
}

} // namespace details
