// Elements moving over drawn grids: sliding along walls, the 8-way move, the mesh height.
#include "GridFixture.h"

#include <cmath>

namespace
{
using SimTest::TestElement;

class ElementMovementTest : public SimTest::GridTest
{
};

// Each axis is checked separately with a tolerance of 0.01 units.
void ExpectNear(const SPM::V3d& actual, const SPM::V3d& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
    EXPECT_NEAR(actual.z, expected.z, 0.01f) << what;
}

TEST_F(ElementMovementTest, AMoveIntoAWallSlidesAlongIt)
{
    // A wall of rows 4 to 6: a move that would end in it slides along x. A wall of columns 4 to 6:
    // along z.
    const std::vector<std::string> wallBelow = {"..........", "..........", "..........", "..........",
                                                "##########", "##########", "##########", ".........."};
    // Columns 4 to 6 span x 100 to 175. From x 40 the diagonal would end at x 110.71.
    const std::vector<std::string> wallBeside = {"....###...", "....###...", "....###...", "....###...",
                                                 "....###...", "....###...", "....###...", "....###..."};
    struct Case
    {
        const char* what;
        const std::vector<std::string>& rows;
        SPM::V3d start;
        bool slidesAlongX;
    };
    const Case cases[] = {
        {"towards the wall below", wallBelow, {25, 0, 40}, true},
        {"towards the wall beside", wallBeside, {40, 0, 25}, false},
    };
    for (const Case& test : cases)
    {
        DrawBare(test.rows);
        TestElement& walker = Place("Walker", 0, 0, {{"CurrentSpeed", 1000}});
        walker.SetPosition(test.start);
        // 100 units at 45 degrees from a yaw of 0: (70.71, 70.71) further.
        walker.MoveWithRelativeAngle(45.0f, 100.0f);
        // sin 45° times 100 gives 70.71 along each axis.
        const float reach = 100.0f * std::sin(3.1415927f / 4.0f);
        const SPM::V3d& at = walker.GetPosition();
        if (test.slidesAlongX)
        {
            EXPECT_NEAR(at.x, test.start.x + reach, 0.01f) << test.what;
            EXPECT_GT(at.z, test.start.z) << test.what;
            EXPECT_LT(at.z, 87.5f) << test.what << ": short of the wall";
        }
        else
        {
            EXPECT_NEAR(at.z, test.start.z + reach, 0.01f) << test.what;
            EXPECT_GT(at.x, test.start.x) << test.what;
            EXPECT_LT(at.x, 87.5f) << test.what << ": short of the wall";
        }
        EXPECT_EQ(at.y, 0.0f) << test.what;
        EXPECT_EQ(walker.GetAttributeValue(SYS::Symbol("IsWalking")), 0.0f) << "a move sets no flag";
        // Place allocates with new, so the element leaves the level's lists before it is deleted.
        level->RemoveAgent(walker);
        delete &walker;
    }
}

TEST_F(ElementMovementTest, MoveAlongLineReachesAnOpenEndPastWallsAndRefusesAWall)
{
    // Column 3 is a wall in both rows. Spot(6, 0) is (150, 0, 0), beyond that wall on row 0.
    DrawBare({"...#....", "...#...."});
    TestElement& walker = Place("Walker", 0, 0);
    EXPECT_TRUE(walker.MoveAlongLine(Spot(6, 0), false)) << "the end cell decides";
    ExpectNear(walker.GetPosition(), Spot(6, 0), "past the wall");
    // Spot(3, 1) is a wall cell, so the move fails and stops on the near side of x 87.5.
    EXPECT_FALSE(walker.MoveAlongLine(Spot(3, 1), false));
    EXPECT_GT(walker.GetPosition().x, 87.5f) << "stopped before the wall";
    EXPECT_FALSE(walker.MoveAlongLine(SPM::V3d(-100, 0, 0), false)) << "off the grid";
    ExpectNear(walker.GetPosition(), SPM::V3d(-100, 0, 0), "the point off the grid is reached");
}

TEST_F(ElementMovementTest, MoveOctant)
{
    DrawBare({".........", ".........", ".........", ".........", ".........", ".........", "........."});
    const float step = 100.0f;
    struct Case
    {
        const char* what;
        int octant;
        float rotationSpeed;
        float yaw;
        SPM::V3d moved; // from (100, 0, 100)
        float expectedYaw;
        const char* flag;
    };
    // The displacement of the moving cases is 10 units, so a diagonal gives 7.07 on each axis.
    const float d = 10.0f * std::sin(3.1415927f / 4.0f);
    // The octants wrap modulo 8 at 45° each, starting from +z. Octant 4 is 180°, a move of (0, 0,
    // -10). A positive yaw is a turn left.
    const Case cases[] = {
        {"octant -1 is 315 degrees", -1, 0, 0, {-d, 0, d}, 0, nullptr},
        {"octant 9 is 45 degrees", 9, 0, 0, {d, 0, d}, 0, nullptr},
        {"without a rotation speed, never a turn", 4, 0, 0, {0, 0, -10}, 0, nullptr},
        {"facing the octant: straight on", 1, 90, 40, {d, 0, d}, 45, "IsWalkingForward"},
        {"else a turn left, at most the turn", 2, 90, 0, {0, 0, 0}, 30, "IsRotatingLeft"},
        {"else a turn right", 6, 90, 0, {0, 0, 0}, -30, "IsRotatingRight"},
        {"a turn short of the most", 0, 90, 25, {0, 0, 0}, 0, "IsRotatingRight"},
    };
    for (const Case& test : cases)
    {
        TestElement& walker = Place("Walker", 4, 4, {{"CurrentSpeed", 100}, {"RotationSpeed", test.rotationSpeed}});
        walker.ForceAngle(test.yaw);
        walker.MoveOctant(test.octant, step, 30.0f);
        ExpectNear(walker.GetPosition(), Spot(4, 4) + test.moved, test.what);
        const float yaw = walker.GetTransform().GetMatrixYaw();
        // remainder folds the difference into -180 to 180, so a yaw of 330 matches an expected
        // -30.
        EXPECT_NEAR(std::remainder(yaw - test.expectedYaw, 360.0f), 0.0f, 0.01f) << test.what;
        if (test.flag)
        {
            EXPECT_EQ(walker.GetAttributeValue(SYS::Symbol(test.flag)), 1.0f) << test.what;
            EXPECT_EQ(walker.GetAttributeValue(SYS::Symbol("IsWalking")), 1.0f) << test.what;
        }
        level->RemoveAgent(walker);
        delete &walker;
    }
}

TEST_F(ElementMovementTest, StickingToTheGroundFollowsTheMeshFromItsTriangle)
{
    DrawBare({"....", "....", "...."});
    // One triangle over (0, 0)-(100, 0)-(0, 100), its plane y = x / 10.
    level->agentMesh.vertices = {{0, 0, 0}, {100, 10, 0}, {0, 0, 100}};
    level->agentMesh.triangles.resize(1);
    level->agentMesh.triangles[0].vertex[0] = 0;
    level->agentMesh.triangles[0].vertex[1] = 1;
    level->agentMesh.triangles[0].vertex[2] = 2;

    TestElement& grounded = Place("Grounded", 0, 0, {{"StickToGround", 1}});
    grounded.SetNavigationTriangle(-1);
    grounded.SetPosition(SPM::V3d(30, 37, 20));
    EXPECT_EQ(grounded.GetPosition().y, 37.0f) << "on triangle -1 the height stays";
    grounded.PlaceOnMesh();
    EXPECT_EQ(grounded.GetPosition().y, 37.0f);

    grounded.SetNavigationTriangle(0);
    grounded.PlaceOnMesh();
    // At x = 30 the plane gives 3.
    EXPECT_FLOAT_EQ(grounded.GetPosition().y, 3.0f);
    grounded.SetPosition(SPM::V3d(50, 99, 10));
    // While on triangle 0, SetPosition itself sticks the element to the mesh: at x = 50, y is 5
    // whatever height was asked.
    EXPECT_FLOAT_EQ(grounded.GetPosition().y, 5.0f);
    EXPECT_EQ(grounded.GetNavigationTriangle(), 0);

    TestElement& floating = Place("Floating", 0, 0, {{"StickToGround", 0}});
    floating.SetNavigationTriangle(0);
    floating.SetPosition(SPM::V3d(50, 99, 10));
    // With StickToGround at 0 the requested height is kept, even on triangle 0.
    EXPECT_EQ(floating.GetPosition().y, 99.0f);
}

TEST_F(ElementMovementTest, AgentsKeepTheirCellAndTheirRoomsAgents)
{
    // Columns 0 to 2 are room A and columns 3 to 5 are room B.
    Draw({"AAABBB", "AAABBB", "AAABBB"});
    auto& agent = static_cast<LSD::Agent<SimTest::TestTraits>&>(Place("Walker", 0, 0));
    agent.UpdateOccupiedCell();
    EXPECT_EQ(agent.GetOccupiedCell(), &At(0, 0));
    EXPECT_EQ(At(0, 0).room->agents.size(), 1u);
    EXPECT_EQ(At(1, 1).reserver, &agent) << "the free cells around it are reserved";
    // Reserving before moving keeps (0, 0) as the cell to walk back to.
    agent.ReserveCell();
    // Spot(5, 2) is (125, 0, 50), which is cell (5, 2) in room B.
    agent.SetPosition(Spot(5, 2));
    agent.UpdateOccupiedCell();
    EXPECT_EQ(agent.GetOccupiedCell(), &At(5, 2));
    EXPECT_TRUE(At(0, 0).room->agents.empty());
    EXPECT_EQ(At(5, 0).room->agents.size(), 1u);
    EXPECT_EQ(At(1, 1).reserver, nullptr) << "released behind it";
    EXPECT_EQ(agent.GetReservedCell(), &At(0, 0)) << "the cell to walk back to stays";
    agent.ReleaseCell();
    EXPECT_EQ(agent.GetReservedCell(), nullptr);
    level->CreateCells(nullptr, nullptr);
    EXPECT_EQ(agent.GetOccupiedCell(), nullptr) << "a new grid: no cell of the old one is kept";
}
} // namespace
