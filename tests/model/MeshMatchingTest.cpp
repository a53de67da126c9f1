/*
 * Checks how base-mesh vertices are paired with entry-mesh vertices by comparing three routes
 * against DirectScan, a brute-force statement of the pairing rules written in this file. MakeMesh
 * builds random meshes and jittered copies of them. Each pair of meshes is matched through
 * VertexSpatialHash and also through MatchVertices with EveryVertex offering every entry vertex,
 * and both results must equal DirectScan's, vertex for vertex. Further tests cover the hash's
 * inclusive radius boundary and its handling of zero, negative, NaN and infinite radii. They also
 * check the byte offsets FromVertices reads for several vertex formats, and a two-vertex case
 * where texture coordinates and normals decide the pairing.
 */
#include "model/MeshMatching.h"

#include "platform/gpu/Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

namespace
{
using MDL::MatchMesh;

// Every vertex of the entry is a candidate: the matching's own rules then reject the far ones.
class EveryVertex : public MDL::VertexCandidates
{
public:
    // count_ is the entry mesh's vertex count, and Find ignores the query position.
    explicit EveryVertex(uint32_t count) : count_(count) {}
    // Resizes instead of appending, so after every call found holds exactly 0 to count-1 in
    // ascending order, whatever it held before.
    void Find(const SPM::V3d&, std::vector<int32_t>& found) const override
    {
        found.resize(count_);
        for (uint32_t i = 0; i < count_; ++i)
            found[i] = int32_t(i);
    }

private:
    uint32_t count_;
};

// The pairing written out as the rules state it: six passes over all base vertices, each
// scanning every entry vertex in index order, then the pass for the vertices left over.
std::vector<int32_t> DirectScan(const MatchMesh& b, const MatchMesh& e, float radius, const std::vector<int32_t>& remap)
{
    const float inf = std::numeric_limits<float>::infinity();
    const size_t n = std::min(b.Positions.size(), e.Positions.size());
    // partner maps each base vertex to an entry vertex or -1, served is the inverse map, and
    // servedCost is the cost that won each entry vertex. Only the first n base vertices are
    // paired, where n is the smaller of the two counts.
    std::vector<int32_t> partner(n, -1), served(e.Positions.size(), -1);
    std::vector<float> servedCost(e.Positions.size(), inf);
    // Counts every accepted assignment, re-pairings included. It can therefore reach n even when
    // some base vertex ends unpaired, and the leftover pass at the end runs only when it did not.
    size_t assignments = 0;
    // Cost of pairing base vertex i with entry vertex j, or infinity when the pair is ruled out.
    // The texture term is an L1 difference that doubles from 0.005 up: a difference of 0.004 stays
    // 0.004, while 0.01 becomes 0.02.
    auto cost = [&](size_t i, size_t j, float best) {
        float t = 0;
        if (!b.TexCoords.empty() && !e.TexCoords.empty())
        {
            t = std::fabs(b.TexCoords[i].x - e.TexCoords[j].x) + std::fabs(b.TexCoords[i].y - e.TexCoords[j].y);
            if (t >= 0.005f)
                t *= 2;
        }
        const SPM::V3d d = b.Positions[i] - e.Positions[j];
        const float p = std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z);
        // Position is measured as L1 distance. A pair farther apart than radius is never a
        // candidate, which is what lets the hashed and scanned routes skip it.
        if (p > radius)
            return inf;
        // Bone score: each of the base vertex's first three bones, remapped when a remap is given,
        // is looked up among the entry vertex's four bones. A missing bone adds its weight times
        // 100, and a found bone adds the weight difference. The score is not added to the cost; it
        // only rejects j when it exceeds the best cost found so far for i.
        if (b.Influences && e.Influences)
        {
            float s = 0;
            for (int k = 0; k < 3; ++k)
            {
                const int bone = remap.empty() ? (*b.Influences)[i].BoneIndex[k] : remap[(*b.Influences)[i].BoneIndex[k]];
                int m = 0;
                while (m < 4 && (*e.Influences)[j].BoneIndex[m] != bone)
                    ++m;
                s += m == 4 ? (*b.Influences)[i].BoneWeight[k] * 100
                            : std::fabs((*b.Influences)[i].BoneWeight[k] - (*e.Influences)[j].BoneWeight[m]);
            }
            if (s > best)
                return inf;
        }
        // Normal term is 100 times how far the dot product falls short of 1: identical unit
        // normals add 0, and perpendicular ones add 100.
        float nc = 0;
        if (!b.Normals.empty() && !e.Normals.empty())
            nc = std::fabs(b.Normals[i].Dot(e.Normals[j]) - 1) * 100;
        float c = t + p + nc;
        // Adds 10 for each base neighbour already paired with an entry vertex that is not among
        // j's neighbours. Neighbours at or beyond n have no partner slot and count as unpaired.
        // Because of this term, a cost depends on pairings made earlier in the same pass.
        if (!b.Neighbours.empty())
            for (int32_t nb : b.Neighbours[i])
            {
                const int32_t q = size_t(nb) < n ? partner[nb] : -1;
                if (q >= 0 && std::find(e.Neighbours[j].begin(), e.Neighbours[j].end(), q) == e.Neighbours[j].end())
                    c += 10;
            }
        return c;
    };
    // Scans entry vertices in index order and keeps only a strictly cheaper one, so ties go to the
    // lowest index. Returns {-1, inf} when every pair is ruled out.
    auto cheapest = [&](size_t i) {
        std::pair<int32_t, float> best{-1, inf};
        for (size_t j = 0; j < e.Positions.size(); ++j)
        {
            const float c = cost(i, j, best.second);
            if (c < best.second)
                best = {int32_t(j), c};
        }
        return best;
    };
    // Passes 0 to 4 try only base vertices that are still unpaired. Pass 5 re-evaluates every base
    // vertex, so neighbour penalties that changed can move a pairing.
    for (int pass = 0; pass < 6; ++pass)
        for (size_t i = 0; i < n; ++i)
        {
            if (pass < 5 && partner[i] >= 0)
                continue;
            const auto [j, c] = cheapest(i);
            // An entry vertex that is already won keeps its base vertex unless the new cost is
            // strictly lower; an equal cost leaves the earlier winner in place.
            if (j < 0 || (served[j] >= 0 && servedCost[j] <= c))
                continue;
            // The displaced base vertex loses its partner and is retried in the next exclusive
            // pass. The entry vertex that i held before is released so another base vertex can
            // take it.
            if (served[j] >= 0)
                partner[served[j]] = -1;
            if (partner[i] >= 0)
            {
                served[partner[i]] = -1;
                servedCost[partner[i]] = inf;
            }
            partner[i] = j;
            served[j] = int32_t(i);
            servedCost[j] = c;
            ++assignments;
        }
    // Leftover base vertices take their cheapest entry vertex even if it is already used. So two
    // base vertices may share one entry vertex, and a vertex with nothing inside the radius keeps
    // -1.
    if (assignments < n)
        for (size_t i = 0; i < n; ++i)
            if (partner[i] < 0)
                partner[i] = cheapest(i).first;
    return partner;
}

