/*
 * Tests the grid walk of TraceLine_ABC through a subclass that records each reported point
 * together with the current side value. Trace reports a point per cell it crosses, then reports
 * the end point once more, and returns false as soon as OnPoint does. Cells are recovered from the
 * points by flooring against the cell size, so several tests check adjacency and bounds rather
 * than exact points.
 */
#include "math/SPM/TraceLine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace SPM;

namespace
{
// Records every reported point with the side it came in by; refuses the call numbered refuseAt.
class RecordingTrace : public TraceLine_ABC
{
public:
    // cellSize_ belongs to the base class, so it is assigned in the body. The default refuseAt of
    // −1 never equals a point count, so nothing is refused.
    explicit RecordingTrace(float cellSize, int refuseAt = -1) : refuseAt_(refuseAt) { cellSize_ = cellSize; }

    std::vector<std::pair<V2d, int>> points;

protected:
    bool OnPoint(const V2d& point) override
    {
        points.emplace_back(point, side_);
        // Counting from 1, the walk is refused on exactly the refuseAt-th point.
        return int(points.size()) != refuseAt_;
    }

private:
    int refuseAt_;
};

struct Cell
{
    int x, y;
    bool operator==(const Cell& o) const { return x == o.x && y == o.y; }
};

// Flooring, not truncating, maps negatives correctly, for example −0.3 to cell −1 rather than 0.
std::vector<Cell> CellsOf(const RecordingTrace& trace, float cellSize)
{
    std::vector<Cell> cells;
    for (const auto& [p, side] : trace.points)
        cells.push_back({int(std::floor(p.x / cellSize)), int(std::floor(p.y / cellSize))});
    return cells;
}
} // namespace

TEST(GridTrace, StraightLinesReportEveryCellThenTheEnd)
{
    struct Case
    {
        V2d from, to;
        std::vector<V2d> points;
        int side;
    };
    const std::vector<Case> cases = {
        {{0.5f, 0.5f}, {3.5f, 0.5f}, {{0.5f, 0.5f}, {1.5f, 0.5f}, {2.5f, 0.5f}, {3.5f, 0.5f}, {3.5f, 0.5f}}, 1},
        {{0.5f, 0.5f}, {0.5f, 2.5f}, {{0.5f, 0.5f}, {0.5f, 1.5f}, {0.5f, 2.5f}, {0.5f, 2.5f}}, 0},
        {{3.5f, 0.5f}, {1.5f, 0.5f}, {{3.5f, 0.5f}, {2.5f, 0.5f}, {1.5f, 0.5f}, {1.5f, 0.5f}}, 1},
    };
    for (const Case& c : cases)
    {
        RecordingTrace trace(1.0f);
        EXPECT_TRUE(trace.Trace(c.from, c.to));
        ASSERT_EQ(c.points.size(), trace.points.size());
        for (std::size_t i = 0; i < c.points.size(); ++i)
        {
            EXPECT_EQ(c.points[i], trace.points[i].first) << i;
            EXPECT_EQ(c.side, trace.points[i].second) << i;
        }
    }
}

TEST(GridTrace, DiagonalInsertsACornerCellAtEachStepRowFirst)
{
    RecordingTrace trace(1.0f);
    EXPECT_TRUE(trace.Trace({0.5f, 0.5f}, {2.5f, 2.5f}));
    // Each diagonal step goes through the neighbour in y first, so the cells form a staircase, and
    // the end cell repeats.
    const std::vector<Cell> expected = {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 2}};
    EXPECT_EQ(expected, CellsOf(trace, 1.0f));
}

TEST(GridTrace, ConsecutiveCellsShareASideAndNoneLiesPastTheEnd)
{
    struct Case
    {
        V2d from, to;
        float cellSize;
    };
    for (const Case& c : {Case{{0.2f, 0.3f}, {7.9f, 3.1f}, 1.0f}, Case{{5.5f, 9.1f}, {-3.2f, 1.4f}, 2.0f},
                          Case{{0.5f, 0.5f}, {1.4f, 0.95f}, 1.0f}, Case{{-0.3f, 4.6f}, {1.1f, -6.2f}, 0.5f},
                          Case{{1.2f, 0.9f}, {6.7f, 1.05f}, 1.0f}})
    {
        RecordingTrace trace(c.cellSize);
        trace.Trace(c.from, c.to);
        const std::vector<Cell> cells = CellsOf(trace, c.cellSize);
        const Cell end{int(std::floor(c.to.x / c.cellSize)), int(std::floor(c.to.y / c.cellSize))};
        const Cell start{int(std::floor(c.from.x / c.cellSize)), int(std::floor(c.from.y / c.cellSize))};
        EXPECT_EQ(start, cells.front());
        for (std::size_t i = 1; i < cells.size(); ++i)
        {
            // A Manhattan step of at most 1 forbids diagonal jumps and still allows the repeated
            // end. No cell lies farther from the start than the end cell on either axis.
            EXPECT_LE(std::abs(cells[i].x - cells[i - 1].x) + std::abs(cells[i].y - cells[i - 1].y), 1) << i;
            EXPECT_LE(std::abs(cells[i].x - start.x), std::abs(end.x - start.x)) << i;
            EXPECT_LE(std::abs(cells[i].y - start.y), std::abs(end.y - start.y)) << i;
        }
    }
}

TEST(GridTrace, TraceInsideOneCellReportsOnlyThatCell)
{
    RecordingTrace trace(1.0f);
    EXPECT_TRUE(trace.Trace({0.5f, 0.5f}, {0.9f, 0.9f}));
    for (const Cell& cell : CellsOf(trace, 1.0f))
        EXPECT_EQ((Cell{0, 0}), cell);
}

TEST(GridTrace, RefusalStopsTheWalk)
{
    // Refusing the second point stops the walk there, and Trace returns false.
    RecordingTrace trace(1.0f, 2);
    EXPECT_FALSE(trace.Trace({0.5f, 0.5f}, {5.5f, 0.5f}));
    EXPECT_EQ(2u, trace.points.size());
}
