// Paths over drawn grids against a reference search written here, the step costs worked by hand,
// and the request's choices of destination.
#include "simulation/navigation/PathFinder.inl"

#include "GridFixture.h"
#include "math/SPM/InvSqrt.h"
#include "support/LogCapture.h"

#include <cmath>
#include <queue>
#include <tuple>

namespace
{
using SimTest::TestCell;
using SimTest::TestElement;
using CellSearch = LSD::PathFinderByCell<SimTest::TestTraits>;

// The step costs, open to the tests.
class OpenCellSearch : public CellSearch
{
public:
    using CellSearch::CellSearch;
    using CellSearch::StepCost;
};

// Fixture on the grid tests, with three helpers: one turns a path into cell coordinates, one
// prices a walk by hand, and one runs an independent search that the path finder's cost must
// match.
class PathFinderTest : public SimTest::GridTest
{
protected:
    // The cells whose squares hold the path points (cell centres, then the destination).
    static std::vector<std::pair<int, int>> CellsOf(const std::vector<SPM::V3d>& path)
    {
        // Each point is floored into its 25-unit square, so x 37.5 falls in column 1 and x -0.5 in
        // column -1. The final destination point is included, so callers drop the last entry when
        // they want only the cell centres.
        std::vector<std::pair<int, int>> cells;
        for (const SPM::V3d& point : path)
            cells.emplace_back(int(std::floor(point.x / 25.0f)), int(std::floor(point.z / 25.0f)));
        return cells;
    }

    // The cost of walking from the start through the cells: 10 or 14 a step, 4 or 5 a turn.
    static std::uint32_t WalkedCost(std::pair<int, int> from, const std::vector<std::pair<int, int>>& cells)
    {
        std::uint32_t cost = 0;
        // -1 means no step has been taken yet, so the first step never pays a turn.
        int lastDirection = -1;
        for (const auto& next : cells)
        {
            // The direction ignores sign: 0 is a step along x, 90 a step along z and 45 a
            // diagonal. A step to +x after a step to -x therefore counts as straight on.
            const int dx = std::abs(next.first - from.first), dz = std::abs(next.second - from.second);
            const int direction = dx && dz ? 45 : dz ? 90 : 0;
            cost += dx && dz ? 14 : 10;
            // Turns cost 4 between a diagonal and a straight step, and 5 between x and z. For
            // example, (0,0) through (1,0), (2,1) and (2,2) costs 10, then 14+4, then 10+4, for 42
            // in all.
            if (lastDirection != -1 && lastDirection != direction)
                cost += std::abs(lastDirection - direction) == 45 ? 4 : 5;
            lastDirection = direction;
            from = next;
        }
        return cost;
    }

