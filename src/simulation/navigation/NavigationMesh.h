#pragma once

#include "math/SPM/V3d.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

class DPY_Mesh;

namespace LSD
{
// Walkable triangles of a level with their adjacency, built from a model's geometry. Tests work
// on the ground plane (x, z); heights come from the triangle's plane. A grid of triangle bins
// built with the mesh answers "the first triangle holding a point" without scanning them all,
// with the same answer as the scan.
class NavigationMesh
{
public:
    struct Triangle
    {
        const NavigationMesh* mesh = nullptr;
        int32_t vertex[3] = {0, 0, 0};
        // The triangle across the edge opposite vertex k (k = 0: vertex1-vertex2, 1: vertex2-vertex0,
        // 2: vertex0-vertex1), -1 for none.
        int32_t edgeNeighbour[3] = {-1, -1, -1};
        // Triangles touching vertex k that no edge links to this one.
        std::set<int32_t> vertexNeighbours[3];
        int32_t nameIndex = 0;
    };

    NavigationMesh() = default;
    NavigationMesh(const NavigationMesh&) = delete;
    NavigationMesh& operator=(const NavigationMesh&) = delete;
    virtual ~NavigationMesh() = default;

    // Replaces the mesh by the source's indexed triangle list, one name per draw range (its
    // shader name). A source without vertices or not an indexed triangle list leaves it empty,
    // with a warning.
    void Build(DPY_Mesh& source);
    void Clear();

    // The first triangle whose edges hold (x, z), edges and corners included whatever the winding;
    // -1 when none.
    int32_t FindTriangle(float x, float z) const;
    // The triangle under position: the hint or one across its edges (position.y takes the height
    // there); else with cells the hint; else the first triangle holding it (position unchanged);
    // else the hint, with position moved onto its nearest border point. -1 for a hint out of range.
    int32_t LocateTriangle(SPM::V3d& position, int32_t hint, bool useCells) const;

    // True when the triangle holds (x, z) by its plane coordinates, with the height there.
    bool HeightAt(int32_t triangle, float x, float z, float& height) const;
    // The first triangle HeightAt accepts, -1 when none.
    int32_t FindTriangleHolding(float x, float z) const;
    // The point of the triangle's edges (A-B, A-C, B-C) nearest to point, the first on ties.
    SPM::V3d ClosestBorderPoint(int32_t triangle, const SPM::V3d& point) const;
    // The draw range name the triangle came from.
    const std::string& NameOf(int32_t triangle) const { return names[size_t(triangles[size_t(triangle)].nameIndex)]; }

    const SPM::V3d& Corner(int32_t triangle, int k) const
    {
        return vertices[size_t(triangles[size_t(triangle)].vertex[k])];
    }

    std::vector<SPM::V3d> vertices;
    std::vector<Triangle> triangles;
    std::vector<std::string> names;

private:
    // Links every pair of triangles across shared edges, else through shared corners.
    void LinkTriangles();
    void LinkPair(int32_t b, int32_t t);
    void BuildBins();
    bool EdgesHold(int32_t triangle, float x, float z) const;
    // The first triangle of the point's bin (and of the triangles every bin holds) that holds it.
    template <class Holds> int32_t FirstInBins(float x, float z, Holds holds) const;

    float binOriginX_ = 0.0f;
    float binOriginZ_ = 0.0f;
    float binSize_ = 1.0f;
    int32_t binColumns_ = 0;
    int32_t binRows_ = 0;
    // Bin b lists binTriangles_[binStart_[b] .. binStart_[b + 1]), ascending.
    std::vector<uint32_t> binStart_;
    std::vector<int32_t> binTriangles_;
    // Slivers, whose rounding may hold points beyond their box: tried for every point.
    std::vector<int32_t> everywhere_;
};
} // namespace LSD
