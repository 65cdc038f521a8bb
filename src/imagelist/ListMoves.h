#pragma once

#include <optional>
#include <random>
#include <utility>
#include <vector>

namespace imagelist {

// Moves every selected item up by one place: a block of adjacent selected
// items moves as a block and the unselected item above each block goes below
// it. Nothing moves when nothing is selected or the first item is selected.
// `selected` is updated with the items. Returns the row to scroll into view.
template <typename T>
std::optional<size_t> ListViewItemsUp(std::vector<T>& items, std::vector<bool>& selected)
{
    size_t first = 0;
    while (first < selected.size() && !selected[first])
        ++first;
    if (first == selected.size() || first == 0)
        return std::nullopt;
    for (size_t i = first; i < items.size(); ++i) {
        if (!selected[i])
            continue;
        const bool aboveSelected = selected[i - 1];
        std::swap(items[i - 1], items[i]);
        selected[i - 1] = true;
        selected[i] = aboveSelected;
    }
    return first - 1;
}

// The mirror image of ListViewItemsUp. Nothing moves when nothing is selected
// or the last item is selected. Returns the nearest selected row above the
// last row, to scroll into view, when there is one.
template <typename T>
std::optional<size_t> ListViewItemsDown(std::vector<T>& items, std::vector<bool>& selected)
{
    const size_t n = items.size();
    size_t lastSelected = n;
    for (size_t i = n; i-- > 0;) {
        if (selected[i]) {
            lastSelected = i;
            break;
        }
    }
    if (lastSelected == n || lastSelected == n - 1)
        return std::nullopt;
    for (size_t i = lastSelected + 1; i-- > 0;) {
        if (!selected[i])
            continue;
        const bool belowSelected = selected[i + 1];
        std::swap(items[i + 1], items[i]);
        selected[i + 1] = true;
        selected[i] = belowSelected;
    }
    for (size_t i = n - 1; i-- > 0;)
        if (selected[i])
            return i;
    return std::nullopt;
}

// Exchanges each position i in turn with a position drawn uniformly from
// 0 .. n-2 (0 for a single item). The draw never picks the last position,
// so a list of two is always reversed.
template <typename T, typename Rng> void ImageListRandomize(std::vector<T>& items, Rng& rng)
{
    const size_t n = items.size();
    if (n == 0)
        return;
    std::uniform_int_distribution<size_t> draw(0, n >= 2 ? n - 2 : 0);
    for (size_t i = 0; i < n; ++i) {
        const size_t j = draw(rng);
        std::swap(items[i], items[j]);
    }
}

} // namespace imagelist
