/*
 * Tests for segment casts by MDL::Collider against the collision model of an MDL::EditableMesh,
 * and for removing faces from such a mesh. Each mesh is filled from flat float positions and int32
 * index triples and then built. Collide takes a CLN::Segment and the mesh, returns whether
 * anything was hit, and the cases expect exactly the closest hit in GetHits. Hand cases on two
 * stacked squares check faces, distances, barycentrics and reuse. A terrain checks rays through
 * shared edges and vertices, and random meshes are compared against a brute-force search.
 */
#include "math/CLN/Segment.h"
#include "model/Collider.h"
#include "model/EditableMesh.h"
#include "support/LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <vector>

namespace
{
// ElementSize is in bytes: three floats per element give 12, one vertex position or one index
// triple.
template <class T> MDL::AttributeArray Bytes(const std::vector<T>& values, size_t perElement)
{
    MDL::AttributeArray array;
    array.ElementSize = perElement * sizeof(T);
    array.Bytes.resize(values.size() * sizeof(T));
    std::memcpy(array.Bytes.data(), values.data(), array.Bytes.size());
    return array;
}

void Fill(MDL::EditableMesh& mesh, const std::vector<float>& positions, const std::vector<int32_t>& faces)
{
    mesh.SetVertexAttribute(MDL::EditableMesh::kPosition, Bytes(positions, 3));
    mesh.SetFaceAttribute(MDL::EditableMesh::kFaceIndex, Bytes(faces, 3));
}

CLN::Segment Between(const SPM::V3d& from, const SPM::V3d& to)
{
    CLN::Segment segment;
    segment.Set(from, to);
    return segment;
}

// Two unit squares facing +z at z = 0 and z = 2, the upper one wound the other way.
struct TwoSquares
{
    TwoSquares()
    {
        // Faces 0 and 1 are the lower square (face 0 where x > y); faces 2 and 3 are the upper
        // square (face 3 where y > x).
        Fill(mesh, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 2, 1, 0, 2, 1, 1, 2, 0, 1, 2},
             {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6});
        mesh.BuildCollisionModel();
    }
    MDL::EditableMesh mesh;
    // One collider is reused for every case, so each Collide must replace the earlier result.
    MDL::Collider collider;
};

// Reference: Moller-Trumbore in double over every face, the closest hit, ties to
// the lower face. A ray that passes within `margin` of a triangle's border or of
// the segment's end is doubtful: float and double may rightly disagree there.
struct Reference
{
    bool hit = false;
    // Set by any face near a border or end, even one that is then missed; the caller skips such
    // rays entirely.
    bool doubtful = false;
    uint32_t face = 0;
    double distance = 0.0;
};

