// Navigation meshes built from display meshes on the null device: names, adjacency, warnings, the
// triangle look-ups worked by hand, and the bins against full scans written here.
#include "simulation/navigation/NavigationMesh.h"

#include "model/ModelDisplayFixture.h"
#include "support/LogCapture.h"

#include <memory>
#include <random>

namespace
{
// One named draw range: its triangles are the primitives of indices from startIndex on.
struct NavigationRange
{
    std::string name;
    // Added to each index of the range: the ramp's indices 0, 1 and 2 name vertices 3, 4 and 5.
    int32_t baseVertex = 0;
    int32_t startIndex = 0;
    // The range reads 3 * triangles indices from startIndex on.
    int32_t triangles = 0;
};

// A display mesh on the current device, as a level model's geometry gathers into one.
std::unique_ptr<DPY_Mesh> MakeNavigationSource(const std::vector<SPM::V3d>& positions,
                                               const std::vector<uint16_t>& indices,
                                               const std::vector<NavigationRange>& ranges,
                                               int32_t primitiveType = DPY_Mesh::kTriangleList)
{
    std::vector<ZephTest::MeshVertex> vertices;
    for (const SPM::V3d& position : positions)
        vertices.push_back({position});
    std::unique_ptr<DPY_Mesh> mesh(ZephTest::MakeMesh(primitiveType, vertices, indices));
    // The draw-call list is emptied first so that the mesh's ranges are exactly those given.
    mesh->MeshShaders().clear();
    for (const NavigationRange& range : ranges)
        mesh->MeshShaders().push_back(
            ZephTest::DrawCall(mesh.get(), range.name.c_str(), range.baseVertex, range.startIndex, range.triangles));
    return mesh;
}

// T0 (0,0)-(10,0)-(0,10) flat at 0; T1 across T0's long edge, its plane y = x + z - 10; T2 touches
// T1 at (10, 10, 10) only, its plane y = 20 - (x + z) / 2. Ranges "floor" (T0, T1) and "ramp" (T2),
// the ramp's indices counted from its base vertex 3.
class NavigationMeshTest : public ZephTest::ModelDisplayTest
{
protected:
    void SetUp() override
    {
        ZephTest::ModelDisplayTest::SetUp();
        const std::vector<SPM::V3d> positions = {{0, 0, 0},    {10, 0, 0},  {0, 0, 10},
                                                 {10, 10, 10}, {20, 5, 10}, {10, 5, 20}};
        // Indices 0 1 2 and 1 3 2 make T0 and T1. The last 0 1 2, offset by the ramp's base
        // vertex, makes T2 from vertices 3, 4 and 5.
        auto source =
            MakeNavigationSource(positions, {0, 1, 2, 1, 3, 2, 0, 1, 2}, {{"floor", 0, 0, 2}, {"ramp", 3, 6, 1}});
        mesh.Build(*source);
    }

