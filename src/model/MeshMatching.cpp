/*
 * Pairs the vertices of a base mesh with those of an entry mesh. MatchMesh::FromVertices unpacks
 * positions, normals and first texture coordinates from a flexible-vertex-format buffer. A
 * VertexSpatialHash built over the entry's positions puts them in cubic cells, so that Find
 * returns the vertices within an L1 radius of a point. VertexMatcher then repeatedly gives each
 * base vertex its cheapest candidate, letting a cheaper claim take an entry vertex from its
 * holder, and finally lets the leftovers share. The hash keeps a reference to the positions it was
 * built from, so they must outlive it.
 */
#include "model/MeshMatching.h"

#include "platform/gpu/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace MDL
{

namespace
{
constexpr float kInfinite = std::numeric_limits<float>::infinity();
// Cell coordinates stay far inside int64 whatever the positions.
constexpr double kCellLimit = 1099511627776.0;

// Reads three floats through memcpy, so the vertex stride need not keep them aligned.
SPM::V3d ReadV3d(const uint8_t* bytes)
{
    SPM::V3d v;
    std::memcpy(&v.x, bytes, 4);
    std::memcpy(&v.y, bytes + 4, 4);
    std::memcpy(&v.z, bytes + 8, 4);
    return v;
}

// The weight of the first influence of the bone, null when the bone has none.
const float* InfluenceOf(const VertexBoneInfluence& influence, int32_t bone)
{
    for (int k = 0; k < 4; ++k)
        if (influence.BoneIndex[k] == bone)
            return &influence.BoneWeight[k];
    return nullptr;
}
} // namespace

MatchMesh MatchMesh::FromVertices(const uint8_t* vertices, uint32_t count, uint32_t fvf)
{
    // The layout follows every part of the format, specular colours and point sizes included.
    const GPU::VertexLayout layout = GPU::DescribeVertex(fvf);
    MatchMesh mesh;
    // A format without a position holds nothing to match.
    if (layout.stride < 12 || (fvf & GPU::FVF_POSITION_MASK) == 0)
        return mesh;
    mesh.Positions.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        mesh.Positions[i] = ReadV3d(vertices + size_t(i) * layout.stride);
    if (layout.normalOffset >= 0)
    {
        mesh.Normals.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            mesh.Normals[i] = ReadV3d(vertices + size_t(i) * layout.stride + uint32_t(layout.normalOffset));
    }
    // Texture coordinates are read only when the first set holds at least two floats, and only
    // those first two are kept.
    if (layout.texCoordSets > 0 && layout.texCoordFloats[0] >= 2)
    {
        mesh.TexCoords.resize(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint8_t* uv = vertices + size_t(i) * layout.stride + layout.texCoordOffset[0];
            std::memcpy(&mesh.TexCoords[i].x, uv, 4);
            std::memcpy(&mesh.TexCoords[i].y, uv + 4, 4);
        }
    }
    return mesh;
}

// Mixes the three cell coordinates into one hash: each is multiplied by its own constant and
// folded in with shifts of the running value.
size_t VertexSpatialHash::CellHash::operator()(const Cell& c) const
{
    uint64_t h = uint64_t(c.x) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(c.y) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(c.z) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return size_t(h);
}

// Negative radii act as zero, and an infinite radius is capped at the largest float, so the cell
// width stays finite and positive.
VertexSpatialHash::VertexSpatialHash(const std::vector<SPM::V3d>& positions, float radius)
    : positions_(positions), radius_(radius >= 0.0f ? radius : 0.0f)
{
    // A zero radius keeps only coincident vertices, which share any cell.
    cellSize_ = radius_ > 0.0f ? std::min(double(radius_), double(std::numeric_limits<float>::max())) : 1.0;

    std::vector<std::pair<Cell, int32_t>> byCell(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        const Cell cell{CellOf(positions[i].x), CellOf(positions[i].y), CellOf(positions[i].z)};
        byCell[i] = {cell, int32_t(i)};
        // The first vertex seeds the box of occupied cells that Find clamps its search to.
        if (i == 0)
            lowest_ = highest_ = cell;
        lowest_ = {std::min(lowest_.x, cell.x), std::min(lowest_.y, cell.y), std::min(lowest_.z, cell.z)};
        highest_ = {std::max(highest_.x, cell.x), std::max(highest_.y, cell.y), std::max(highest_.z, cell.z)};
    }
    // Stable sorting keeps vertex indices increasing inside each cell, so each cell owns one
    // contiguous run of order_.
    std::stable_sort(byCell.begin(), byCell.end(), [](const auto& a, const auto& b) {
        if (a.first.x != b.first.x)
            return a.first.x < b.first.x;
        if (a.first.y != b.first.y)
            return a.first.y < b.first.y;
        return a.first.z < b.first.z;
    });
    order_.resize(byCell.size());
    for (size_t i = 0; i < byCell.size(); ++i)
    {
        order_[i] = byCell[i].second;
        // try_emplace opens a cell's range at its first vertex, and each later vertex of that cell
        // only moves the end. For example, three vertices of one cell at sorted places 4, 5 and 6
        // give begin 4 and end 7.
        Range& range = cells_.try_emplace(byCell[i].first, Range{uint32_t(i), uint32_t(i)}).first->second;
        range.end = uint32_t(i + 1);
    }
}

int64_t VertexSpatialHash::CellOf(double coordinate) const
{
    // floor puts negative coordinates in negative cells: with cell size 2, x = -0.5 goes to cell
    // -1 and x = 3.9 to cell 1.
    const double cell = std::floor(coordinate / cellSize_);
    // NaN coordinates land in cell 0, where no distance test accepts them.
    if (!(cell == cell))
        return 0;
    // Clamping keeps the cast to int64 defined for huge or infinite coordinates.
    return int64_t(std::clamp(cell, -kCellLimit, kCellLimit));
}

void VertexSpatialHash::Find(const SPM::V3d& point, std::vector<int32_t>& found) const
{
    found.clear();
    if (cells_.empty())
        return;
    // The box is widened a little so that a float distance rounded down to the radius still
    // finds its cell; the exact test below decides.
    const double reach = double(radius_) * (1.0 + 1e-6) + 1e-30;
    // The search covers the cells touched by the box point ± reach, cut to the box of occupied
    // cells. A point far from every vertex gets an empty span, so the loops run zero times.
    auto span = [&](float c, int64_t low, int64_t high) {
        return std::make_pair(std::max(CellOf(double(c) - reach), low), std::min(CellOf(double(c) + reach), high));
    };
    const auto xs = span(point.x, lowest_.x, highest_.x);
    const auto ys = span(point.y, lowest_.y, highest_.y);
    const auto zs = span(point.z, lowest_.z, highest_.z);
    for (int64_t x = xs.first; x <= xs.second; ++x)
        for (int64_t y = ys.first; y <= ys.second; ++y)
            for (int64_t z = zs.first; z <= zs.second; ++z)
            {
                const auto cell = cells_.find(Cell{x, y, z});
                if (cell == cells_.end())
                    continue;
                for (uint32_t k = cell->second.begin; k < cell->second.end; ++k)
                    if (PositionCost(point, positions_[order_[k]]) <= radius_)
                        found.push_back(order_[k]);
            }
    // Cells are visited in coordinate order, so this sort restores the increasing index order the
    // interface promises.
    std::sort(found.begin(), found.end());
}

namespace
{
// The passes over one pair of meshes, with their partners in both directions.
class VertexMatcher
{
public:
    // Only the first n_ base vertices are matched. Neighbour costs apply only when both meshes
    // carry a non-empty neighbour list per vertex.
    VertexMatcher(const MatchMesh& base, const MatchMesh& entry, float radius, const std::vector<int32_t>& boneRemap,
                  const VertexCandidates& candidates)
        : base_(base), entry_(entry), radius_(radius), boneRemap_(boneRemap), candidates_(candidates),
          n_(std::min(base.Count(), entry.Count())), partner_(n_, -1), served_(entry.Count(), -1),
          servedCost_(entry.Count(), kInfinite),
          neighbours_(!base.Neighbours.empty() && base.Neighbours.size() == base.Count() &&
                      entry.Neighbours.size() == entry.Count() && !entry.Neighbours.empty())
    {
    }

    std::vector<int32_t> Run()
    {
        // Early passes retry only unmatched base vertices. The last pass retries every one, so a
        // vertex can move to a cheaper partner freed in the meantime.
        constexpr int kPasses = 6;
        for (int pass = 0; pass < kPasses; ++pass)
            for (uint32_t b = 0; b < n_; ++b)
                if (pass == kPasses - 1 || partner_[b] < 0)
                    TryExclusive(b);
        // The fallback gives each base vertex still unmatched its cheapest candidate, taken or
        // not, so here two base vertices may share an entry vertex.
        if (assignments_ < n_)
            for (uint32_t b = 0; b < n_; ++b)
                if (partner_[b] < 0)
                    partner_[b] = Cheapest(b).first;
        return partner_;
    }

private:
    void TryExclusive(uint32_t b)
    {
        const auto [e, cost] = Cheapest(b);
        // An entry vertex already served at an equal or lower cost stays with its holder, so ties
        // go to the first claimant.
        if (e < 0 || (served_[e] >= 0 && servedCost_[e] <= cost))
            return;
        // A base vertex losing its partner is matched again by the next pass.
        if (served_[e] >= 0)
            partner_[served_[e]] = -1;
        // When b moves to a new partner, its old one is freed for others.
        if (partner_[b] >= 0)
        {
            served_[partner_[b]] = -1;
            servedCost_[partner_[b]] = kInfinite;
        }
        partner_[b] = e;
        served_[e] = int32_t(b);
        servedCost_[e] = cost;
        ++assignments_;
    }

    // The first candidate of the lowest cost, -1 when every one is rejected.
    std::pair<int32_t, float> Cheapest(uint32_t b)
    {
        candidates_.Find(base_.Positions[b], found_);
        std::pair<int32_t, float> best{-1, kInfinite};
        for (const int32_t e : found_)
        {
            // Passing the best cost so far lets Cost reject a candidate early on skinning.
            const float cost = Cost(b, uint32_t(e), best.second);
            if (cost < best.second)
                best = {e, cost};
        }
        return best;
    }

    float Cost(uint32_t b, uint32_t e, float bestSoFar) const
    {
        float texture = 0.0f;
        if (!base_.TexCoords.empty() && !entry_.TexCoords.empty())
        {
            // The texture cost is the L1 UV distance, doubled from 0.005 upward: a difference of
            // 0.004 costs 0.004, one of 0.006 costs 0.012.
            texture = std::fabs(base_.TexCoords[b].x - entry_.TexCoords[e].x) +
                      std::fabs(base_.TexCoords[b].y - entry_.TexCoords[e].y);
            if (texture >= 0.005f)
                texture *= 2.0f;
        }
        const float position = PositionCost(base_.Positions[b], entry_.Positions[e]);
        // A candidate outside the radius, or with skinning farther off than the best cost so far,
        // is rejected with an infinite cost.
        if (position > radius_ || SkinningDifference(b, e) > bestSoFar)
            return kInfinite;
        float normal = 0.0f;
        // The normal cost grows as the dot product moves away from 1. For unit normals at right
        // angles the dot is 0, so the cost is 100.
        if (!base_.Normals.empty() && !entry_.Normals.empty())
            normal = std::fabs(base_.Normals[b].Dot(entry_.Normals[e]) - 1.0f) * 100.0f;
        float cost = texture + position + normal;
        if (neighbours_)
            for (const int32_t neighbour : base_.Neighbours[b])
            {
                // Each base neighbour already paired with an entry vertex that is not adjacent to
                // e adds 10. binary_search relies on the neighbour lists being in increasing
                // order.
                const int32_t p = neighbour < int32_t(n_) ? partner_[neighbour] : -1;
                const auto& around = entry_.Neighbours[e];
                if (p >= 0 && !std::binary_search(around.begin(), around.end(), p))
                    cost += 10.0f;
            }
        return cost;
    }

    // Rejects only: it adds nothing to the cost.
    float SkinningDifference(uint32_t b, uint32_t e) const
    {
        if (!base_.Influences || !entry_.Influences || b >= base_.Influences->size() || e >= entry_.Influences->size())
            return 0.0f;
        const VertexBoneInfluence& own = (*base_.Influences)[b];
        const VertexBoneInfluence& other = (*entry_.Influences)[e];
        float sum = 0.0f;
        // Only the base vertex's first three influences are compared. A bone found in the entry
        // adds the weight gap, and a missing bone adds its weight times 100, so a missing weight
        // of 0.3 adds 30.
        for (int k = 0; k < 3; ++k)
        {
            int32_t bone = own.BoneIndex[k];
            if (!boneRemap_.empty())
                bone = bone < int32_t(boneRemap_.size()) ? boneRemap_[bone] : -1;
            const float* weight = InfluenceOf(other, bone);
            sum += weight ? std::fabs(own.BoneWeight[k] - *weight) : own.BoneWeight[k] * 100.0f;
        }
        return sum;
    }

    const MatchMesh& base_;
    const MatchMesh& entry_;
    const float radius_;
    const std::vector<int32_t>& boneRemap_;
    const VertexCandidates& candidates_;
    const uint32_t n_;
    // partner_ (per base vertex) and served_ (per entry vertex) mirror each other, and servedCost_
    // holds the cost the current holder paid.
    std::vector<int32_t> partner_;
    std::vector<int32_t> served_;
    std::vector<float> servedCost_;
    const bool neighbours_;
    uint32_t assignments_ = 0;
    std::vector<int32_t> found_;
};
} // namespace

std::vector<int32_t> MatchVertices(const MatchMesh& base, const MatchMesh& entry, float radius,
                                   const std::vector<int32_t>& boneRemap, const VertexCandidates& candidates)
{
    return VertexMatcher(base, entry, radius, boneRemap, candidates).Run();
}

} // namespace MDL