// A random mesh: vertices in a box, triangles over random triples; `like` gives a jittered
// copy in shuffled order with a few vertices more or less.
struct RandomMesh
{
    MatchMesh mesh;
    // Storage for the bone influences. The tests point mesh.Influences at this vector only after
    // the RandomMesh is in its final variable, because a pointer taken inside MakeMesh would refer
    // to the returned temporary.
    std::vector<MDL::VertexBoneInfluence> influences;
};

RandomMesh MakeMesh(std::mt19937& random, size_t count, const RandomMesh* like)
{
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::uniform_real_distribution<float> jitter(-0.02f, 0.02f);
    RandomMesh r;
    std::vector<size_t> from(count);
    // Each copied vertex takes a random source vertex of like, so sources can repeat or be skipped
    // and the order is shuffled.
    for (size_t i = 0; i < count; ++i)
        from[i] = like ? random() % like->mesh.Positions.size() : i;
    for (size_t i = 0; i < count; ++i)
    {
        if (like)
        {
            const size_t k = from[i];
            // Jitter of up to 0.02 per axis keeps a copy within 0.06 of its source in the L1
            // measure the matching uses.
            r.mesh.Positions.push_back(like->mesh.Positions[k] + SPM::V3d(jitter(random), jitter(random), jitter(random)));
            // The texture x jitter is at most 0.02 times 0.2 = 0.004, which stays under the 0.005
            // doubling threshold.
            r.mesh.TexCoords.push_back(like->mesh.TexCoords[k] + SPM::V2d(jitter(random) * 0.2f, 0.0f));
            r.mesh.Normals.push_back((like->mesh.Normals[k] + SPM::V3d(jitter(random), 0, 0)).GetNormalized());
            r.influences.push_back(like->influences[k]);
            r.influences.back().BoneWeight[0] += jitter(random);
        }
        else
        {
            r.mesh.Positions.push_back({unit(random), unit(random), unit(random)});
            r.mesh.TexCoords.push_back({unit(random), unit(random)});
            r.mesh.Normals.push_back(SPM::V3d(unit(random) - 0.5f, unit(random) - 0.5f, 1.0f).GetNormalized());
            MDL::VertexBoneInfluence influence;
            for (int k = 0; k < 4; ++k)
            {
                // Bone indices 0 to 5 fit the six entries of the swapped remap used in the random
                // test.
                influence.BoneIndex[k] = uint8_t(random() % 6);
                influence.BoneWeight[k] = unit(random) * 0.5f;
            }
            r.influences.push_back(influence);
        }
    }
    r.mesh.Neighbours.resize(count);
    // Makes count random triangles over random vertex triples. Each corner lists the other two
    // corners; equal corners in a degenerate triple are skipped, and the lists are sorted and
    // deduplicated below.
    for (size_t t = 0; t < count; ++t)
    {
        const int32_t v[3] = {int32_t(random() % count), int32_t(random() % count), int32_t(random() % count)};
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (v[a] != v[b])
                    r.mesh.Neighbours[v[a]].push_back(v[b]);
    }
    for (auto& list : r.mesh.Neighbours)
    {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return r;
}

TEST(MeshMatchingTest, SpatialHashPairsLikeTheDirectScanOnRandomMeshes)
{
    std::mt19937 random(17);
    // The fixed seed makes every round reproducible.
    for (int round = 0; round < 24; ++round)
    {
        RandomMesh base = MakeMesh(random, 150 + random() % 100, nullptr);
        RandomMesh entry = MakeMesh(random, 150 + random() % 100, &base);
        // Set here, once base and entry are in place, so the pointers refer to vectors that stay
        // put.
        base.mesh.Influences = &base.influences;
        entry.mesh.Influences = &entry.influences;
        // Some rounds without the optional parts, without a remap or with a swapped one.
        if (round % 4 == 1)
        {
            base.mesh.TexCoords.clear();
            base.mesh.Neighbours.clear();
        }
        if (round % 4 == 2)
            entry.mesh.Influences = nullptr;
        std::vector<int32_t> remap;
        if (round % 3 == 0)
            remap = {1, 0, 2, 3, 5, 4};
        // Cycles through radii 0.05, 0.15, 0.25, 0.35 and 0.45.
        const float radius = 0.05f + 0.1f * float(round % 5);

        // The hash is built over entry positions with the same radius that bounds the match.
        const MDL::VertexSpatialHash hash(entry.mesh.Positions, radius);
        const auto hashed = MDL::MatchVertices(base.mesh, entry.mesh, radius, remap, hash);
        const auto scanned = MDL::MatchVertices(base.mesh, entry.mesh, radius, remap, EveryVertex(entry.mesh.Count()));
        const auto expected = DirectScan(base.mesh, entry.mesh, radius, remap);
        ASSERT_EQ(expected.size(), std::min(base.mesh.Count(), entry.mesh.Count())) << "round " << round;
        EXPECT_EQ(hashed, expected) << "round " << round << ", radius " << radius;
        EXPECT_EQ(scanned, expected) << "round " << round;
        // Guards against a vacuous pass in which all three routes agree because nothing was
        // paired.
        EXPECT_GT(std::count_if(expected.begin(), expected.end(), [](int32_t p) { return p >= 0; }), 0)
            << "round " << round << " matched nothing";
    }
}

TEST(MeshMatchingTest, CandidatesAtExactlyTheRadiusAreKeptOnAGrid)
{
    // Integer grid points one radius apart along an axis: L1 distance exactly the radius, kept;
    // diagonal neighbours at twice the radius, left out.
    std::vector<SPM::V3d> points;
    // Builds 49 points spaced 0.25 apart on a grid at z = 1000.
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y)
            points.push_back({float(x) * 0.25f, float(y) * 0.25f, 1000.0f});
    const MDL::VertexSpatialHash hash(points, 0.25f);
    std::vector<int32_t> found;
    for (size_t i = 0; i < points.size(); ++i)
    {
        // Find overwrites found. expected is built in index order with an inclusive test
        // (PositionCost at most 0.25), so the hash must return candidates in ascending order and
        // include points exactly one radius away.
        hash.Find(points[i], found);
        std::vector<int32_t> expected;
        for (size_t j = 0; j < points.size(); ++j)
            if (MDL::PositionCost(points[i], points[j]) <= 0.25f)
                expected.push_back(int32_t(j));
        EXPECT_EQ(found, expected) << "point " << i;
    }
}

