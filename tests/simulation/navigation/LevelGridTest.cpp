// The level's grid without an engine: look-ups, sizes, grid keys, walls, margins, rooms and their
// links, occupation, reservations and the room look-up, on grids drawn as strings.
#include "GridFixture.h"
#include "support/LogCapture.h"
#include "support/XmlText.h"

#include <set>

namespace
{
using SimTest::GridTest;
using SimTest::TestCell;

// Adds nothing to GridTest; each test draws its own grid from strings, one string per row, and
// reaches cells through At(column, row).
class LevelGridTest : public GridTest
{
};

TEST_F(LevelGridTest, PointsFindTheNearestCellTiesToEven)
{
    Draw({"....", "....", "...."});
    struct Case
    {
        float x, z;
        int column, row; // -1: none
    };
    // The cases divide x and z by the 25-unit cell and round half to even: 37.5 / 25 = 1.5 gives
    // column 2, 12.5 / 25 = 0.5 gives 0 and -12.5 / 25 = -0.5 gives 0. But -12.6 / 25 is about
    // -0.504, rounds to -1 and finds no cell, and a result of column 4 or row 3 lies past the
    // grid.
    const Case cases[] = {
        {87.5f, 62.5f, -1, -1}, // 3.5 goes to 4, off the grid; 2.5 goes to 2
        {62.5f, 62.5f, 2, 2},   {12.5f, 12.5f, 0, 0}, {37.5f, 0, 2, 0},   {-12.5f, 0, 0, 0},
        {-12.6f, 0, -1, -1},    {-12, -12, 0, 0},     {-13, 0, -1, -1},   {12.5f, 0, 0, 0},
        {74.9f, 49.9f, 3, 2},   {87.6f, 0, -1, -1},   {0, 62.6f, -1, -1},
    };
    for (const Case& test : cases)
    {
        const TestCell* cell = level->GetCell(test.x, test.z);
        EXPECT_EQ(cell, level->GetCell(SPM::V3d(test.x, 100.0f, test.z))) << "y is ignored";
        const TestCell* expected = test.column < 0 ? nullptr : &At(test.column, test.row);
        EXPECT_EQ(cell, expected) << test.x << ", " << test.z;
    }
    const TestCell& last = At(3, 2);
    // Cells sit in one row-major array: column 3 of row 2 on a 4-wide grid is 2 * 4 + 3 = 11 cells
    // past the first.
    EXPECT_EQ(&last - &At(0, 0), 11);
    // A cell's centre is at x = 25 i + 12.5 and z = 25 j + 12.5, at height 0: 3 * 25 + 12.5 = 87.5
    // and 2 * 25 + 12.5 = 62.5.
    EXPECT_EQ(last.Centre(), SPM::V3d(87.5f, 0, 62.5f));
    EXPECT_EQ(last.GetPosition(), last.Centre());
}

TEST_F(LevelGridTest, GridSizes)
{
    struct Case
    {
        std::int32_t width, height;
        bool useCells;
        std::int32_t expectedWidth, expectedHeight;
    };
    // Sizes up to 600 by 500 are kept, but 601 by 500, 600 by 600 and 65536 squared fall back to
    // 100 by 100. A negative or zero side, or cells switched off, leaves an empty 0 by 0 grid
    // instead of the fallback.
    const Case cases[] = {
        {600, 500, true, 600, 500}, {601, 500, true, 100, 100}, {600, 600, true, 100, 100},     {600, 600, false, 0, 0},
        {-4, 10, true, 0, 0},       {10, 0, true, 0, 0},        {65536, 65536, true, 100, 100}, {16, 16, true, 16, 16},
    };
    for (const Case& test : cases)
    {
        // The switch is a process-wide parameter, so each case sets it before resizing, and the
        // test leaves it off for the draw below.
        LSD::Parameters::Instance().useCells.Set(test.useCells);
        level->SetGridSize(test.width, test.height);
        EXPECT_EQ(level->GetWidth(), test.expectedWidth) << test.width << " x " << test.height;
        EXPECT_EQ(level->GetHeight(), test.expectedHeight) << test.width << " x " << test.height;
    }
    LSD::Parameters::Instance().useCells.Set(false);
    Draw({"...."}, false);
    EXPECT_EQ(level->GetCell(12.5f, 12.5f), nullptr) << "without cells nothing is under any point";
}

TEST_F(LevelGridTest, GridKeysTakeTheirDefaults)
{
    struct Case
    {
        const char* keys;
        std::int32_t width, height, loadingSteps;
        std::uint32_t cellStep;
    };
    // Missing or unreadable keys keep the defaults of 16 by 16, 0 loading steps and a cell step of
    // 100. Padding around a number is accepted, but 'ten', an empty value, 'abc' and '1.5' are
    // refused, whereas an explicit cell step of 0 is stored as 0.
    const Case cases[] = {
        {"", 16, 16, 0, 100},
        {"<width>10</width>", 10, 16, 0, 100},
        {"<width> 12 </width><height>7</height><loadingsteps>60</loadingsteps><cellstep>5</cellstep>", 12, 7, 60, 5},
        {"<width>ten</width><height></height><cellstep>abc</cellstep><loadingsteps>1.5</loadingsteps>", 16, 16, 0, 100},
        {"<cellstep>0</cellstep>", 16, 16, 0, 0},
    };
    for (const Case& test : cases)
    {
        ZephTest::XmlText xml(std::string("<level>") + test.keys + "</level>");
        ASSERT_NE(xml.Root(), nullptr) << test.keys;
        // Each case reads into a fresh level, so keys read by an earlier case cannot leak into the
        // next one's defaults.
        SimTest::TestLevel fresh;
        fresh.ReadProperties(xml.Root());
        EXPECT_EQ(fresh.GetWidth(), test.width) << test.keys;
        EXPECT_EQ(fresh.GetHeight(), test.height) << test.keys;
        EXPECT_EQ(fresh.loadingSteps, test.loadingSteps) << test.keys;
        EXPECT_EQ(fresh.cellStep, test.cellStep) << test.keys;
    }
}

TEST_F(LevelGridTest, CreateCellsCountsLoadingStepsByCellStep)
{
    // A cell step of 0 counts as 1.
    for (const auto& [step, expected] : {std::pair{100u, 1u}, {3u, 4u}, {0u, 10u}, {1u, 10u}})
    {
        // The 5 by 2 grid has 10 cells, and progress rises once per cellStep of them: a step of 3
        // gives 4, a step of 100 still gives 1, and steps of 0 and 1 both give 10.
        level->cellStep = step;
        level->SetGridSize(5, 2);
        // Each case has its own screen, so the progress read afterwards comes only from this one
        // CreateCells call.
        GAF::LoadingScreen screen;
        level->CreateCells(nullptr, &screen);
        EXPECT_EQ(screen.progress, expected) << step;
        EXPECT_EQ(At(4, 1).GetDef()->GetNameSymbol(), SYS::Symbol("Nothing")) << "no collision model";
        // Each created cell records its own column and row in ix and iz.
        EXPECT_EQ(At(4, 1).ix, 4);
        EXPECT_EQ(At(4, 1).iz, 1);
    }
}

// Each cell as a character: '#' blocked, '+' near a wall, '.' neither.
std::vector<std::string> Flags(const SimTest::TestLevel& level)
{
    std::vector<std::string> rows;
    for (int j = 0; j < level.GetHeight(); ++j)
    {
        std::string row;
        for (int i = 0; i < level.GetWidth(); ++i)
        {
            const TestCell* cell = level.CellAt(i, j);
            // Blocked is tested first, so a blocked cell inside a margin still prints '#'.
            row += cell->isBlocked ? '#' : cell->isNearWall ? '+' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(LevelGridTest, WallsAndWindowsBlockAndTheirMarginsAreFiveWide)
{
    Draw({".........", ".........", "........w", ".........", "........."});
    // The 'w' cell at column 8, row 2 marks columns 6 to 10 and rows 0 to 4, two cells each way,
    // clipped to the grid's last column 8. It shows '#' itself because Flags prints blocked before
    // near-wall.
    EXPECT_EQ(Flags(*level),
              (std::vector<std::string>{"......+++", "......+++", "......++#", "......+++", "......+++"}));
    // Any case, anywhere in the name.
    for (const char* name : {"BrickWALL_02", "Window", "tallwall", "WINDOWSILL"})
    {
        Draw({"...", "..."});
        // Re-initializing one cell with a named def changes only that cell; rooms and margins are
        // rebuilt explicitly on the next line to pick up its new ground.
        At(1, 0).Initialize(*registry.GetOrCreateObjectDef(SYS::Symbol(name)), *level);
        level->BuildRoomsAndMargins();
        EXPECT_TRUE(At(1, 0).isBlocked) << name;
        // Blocked cells are left out of every room's flood.
        EXPECT_EQ(At(1, 0).room, nullptr) << name;
    }
    Draw({"ww..."});
    EXPECT_TRUE(At(0, 0).isNearWall) << "a blocked cell with a neighbour is in its neighbour's margin";
    // (1, 0) is itself a 'w' cell and blocked, so it has no room although (0, 0) lies in its
    // margin.
    EXPECT_FALSE(At(1, 0).room);
}

TEST_F(LevelGridTest, RoomsFloodTheirGroundAndLinkForwards)
{
    // A in columns 0-4 and B in columns 5-9 of rows 0-4; C is a second area of A's ground.
    Draw({"AAAAABBBBB", "AAAAABBBBB", "AAAAABBBBB", "AAAAABBBBB", "AAAAABBBBB", "..........", "..........",
          "..........", "..........", "AAAAAAAAAA"});
    const auto& rooms = level->GetRooms();
    // Rooms come in the row-major order of their first cell: A at (0, 0), B at (5, 0), the '.'
    // ground named Floor at (0, 5), then A's second area at (0, 9). Rows 5 to 8 keep that last
    // area apart from the first.
    ASSERT_EQ(rooms.size(), 4u);
    EXPECT_EQ(rooms[0]->name, SYS::Symbol("A"));
    EXPECT_EQ(rooms[1]->name, SYS::Symbol("B"));
    EXPECT_EQ(rooms[2]->name, SYS::Symbol("Floor"));
    EXPECT_EQ(rooms[3]->name, SYS::Symbol("A"));
    // A's first area is the 5 by 5 block of columns 0 to 4 and rows 0 to 4.
    EXPECT_EQ(rooms[0]->cells.size(), 25u);
    EXPECT_EQ(rooms[0]->cells[0], &At(0, 0));
    // Breadth first: above, below, left, right of each cell taken.
    EXPECT_EQ(rooms[0]->cells[1], &At(0, 1));
    EXPECT_EQ(rooms[0]->cells[2], &At(1, 0));
    // A's column 4 lies left of B's column 5, so A's room lists B; likewise the Floor's row 8 lies
    // above the second A's row 9.
    EXPECT_EQ(rooms[0]->neighbours.count(rooms[1].get()), 1u);
    EXPECT_EQ(rooms[1]->neighbours.count(rooms[0].get()), 0u) << "only the room of the left or upper cell links";
    EXPECT_EQ(rooms[2]->neighbours.count(rooms[3].get()), 1u);
    // GetRelation gives 1 seen from the room that holds the link and 2 from the room it points to.
    EXPECT_EQ(rooms[0]->GetRelation(*rooms[1]), 1);
    EXPECT_EQ(rooms[1]->GetRelation(*rooms[0]), 2);
    EXPECT_EQ(At(9, 9).room, rooms[3].get());

    // Rooms' tables: the second area of a ground takes the global over; attributes read and write.
    EXPECT_EQ(ZephTest::RunLua(state_, "assert(A.__object ~= nil and A:TypeName() == 'A')\n"
                                       "assert(B.Missing == 0)\n"
                                       "B.Light = 3\n"
                                       "assert(B.Light == 3)"),
              "");
    // RunLua returned an empty string for the chunk above, so every assert in it held, and an
    // attribute never set read as 0. The value written from Lua is the room's own attribute, read
    // back on the C++ side as the float 3.
    EXPECT_EQ(rooms[1]->GetAttributeValue(SYS::Symbol("Light")), 3.0f);
    EXPECT_TRUE(state_->GetGlobal("A") == rooms[3]->luaObject);
    EXPECT_NE(ZephTest::RunLua(state_, "B.Light = 'bright'"), "") << "a room's attribute takes a number";
}

TEST_F(LevelGridTest, RoomsLeaveTheEnginesGlobalsAlone)
{
    // A user global is set before the rooms are built; a room named after it must not replace it.
    ASSERT_EQ(ZephTest::RunLua(state_, "print = 12"), "");
    ZephTest::LogCapture log(SYS::Warning);
    Draw({"..", ".."}, false);
    // Every cell gets the def named print, so the one room built from them carries that name.
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            At(i, j).Initialize(*registry.GetOrCreateObjectDef(SYS::Symbol("print")), *level);
    level->BuildRoomsAndMargins();
    ASSERT_EQ(level->GetRooms().size(), 1u);
    EXPECT_EQ(ZephTest::RunLua(state_, "assert(print == 12)"), "");
    // The clash with the existing global is reported as a single warning for the one room.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(level->GetRooms()[0]->luaObject.IsTable()) << "an anonymous table";
}

TEST_F(LevelGridTest, RebuiltRoomsReplaceTheOldOnes)
{
    Draw({"AAB", "AAB"});
    ASSERT_EQ(level->GetRooms().size(), 2u);
    // Rebuilding over existing rooms keeps two rooms rather than four.
    level->BuildRoomsAndMargins();
    EXPECT_EQ(level->GetRooms().size(), 2u);
    // Cells point at the new rooms, and the Lua global A still resolves to a working room table.
    EXPECT_EQ(At(0, 0).room, level->GetRooms()[0].get());
    EXPECT_EQ(ZephTest::RunLua(state_, "assert(A:TypeName() == 'A')"), "");
}

TEST_F(LevelGridTest, OccupationCoversTheRoundedRadius)
{
    struct Case
    {
        const char* what;
        float radius;
        bool canPass;
        int column, row;
        std::vector<std::string> counts; // per cell, '0'-'9'
    };
    // Radii round half to even before use. Both 1.5 and 2.5 become 2, which at column 3, row 2
    // counts columns 1 to 5 and rows 0 to 4. Radius 1 at the corner (0, 0) covers only the clipped
    // 2 by 2 square, and radius 0 covers just its own cell. A negative radius, or a crate that can
    // be passed through, counts nothing.
    const Case cases[] = {
        {"radius 1 at the corner", 1, false, 0, 0, {"1100000", "1100000", "0000000", "0000000", "0000000"}},
        {"radius 1.5 goes to 2", 1.5f, false, 3, 2, {"0111110", "0111110", "0111110", "0111110", "0111110"}},
        {"radius 2.5 goes to 2", 2.5f, false, 3, 2, {"0111110", "0111110", "0111110", "0111110", "0111110"}},
        {"radius 0", 0, false, 3, 2, {"0000000", "0000000", "0001000", "0000000", "0000000"}},
        {"radius -1", -1, false, 3, 2, {"0000000", "0000000", "0000000", "0000000", "0000000"}},
        {"passing through", 1, true, 3, 2, {"0000000", "0000000", "0000000", "0000000", "0000000"}},
    };
    for (const Case& test : cases)
    {
        Draw({".......", ".......", ".......", ".......", "......."});
        auto& object = Place<LSD::Object<SimTest::TestTraits>>(
            "Crate", test.column, test.row, {{"OccupationRadius", test.radius}, {"CanPassThrough", test.canPass}});
        object.Occupy(&At(test.column, test.row));
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(At(i, j).occupationCount, std::uint32_t(test.counts[size_t(j)][size_t(i)] - '0'))
                    << test.what << " at " << i << ", " << j;
        // A crate that can be passed through is not recorded as the cell's occupant either.
        EXPECT_EQ(At(test.column, test.row).occupant, test.canPass ? nullptr : &object) << test.what;
        // Releases the crate's cells and takes it out of the level before deleting it, since each
        // case draws a new grid and places a new crate.
        object.Occupy(nullptr);
        level->RemoveObject(object);
        delete &object;
    }
}

TEST_F(LevelGridTest, TwoObjectsOverOneCellBothCount)
{
    Draw({"...", "...", "..."});
    auto& first = Place<LSD::Object<SimTest::TestTraits>>("First", 1, 1, {{"OccupationRadius", 1}});
    auto& second = Place<LSD::Object<SimTest::TestTraits>>("Second", 1, 1, {{"OccupationRadius", 0}});
    first.Occupy(&At(1, 1));
    second.Occupy(&At(1, 1));
    // The occupant is the object that occupied last, while the counts add up: the centre gets 1
    // from each object, and (0, 0) gets 1 only from the first object's radius of 1.
    EXPECT_EQ(At(1, 1).occupant, &second);
    EXPECT_EQ(At(1, 1).occupationCount, 2u);
    EXPECT_EQ(At(0, 0).occupationCount, 1u);
}

TEST_F(LevelGridTest, ReservationsMoveWithTheAgentsArea)
{
    Draw({".........", ".........", ".........", ".........", ".........", "........."});
    auto& agent = Place("Walker", 2, 2);
    auto& other = Place("Other", 7, 4);
    // Every cell starts reserved by the walker except (2, 1), which belongs to the other agent.
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 9; ++i)
            At(i, j).reserver = &agent;
    At(2, 1).reserver = &other;
    level->TransferReservations(&At(2, 2), &agent, nullptr);
    // The cell, its four sides and the cells beyond them, its four diagonals: 13 cells.
    const std::vector<std::string> released = {"..r......", ".rrr.....", "rrrrr....",
                                               ".rrr.....", "..r......", "........."};
    for (int j = 0; j < 6; ++j)
        for (int i = 0; i < 9; ++i)
        {
            // Within the released diamond only the walker's reservations are cleared; the other
            // agent keeps (2, 1).
            const bool isReleased = released[size_t(j)][size_t(i)] == 'r' && !(i == 2 && j == 1);
            EXPECT_EQ(At(i, j).reserver, isReleased ? nullptr : (i == 2 && j == 1 ? &other : &agent)) << i << ", " << j;
        }
    level->TransferReservations(nullptr, &agent, nullptr);
}

TEST_F(LevelGridTest, AgentsMoveBetweenRoomsAsTheirCellsChange)
{
    Draw({"AAABBB", "AAABBB"});
    auto& agent = Place("Walker", 0, 0);
    LSD::LevelRoom<SimTest::TestTraits>& a = *At(0, 0).room;
    LSD::LevelRoom<SimTest::TestTraits>& b = *At(5, 0).room;
    // A null source means the walker enters, so it is added to the room of (0, 0).
    level->MoveAgentBetweenRooms(nullptr, &At(0, 0), agent);
    EXPECT_EQ(a.agents, (std::vector<SimTest::TestElement*>{&agent}));
    // Moving within room A leaves its agent list at one entry, with no duplicate.
    level->MoveAgentBetweenRooms(&At(0, 0), &At(1, 1), agent);
    EXPECT_EQ(a.agents.size(), 1u);
    // Crossing from column 1 to column 4 moves the walker from A's list to B's.
    level->MoveAgentBetweenRooms(&At(1, 1), &At(4, 1), agent);
    EXPECT_TRUE(a.agents.empty());
    EXPECT_EQ(b.agents, (std::vector<SimTest::TestElement*>{&agent}));
    // A null destination removes the walker from its room.
    level->MoveAgentBetweenRooms(&At(4, 1), nullptr, agent);
    EXPECT_TRUE(b.agents.empty());
}

TEST_F(LevelGridTest, TheNearestCellWithARoomGrowsInSquareRings)
{
    // Walls have no room; their margins do when a room's flood reached them.
    Draw({"A######", "#######", "#######", "#######", "######B"}, false);
    // Rooms are built and linked by hand after the draw.
    level->BuildRooms();
    level->LinkRooms();
    const auto* a = At(0, 0).room;
    const auto* b = At(6, 4).room;
    ASSERT_TRUE(a && b);
    EXPECT_EQ(level->FindCellWithRoom(At(0, 0)), &At(0, 0));
    // The search widens one square ring at a time: (1, 1) finds (0, 0) in ring 1, and (5, 3) finds
    // (6, 4) in ring 1.
    EXPECT_EQ(level->FindCellWithRoom(At(1, 1)), &At(0, 0));
    EXPECT_EQ(level->FindCellWithRoom(At(5, 3)), &At(6, 4));
    EXPECT_EQ(level->FindCellWithRoom(At(3, 2)), &At(0, 0)) << "ring 3 meets (0, 0) before (6, 4) in index order";
    // A grid of walls only has no room anywhere, so the search finds nothing.
    Draw({"###", "###"});
    EXPECT_EQ(level->FindCellWithRoom(At(1, 1)), nullptr);
}

TEST_F(LevelGridTest, CellsNeighboursAndFreedom)
{
    Draw({"...", "...", "..."});
    TestCell& corner = At(2, 2);
    // From the far corner (2, 2), directions 7 and 0 both leave the grid.
    EXPECT_EQ(corner.GetNeighbour(7), nullptr);
    EXPECT_EQ(corner.GetNeighbour(0), nullptr);
    // Direction 5 steps one column and one row back, direction 4 one column on and one row back,
    // and direction 6 one column back and one row on.
    EXPECT_EQ(corner.GetNeighbour(5), &At(1, 1));
    EXPECT_EQ(corner.GetNeighbour(13), &At(1, 1)) << "directions modulo 8";
    EXPECT_EQ(At(1, 1).GetNeighbour(4), &At(2, 0));
    EXPECT_EQ(At(1, 1).GetNeighbour(6), &At(0, 2));
    EXPECT_EQ(&corner, corner.GetCell());

    auto& walker = Place("Walker", 0, 0);
    auto& target = Place("Target", 0, 1);
    auto& stranger = Place("Stranger", 0, 2);
    TestCell& cell = At(1, 1);
    // When a walker or a target is given, a reserver other than the walker or an occupant other
    // than the target refuses the cell.
    cell.occupant = &target;
    cell.reserver = &stranger;
    EXPECT_FALSE(cell.IsAccessible(&walker, &target)) << "reserved by a stranger";
    EXPECT_TRUE(cell.IsAccessible(nullptr, nullptr)) << "neither: only the ground counts";
    cell.reserver = &walker;
    EXPECT_TRUE(cell.IsAccessible(&walker, &target));
    EXPECT_FALSE(cell.IsAccessible(&walker, nullptr)) << "occupied by the target";
    EXPECT_FALSE(cell.IsAccessible(nullptr, &target)) << "reserved by the walker";
    // A margin cell is refused even with no walker and no target.
    cell.isNearWall = true;
    EXPECT_FALSE(cell.IsAccessible(nullptr, nullptr));
}

TEST_F(LevelGridTest, FreeNeighboursStartOnePastTheLastCall)
{
    Draw({"...", "...", "..."});
    // Two calls from the same cell return different neighbours, so the search keeps where it
    // stopped between calls.
    TestCell* first = TestCell::FindFreeNeighbour(&At(1, 1), nullptr, nullptr);
    TestCell* second = TestCell::FindFreeNeighbour(&At(1, 1), nullptr, nullptr);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    for (int d = 0; d < 8; ++d)
        if (At(1, 1).GetNeighbour(d) == first)
        {
            // d + 1 wraps by the modulo, so a first find in direction 7 is followed by direction
            // 0.
            EXPECT_EQ(At(1, 1).GetNeighbour(d + 1), second);
        }

    // Only a cell two steps out along a direction, or around it, is free.
    Draw({"#...#", "#####", "#####", "#####", "#####"}, false);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            At(i, j).isBlocked = At(i, j).GetDef()->GetNameSymbol() == SYS::Symbol("BrickWall");
    const std::set<TestCell*> ring = {&At(1, 0), &At(2, 0), &At(3, 0)};
    // Eight rounds let every starting direction be tried, since each call starts past the last.
    for (int round = 0; round < 8; ++round)
    {
        // Row 0's open cells are three rows above (2, 3), and each search from there lands on one
        // of them.
        TestCell* found = TestCell::FindAccessibleNeighbour(&At(2, 3), nullptr, nullptr);
        EXPECT_EQ(ring.count(found), 1u) << round;
    }
    // From (2, 4) the open cells are four rows up, and none is found.
    EXPECT_EQ(TestCell::FindAccessibleNeighbour(&At(2, 4), nullptr, nullptr), nullptr)
        << "three steps out is beyond the search";
}
} // namespace
