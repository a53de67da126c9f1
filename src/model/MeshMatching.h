#pragma once

#include "math/SPM/V2d.h"
#include "math/SPM/V3d.h"
#include "model/Skin.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace MDL
{

// What the vertex matching reads of one mesh: positions, and the first texture coordinates,
// normals, bone influences and neighbour lists when the mesh has them (empty or null when not).
struct MatchMesh
{
    // Reads the vertices of a buffer of the flexible vertex format `fvf`.
    static MatchMesh FromVertices(const uint8_t* vertices, uint32_t count, uint32_t fvf);

    uint32_t Count() const { return uint32_t(Positions.size()); }

    std::vector<SPM::V3d> Positions;
    std::vector<SPM::V2d> TexCoords;
    std::vector<SPM::V3d> Normals;
    const std::vector<VertexBoneInfluence>* Influences = nullptr;
    // Per vertex, the vertices sharing a triangle with it, in increasing order.
    std::vector<std::vector<int32_t>> Neighbours;
};

// The position term of a pairing: the L1 distance, the one a candidate must keep within the radius.
inline float PositionCost(const SPM::V3d& a, const SPM::V3d& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z);
}

// Answers, for a point, the vertices within an L1 radius of it, in increasing index order.
class VertexCandidates
{
public:
    virtual ~VertexCandidates() = default;
    virtual void Find(const SPM::V3d& point, std::vector<int32_t>& found) const = 0;
};

// Vertices in cubic cells as wide as the radius: the candidates of a point lie in the cells
// its radius box touches.
class VertexSpatialHash : public VertexCandidates
{
public:
    VertexSpatialHash(const std::vector<SPM::V3d>& positions, float radius);

    void Find(const SPM::V3d& point, std::vector<int32_t>& found) const override;

private:
    struct Cell
    {
        int64_t x, y, z;
        bool operator==(const Cell& o) const { return x == o.x && y == o.y && z == o.z; }
    };
    struct CellHash
    {
        size_t operator()(const Cell& c) const;
    };
    struct Range
    {
        uint32_t begin, end;
    };

    int64_t CellOf(double coordinate) const;

    const std::vector<SPM::V3d>& positions_;
    float radius_;
    double cellSize_;
    Cell lowest_{}, highest_{};
    // Vertex indices grouped by cell, increasing inside a cell.
    std::vector<int32_t> order_;
    std::unordered_map<Cell, Range, CellHash> cells_;
};

// For every vertex of `base` below the smaller vertex count, the index of its partner in
// `entry`, -1 when none: six passes of exclusive cheapest pairings, then a last pass that gives
// the vertices left over their cheapest candidate. A candidate lies within `radius` (L1) of the
// base vertex; texture, normal, bone influence and neighbourhood likeness decide between them.
// `boneRemap` maps the base's bone indices to the entry's (empty: the same indices).
std::vector<int32_t> MatchVertices(const MatchMesh& base, const MatchMesh& entry, float radius,
                                   const std::vector<int32_t>& boneRemap, const VertexCandidates& candidates);

} // namespace MDL
