/*
 * Tests ConvexHullBuilder::Build on point clouds that are flattened into x, y, z float arrays and
 * passed through a ConvexHullDesc that points into the caller's vector. The helpers build the
 * description and cube corners. ExpectEncloses checks that every input point lies on or behind
 * each outward-wound output triangle. The cases cover interior and coplanar points, random clouds
 * with an Euler check, near-duplicate merging, and flat or tiny clouds that fall back to a box.
 * They also cover vertex limits, reversed winding and polygon output, failures that report one
 * error line and leave the result unchanged, and skin-width inflation.
 */
#include "math/CLN/ConvexHullBuilder.h"

#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <set>

using namespace CLN;
using SPM::V3d;

namespace
{
// Vertex i occupies floats 3i, 3i+1 and 3i+2 in input order, and an empty cloud gives an empty
// array.
std::vector<float> Flatten(const std::vector<V3d>& points)
{
    std::vector<float> xyz;
    for (const V3d& p : points)
        xyz.insert(xyz.end(), {p.x, p.y, p.z});
    return xyz;
}

ConvexHullDesc Describe(const std::vector<float>& xyz, unsigned flags = ConvexHullDesc::ReturnTriangles)
{
    ConvexHullDesc desc;
    desc.Flags = flags;
    // Integer division drops any trailing partial triple; for example, 24 floats give 8 vertices.
    desc.VertexCount = unsigned(xyz.size() / 3);
    // The description holds a pointer into xyz rather than a copy, so the vector must outlive
    // Build and must not be resized before the call.
    desc.Vertices = xyz.data();
    return desc;
}

std::vector<V3d> CubeCorners(float size = 1.0f)
{
    std::vector<V3d> corners;
    for (int i = 0; i < 8; ++i)
        corners.push_back({(i & 1) ? size : 0.0f, (i & 2) ? size : 0.0f, (i & 4) ? size : 0.0f});
    return corners;
}

// Every point lies inside or on every triangle's plane, and the triangles are wound outwards.
void ExpectEncloses(const ConvexHullResult& hull, const std::vector<V3d>& points, float tolerance)
{
    // Polygon output puts a count before each face's indices, which would break the
    // three-per-triangle stride read below.
    ASSERT_FALSE(hull.Polygons);
    ASSERT_EQ(hull.IndexCount, hull.Indices.size());
    for (unsigned t = 0; t < hull.FaceCount; ++t)
    {
        const V3d& a = hull.Vertices[hull.Indices[3 * t]];
        const V3d& b = hull.Vertices[hull.Indices[3 * t + 1]];
        const V3d& c = hull.Vertices[hull.Indices[3 * t + 2]];
        // (b - a) x (c - b) equals (b - a) x (c - a), so with outward winding the normal points
        // away from the hull, and n.Dot(p - a) / length is the signed distance of p outside the
        // plane.
        const V3d n = (b - a).Cross(c - b);
        const float length = std::sqrt(n.Dot(n));
        // A degenerate triangle would have a zero normal and make the distance below a division by
        // zero.
        ASSERT_GT(length, 0.0f);
        for (const V3d& p : points)
            ASSERT_LE(n.Dot(p - a) / length, tolerance) << "triangle " << t;
    }
}
} // namespace

TEST(ConvexHullBuilder, CubeHasEightVerticesAndTwelveTriangles)
{
    std::vector<V3d> points = CubeCorners();
    // The second cloud adds the cube's centre and its six face centres; the face centres are
    // coplanar with hull faces, so they must not become vertices either.
    for (const std::vector<V3d>& cloud : {points, [&]
                                          {
                                              std::vector<V3d> more = points;
                                              more.insert(more.end(), {{0.5f, 0.5f, 0.5f},
                                                                       {0.5f, 0.5f, 0},
                                                                       {0.5f, 0.5f, 1},
                                                                       {0, 0.5f, 0.5f},
                                                                       {1, 0.5f, 0.5f},
                                                                       {0.5f, 0, 0.5f},
                                                                       {0.5f, 1, 0.5f}});
                                              return more;
                                          }()})
    {
        const std::vector<float> xyz = Flatten(cloud);
        ConvexHullBuilder builder;
        ConvexHullResult hull;
        ASSERT_TRUE(builder.Build(Describe(xyz), hull));
        EXPECT_EQ(8u, hull.VertexCount);
        EXPECT_EQ(12u, hull.FaceCount);
        // Two triangles per square face give 12 triangles, and 3 indices each give 36.
        EXPECT_EQ(36u, hull.IndexCount);
        ExpectEncloses(hull, cloud, 1e-5f);
    }
}

