// Line tests over drawn grids: the straight-path test, the inaccessible-cell finder and the line of
// sight.
#include "simulation/navigation/LineTests.inl"

#include "GridFixture.h"
#include "simulation/support/TestModel.h"

namespace
{
using SimTest::TestCell;
using SimTest::TestElement;
using Finder = LSD::InaccessibleCellOnLineFinder<SimTest::TestTraits>;

// A GridTest fixture with one helper that runs the straight-path test between two cells.
class LineTestsTest : public SimTest::GridTest
{
protected:
    bool LineIsClear(int fromI, int fromJ, int toI, int toJ)
    {
        // Run is true when the line from the first cell to the second is passable.
        return LSD::LinePathTest<SimTest::TestTraits>(*level, At(fromI, fromJ), At(toI, toJ)).Run();
    }
};

TEST_F(LineTestsTest, AStraightPathNeedsFreeCellsOnTheLine)
{
    // Blocked flags are cleared by hand, so only the cells each step sets count.
    Draw({"..........", "..........", "..........", "..........", ".........."}, false);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 10; ++i)
            At(i, j).isBlocked = false;
    auto& walker = Place("Walker", 0, 2);
    auto& third = Place("Third", 5, 2);
    At(0, 2).occupant = &walker;
    EXPECT_TRUE(LineIsClear(0, 2, 0, 2)) << "from a cell to itself";
    EXPECT_TRUE(LineIsClear(0, 2, 9, 2)) << "the start's own occupant does not count";
    At(5, 2).occupant = &third;
    EXPECT_FALSE(LineIsClear(0, 2, 9, 2)) << "an agent on the line";
    // The line to (9, 4) climbs 2 rows over 9 columns and is at about row 3.1 by column 5, so it
    // passes the agent on row 2.
    EXPECT_TRUE(LineIsClear(0, 2, 9, 4)) << "beside it";
    EXPECT_FALSE(LineIsClear(0, 2, 5, 2)) << "the destination is tested too";
    At(5, 2).occupant = nullptr;
    At(5, 2).reserver = &third;
    EXPECT_TRUE(LineIsClear(0, 2, 9, 2)) << "reservations do not count";
    At(7, 2).occupant = &walker;
    EXPECT_FALSE(LineIsClear(0, 2, 9, 2)) << "the walker's own occupation elsewhere counts";
    At(7, 2).occupant = nullptr;
    At(3, 2).isNearWall = true;
    // A margin cell on the line refuses it like a blocked one.
    EXPECT_FALSE(LineIsClear(0, 2, 9, 2));
    EXPECT_TRUE(LineIsClear(0, 0, 9, 0));
    At(6, 0).isBlocked = true;
    EXPECT_FALSE(LineIsClear(0, 0, 9, 0));
}

TEST_F(LineTestsTest, TheFinderStopsBeforeTheFirstRefusedCellButTheEndDecides)
{
    // Columns of 25 units: cell i spans x in [25 i - 12.5, 25 i + 12.5].
    Draw({"...#....", "........"}, false);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            At(i, j).isBlocked = i == 3 && j == 0;
    auto& mover = Place("Mover", 0, 0);
    struct Case
    {
        const char* what;
        SPM::V2d from, to;
        bool result;
        SPM::V3d lastAccessible;
    };
    // The end alone decides the result: a segment through column 3's wall still succeeds when it
    // ends open, while an end in the wall or off the grid fails. The point reported is the end
    // when it is open or off the grid, and the start when the start is refused. When the segment
    // stops at the wall it is x 55, short of the wall's edge at 62.5.
    const Case cases[] = {
        {"a clear segment", {5, 5}, {40, 30}, true, {40, 0, 30}},
        {"through the wall to an open end", {5, 5}, {150, 5}, true, {150, 0, 5}},
        {"ending in the wall", {5, 5}, {75, 5}, false, {55, 0, 5}},
        {"starting in the wall", {75, 5}, {80, 5}, false, {75, 0, 5}},
        {"ending off the grid", {5, 5}, {-40, 5}, false, {-40, 0, 5}},
        {"ending far off the grid", {5, 5}, {5, 900}, false, {5, 0, 900}},
    };
    for (const Case& test : cases)
    {
        // Each case builds its own finder, since lastAccessiblePoint is read from it after Trace.
        Finder finder(*level, mover);
        EXPECT_EQ(finder.Trace(test.from, test.to), test.result) << test.what;
        EXPECT_EQ(finder.lastAccessiblePoint, test.lastAccessible) << test.what;
    }
}