Reference BruteForce(const std::vector<float>& p, const std::vector<int32_t>& f, const CLN::Segment& s)
{
    constexpr double margin = 1e-4;
    Reference best;
    const double o[3] = {s.Origin.x, s.Origin.y, s.Origin.z};
    const double d[3] = {s.Direction.x, s.Direction.y, s.Direction.z};
    for (uint32_t face = 0; face < f.size() / 3; ++face)
    {
        double v[3][3];
        for (int k = 0; k < 3; ++k)
            for (int a = 0; a < 3; ++a)
                v[k][a] = p[3 * f[3 * face + k] + a];
        const double e1[3] = {v[1][0] - v[0][0], v[1][1] - v[0][1], v[1][2] - v[0][2]};
        const double e2[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
        const double q[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * q[0] + e1[1] * q[1] + e1[2] * q[2];
        // A segment parallel to a face's plane cannot hit it.
        if (std::fabs(det) < 1e-12)
            continue;
        const double w[3] = {o[0] - v[0][0], o[1] - v[0][1], o[2] - v[0][2]};
        const double u = (w[0] * q[0] + w[1] * q[1] + w[2] * q[2]) / det;
        const double r[3] = {w[1] * e1[2] - w[2] * e1[1], w[2] * e1[0] - w[0] * e1[2], w[0] * e1[1] - w[1] * e1[0]};
        const double vv = (d[0] * r[0] + d[1] * r[1] + d[2] * r[2]) / det;
        const double t = (e2[0] * r[0] + e2[1] * r[1] + e2[2] * r[2]) / det;
        // The smallest barycentric weight: negative means outside the triangle, and near zero
        // means near an edge.
        const double inside = std::min({u, vv, 1.0 - u - vv});
        // The distance past the nearer segment end: negative means the plane is crossed before the
        // origin or after the end.
        const double within = std::min(t, s.Length - t);
        if (std::fabs(inside) < margin && within > -margin)
            best.doubtful = true;
        if (inside < 0.0)
            continue;
        if (std::fabs(within) < margin)
            best.doubtful = true;
        if (within < 0.0)
            continue;
        // A strict comparison keeps the earlier face on an exact tie, and near-ties are flagged
        // doubtful instead.
        if (!best.hit || t < best.distance)
        {
            if (best.hit && best.distance - t < margin)
                best.doubtful = true;
            // Keeps the doubt raised by faces looked at earlier.
            best = {true, best.doubtful, face, t};
        }
        else if (t - best.distance < margin)
        {
            best.doubtful = true;
        }
    }
    return best;
}

// A height field of n x n quads at integer x, y, two triangles each, with uneven heights.
struct Terrain
{
    explicit Terrain(int n, unsigned seed) : size(n)
    {
        std::mt19937 random(seed);
        // Vertical steps between neighbours stay below 0.98 per unit, the bound the test's
        // existing comment on steepness relies on.
        std::uniform_real_distribution<float> height(-0.37f, 0.61f);
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                positions.insert(positions.end(), {float(x), float(y), height(random)});
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                const int a = y * (n + 1) + x;
                // Quad corners: a at the lower left, a + 1 at the lower right, a + n + 2 at the
                // upper right and a + n + 1 at the upper left, split along a to a + n + 2. For n =
                // 12 and a = 0 this gives faces 0, 1, 14 and 0, 14, 13.
                faces.insert(faces.end(), {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1});
            }
        Fill(mesh, positions, faces);
        mesh.BuildCollisionModel();
    }
    SPM::V3d Vertex(int i) const { return {positions[3 * i], positions[3 * i + 1], positions[3 * i + 2]}; }

    int size;
    std::vector<float> positions;
    std::vector<int32_t> faces;
    MDL::EditableMesh mesh;
};
} // namespace

TEST(Collider, ClosestHitWithinTheSegmentOnEitherFace)
{
    struct Case
    {
        const char* what;
        SPM::V3d from;
        SPM::V3d to;
        bool hit;
        uint32_t face;
        float distance;
    };
    // Both windings are hit, so no face is skipped for facing away. A hit exactly at the segment's
    // end counts, while one beyond it does not.
    const Case cases[] = {
        {"front face, nearer square first", {0.25f, 0.75f, 5}, {0.25f, 0.75f, -5}, true, 3, 3.0f},
        {"back face from below", {0.75f, 0.25f, -1}, {0.75f, 0.25f, 5}, true, 0, 1.0f},
        {"segment ends before the mesh", {0.5f, 0.2f, 5}, {0.5f, 0.2f, 2.5f}, false, 0, 0.0f},
        {"segment ends exactly on the mesh", {0.5f, 0.2f, 5}, {0.5f, 0.2f, 2}, true, 2, 3.0f},
        {"origin between the squares, going down", {0.8f, 0.6f, 1}, {0.8f, 0.6f, -1}, true, 0, 1.0f},
        {"beside the mesh", {1.5f, 0.5f, 5}, {1.5f, 0.5f, -5}, false, 0, 0.0f},
        {"parallel to the squares, between them", {-1, 0.5f, 1}, {3, 0.5f, 1}, false, 0, 0.0f},
    };
    TwoSquares fixture;
    for (const Case& c : cases)
    {
        const bool hit = fixture.collider.Collide(Between(c.from, c.to), fixture.mesh);
        EXPECT_EQ(hit, c.hit) << c.what;
        // ASSERT stops the case before GetHits()[0] is read from an empty list.
        ASSERT_EQ(fixture.collider.GetHits().size(), c.hit ? 1u : 0u) << c.what;
        if (!c.hit)
            continue;
        EXPECT_EQ(fixture.collider.GetHits()[0].FaceIndex, c.face) << c.what;
        EXPECT_NEAR(fixture.collider.GetHits()[0].Distance, c.distance, 1e-5f) << c.what;
    }
}