TEST(MeshMatchingTest, DegenerateRadiiFindOnlyWhatTheyMay)
{
    // Points 0 and 2 coincide with the query, point 1 lies 1 away, and point 3 lies far off; only
    // the infinite radius reaches points 1 and 3.
    const std::vector<SPM::V3d> points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-5e6f, 3e7f, 1}};
    std::vector<int32_t> found;
    const struct
    {
        float radius;
        std::vector<int32_t> expected;
        const char* what;
    } cases[] = {
        {0.0f, {0, 2}, "zero: coincident vertices only"},
        {-1.0f, {0, 2}, "negative: as zero"},
        {std::numeric_limits<float>::quiet_NaN(), {0, 2}, "NaN: as zero"},
        {std::numeric_limits<float>::infinity(), {0, 1, 2, 3}, "infinite: every vertex"},
    };
    for (const auto& c : cases)
    {
        const MDL::VertexSpatialHash hash(points, c.radius);
        hash.Find({0, 0, 0}, found);
        EXPECT_EQ(found, c.expected) << c.what;
    }
}

TEST(MeshMatchingTest, ReadsTexCoordsAndNormalsAtTheirOffsetsInEveryFormat)
{
    struct Case
    {
        uint32_t fvf;
        uint32_t stride;
        int normal;
        int uv;
        const char* what;
    };
    // Shifts a count of texture sets into the format's texture-count field.
    constexpr uint32_t kTex1 = 1u << GPU::FVF_TEXCOUNT_SHIFT, kTex2 = 2u << GPU::FVF_TEXCOUNT_SHIFT;
    // Offsets as laid out: the position takes 12 bytes, then the normal. Three 4-byte blend
    // weights move the normal to 24 and the first set to 36, for a stride of 44. Diffuse and
    // specular take 4 bytes each, which puts the sets at 32, and two 8-byte sets end at 48.
    const Case cases[] = {
        {GPU::FVF_XYZ | kTex1, 20, -1, 12, "position and one set"},
        {GPU::FVF_XYZB3 | GPU::FVF_NORMAL | kTex1, 44, 24, 36, "three blend weights"},
        {GPU::FVF_XYZ | GPU::FVF_NORMAL | GPU::FVF_DIFFUSE | GPU::FVF_SPECULAR | kTex2, 48, 12, 32,
         "specular colour before two sets"},
        {GPU::FVF_XYZ | GPU::FVF_DIFFUSE, 16, -1, -1, "no texture set"},
    };
    for (const Case& c : cases)
    {
        // Two vertices with different values, so reading vertex 1 correctly proves the stride is
        // right. All unwritten bytes are zero.
        std::vector<uint8_t> bytes(c.stride * 2, 0);
        for (int v = 0; v < 2; ++v)
        {
            const float position[3] = {float(v), 2.0f, 3.0f};
            std::memcpy(&bytes[v * c.stride], position, 12);
            if (c.normal >= 0)
            {
                const float normal[3] = {0.0f, float(v), 1.0f};
                std::memcpy(&bytes[v * c.stride + c.normal], normal, 12);
            }
            if (c.uv >= 0)
            {
                const float uv[2] = {0.5f, float(v) + 0.25f};
                std::memcpy(&bytes[v * c.stride + c.uv], uv, 8);
            }
        }
        const MatchMesh mesh = MatchMesh::FromVertices(bytes.data(), 2, c.fvf);
        ASSERT_EQ(mesh.Count(), 2u) << c.what;
        EXPECT_EQ(mesh.Positions[1], SPM::V3d(1, 2, 3)) << c.what;
        EXPECT_EQ(mesh.Normals.empty(), c.normal < 0) << c.what;
        if (c.normal >= 0)
        {
            // (0,1,1) is not unit length, so the normal must be read exactly as stored.
            EXPECT_EQ(mesh.Normals[1], SPM::V3d(0, 1, 1)) << c.what;
        }
        EXPECT_EQ(mesh.TexCoords.empty(), c.uv < 0) << c.what;
        if (c.uv >= 0)
        {
            EXPECT_EQ(mesh.TexCoords[1], SPM::V2d(0.5f, 1.25f)) << c.what;
        }
    }
}

