/*
 * Checks a ConvexPolyhedron built from eight box corners, then clipped by single planes and by an
 * axis-aligned box. GetFaces exposes the face list, and GetVertices lists each face's vertices
 * separately, so a cube gives 24. Clipping by a plane that cuts the solid ends the face list with
 * the new closing face.
 */
#include "MathTestSupport.h"
#include "math/SPM/ConvexPolyhedron.h"

using namespace SPM;

namespace
{
ConvexPolyhedron UnitCube()
{
    // 0..3 on z = 0 and 4..7 on z = 1 in the same order, as frustum corners run.
    const BoxCorners corners = {V3d(1, 1, 0), V3d(0, 1, 0), V3d(0, 0, 0), V3d(1, 0, 0),
                                V3d(1, 1, 1), V3d(0, 1, 1), V3d(0, 0, 1), V3d(1, 0, 1)};
    ConvexPolyhedron cube;
    cube.SetFromCorners(corners);
    return cube;
}

std::size_t VertexCount(const ConvexPolyhedron& solid)
{
    std::vector<V3d> vertices;
    solid.GetVertices(vertices);
    return vertices.size();
}
} // namespace

TEST(ConvexPolyhedron, FacesFromCornersPointOutwards)
{
    const ConvexPolyhedron cube = UnitCube();
    ASSERT_EQ(6u, cube.GetFaces().size());
    const V3d centre(0.5f, 0.5f, 0.5f);
    for (const ConvexPolygon& face : cube.GetFaces())
        EXPECT_GT(face.Normal.Dot(face.Vertices[0] - centre), 0.0f) << face.Index;
    // Near face first, then far.
    EXPECT_LT(cube.GetFaces()[0].Normal.z, 0.0f);
    EXPECT_GT(cube.GetFaces()[1].Normal.z, 0.0f);
    EXPECT_EQ(24u, VertexCount(cube));
}

TEST(ConvexPolyhedron, PlaneCutIsClosedByANewFace)
{
    ConvexPolyhedron cube = UnitCube();
    // Normal +x with distance 0.5 keeps x ≤ 0.5. The +x face is replaced by the closing face, so
    // there are still 6 faces.
    cube.ClipByPlane(Plane({1, 0, 0}, 0.5f));
    const auto& faces = cube.GetFaces();
    ASSERT_EQ(6u, faces.size());
    const ConvexPolygon& closing = faces.back();
    ASSERT_EQ(4u, closing.Vertices.size());
    for (const V3d& v : closing.Vertices)
        EXPECT_FLOAT_EQ(0.5f, v.x);
    EXPECT_GT(closing.Normal.x, 0.0f);
    std::vector<V3d> vertices;
    cube.GetVertices(vertices);
    for (const V3d& v : vertices)
        EXPECT_LE(v.x, 0.5f);
}

TEST(ConvexPolyhedron, PlanesThatMissKeepOrEmptyTheSolid)
{
    ConvexPolyhedron kept = UnitCube();
    const V3d firstBefore = kept.GetFaces()[0].Vertices[1];
    // A plane at x = 5 keeps the whole cube with the same counts. The first face comes back
    // starting at what was its second vertex.
    kept.ClipByPlane(Plane({1, 0, 0}, 5.0f));
    ASSERT_EQ(6u, kept.GetFaces().size());
    EXPECT_EQ(firstBefore, kept.GetFaces()[0].Vertices[0]);
    EXPECT_EQ(24u, VertexCount(kept));

    ConvexPolyhedron dropped = UnitCube();
    // A plane at x = −5 removes everything, and clipping an empty solid leaves it empty.
    dropped.ClipByPlane(Plane({1, 0, 0}, -5.0f));
    EXPECT_TRUE(dropped.GetFaces().empty());
    dropped.ClipByPlane(Plane({1, 0, 0}, 0.5f));
    EXPECT_TRUE(dropped.GetFaces().empty());
}

TEST(ConvexPolyhedron, BoxClipping)
{
    ConvexPolyhedron inside = UnitCube();
    // A box wider than the cube on every side changes nothing.
    inside.ClipByAABox({-1, -1, -1}, {2, 2, 2});
    EXPECT_EQ(6u, inside.GetFaces().size());
    EXPECT_EQ(24u, VertexCount(inside));

    ConvexPolyhedron corner = UnitCube();
    corner.ClipByAABox({0.25f, -1, 0.5f}, {2, 0.75f, 2});
    std::vector<V3d> vertices;
    corner.GetVertices(vertices);
    ASSERT_FALSE(vertices.empty());
    for (const V3d& v : vertices)
    {
        EXPECT_GE(v.x, 0.25f);
        EXPECT_LE(v.y, 0.75f);
        EXPECT_GE(v.z, 0.5f);
    }
    EXPECT_EQ(6u, corner.GetFaces().size());

    ConvexPolyhedron solid = UnitCube();
    // Erase and AppendFace edit the face list directly, and the count then reflects only what was
    // kept and added.
    solid.Erase(solid.GetFaces().begin() + 1, solid.GetFaces().end());
    solid.AppendFace(UnitCube().GetFaces()[1]);
    EXPECT_EQ(2u, solid.GetFaces().size());
}
