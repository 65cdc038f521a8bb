#include "viewer/SlideshowMoves.h"

#include <gtest/gtest.h>

TEST(SlideshowMoves, WrapAtBothEndsAndGoNowhereInShortLists)
{
    struct Case
    {
        int count;
        int current;
        std::optional<int> next;
        std::optional<int> previous;
        std::vector<int> neighbours;
    };
    const Case cases[] = {
        {0, -1, std::nullopt, std::nullopt, {}},
        {1, 0, std::nullopt, std::nullopt, {}},
        {4, 0, 1, 3, {1, 3}},
        {4, 2, 3, 1, {3, 1}},
        {4, 3, 0, 2, {0, 2}},  // forward from the last wraps to the first
        {4, -1, 0, 3, {0, 3}}, // from no entry: the first ahead, the last behind
        {2, 0, 1, 1, {1}},     // both ways lead to the same entry
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " entries, current " << c.current);
        EXPECT_EQ(viewer::nextRow(c.count, c.current), c.next);
        EXPECT_EQ(viewer::previousRow(c.count, c.current), c.previous);
        EXPECT_EQ(viewer::neighbourRows(c.count, c.current), c.neighbours);
    }
}