TEST_F(LineTestsTest, CanEnter)
{
    Draw({".....", "....."}, false);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 2; ++j)
            At(i, j).isBlocked = false;
    auto& inside = Place("Inside", 0, 0);
    auto& outside = Place("Outside", 1, 0);
    auto& holder = Place("Holder", 4, 1);
    // Inside stands on a cell with a nonzero occupation count, which the occupation-square cases
    // compare against; Outside's cell is given no count here.
    At(0, 0).occupationCount = 2;
    struct Case
    {
        const char* what;
        bool blocked, nearWall;
        std::uint32_t count;
        TestElement* occupant;
        TestElement* element;
        bool expected;
    };
    const Case cases[] = {
        {"free", false, false, 0, nullptr, &outside, true},
        {"blocked", true, false, 0, nullptr, &outside, false},
        {"near a wall", false, true, 0, nullptr, &outside, false},
        {"an occupation square, from outside one", false, false, 1, nullptr, &outside, false},
        {"an occupation square, from inside one", false, false, 1, nullptr, &inside, true},
        {"its own cell", false, false, 0, &outside, &outside, true},
        {"another's cell", false, false, 0, &holder, &outside, false},
    };
    for (const Case& test : cases)
    {
        // All four fields of the one tested cell are set anew in each case, so nothing stays from
        // the previous case.
        TestCell& cell = At(3, 1);
        cell.isBlocked = test.blocked;
        cell.isNearWall = test.nearWall;
        cell.occupationCount = test.count;
        cell.occupant = test.occupant;
        EXPECT_EQ(Finder::CanEnter(cell, *test.element), test.expected) << test.what;
    }
}

TEST_F(LineTestsTest, WallsAndTallerElementsHideTheLine)
{
    Draw({"........", "........"}, false);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            At(i, j).isBlocked = i == 2 && j == 0;
    SimTest::TestModelDef tall(SPM::V3d(5, 50, 5));
    // The def named TallDef gets a model 50 units high.
    registry.GetOrCreateObjectDef(SYS::Symbol("TallDef"))->SetModelDef(&tall);
    auto& agent = Place("Tall", 5, 0);
    auto& watcher = Place("Watcher", 0, 0);
    auto& reserving = Place("Tall", 6, 1);
    At(5, 0).occupant = &agent;
    // At (6, 1) one element reserves and another occupies, so the last two cases compare which of
    // them counts.
    At(6, 1).reserver = &reserving;
    At(6, 1).occupant = &watcher;
    struct Case
    {
        const char* what;
        float height;
        SPM::V2d to;
        const TestElement* ignored;
        std::uint32_t expected;
    };
    const Case cases[] = {
        {"a wall and a taller agent", 20, {175, 0}, nullptr, 1050},
        {"above the agent", 60, {175, 0}, nullptr, 1000},
        {"the agent ignored", 20, {175, 0}, &agent, 1000},
        {"the occupant ignored, the reserver counts", 20, {149, 25}, &watcher, 20},
        {"the occupant counts first", 20, {149, 25}, nullptr, 0},
    };
    for (const Case& test : cases)
    {
        LSD::LineVisibilityDetermination<SimTest::TestTraits> sight(*level, test.height, test.ignored, nullptr);
        // Row 0 cases look from (0, 0) along row 0, past the wall at x 50 and the agent at x 125,
        // to x 175. The others look from (100, 25) along row 1 to x 149, inside column 6.
        sight.Trace(test.to.y == 0 ? SPM::V2d(0, 0) : SPM::V2d(100, 25), test.to);
        EXPECT_EQ(sight.obstruction, test.expected) << test.what;
    }
}
} // namespace
