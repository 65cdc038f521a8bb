/*
 * Groups are stored as headers in order, and each row records the index of the group that was
 * current when it was added. GetDetialsList goes through the groups and picks each group's rows by
 * that index, giving the lines that detailsText joins.
 */
#include "DetailsList.h"

namespace details {

void DetailsList::clear()
{
    m_groups.clear();
    m_rows.clear();
    // Grouping is turned back on, because noFileSelected turns it off.
    m_grouping = true;
}

int DetailsList::addGroup(const QString& header)
{
    m_groups.append(header);
    return currentGroup();
}

void DetailsList::addRow(const QString& caption, std::optional<QString> value)
{
    m_rows.push_back({caption, std::move(value), currentGroup()});
}

DetailsList DetailsList::noFileSelected()
{
    DetailsList list;
    list.setGrouping(false);
    list.addRow(QStringLiteral("No file selected."));
    return list;
}

QString rowText(const DetailsRow& row)
{
    return row.value ? row.caption + QStringLiteral(": ") + *row.value : row.caption;
}

void GetDetialsList(QStringList& lines, const DetailsList& list)
{
    // The rows are scanned once per group, which keeps their order within a group; a row with
    // group -1 never matches.
    for (int g = 0; g < list.groups().size(); ++g) {
        lines.append(list.groups()[g]);
        for (const DetailsRow& row : list.rows())
            if (row.group == g)
                lines.append(rowText(row));
        lines.append(QString());
    }
}

QString detailsText(const DetailsList& list, const QString& lineEnd)
{
    QStringList lines;
    GetDetialsList(lines, list);
    QString text;
    for (const QString& line : lines)
        text += line + lineEnd;
    return text;
}

} // namespace details
