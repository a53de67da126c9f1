// Mouse positions in display units from client coordinates, worked by hand.
#include "input/Win32Mouse.h"

#include <gtest/gtest.h>

namespace
{
// Each row checks client * displaySize / clientSize, truncated toward zero. For example, 100 *
// 1024 / 512 = 200, and -3 * 3 / 2 = -4.5 gives -4. A clientSize of 0 returns previous instead of
// dividing.
TEST(MousePositionTest, ClientCoordinatesScaleToTheDisplayAndAnEmptyClientAreaKeepsThePosition)
{
    struct Row
    {
        int32_t client, clientSize, displaySize, previous, expected;
        const char* what;
    };
    const Row rows[] = {
        {100, 512, 1024, 0, 200, "x on a 1024 display over a 512 client area"},
        {50, 384, 768, 0, 100, "y on a 768 display over a 384 client area"},
        {101, 512, 1024, 0, 202, "exact doubling"},
        {1, 3, 2, 0, 0, "2/3 truncates to 0"},
        {-3, 2, 3, 0, -4, "-4.5 truncates toward zero"},
        {700, 512, 1024, 0, 1400, "outside the client area scales the same"},
        {40, 0, 1024, 321, 321, "an empty client area keeps the last position"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(IPT::Win32Mouse::DisplayPosition(row.client, row.clientSize, row.displaySize, row.previous),
                  row.expected)
            << row.what;
}
} // namespace