TEST(ConvexHullBuilder, RandomCloudsLieInsideTheirHull)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    for (int size : {20, 200, 2000})
    {
        std::vector<V3d> cloud;
        for (int i = 0; i < size; ++i)
            cloud.push_back({coordinate(random), coordinate(random) * 0.3f, coordinate(random)});
        const std::vector<float> xyz = Flatten(cloud);
        ConvexHullBuilder builder;
        ConvexHullResult hull;
        ASSERT_TRUE(builder.Build(Describe(xyz), hull));
        EXPECT_GE(hull.VertexCount, 4u);
        // Merged duplicates may move a corner by up to the duplicate tolerance.
        ExpectEncloses(hull, cloud, 0.02f);
        // A closed triangle mesh: V - E + F = 2.
        EXPECT_EQ(hull.VertexCount - hull.FaceCount * 3 / 2 + hull.FaceCount, 2u);
    }
}

TEST(ConvexHullBuilder, NearDuplicatesMergeKeepingTheOuterPoint)
{
    std::vector<V3d> cloud = CubeCorners(10.0f);
    // The inner point is 0.005 inside the corner (10, 10, 10) on each axis and the outer one 0.005
    // outside, so both are near duplicates of that corner.
    cloud.push_back({9.995f, 9.995f, 9.995f});
    cloud.push_back({10.005f, 10.005f, 10.005f});
    const std::vector<float> xyz = Flatten(cloud);
    ConvexHullBuilder builder;
    ConvexHullResult hull;
    ASSERT_TRUE(builder.Build(Describe(xyz), hull));
    EXPECT_EQ(8u, hull.VertexCount);
    bool outerKept = false;
    for (const V3d& v : hull.Vertices)
        outerKept |= v.IsEqualWithin({10.005f, 10.005f, 10.005f}, 1e-4f);
    EXPECT_TRUE(outerKept);
}

TEST(ConvexHullBuilder, FlatOrTinyCloudsFallBackToABox)
{
    struct Case
    {
        std::vector<V3d> cloud;
        V3d halfExtent;
    };
    // In each case the expected half size equals the cloud's full span per axis; for example, the
    // segment (1,1,1)-(3,2,5) spans 2, 1 and 4. A flat axis gets 0.1, and the single point gets
    // 0.01 on every axis.
    const std::vector<Case> cases = {
        {{{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}, {1, 1, 0}}, {4, 2, 0.1f}},
        {{{1, 1, 1}, {3, 2, 5}}, {2, 1, 4}},
        {{{5, 5, 5}}, {0.01f, 0.01f, 0.01f}},
    };
    for (const Case& c : cases)
    {
        const std::vector<float> xyz = Flatten(c.cloud);
        ConvexHullBuilder builder;
        ConvexHullResult hull;
        ASSERT_TRUE(builder.Build(Describe(xyz), hull));
        EXPECT_EQ(8u, hull.VertexCount);
        EXPECT_EQ(12u, hull.FaceCount);
        // Seeding min and max with a real vertex avoids sentinel values.
        V3d min = hull.Vertices[0], max = hull.Vertices[0];
        for (const V3d& v : hull.Vertices)
        {
            min.Minimize(v);
            max.Maximize(v);
        }
        const V3d half = (max - min) * 0.5f;
        EXPECT_NEAR(c.halfExtent.x, half.x, 1e-4f);
        EXPECT_NEAR(c.halfExtent.y, half.y, 1e-4f);
        EXPECT_NEAR(c.halfExtent.z, half.z, 1e-4f);
    }
}

