// Pairing the vertices of two 5,000-vertex body shapes for a blended model: our spatial hash
// handing the candidates within the matching radius to the pairing passes, against a nanoflann
// k-d tree (L1 metric) answering the same radius searches for the same passes.
#include "model/MeshMatching.h"

#include <benchmark/benchmark.h>
#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kRings = 50;
constexpr int kSegments = 100;

// A body-like closed surface of kRings x kSegments vertices (a squashed sphere), its texture
// coordinates, normals and triangle neighbours; `bulge` widens its middle as another body
// shape would.
MDL::MatchMesh BodyShape(float bulge)
{
    MDL::MatchMesh mesh;
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s)
        {
            const float theta = 3.14159265f * (float(r) + 0.5f) / float(kRings);
            const float phi = 6.2831853f * float(s) / float(kSegments);
            const float widen = 1.0f + bulge * std::sin(theta);
            const SPM::V3d normal(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            mesh.Positions.push_back({normal.x * 30.0f * widen, normal.y * 90.0f, normal.z * 20.0f * widen});
            mesh.Normals.push_back(normal);
            mesh.TexCoords.push_back({float(s) / float(kSegments), float(r) / float(kRings)});
        }
    mesh.Neighbours.resize(mesh.Positions.size());
    auto index = [](int r, int s) { return r * kSegments + (s % kSegments); };
    auto link = [&](int a, int b) {
        mesh.Neighbours[a].push_back(b);
        mesh.Neighbours[b].push_back(a);
    };
    for (int r = 0; r + 1 < kRings; ++r)
        for (int s = 0; s < kSegments; ++s)
        {
            // Two triangles per quad: (r,s) (r,s+1) (r+1,s) and (r,s+1) (r+1,s+1) (r+1,s).
            link(index(r, s), index(r, s + 1));
            link(index(r, s), index(r + 1, s));
            link(index(r, s + 1), index(r + 1, s));
            link(index(r, s + 1), index(r + 1, s + 1));
            link(index(r + 1, s + 1), index(r + 1, s));
        }
    for (auto& list : mesh.Neighbours)
    {
        std::sort(list.begin(), list.end());
        list.erase(std::unique(list.begin(), list.end()), list.end());
    }
    return mesh;
}

// The matching radius of a blended model: 0.375 of the base's bounding radius.
float MatchingRadius(const MDL::MatchMesh& base)
{
    float radius = 0.0f;
    for (const SPM::V3d& p : base.Positions)
        radius = std::max(radius, p.Length());
    return 0.375f * radius;
}

struct PointCloud
{
    const std::vector<SPM::V3d>& points;
    size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(size_t i, size_t dim) const
    {
        return dim == 0 ? points[i].x : dim == 1 ? points[i].y : points[i].z;
    }
    template <class Box> bool kdtree_get_bbox(Box&) const { return false; }
};

using Tree = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L1_Adaptor<float, PointCloud>, PointCloud, 3, uint32_t>;

// The same candidates from nanoflann: its L1 radius search (widened a hair, since it keeps
// strictly closer points), the exact test, increasing index order.
class KdTreeCandidates : public MDL::VertexCandidates
{
public:
    KdTreeCandidates(const std::vector<SPM::V3d>& points, float radius)
        : cloud_{points}, tree_(3, cloud_, nanoflann::KDTreeSingleIndexAdaptorParams(10)), radius_(radius)
    {
        tree_.buildIndex();
    }

    void Find(const SPM::V3d& point, std::vector<int32_t>& found) const override
    {
        const float query[3] = {point.x, point.y, point.z};
        matches_.clear();
        tree_.radiusSearch(query, radius_ * 1.000001f, matches_, nanoflann::SearchParams(32, 0.0f, false));
        found.clear();
        for (const auto& match : matches_)
            if (MDL::PositionCost(point, cloud_.points[match.first]) <= radius_)
                found.push_back(int32_t(match.first));
        std::sort(found.begin(), found.end());
    }

private:
    PointCloud cloud_;
    Tree tree_;
    float radius_;
    mutable std::vector<std::pair<uint32_t, float>> matches_;
};

const MDL::MatchMesh& Base()
{
    static const MDL::MatchMesh mesh = BodyShape(0.0f);
    return mesh;
}
const MDL::MatchMesh& Entry()
{
    static const MDL::MatchMesh mesh = BodyShape(0.15f);
    return mesh;
}

void MatchMeshes_ours(benchmark::State& state)
{
    const float radius = MatchingRadius(Base());
    for (auto _ : state)
    {
        const MDL::VertexSpatialHash hash(Entry().Positions, radius);
        benchmark::DoNotOptimize(MDL::MatchVertices(Base(), Entry(), radius, {}, hash));
    }
}

void MatchMeshes_reference(benchmark::State& state)
{
    const float radius = MatchingRadius(Base());
    {
        // Both searches must hand the passes the same candidates.
        const MDL::VertexSpatialHash hash(Entry().Positions, radius);
        const KdTreeCandidates tree(Entry().Positions, radius);
        if (MDL::MatchVertices(Base(), Entry(), radius, {}, hash) != MDL::MatchVertices(Base(), Entry(), radius, {}, tree))
            state.SkipWithError("the k-d tree and the hash paired differently");
    }
    for (auto _ : state)
    {
        const KdTreeCandidates tree(Entry().Positions, radius);
        benchmark::DoNotOptimize(MDL::MatchVertices(Base(), Entry(), radius, {}, tree));
    }
}
} // namespace

BENCHMARK(MatchMeshes_ours)->Name("MatchMeshes5000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(MatchMeshes_reference)->Name("MatchMeshes5000/reference")->Unit(benchmark::kMillisecond);
