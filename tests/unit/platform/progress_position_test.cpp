#include "platform/progress_position.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Counts and spans far beyond what a transfer posts must still give a position of 0-100.
TEST(ProgressPosition, ExtremeValuesStayWithinTheBar) {
    struct Case {
        int start, end, range, count;
        int expected;
    };
    const Case cases[] = {
        {0, 100, 1, INT_MAX, 100},        // far beyond the range: the end
        {50, 100, 1, INT_MAX, 100},       //
        {0, 100, -1, INT_MAX, 0},         // a negative range runs backwards: below the bar
        {0, 100, INT_MAX, INT_MAX, 100},  // exactly the range
        {INT_MIN, INT_MAX, 2, 1, 0},      // a span wider than int
        {INT_MIN, INT_MAX, 1, INT_MAX, 100},
        {10, 60, 4, 1, 22},  // an ordinary step: 10 + 50 * 0.25, truncated
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StepPosition(c.start, c.end, c.range, c.count), c.expected)
            << c.start << " " << c.end << " " << c.range << " " << c.count;
    }
}

}  // namespace
