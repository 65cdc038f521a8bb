#pragma once

#include <optional>
#include <vector>

namespace viewer {

// Where the show goes from `current` in a list of `count` entries (current
// is -1 when the picture on show is on no entry). Forward from the last
// entry wraps to the first, backward from the first to the last; from no
// entry, forward goes to the first and backward to the last. A list of one
// entry or none has nowhere to go.
std::optional<int> nextRow(int count, int current);
std::optional<int> previousRow(int count, int current);

// The rows a move forward and a move backward would show, in that order,
// without repeats; none for a list of fewer than two entries.
std::vector<int> neighbourRows(int count, int current);

} // namespace viewer
