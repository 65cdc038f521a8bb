/*
 * Computes the wrapping forward and backward rows the slideshow steps to, and the pair of
 * neighbours worth preparing ahead.
 */
#include "SlideshowMoves.h"

namespace viewer {

std::optional<int> nextRow(int count, int current)
{
    if (count < 2)
        return std::nullopt;
    // A current row past the end also restarts at 0: with count 3, current 2 gives 0.
    return current >= count - 1 || current < 0 ? 0 : current + 1;
}

std::optional<int> previousRow(int count, int current)
{
    if (count < 2)
        return std::nullopt;
    return current <= 0 || current >= count ? count - 1 : current - 1;
}

std::vector<int> neighbourRows(int count, int current)
{
    std::vector<int> rows;
    // With two entries both moves land on the same row (count 2, current 0 gives 1 twice), so it
    // is kept once.
    for (const std::optional<int> row : {nextRow(count, current), previousRow(count, current)})
        if (row && (rows.empty() || rows.front() != *row))
            rows.push_back(*row);
    return rows;
}

} // namespace viewer