TEST(Collider, BarycentricsGiveTheHitPoint)
{
    TwoSquares fixture;
    // The corners of face 0, which U and V weight: U for the second corner, V for the third, and
    // the rest for the first.
    const std::vector<float> p = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    const SPM::V3d v0(p[0], p[1], p[2]), v1(p[3], p[4], p[5]), v2(p[6], p[7], p[8]);
    const SPM::V3d from(0.7f, 0.2f, -3.0f);
    // A slanted segment crossing z = 0 at three quarters of the way, near (0.775, 0.275), inside
    // face 0 since x > y.
    const CLN::Segment segment = Between(from, {0.8f, 0.3f, 1.0f});
    ASSERT_TRUE(fixture.collider.Collide(segment, fixture.mesh));
    const MDL::RayHit& hit = fixture.collider.GetHits()[0];
    ASSERT_EQ(hit.FaceIndex, 0u);
    const SPM::V3d onRay = segment.Origin + segment.Direction * hit.Distance;
    const SPM::V3d fromWeights = v0 * (1 - hit.U - hit.V) + v1 * hit.U + v2 * hit.V;
    EXPECT_TRUE(onRay.IsEqualWithin(fromWeights, 1e-5f)) << onRay.x << " " << onRay.y << " " << onRay.z;
    EXPECT_NEAR(onRay.z, 0.0f, 1e-5f);
}

TEST(Collider, SecondCallEmptiesTheFirstResult)
{
    TwoSquares fixture;
    ASSERT_TRUE(fixture.collider.Collide(Between({0.5f, 0.2f, 5}, {0.5f, 0.2f, -5}), fixture.mesh));
    // (3, 3) lies outside both squares.
    EXPECT_FALSE(fixture.collider.Collide(Between({3, 3, 5}, {3, 3, -5}), fixture.mesh));
    EXPECT_TRUE(fixture.collider.GetHits().empty());
}