    // The cost of the walk the path finder's rules give between two cells of a bare grid, found by
    // a search of its own: the same step costs (the turn read from the direction the cell was last
    // reached by), heuristic, neighbour order and reopening, on a std::priority_queue whose stale
    // entries are skipped.
    std::uint32_t ReferenceCost(std::pair<int, int> from, std::pair<int, int> to)
    {
        // Cells are indexed row by row as j * width + i. A cell counts as open only inside the
        // grid and when it is neither blocked nor near a wall.
        const int width = level->GetWidth(), height = level->GetHeight();
        const auto index = [width](int i, int j) { return size_t(j * width + i); };
        const auto open = [&](int i, int j)
        { return i >= 0 && j >= 0 && i < width && j < height && !At(i, j).isBlocked && !At(i, j).isNearWall; };
        const auto heuristic = [&](int i, int j)
        {
            // The heuristic is 10 times SPM::Sqrt of the squared cell distance, rounded. From
            // (0,0) to (3,4) it is 10 * Sqrt(25), which rounds to 50.
            const float dx = float(i - to.first), dz = float(j - to.second);
            return std::uint32_t(std::lround(10.0f * SPM::Sqrt(dx * dx + dz * dz)));
        };
        // ~0u marks a cell not yet reached. arrival keeps the direction of the current best step
        // into each cell, and parent keeps the cell it came from.
        std::vector<std::uint32_t> g(size_t(width * height), ~0u);
        std::vector<int> arrival(g.size(), -1);
        std::vector<size_t> parent(g.size(), ~size_t(0));
        using Entry = std::pair<std::uint32_t, size_t>;
        // This is a min-heap on (f, index), so equal f values come out with the lower cell index
        // first.
        std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
        g[index(from.first, from.second)] = 0;
        queue.emplace(heuristic(from.first, from.second), index(from.first, from.second));
        // The neighbours are tried in this order: -z, +z, -x, +x, then the diagonals (+x,-z),
        // (-x,-z), (+x,+z) and (-x,+z).
        static constexpr int kStepX[8] = {0, 0, -1, 1, 1, -1, 1, -1};
        static constexpr int kStepZ[8] = {-1, 1, 0, 0, -1, -1, 1, 1};
        while (!queue.empty())
        {
            const auto [f, n] = queue.top();
            queue.pop();
            const int i = int(n) % width, j = int(n) / width;
            // A cell is pushed again whenever its g drops, and the older entry then no longer
            // equals g + h. Skipping such entries replaces a decrease-key operation.
            if (f != g[n] + heuristic(i, j))
                continue;
            // The goal is accepted when it is popped, not when it is pushed, so a cheaper route
            // found later still wins.
            if (std::pair(i, j) == to)
            {
                std::vector<std::pair<int, int>> cells;
                // The parent chain is walked back to the start and each cell is prepended. The
                // list therefore runs from the first step to the goal and leaves out the start.
                for (size_t at = n; at != index(from.first, from.second); at = parent[at])
                    cells.insert(cells.begin(), {int(at) % width, int(at) / width});
                // The cost is priced again with WalkedCost, so both sides of each test's
                // comparison use the same function.
                return WalkedCost(from, cells);
            }
            for (int d = 0; d < 8; ++d)
            {
                const int ni = i + kStepX[d], nj = j + kStepZ[d];
                if (!open(ni, nj))
                    continue;
                const int direction = kStepX[d] && kStepZ[d] ? 45 : kStepZ[d] ? 90 : 0;
                std::uint32_t cost = g[n] + (kStepX[d] && kStepZ[d] ? 14 : 10);
                // The turn is judged from the direction of the step that last improved this cell.
                // The start keeps -1, so its first step is never charged a turn.
                if (arrival[n] != -1 && arrival[n] != direction)
                    cost += std::abs(arrival[n] - direction) == 45 ? 4 : 5;
                const size_t next = index(ni, nj);
                // Only a strictly cheaper cost replaces the old one, so among equal routes the
                // first one found stays. A cell already expanded can still be improved and pushed
                // again.
                if (cost >= g[next])
                    continue;
                g[next] = cost;
                arrival[next] = direction;
                parent[next] = n;
                queue.emplace(cost + heuristic(ni, nj), next);
            }
        }
        // When the queue empties without reaching the goal, ~0u is returned.
        return ~0u;
    }