TEST(MeshMatchingTest, AFormatWithoutPositionsGivesNoVertices)
{
    const std::vector<uint8_t> bytes(64, 0);
    // Without a position bit no vertex is read, even with a count of 4 and 64 readable bytes.
    EXPECT_EQ(MatchMesh::FromVertices(bytes.data(), 4, GPU::FVF_DIFFUSE).Count(), 0u);
    EXPECT_EQ(MatchMesh::FromVertices(bytes.data(), 4, 0).Count(), 0u);
}

TEST(MeshMatchingTest, AVertexPairsWithItsTwinOverACloserStranger)
{
    // Entry vertex 0 sits nearer to base vertex 0, but its texture coordinates and normal
    // belong to base vertex 1's twin; the exclusive passes give each base vertex its twin.
    MatchMesh base, entry;
    base.Positions = {{0, 0, 0}, {0.1f, 0, 0}};
    base.TexCoords = {{0, 0}, {1, 1}};
    base.Normals = {{0, 1, 0}, {1, 0, 0}};
    entry.Positions = {{0.06f, 0, 0}, {0.01f, 0, 0}};
    entry.TexCoords = {{1, 1}, {0, 0}};
    entry.Normals = {{1, 0, 0}, {0, 1, 0}};
    const MDL::VertexSpatialHash hash(entry.Positions, 0.5f);
    // By DirectScan's rule, with no bones or neighbours here: base 0 to entry 1 costs 0.01, while
    // base 0 to entry 0 costs 4 (a texture difference of 2, doubled) plus 0.06 plus 100
    // (perpendicular normals), giving 104.06. Base 1 to entry 0 costs 0.04, and base 1 to entry 1
    // costs 104.09.
    EXPECT_EQ(MDL::MatchVertices(base, entry, 0.5f, {}, hash), (std::vector<int32_t>{1, 0}));
}
} // namespace
