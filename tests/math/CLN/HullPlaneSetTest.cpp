/*
 * Checks HullPlaneSet's batched queries against per-face scalar formulas computed straight from
 * the faces that built it. MakeFaces draws random unit normals and corners, and every third face
 * passes through one of the test points so that exact ties with the margin occur. MakeSet adds the
 * faces in order with ids of 100 plus their index. The first test compares FirstKeeper, Below and
 * both KeepersOfBox forms for sets of 0 through 13 faces. The second removes every id divisible by
 * three and checks that the survivors keep their order and that Below reports positions in the
 * smaller set.
 */
#include "math/CLN/HullPlaneSet.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

using namespace CLN;
using SPM::V3d;

namespace
{
// Random faces through random corners, a few of them exactly through the test points so that the
// margins and ties are met, and sets of every size around a multiple of four.
struct Face
{
    // Built from normal and corner so that the corner lies on the plane; corner is kept as well
    // because Below is measured against it directly.
    SolidPlane plane;
    V3d corner;
};

std::vector<Face> MakeFaces(std::mt19937& random, int count, const std::vector<V3d>& points)
{
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<Face> faces;
    for (int i = 0; i < count; ++i)
    {
        const V3d normal = V3d(unit(random), unit(random), unit(random)).GetNormalized();
        // Faces 0, 3, 6 and so on pass through a test point, cycling through the list, so points
        // must not be empty whenever count is above zero.
        const V3d corner = i % 3 == 0 ? points[i % points.size()] : V3d(unit(random), unit(random), unit(random));
        // The offset -normal·corner puts the corner on the plane: normal (0,0,1) with corner
        // (0,0,2) gives offset -2.
        faces.push_back({{normal, -normal.Dot(corner)}, corner});
    }
    return faces;
}

HullPlaneSet MakeSet(const std::vector<Face>& faces)
{
    HullPlaneSet set;
    for (std::size_t i = 0; i < faces.size(); ++i)
        set.Add(faces[i].plane, faces[i].corner, 100 + int(i));
    return set;
}
} // namespace

// The four-at-a-time answers against the scalar formulas they stand for, over sets whose sizes
// leave every amount of padding.
TEST(HullPlaneSet, AnswersAreTheScalarTestsInOrder)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<V3d> points;
    for (int i = 0; i < 40; ++i)
        points.push_back({unit(random), unit(random), unit(random)});
    const float margin = 0.001f;
    // Counts 0 through 13 cover each remainder modulo four at least three times, the empty set
    // included.
    for (int count = 0; count <= 13; ++count)
    {
        const std::vector<Face> faces = MakeFaces(random, count, points);
        const HullPlaneSet set = MakeSet(faces);
        ASSERT_EQ(set.Size(), std::size_t(count));
        for (const V3d& p : points)
        {
            int firstKeeper = -1;
            std::vector<int> below;
            for (int i = 0; i < count; ++i)
            {
                // The expected keeper is the id of the first face, in insertion order, whose
                // signed distance to p is at least -margin, and -1 when there is none.
                if (firstKeeper < 0 && faces[i].plane.Distance(p) >= -margin)
                    firstKeeper = 100 + i;
                // Below is expected to give positions, not ids, of the faces p lies more than
                // margin beyond, measured as normal·(p - corner) instead of through the plane's
                // offset.
                if (faces[i].plane.Normal.Dot(p - faces[i].corner) > margin)
                    below.push_back(i);
            }
            EXPECT_EQ(set.FirstKeeper(p, margin), firstKeeper) << count << " faces";
            std::vector<int> positions;
            set.Below(p, margin, positions);
            EXPECT_EQ(positions, below) << count << " faces";
        }
        const V3d low(-0.2f, -0.1f, 0.0f), high(0.1f, 0.3f, 0.2f);
        std::vector<int> boxKeepers;
        for (int i = 0; i < count; ++i)
        {
            const V3d& n = faces[i].plane.Normal;
            // This is the box corner farthest along the normal, since each coordinate takes high
            // where the normal component is non-negative; if even this corner is below -margin,
            // the whole box is.
            const V3d corner(n.x >= 0.0f ? high.x : low.x, n.y >= 0.0f ? high.y : low.y, n.z >= 0.0f ? high.z : low.z);
            if (faces[i].plane.Distance(corner) >= -margin)
                boxKeepers.push_back(100 + i);
        }
        HullPlaneSet kept;
        set.KeepersOfBox(low, high, margin, kept);
        EXPECT_EQ(kept.Ids(), boxKeepers) << count << " faces";
        // The second overload returns marks instead of a new set, and FirstKeeper on the full set
        // with those marks must agree with the copied set.
        std::vector<HullPlaneSet::Quad> marked;
        set.KeepersOfBox(low, high, margin, marked);
        // The kept set, and the set read through the marks, answer as the faces kept would.
        for (const V3d& p : points)
        {
            int keeper = -1;
            for (int id : boxKeepers)
                if (keeper < 0 && faces[id - 100].plane.Distance(p) >= -margin)
                    keeper = id;
            EXPECT_EQ(kept.FirstKeeper(p, margin), keeper) << count << " faces";
            EXPECT_EQ(set.FirstKeeper(p, margin, marked), keeper) << count << " faces, marked";
        }
    }
}

TEST(HullPlaneSet, RemovingKeepsTheOthersInOrderAndTheirAnswers)
{
    std::mt19937 random(12);
    const std::vector<V3d> points = {{0.0f, 0.0f, 0.0f}, {0.5f, -0.5f, 0.25f}, {-0.75f, 0.5f, 1.0f}};
    const std::vector<Face> faces = MakeFaces(random, 11, points);
    HullPlaneSet set = MakeSet(faces);
    // Of ids 100 to 110 this removes 102, 105 and 108, which leaves eight.
    set.RemoveIf([](int id) { return id % 3 == 0; });
    std::vector<int> expected;
    for (int i = 0; i < 11; ++i)
        if ((100 + i) % 3 != 0)
            expected.push_back(100 + i);
    ASSERT_EQ(set.Ids(), expected);
    for (const V3d& p : points)
    {
        std::vector<int> positions, below;
        // Positions index the eight survivors, so each survivor k is mapped back to its face
        // through id - 100.
        set.Below(p, 0.0f, positions);
        for (std::size_t k = 0; k < expected.size(); ++k)
        {
            const Face& face = faces[expected[k] - 100];
            if (face.plane.Normal.Dot(p - face.corner) > 0.0f)
                below.push_back(int(k));
        }
        EXPECT_EQ(positions, below);
    }
}