TEST(ConvexHullBuilder, VertexLimitWindingAndPolygons)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<V3d> cloud;
    for (int i = 0; i < 100; ++i)
        cloud.push_back({coordinate(random), coordinate(random), coordinate(random)});
    const std::vector<float> xyz = Flatten(cloud);
    // One builder is reused for every build below, so no result may depend on earlier calls.
    ConvexHullBuilder builder;

    // The starting tetrahedron is never cut down: limits below 4 give it whole.
    const struct
    {
        unsigned limit, vertices, faces;
    } limits[] = {{1, 4, 4}, {3, 4, 4}, {4, 4, 4}, {5, 5, 6}};
    for (const auto& row : limits)
    {
        ConvexHullDesc limited = Describe(xyz);
        limited.MaxVertices = row.limit;
        ConvexHullResult hull;
        ASSERT_TRUE(builder.Build(limited, hull)) << row.limit;
        EXPECT_EQ(row.vertices, hull.VertexCount) << row.limit;
        EXPECT_EQ(row.faces, hull.FaceCount) << row.limit;
    }

    ConvexHullResult forward, reversed, polygons;
    ASSERT_TRUE(builder.Build(Describe(xyz), forward));
    ASSERT_TRUE(
        builder.Build(Describe(xyz, ConvexHullDesc::ReturnTriangles | ConvexHullDesc::ReverseWinding), reversed));
    ASSERT_TRUE(builder.Build(Describe(xyz, 0), polygons));
    ASSERT_EQ(forward.FaceCount, reversed.FaceCount);
    for (unsigned t = 0; t < forward.FaceCount; ++t)
    {
        // Reversed winding swaps each triangle's first and third indices and leaves the middle one
        // in place.
        EXPECT_EQ(forward.Indices[3 * t], reversed.Indices[3 * t + 2]);
        EXPECT_EQ(forward.Indices[3 * t + 2], reversed.Indices[3 * t]);
        // Polygon output stores each triangle as a count of 3 followed by its three indices, so
        // triangle t starts at 4t and keeps the forward order.
        EXPECT_EQ(3u, polygons.Indices[4 * t]);
        EXPECT_EQ(forward.Indices[3 * t + 1], polygons.Indices[4 * t + 2]);
    }
    EXPECT_TRUE(polygons.Polygons);
    EXPECT_EQ(4 * forward.FaceCount, polygons.IndexCount);
}

TEST(ConvexHullBuilder, NothingToBuildFromFails)
{
    ConvexHullBuilder builder;
    ConvexHullResult untouched;
    // The value 77 is a marker: if it survives, Build failed without writing to the result.
    untouched.VertexCount = 77;
    const std::vector<float> none;
    EXPECT_FALSE(builder.Build(Describe(none), untouched));
    EXPECT_EQ(77u, untouched.VertexCount);
}

TEST(ConvexHullBuilder, BadCloudsFailWithAReportAndLeaveTheResult)
{
    const std::vector<float> cube = Flatten(CubeCorners());
    // The lambda copies the cube's floats and replaces one coordinate. Index 4 is corner 1's y,
    // and index 20 is corner 6's z.
    const auto withCoordinate = [&](std::size_t index, float value)
    {
        std::vector<float> xyz = cube;
        xyz[index] = value;
        return xyz;
    };
    const struct
    {
        const char* name;
        std::vector<float> xyz;
    } rows[] = {
        {"no point", {}},
        {"a coordinate not a number", withCoordinate(4, std::numeric_limits<float>::quiet_NaN())},
        {"an infinite coordinate", withCoordinate(20, -std::numeric_limits<float>::infinity())},
    };
    for (const auto& row : rows)
    {
        // The capture collects error-level log output into lines, which lets the test check that
        // each failure reports exactly one line.
        ZephTest::LogCapture log(SYS::Error);
        ConvexHullBuilder builder;
        ConvexHullResult untouched;
        untouched.VertexCount = 77;
        EXPECT_FALSE(builder.Build(Describe(row.xyz), untouched)) << row.name;
        EXPECT_EQ(77u, untouched.VertexCount) << row.name;
        EXPECT_EQ(1u, log.lines.size()) << row.name;
    }
}

TEST(ConvexHullBuilder, SkinWidthInflatesTheHull)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::vector<V3d> cloud;
    for (int i = 0; i < 300; ++i)
    {
        V3d p(coordinate(random), coordinate(random), coordinate(random));
        // Normalising puts every point on the unit sphere, so every point is a candidate hull
        // vertex.
        cloud.push_back(p * (1.0f / std::sqrt(p.Dot(p))));
    }
    const std::vector<float> xyz = Flatten(cloud);
    ConvexHullDesc desc = Describe(xyz, ConvexHullDesc::ReturnTriangles | ConvexHullDesc::ApplySkinWidth);
    desc.SkinWidth = 0.1f;
    ConvexHullBuilder builder;
    ConvexHullResult inflated, plain;
    ASSERT_TRUE(builder.Build(desc, inflated));
    ASSERT_TRUE(builder.Build(Describe(xyz), plain));
    // At most 35 cuts of a box: coarser than the plain hull, and clear of every point by the skin.
    EXPECT_LT(inflated.FaceCount, plain.FaceCount);
    // A tolerance of -0.09 requires each point to be at least 0.09 inside every face, slightly
    // less than the 0.1 skin, which leaves room for float error.
    ExpectEncloses(inflated, cloud, -0.09f);
    for (const V3d& v : inflated.Vertices)
        EXPECT_LT(std::sqrt(v.Dot(v)), 2.5f);
}