    // The path finder is built for the walker with an optional target, writes into a fresh vector,
    // and that vector is returned.
    std::vector<SPM::V3d> FindPath(TestElement& walker, const SPM::V3d& destination, TestElement* target = nullptr)
    {
        std::vector<SPM::V3d> path;
        LSD::PathFinder<SimTest::TestTraits>(walker, path, target).FindPath(destination);
        return path;
    }
};

TEST_F(PathFinderTest, PathsGoAroundWallsAtTheReferenceCost)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> rows;
        std::pair<int, int> from, to;
    };
    const Case cases[] = {
        {"around a wall", {"..#....", "..#....", "..#....", "......."}, {0, 0}, {4, 0}},
        {"through a door", {"...#...", "...#...", ".......", "...#...", "...#..."}, {0, 0}, {6, 0}},
        {"a corridor with a bend",
         {"........", ".######.", ".#....#.", ".#.##.#.", ".#..#...", ".####.#.", "........"},
         {2, 2},
         {7, 4}},
        {"a spiral",
         {".........", ".#######.", ".#.....#.", ".#.###.#.", ".#.#.#.#.", ".#.#...#.", ".#.#####.", ".#.......",
          ".########"},
         {4, 4},
         {0, 8}},
    };
    for (const Case& test : cases)
    {
        DrawBare(test.rows);
        auto& walker = Place("Walker", test.from.first, test.from.second);
        // The destination is offset from the goal's Spot, so the final point must be the exact
        // destination and not snapped to a cell.
        const SPM::V3d destination = Spot(test.to.first, test.to.second) + SPM::V3d(3, 0, 2);
        const std::vector<SPM::V3d> path = FindPath(walker, destination);
        ASSERT_FALSE(path.empty()) << test.what;
        EXPECT_EQ(path.back(), destination) << test.what << ": the exact destination last";
        std::vector<std::pair<int, int>> cells = CellsOf(path);
        // This drops the destination's own cell, leaving one entry for each cell-centre point.
        cells.pop_back();
        ASSERT_FALSE(cells.empty()) << test.what;
        EXPECT_EQ(cells.back(), test.to) << test.what;
        for (size_t k = 0; k + 1 < path.size(); ++k)
            EXPECT_EQ(path[k], At(cells[k].first, cells[k].second).Centre()) << test.what << ": cell centres";
        // Only the cost is compared with the reference, so any path of equal cost passes.
        EXPECT_EQ(WalkedCost(test.from, cells), ReferenceCost(test.from, test.to)) << test.what;

        // The same request after others gives the same path.
        FindPath(walker, Spot(0, 0));
        FindPath(walker, Spot(level->GetWidth() - 1, 0));
        EXPECT_EQ(FindPath(walker, destination), path) << test.what;
        // The grid is redrawn for each case, so the walker is taken out of the level and deleted
        // before the next one.
        level->RemoveAgent(walker);
        delete &walker;
    }
}

TEST_F(PathFinderTest, AStraightLineNeedsNoSearch)
{
    DrawBare({"......", "......"});
    auto& walker = Place("Walker", 0, 0);
    const SPM::V3d inside = Spot(0, 0) + SPM::V3d(4, 0, 4);
    // Inside the walker's own cell, the path is just the destination, with no cell centre before
    // it.
    EXPECT_EQ(FindPath(walker, inside), (std::vector<SPM::V3d>{inside})) << "the same cell";
    const SPM::V3d far = Spot(5, 1);
    // On an open grid, the straight-line check passes, so the path is only the far point.
    EXPECT_EQ(FindPath(walker, far), (std::vector<SPM::V3d>{far}));
}

TEST_F(PathFinderTest, ABlockedDestinationGivesAFreeNeighboursCentre)
{
    DrawBare({"......", "....#.", "......"});
    auto& walker = Place("Walker", 0, 1);
    const std::vector<SPM::V3d> path = FindPath(walker, Spot(4, 1) + SPM::V3d(2, 0, 2));
    ASSERT_FALSE(path.empty());
    // The path ends at a cell centre, so its last point names the free cell that was chosen
    // instead.
    const auto [i, j] = CellsOf(path).back();
    const TestCell* end = level->CellAt(i, j);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(path.back(), end->Centre());
    EXPECT_LE(std::abs(end->ix - 4), 1);
    EXPECT_LE(std::abs(end->iz - 1), 1);
    EXPECT_FALSE(end->isBlocked);
}

TEST_F(PathFinderTest, NoWayAndNoDestination)
{
    DrawBare({"..#..", "..#..", "..#.."});
    auto& walker = Place("Walker", 0, 0);
    // The wall column cuts the grid into two sides, so the search runs out of cells on the
    // walker's side and returns nothing.
    EXPECT_TRUE(FindPath(walker, Spot(4, 0)).empty()) << "the whole reachable side is searched";
    {
        ZephTest::LogCapture log(SYS::Warning);
        // A point at x -100 lies outside the grid, so it has no cell and no neighbour. This gives
        // one warning and an empty path.
        EXPECT_TRUE(FindPath(walker, SPM::V3d(-100, 0, 0)).empty());
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("Destination cell is not accessible and no accessible neighbor cells were found"),
                  std::string::npos);
    }
    DrawBare({"###", "###", "###"});
    auto& boxed = Place("Boxed", 1, 1);
    ZephTest::LogCapture log(SYS::Warning);
    // Every cell is blocked, so the destination and all its neighbours are shut out, and exactly
    // one warning is logged.
    EXPECT_TRUE(FindPath(boxed, Spot(0, 0)).empty());
    EXPECT_EQ(log.lines.size(), 1u);
    // The walker is moved off the grid before the redraw, so its start has no cell.
    walker.SetPosition(SPM::V3d(-500, 0, 0));
    DrawBare({"...", "..."});
    EXPECT_TRUE(FindPath(walker, Spot(2, 1)).empty()) << "a walker off the grid: no path, no word";
}

