/*
 * Both helpers read a group by the first header equal to the name; groupRows copies that group's
 * rows in list order, and valueOf returns the first of them whose caption matches.
 */
#include "DetailsTestSupport.h"

namespace detailstest {

std::vector<Row> groupRows(const details::DetailsList& list, const QString& header)
{
    std::vector<Row> rows;
    const int group = int(list.groups().indexOf(header));
    if (group < 0)
        return rows;
    for (const auto& row : list.rows())
        if (row.group == group)
            rows.emplace_back(row.caption, row.value.value_or(QString()));
    return rows;
}

std::optional<QString> valueOf(const details::DetailsList& list, const QString& header,
                               const QString& caption)
{
    for (const Row& row : groupRows(list, header))
        if (row.first == caption)
            return row.second;
    return std::nullopt;
}

} // namespace detailstest