    LSD::NavigationMesh mesh;
};

TEST_F(NavigationMeshTest, TrianglesKeepTheirRangesVerticesAndNames)
{
    ASSERT_EQ(mesh.vertices.size(), 6u);
    EXPECT_EQ(mesh.vertices[4], SPM::V3d(20, 5, 10)) << "read at the vertex stride";
    ASSERT_EQ(mesh.triangles.size(), 3u);
    // Two ranges give two names, and NameOf maps a triangle index to the name of the range it came
    // from.
    EXPECT_EQ(mesh.names, (std::vector<std::string>{"floor", "ramp"}));
    const int32_t expected[3][3] = {{0, 1, 2}, {1, 3, 2}, {3, 4, 5}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(mesh.triangles[size_t(t)].vertex[k], expected[t][k]) << t << " " << k;
    EXPECT_EQ(mesh.NameOf(1), "floor");
    EXPECT_EQ(mesh.NameOf(2), "ramp");
    // Each triangle keeps a pointer back to the mesh that holds it.
    EXPECT_EQ(mesh.triangles[2].mesh, &mesh);
}

TEST_F(NavigationMeshTest, EdgesAndCornersLinkTriangles)
{
    // T0's edge vertex1-vertex2 (slot 0) is T1's edge vertex2-vertex0 (slot 1).
    const int32_t edges[3][3] = {{1, -1, -1}, {-1, 0, -1}, {-1, -1, -1}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(mesh.triangles[size_t(t)].edgeNeighbour[k], edges[t][k]) << t << " " << k;
    EXPECT_EQ(mesh.triangles[1].vertexNeighbours[1], (std::set<int32_t>{2})) << "T1 and T2 share a corner";
    EXPECT_EQ(mesh.triangles[2].vertexNeighbours[0], (std::set<int32_t>{1}));
    // T0 shares two vertices with T1 through their common edge, and its corner 0 touches nothing,
    // so all of T0's corner sets stay empty.
    for (int k = 0; k < 3; ++k)
        EXPECT_TRUE(mesh.triangles[0].vertexNeighbours[k].empty()) << "an edge neighbour is no corner neighbour";
}

TEST_F(NavigationMeshTest, LocateTriangleFollowsTheHint)
{
    struct Case
    {
        const char* what;
        SPM::V3d position;
        int32_t hint;
        bool useCells;
        int32_t expected;
        SPM::V3d expectedPosition;
    };
    // When the hint's triangle holds the point, y is set from its plane: (8, 8) lies in T1, where
    // y = 8 + 8 - 10 = 6, and on the shared edge x + z = 10 the hint wins. With cells on, a point
    // beyond the hint's edge neighbours leaves hint and position alone. With cells off, (12, 12)
    // falls in T2 and keeps y 3 rather than the plane's 20 - 12 = 8, while (-5, 3), held by
    // nothing, moves onto T0's border x = 0 and its plane y = 0.
    const Case cases[] = {
        {"inside the hint", {2, 7, 2}, 0, true, 0, {2, 0, 2}},
        {"across an edge", {8, 0, 8}, 0, true, 1, {8, 6, 8}},
        {"on the shared edge: the hint first", {5, 3, 5}, 0, true, 0, {5, 0, 5}},
        {"on the shared edge from the other side", {5, 3, 5}, 1, true, 1, {5, 0, 5}},
        {"hint -1", {2, 7, 2}, -1, false, -1, {2, 7, 2}},
        {"hint past the triangles", {2, 7, 2}, 3, false, -1, {2, 7, 2}},
        {"cells: beyond the neighbours the hint stays", {12, 3, 12}, 0, true, 0, {12, 3, 12}},
        {"no cells: the first triangle holding it, height kept", {12, 3, 12}, 0, false, 2, {12, 3, 12}},
        {"no cells, nothing holds it: onto the hint's nearest border", {-5, 7, 3}, 0, false, 0, {0, 0, 3}},
    };
    for (const Case& test : cases)
    {
        // LocateTriangle rewrites the position it is given, so each case works on a copy.
        SPM::V3d position = test.position;
        EXPECT_EQ(mesh.LocateTriangle(position, test.hint, test.useCells), test.expected) << test.what;
        EXPECT_EQ(position, test.expectedPosition) << test.what;
    }
}

TEST_F(NavigationMeshTest, TriangleUnderAPointCountsEdgesAndCorners)
{
    struct Case
    {
        float x, z;
        int32_t expected;
    };
    // Points on edges and corners are held. (0, 0) is T0's corner, and (5, 5) on T0's long edge
    // goes to T0, the lower index. (10, 10), shared by T1 and T2, goes to T1. (16, 16) has x + z =
    // 32, beyond T2's edge at x + z = 30.
    const Case cases[] = {
        {2, 2, 0},   {5, 5, 0},   {0, 0, 0},       {10, 10, 1},  {9, 9, 1},
        {12, 12, 2}, {20, 10, 2}, {-0.01f, 5, -1}, {16, 16, -1},
    };
    for (const Case& test : cases)
        EXPECT_EQ(mesh.FindTriangle(test.x, test.z), test.expected) << test.x << " " << test.z;
}

TEST_F(NavigationMeshTest, SourcesWithoutTrianglesWarn)
{
    struct Case
    {
        const char* what;
        std::vector<SPM::V3d> positions;
        std::vector<uint16_t> indices;
        int32_t primitiveType;
        const char* warning;
    };
    const std::vector<SPM::V3d> three = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // A mesh with no vertex, strip or fan primitives, or no index data is refused with one warning
    // each.
    const Case cases[] = {
        {"no vertex", {}, {0, 1, 2}, DPY_Mesh::kTriangleList, "navigation mesh has no vertex"},
        {"a strip", three, {0, 1, 2}, DPY_Mesh::kTriangleStrip, "navigation mesh is not indexed triangles"},
        {"a fan", three, {0, 1, 2}, DPY_Mesh::kTriangleFan, "navigation mesh is not indexed triangles"},
        {"no indices", three, {}, DPY_Mesh::kTriangleList, "navigation mesh is not indexed triangles"},
    };
    for (const Case& test : cases)
    {
        ZephTest::LogCapture log(SYS::Warning);
        auto source = MakeNavigationSource(test.positions, test.indices, {{"floor", 0, 0, 1}}, test.primitiveType);
        // The fixture's mesh is rebuilt, and a refused source leaves it empty rather than keeping
        // its three triangles.
        mesh.Build(*source);
        EXPECT_TRUE(mesh.triangles.empty()) << test.what;
        EXPECT_TRUE(mesh.vertices.empty()) << test.what;
        ASSERT_EQ(log.lines.size(), 1u) << test.what;
        EXPECT_NE(log.lines[0].find(test.warning), std::string::npos) << log.lines[0];
        // An empty mesh answers -1 for any point.
        EXPECT_EQ(mesh.FindTriangle(0.2f, 0.2f), -1) << test.what;
    }
}

TEST_F(NavigationMeshTest, RangesPastTheirIndicesAreRefused)
{
    ZephTest::LogCapture log(SYS::Error);
    // The source has three vertices and six indices. Floor's second triangle names vertex 9, and
    // its third would start at index 6, the end. Far adds base 2 to indices 0, 1 and 2, so it
    // names vertices 3 and 4.
    auto source = MakeNavigationSource({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2, 0, 1, 9},
                                       {{"floor", 0, 0, 5}, {"far", 2, 0, 1}});
    mesh.Build(*source);
    ASSERT_EQ(mesh.triangles.size(), 1u) << "the one triangle whose indices and vertices exist";
    EXPECT_EQ(log.lines.size(), 3u) << "floor: a missing vertex, then the end of the indices; far: a missing vertex";
}

// The two containment tests as written, for full scans.
bool ReferenceEdgesHold(const SPM::V3d& p1, const SPM::V3d& p2, const SPM::V3d& p3, float x, float z)
{
    const float e1 = (z - p1.z) * (p2.x - p1.x) - (p2.z - p1.z) * (x - p1.x);
    const float e2 = (z - p2.z) * (p3.x - p2.x) - (p3.z - p2.z) * (x - p2.x);
    const float e3 = (z - p3.z) * (p1.x - p3.x) - (p1.z - p3.z) * (x - p3.x);
    // Either winding is held, and a point on an edge makes that product zero and is held too. With
    // three corners in a row, every point on their line makes all three products zero in exact
    // arithmetic.
    return (e1 >= 0 && e2 >= 0 && e3 >= 0) || (e1 <= 0 && e2 <= 0 && e3 <= 0);
}

bool ReferencePlaneHolds(const SPM::V3d& a, const SPM::V3d& b, const SPM::V3d& c, float x, float z)
{
    const float e1x = b.x - a.x, e1z = b.z - a.z, e2x = c.x - a.x, e2z = c.z - a.z;
    // d is zero when two corners coincide or all three are in a row, and such a triangle holds no
    // point here, unlike in the edge test.
    const float d = e2z * e1x - e1z * e2x;
    if (d == 0)
        return false;
    const float s = (e1x * (z - a.z) - e1z * (x - a.x)) / d;
    const float t = (e2z * (x - a.x) - e2x * (z - a.z)) / d;
    // t is the weight of b and s the weight of c in p - a = t (b - a) + s (c - a). The point is
    // held when both are non-negative and their sum is at most 1.
    return s >= 0 && t >= 0 && s + t <= 1;
}

TEST_F(NavigationMeshTest, BinsAnswerAsAFullScan)
{
    // A fixed seed keeps the triangles and points the same on every run.
    std::mt19937 random(4909);
    std::uniform_real_distribution<float> coordinate(-100, 100), offset(-3, 3);
    for (int round = 0; round < 6; ++round)
    {
        // Random triangles near one another, some degenerate: a repeated corner, three in a row.
        std::vector<SPM::V3d> positions;
        std::vector<uint16_t> indices;
        const int count = 300;
        for (int t = 0; t < count; ++t)
        {
            const SPM::V3d a(coordinate(random), 0, coordinate(random));
            SPM::V3d b = a + SPM::V3d(offset(random) * 5, 1, offset(random) * 5);
            SPM::V3d c = a + SPM::V3d(offset(random) * 5, 2, offset(random) * 5);
            // Every 37th triangle repeats a corner and every 41st has its corners in a row.
            // Triangle 0 meets both tests and ends with its corners in a row, because the second
            // assignment wins.
            if (t % 37 == 0)
                c = b;
            if (t % 41 == 0)
                c = a + (b - a) * 2.5f;
            // Each triangle gets three vertices of its own, so triangle t's corners are positions
            // 3 t to 3 t + 2, as the scan below reads them, and the 900 indices fit in 16 bits.
            for (const SPM::V3d& p : {a, b, c})
            {
                indices.push_back(uint16_t(positions.size()));
                positions.push_back(p);
            }
        }
        auto source = MakeNavigationSource(positions, indices, {{"ground", 0, 0, count}});
        mesh.Build(*source);
        ASSERT_EQ(mesh.triangles.size(), size_t(count));

        std::vector<std::pair<float, float>> points;
        // Random points spread 10% past the coordinate range of the first corners.
        for (int i = 0; i < 3000; ++i)
            points.emplace_back(coordinate(random) * 1.1f, coordinate(random) * 1.1f);
        for (size_t i = 0; i < positions.size(); i += 7)
        {
            points.emplace_back(positions[i].x, positions[i].z);
            // Each seventh vertex is paired with the next corner of its triangle to give a
            // midpoint; a third corner pairs back with the first, so i = 14 pairs with 12.
            const SPM::V3d middle = (positions[i] + positions[i + 1 - (i % 3 == 2 ? 3 : 0)]) * 0.5f;
            points.emplace_back(middle.x, middle.z);
        }
        // Beyond the degenerate lines' ends.
        points.emplace_back(positions[0].x + 1000 * (positions[1].x - positions[0].x),
                            positions[0].z + 1000 * (positions[1].z - positions[0].z));

        // Triangle 0 has its corners in a row, so the last point lies on its line, 1000 a-to-b
        // steps out, where the edge test can hold a triangle the plane test rejects.
        for (const auto& [x, z] : points)
        {
            int32_t edges = -1, plane = -1;
            // The scan stops once both tests have found a triangle, and each keeps the lowest
            // index that holds the point.
            for (int32_t t = 0; t < count && (edges == -1 || plane == -1); ++t)
            {
                const SPM::V3d &a = positions[size_t(3 * t)], &b = positions[size_t(3 * t + 1)],
                               &c = positions[size_t(3 * t + 2)];
                if (edges == -1 && ReferenceEdgesHold(a, b, c, x, z))
                    edges = t;
                if (plane == -1 && ReferencePlaneHolds(a, b, c, x, z))
                    plane = t;
            }
            // FindTriangle must answer as the edge test's scan does and FindTriangleHolding as the
            // plane test's, lowest index included.
            ASSERT_EQ(mesh.FindTriangle(x, z), edges) << round << ": " << x << ", " << z;
            ASSERT_EQ(mesh.FindTriangleHolding(x, z), plane) << round << ": " << x << ", " << z;
        }
    }
}
} // namespace