TEST_F(PathFinderTest, DiagonalsCutCorners)
{
    DrawBare({".#", "#."});
    auto& walker = Place("Walker", 0, 0);
    At(1, 1).occupant = &walker; // keeps the straight line from passing
    const auto path = FindPath(walker, Spot(1, 1));
    // The path goes through the centre of (1,1) and then to the destination. The single diagonal
    // step passes between the two blocked corners.
    EXPECT_EQ(path, (std::vector<SPM::V3d>{At(1, 1).Centre(), Spot(1, 1)}));
}

TEST_F(PathFinderTest, StepCosts)
{
    DrawBare({".....", ".....", ".....", "....."});
    auto& walker = Place("Walker", 1, 1);
    auto& other = Place("Other", 4, 3);
    struct Case
    {
        const char* what;
        TestElement* startOccupant;
        TestElement* startReserver;
        std::uint32_t enteredCount;
        int arrival;
        std::pair<int, int> to;
        std::int64_t expected;
    };
    // As the rows show, the extra costs do not add up. Leaving an occupied cell adds 500, leaving
    // a reserved one adds 100, and entering an occupation square adds 300. With two of them only
    // the larger counts, so a reserved start into an occupied square costs 310, not 410.
    const Case cases[] = {
        {"a side step", nullptr, nullptr, 0, -1, {2, 1}, 10},
        {"a diagonal", nullptr, nullptr, 0, -1, {2, 2}, 14},
        {"straight on", nullptr, nullptr, 0, 0, {2, 1}, 10},
        {"a 45 degree turn", nullptr, nullptr, 0, 45, {2, 1}, 14},
        {"a 90 degree turn", nullptr, nullptr, 0, 90, {2, 1}, 15},
        {"leaving an occupied cell", &walker, nullptr, 0, -1, {2, 1}, 510},
        {"leaving a reserved cell", nullptr, &walker, 0, -1, {2, 2}, 114},
        {"into an occupation square", nullptr, nullptr, 1, -1, {2, 1}, 310},
        {"into an occupation square diagonally", nullptr, nullptr, 1, -1, {2, 2}, 314},
        {"reserved start into an occupation square", nullptr, &walker, 1, -1, {2, 1}, 310},
        {"occupied start into an occupation square", &walker, nullptr, 1, -1, {2, 1}, 510},
    };
    for (const Case& test : cases)
    {
        TestCell& start = At(1, 1);
        TestCell& to = At(test.to.first, test.to.second);
        start.occupant = test.startOccupant;
        start.reserver = test.startReserver;
        start.arrivalDirection = test.arrival;
        to.occupationCount = test.enteredCount;
        std::vector<SPM::V3d> output;
        OpenCellSearch search(output, &walker, nullptr);
        EXPECT_EQ(search.StepCost(&start, &to), test.expected) << test.what;
        // The entered cell and the start's arrival are reset, so the next case starts from a
        // neutral state.
        to.occupationCount = 0;
        start.arrivalDirection = -1;
    }
    // The start is cleared, so the admission checks below see only the holders they set.
    At(1, 1).occupant = At(1, 1).reserver = nullptr;

    // Admission: a cell another holds is barred, unless the start cell's holder holds it too.
    std::vector<SPM::V3d> output;
    At(2, 1).occupant = &other;
    // A return of -1 means the step is barred: the destination is held by someone who is neither
    // the walker nor its target.
    EXPECT_EQ(OpenCellSearch(output, &walker, nullptr).StepCost(&At(1, 1), &At(2, 1)), -1);
    // With other passed as the target, its own cell is admitted at the plain step cost.
    EXPECT_EQ(OpenCellSearch(output, &walker, &other).StepCost(&At(1, 1), &At(2, 1)), 10) << "the target's cell";
    At(1, 1).occupant = &other;
    // The start's occupant also holds the destination, so the step is admitted. It still pays 500
    // for leaving an occupied start, for 510 in all.
    EXPECT_EQ(OpenCellSearch(output, &walker, nullptr).StepCost(&At(1, 1), &At(2, 1)), 510)
        << "held by the start cell's occupant";
    At(1, 1).occupant = nullptr;
    At(2, 1).occupant = nullptr;
    At(2, 1).isNearWall = true;
    EXPECT_EQ(OpenCellSearch(output, &walker, nullptr).StepCost(&At(1, 1), &At(2, 1)), 10)
        << "a margin cell nobody holds is admitted; expansion skips it";
}