TEST(Collider, MeshWithoutCollisionModelIsReported)
{
    TwoSquares fixture;
    // Changing a face attribute after building leaves the mesh without a current collision model,
    // which Collide reports as one error.
    fixture.mesh.SetFaceAttribute(MDL::EditableMesh::kShaderName, MDL::AttributeArray{});
    ZephTest::LogCapture log(SYS::Error);
    EXPECT_FALSE(fixture.collider.Collide(Between({0.5f, 0.2f, 5}, {0.5f, 0.2f, -5}), fixture.mesh));
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST(Collider, RaysThroughSharedEdgesAndVerticesNeverMiss)
{
    const Terrain terrain(12, 7);
    std::mt19937 random(11);
    // Steeper than any slope of the terrain, so each ray crosses it at its target
    // instead of grazing a ridge.
    std::uniform_real_distribution<float> around(-2.0f, 2.0f);
    MDL::Collider collider;
    const int n = terrain.size;
    // Only interior vertices are used, so each target edge (right, diagonal, up) is shared by two
    // triangles, and i + n + 2 stays in the grid.
    for (int y = 1; y < n; ++y)
        for (int x = 1; x < n; ++x)
        {
            const int i = y * (n + 1) + x;
            const SPM::V3d vertex = terrain.Vertex(i);
            const SPM::V3d targets[] = {vertex, (vertex + terrain.Vertex(i + 1)) * 0.5f,
                                        (vertex + terrain.Vertex(i + n + 2)) * 0.5f,
                                        (vertex + terrain.Vertex(i + n + 1)) * 0.5f};
            for (const SPM::V3d& target : targets)
            {
                // Straight down (two zero direction axes), then from random points above and below.
                const SPM::V3d froms[] = {target + SPM::V3d(0, 0, 3),
                                          target + SPM::V3d(around(random), around(random), 9.0f),
                                          target + SPM::V3d(around(random), around(random), -9.0f)};
                for (const SPM::V3d& from : froms)
                {
                    // The segment runs twice as far as the target, so the target lies at its
                    // middle, well inside both ends.
                    const SPM::V3d beyond = from + (target - from) * 2.0f;
                    EXPECT_TRUE(collider.Collide(Between(from, beyond), terrain.mesh))
                        << "vertex " << i << " target " << target.x << " " << target.y << " from " << from.x << " "
                        << from.y << " " << from.z;
                }
            }
        }
}

TEST(Collider, EqualDistancesGoToTheLowerFace)
{
    // A flat pair sharing its diagonal, listed twice: the copies tie with the originals.
    MDL::EditableMesh mesh;
    // Face 2 repeats face 1 and face 3 repeats face 0, so every hit ties with its copy.
    Fill(mesh, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 2, 3, 0, 2, 3, 0, 1, 2});
    mesh.BuildCollisionModel();
    MDL::Collider collider;
    struct Case
    {
        const char* what;
        SPM::V3d at;
        uint32_t face;
    };
    // On the diagonal all four faces tie, and on the vertex (1, 1), which every face uses, face 0
    // wins as the lowest number.
    const Case cases[] = {{"inside the first", {0.7f, 0.2f, 0}, 0},
                          {"inside the second", {0.2f, 0.7f, 0}, 1},
                          {"on the shared diagonal", {0.5f, 0.5f, 0}, 0},
                          {"on the shared vertex", {1, 1, 0}, 0}};
    for (const Case& c : cases)
    {
        ASSERT_TRUE(collider.Collide(Between(c.at + SPM::V3d(0, 0, 1), c.at - SPM::V3d(0, 0, 1)), mesh)) << c.what;
        EXPECT_EQ(collider.GetHits()[0].FaceIndex, c.face) << c.what;
    }
}

TEST(Collider, ClosestHitsEqualBruteForceOnRandomMeshes)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<float> coordinate(-10.0f, 10.0f);
    std::uniform_real_distribution<float> offset(-1.5f, 1.5f);
    // From a single face up to 400 per mesh.
    std::uniform_int_distribution<int> faceCount(1, 400);
    MDL::Collider collider;
    for (int meshIndex = 0; meshIndex < 20; ++meshIndex)
    {
        std::vector<float> positions;
        std::vector<int32_t> faces;
        const int count = faceCount(random);
        for (int face = 0; face < count; ++face)
        {
            const SPM::V3d centre(coordinate(random), coordinate(random), coordinate(random));
            for (int k = 0; k < 3; ++k)
                positions.insert(positions.end(),
                                 {centre.x + offset(random), centre.y + offset(random), centre.z + offset(random)});
            // Every other face reuses vertices of earlier faces, as meshes do.
            if (face % 2 == 1)
                faces.insert(faces.end(), {3 * face, 3 * face - 2, 3 * face + 2});
            else
                faces.insert(faces.end(), {3 * face, 3 * face + 1, 3 * face + 2});
        }
        MDL::EditableMesh mesh;
        Fill(mesh, positions, faces);
        mesh.BuildCollisionModel();
        for (int rayIndex = 0; rayIndex < 400; ++rayIndex)
        {
            // Endpoints within 15 of the origin reach past the mesh, whose corners stay within
            // 11.5, so segments can start and end on either side.
            const SPM::V3d from(coordinate(random) * 1.5f, coordinate(random) * 1.5f, coordinate(random) * 1.5f);
            const SPM::V3d to(coordinate(random) * 1.5f, coordinate(random) * 1.5f, coordinate(random) * 1.5f);
            const CLN::Segment segment = Between(from, to);
            const Reference expected = BruteForce(positions, faces, segment);
            // Near a border the float collider and the double reference may both be right and
            // still differ, so such rays are not compared.
            if (expected.doubtful)
                continue;
            const bool hit = collider.Collide(segment, mesh);
            ASSERT_EQ(hit, expected.hit) << "mesh " << meshIndex << " ray " << rayIndex;
            if (!hit)
                continue;
            EXPECT_EQ(collider.GetHits()[0].FaceIndex, expected.face) << "mesh " << meshIndex << " ray " << rayIndex;
            // Distances may differ by 1e-3 between the float and double computations.
            EXPECT_NEAR(collider.GetHits()[0].Distance, expected.distance, 1e-3) << "mesh " << meshIndex;
        }
    }
}

