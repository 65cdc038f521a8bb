#pragma once

#include "details/DetailsList.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace detailstest {

using Row = std::pair<QString, QString>; // caption, value ("" when absent)

// The rows of the first group with `header`, in order; empty when there is
// no such group.
std::vector<Row> groupRows(const details::DetailsList& list, const QString& header);

// The value of the row `caption` in group `header`; nullopt when there is no
// such row.
std::optional<QString> valueOf(const details::DetailsList& list, const QString& header,
                               const QString& caption);

} // namespace detailstest