TEST_F(PathFinderTest, FlagsTellWhetherEachPointWasFree)
{
    DrawBare({"..#...", "..#...", "......"});
    auto& walker = Place("Walker", 0, 0);
    auto& target = Place("Target", 5, 0);
    auto& stranger = Place("Stranger", 5, 2);
    // These set up a cell reserved by the target, a cell reserved by a stranger, and the target's
    // own cell occupied by the target, so the flags vary along the path.
    At(3, 2).reserver = &target;
    At(4, 1).reserver = &stranger;
    At(5, 0).occupant = &target;
    std::vector<SPM::V3d> path;
    std::vector<bool> flags;
    LSD::ComputePathToElement(walker, &target, path, flags);
    ASSERT_EQ(path.size(), flags.size());
    ASSERT_FALSE(path.empty());
    std::vector<bool> expected;
    for (const SPM::V3d& point : path)
    {
        const TestCell* cell = level->GetCell(point);
        // Each flag is expected to equal whether the point's cell is free for either the walker or
        // the target. A point with no cell gives false.
        expected.push_back(cell && cell->IsFreeForEither(&walker, &target));
    }
    EXPECT_EQ(flags, expected);
    EXPECT_TRUE(flags.back()) << "the target's cell is free for walker and target";

    // The same cell is now requested as a point, and the last flag comes out false there.
    LSD::ComputePathToPoint(walker, Spot(5, 0), &target, path, flags);
    ASSERT_EQ(path.size(), flags.size());
    EXPECT_FALSE(flags.back()) << "for the walker alone, the target occupies it";

    LSD::ComputePathToPoint<SimTest::TestTraits>(walker, SPM::V3d(-100, 0, 0), nullptr, path, flags);
    // A failed request leaves both vectors empty, even though they held the previous result.
    EXPECT_TRUE(path.empty());
    EXPECT_TRUE(flags.empty());
}

TEST_F(PathFinderTest, AWholeGridSearch)
{
    // 60 x 40 with a comb of walls: the far corner is reached only along the whole comb.
    std::vector<std::string> rows(40, std::string(60, '.'));
    // Wall columns stand at x 4, 12, 20 and so on up to 52. Columns with x % 16 == 4 fill rows 0
    // to 38 and leave row 39 open. The others fill rows 39 down to 1 and leave row 0 open, so the
    // gaps alternate and force a zigzag.
    for (int i = 4; i < 60; i += 8)
        for (int j = 0; j < 39; ++j)
            rows[size_t(i % 16 == 4 ? j : 39 - j)][size_t(i)] = '#';
    DrawBare(rows);
    auto& walker = Place("Walker", 0, 0);
    const std::vector<SPM::V3d> path = FindPath(walker, Spot(59, 39));
    ASSERT_FALSE(path.empty());
    std::vector<std::pair<int, int>> cells = CellsOf(path);
    cells.pop_back();
    EXPECT_EQ(WalkedCost({0, 0}, cells), ReferenceCost({0, 0}, {59, 39}));
    // Each cell's search fields must be reset afterwards: not in the open list, not in the closed
    // list, no parent, and arrival -1.
    for (int j = 0; j < 40; ++j)
        for (int i = 0; i < 60; ++i)
            ASSERT_FALSE(At(i, j).inOpen || At(i, j).inClosed || At(i, j).parent || At(i, j).arrivalDirection != -1)
                << "every cell clean after the search";
}
} // namespace