TEST(EditableMesh, RemovingDegenerateFacesKeepsShaderNamesInFaceOrder)
{
    MDL::EditableMesh mesh;
    const std::vector<SYS::Symbol> shaders = {SYS::Symbol("stone"), SYS::Symbol("zero"), SYS::Symbol("wood"),
                                              SYS::Symbol("restart"), SYS::Symbol("metal")};
    // Faces 1 (0, 0, 0) and 3 (2, 2, 3) repeat an index, so they are the ones removed, together
    // with the names "zero" and "restart".
    Fill(mesh, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, 0, 0, 0, 0, 2, 3, 2, 2, 3, 1, 2, 3});
    mesh.SetFaceAttribute(MDL::EditableMesh::kShaderName, Bytes(shaders, 1));
    mesh.BuildCollisionModel();
    ASSERT_TRUE(mesh.IsBuilt());
    mesh.RemoveDegenerateFaces();
    EXPECT_FALSE(mesh.IsBuilt()) << "removing faces makes the collision model stale";

    const MDL::AttributeArray& faces = mesh.GetFaceAttributes().at(MDL::EditableMesh::kFaceIndex);
    const MDL::AttributeArray& names = mesh.GetFaceAttributes().at(MDL::EditableMesh::kShaderName);
    const std::vector<int32_t> expectedFaces = {0, 1, 2, 0, 2, 3, 1, 2, 3};
    const std::vector<SYS::Symbol> expectedNames = {SYS::Symbol("stone"), SYS::Symbol("wood"), SYS::Symbol("metal")};
    ASSERT_EQ(faces.Count(), 3u);
    ASSERT_EQ(names.Count(), 3u);
    for (size_t i = 0; i < expectedFaces.size(); ++i)
        EXPECT_EQ(MDL::EditableMesh::Element<int32_t>(faces, i), expectedFaces[i]) << "index " << i;
    for (size_t i = 0; i < expectedNames.size(); ++i)
        EXPECT_EQ(MDL::EditableMesh::Element<SYS::Symbol>(names, i), expectedNames[i]) << "face " << i;
}

TEST(EditableMesh, FacesLeavingTheVerticesAreNeverHit)
{
    MDL::EditableMesh mesh;
    // Face 0 names vertex 7 of four, and face 2 names vertex -1; building logs one warning for
    // both.
    Fill(mesh, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 7, 0, 2, 3, -1, 1, 2, 0, 1, 2});
    ZephTest::LogCapture log(SYS::Warning);
    mesh.BuildCollisionModel();
    EXPECT_EQ(log.lines.size(), 1u);
    MDL::Collider collider;
    ASSERT_TRUE(collider.Collide(Between({0.7f, 0.2f, 1}, {0.7f, 0.2f, -1}), mesh));
    // Face 0 is unusable, so the hit at (0.7, 0.2) goes to face 3, which keeps its number instead
    // of becoming 2.
    EXPECT_EQ(collider.GetHits()[0].FaceIndex, 3u) << "faces keep their numbers";
    ASSERT_TRUE(collider.Collide(Between({0.2f, 0.7f, 1}, {0.2f, 0.7f, -1}), mesh));
    EXPECT_EQ(collider.GetHits()[0].FaceIndex, 1u);
}
