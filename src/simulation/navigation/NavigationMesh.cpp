/*
 * Reads an indexed triangle list into navigation triangles, links triangles across shared edges or
 * corners, and sorts them into a uniform grid of bins on the ground plane for point lookups. Build
 * runs Clear, reads positions and draw ranges, then LinkTriangles and BuildBins in that order,
 * since both need the finished triangle list. FindTriangle and FindTriangleHolding both go through
 * FirstInBins, differing only in the test they pass; LocateTriangle tries its hint and the hint's
 * edge neighbours before falling back on that search. Heights come from HeightAt's plane
 * coordinates.
 */
#include "simulation/navigation/NavigationMesh.h"

#include "core/SYS/Report.h"
#include "display/Mesh.h"
#include "platform/gpu/Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LSD
{
namespace
{
// Vertex k's two end points of the edge opposite it.
constexpr int kNavigationEdgeStart[3] = {1, 2, 0};
constexpr int kNavigationEdgeEnd[3] = {2, 0, 1};

// Either direction counts, so two triangles wound the same way, which run a shared edge in
// opposite directions, still match.
bool SameNavigationEdge(const SPM::V3d& a0, const SPM::V3d& a1, const SPM::V3d& b0, const SPM::V3d& b1)
{
    return (a0.IsNearlyEqual(b0) && a1.IsNearlyEqual(b1)) || (a0.IsNearlyEqual(b1) && a1.IsNearlyEqual(b0));
}

// A bin holds about this many triangles on average.
constexpr float kTrianglesPerBin = 2.0f;
// A triangle whose smallest angle has a sine below this is tried for every point.
constexpr float kSliverSine = 0.001f;
} // namespace

// Bin origin and size are kept; with zero columns and rows and an empty everywhere_, every lookup
// gives -1 until the next Build.
void NavigationMesh::Clear()
{
    vertices.clear();
    triangles.clear();
    names.clear();
    binColumns_ = binRows_ = 0;
    binStart_.clear();
    binTriangles_.clear();
    everywhere_.clear();
}

void NavigationMesh::Build(DPY_Mesh& source)
{
    // Clearing first means every early return below leaves an empty mesh.
    Clear();
    DPY_VertexBuffer& vertexBuffer = source.VertexBuffer();
    const uint32_t vertexCount = vertexBuffer.VertexCount();
    if (vertexCount == 0)
    {
        SYS::Report(SYS::Warning, 0, "navigation mesh has no vertex");
        return;
    }
    DPY_IndexBuffer* indexBuffer = source.IndexBuffer();
    if (source.primitiveType != DPY_Mesh::kTriangleList || !indexBuffer)
    {
        SYS::Report(SYS::Warning, 0, "navigation mesh is not indexed triangles");
        return;
    }

    const uint32_t stride = vertexBuffer.VertexSize();
    // Each vertex's first bytes are read as its position and the stride skips the rest; if the
    // lock fails, vertices stays empty and every triangle below is refused as naming a vertex the
    // mesh lacks.
    if (const auto* bytes = static_cast<const unsigned char*>(vertexBuffer.Lock(0, 0, GPU::LOCK_READONLY)))
    {
        vertices.resize(vertexCount);
        for (uint32_t i = 0; i < vertexCount; ++i)
            std::memcpy(&vertices[i], bytes + size_t(i) * stride, sizeof(SPM::V3d));
        vertexBuffer.Unlock();
    }

    const uint32_t indexCount = indexBuffer->IndexCount();
    // Indices are 16 bit, so the lock covers two bytes per index.
    const auto* indices = static_cast<const uint16_t*>(indexBuffer->Lock(GPU::LOCK_READONLY, 0, indexCount * 2));
    if (!indices)
        return;
    triangles.reserve(indexCount / 3);
    for (const DPY_MeshShader& range : source.MeshShaders())
    {
        // Every shader range adds a name, even one that yields no triangle, so nameIndex is the
        // range's position in the list.
        const int32_t nameIndex = int32_t(names.size());
        names.push_back(range.ShaderName);
        for (const DPY::IndexBufferRange& part : range.Ranges)
            for (int32_t p = 0; p < part.PrimitiveCount; ++p)
            {
                const int64_t first = int64_t(part.StartIndex) + 3 * int64_t(p);
                // A triangle reaching past the indices ends this part's loop only; later parts and
                // ranges are still read.
                if (first < 0 || first + 3 > int64_t(indexCount))
                {
                    SYS::Report(SYS::Error, 0, "navigation mesh range '%s' reaches past its %u indices",
                                range.ShaderName.c_str(), indexCount);
                    break;
                }
                Triangle triangle;
                triangle.mesh = this;
                triangle.nameIndex = nameIndex;
                bool inside = true;
                for (int k = 0; k < 3; ++k)
                {
                    // BaseVertexIndex offsets every index of the range; a result outside vertices
                    // drops that triangle alone.
                    triangle.vertex[k] = range.BaseVertexIndex + indices[first + k];
                    inside = inside && triangle.vertex[k] >= 0 && uint32_t(triangle.vertex[k]) < vertices.size();
                }
                if (!inside)
                {
                    SYS::Report(SYS::Error, 0, "navigation mesh range '%s' names a vertex it does not have",
                                range.ShaderName.c_str());
                    continue;
                }
                triangles.push_back(std::move(triangle));
            }
    }
    indexBuffer->Unlock();
    LinkTriangles();
    BuildBins();
}

void NavigationMesh::LinkTriangles()
{
    // Each unordered pair is tried exactly once, with b < t, so the work grows with the square of
    // the triangle count.
    const int32_t count = int32_t(triangles.size());
    for (int32_t b = 0; b < count; ++b)
        for (int32_t t = b + 1; t < count; ++t)
            LinkPair(b, t);
}

void NavigationMesh::LinkPair(int32_t b, int32_t t)
{
    Triangle& first = triangles[size_t(b)];
    Triangle& second = triangles[size_t(t)];
    // The slot of second's edge equal to a0-a1, in the order vertex0-vertex1, vertex1-vertex2,
    // vertex2-vertex0; -1 when it has none.
    const auto slotOfSharedEdge = [&](const SPM::V3d& a0, const SPM::V3d& a1)
    {
        for (int slot : {2, 0, 1})
            if (SameNavigationEdge(a0, a1, Corner(t, kNavigationEdgeStart[slot]), Corner(t, kNavigationEdgeEnd[slot])))
                return slot;
        return -1;
    };
    // Only the first shared edge found links the pair, and only into a free slot of first;
    // second's slot is overwritten whatever it held. When first's slot for the shared edge is
    // already taken, for instance by a third triangle on the same edge, the pair falls through to
    // corner linking.
    for (int slot : {2, 0, 1})
    {
        if (first.edgeNeighbour[slot] != -1)
            continue;
        const int other = slotOfSharedEdge(Corner(b, kNavigationEdgeStart[slot]), Corner(b, kNavigationEdgeEnd[slot]));
        if (other == -1)
            continue;
        first.edgeNeighbour[slot] = t;
        second.edgeNeighbour[other] = b;
        return;
    }
    // A pair linked across an edge gets no corner entries.
    if (std::find(std::begin(first.edgeNeighbour), std::end(first.edgeNeighbour), t) != std::end(first.edgeNeighbour))
        return;
    // Each corner of first records t at most once, through the first corner of second within 0.1.
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 3; ++j)
            if (Corner(b, k).IsEqualWithin(Corner(t, j), 0.1f))
            {
                first.vertexNeighbours[k].insert(t);
                second.vertexNeighbours[j].insert(b);
                break;
            }
}

bool NavigationMesh::EdgesHold(int32_t triangle, float x, float z) const
{
    const SPM::V3d& p1 = Corner(triangle, 0);
    const SPM::V3d& p2 = Corner(triangle, 1);
    const SPM::V3d& p3 = Corner(triangle, 2);
    // Each term is the cross product of an edge with the vector from its start to the point; the
    // point is held when no two signs disagree, so a zero, on an edge or a corner, fits either
    // winding.
    const float e1 = (z - p1.z) * (p2.x - p1.x) - (p2.z - p1.z) * (x - p1.x);
    const float e2 = (z - p2.z) * (p3.x - p2.x) - (p3.z - p2.z) * (x - p2.x);
    const float e3 = (z - p3.z) * (p1.x - p3.x) - (p1.z - p3.z) * (x - p3.x);
    return (e1 >= 0.0f && e2 >= 0.0f && e3 >= 0.0f) || (e1 <= 0.0f && e2 <= 0.0f && e3 <= 0.0f);
}

bool NavigationMesh::HeightAt(int32_t triangle, float x, float z, float& height) const
{
    const SPM::V3d& a = Corner(triangle, 0);
    const SPM::V3d& b = Corner(triangle, 1);
    const SPM::V3d& c = Corner(triangle, 2);
    const float e1x = b.x - a.x, e1z = b.z - a.z;
    const float e2x = c.x - a.x, e2z = c.z - a.z;
    // d is twice the signed area on the ground; it is zero for a triangle flattened to a line or a
    // point, which holds nothing.
    const float d = e2z * e1x - e1z * e2x;
    if (d == 0.0f)
        return false;
    // Solves (x, z) - A = t(B - A) + s(C - A). Example: A at (0, 0) height 1, B at (2, 0) height
    // 3, C at (0, 2) height 5, point (1, 0.5): d = 4, s = 0.25, t = 0.5, height = 1.5 + 1.25 +
    // 0.25 = 3.
    const float s = (e1x * (z - a.z) - e1z * (x - a.x)) / d;
    const float t = (e2z * (x - a.x) - e2x * (z - a.z)) / d;
    // Negated so that a NaN coordinate fails; points on the edges pass.
    if (!(s >= 0.0f && t >= 0.0f && s + t <= 1.0f))
        return false;
    height = t * b.y + s * c.y + (1.0f - s - t) * a.y;
    return true;
}

SPM::V3d NavigationMesh::ClosestBorderPoint(int32_t triangle, const SPM::V3d& point) const
{
    const SPM::V3d& a = Corner(triangle, 0);
    const SPM::V3d& b = Corner(triangle, 1);
    const SPM::V3d& c = Corner(triangle, 2);
    SPM::V3d best = SPM::ClosestPointOnSegment(a, b, point);
    float bestDistance = SPM::V3d::SquareDistance(best, point);
    // A strict less-than keeps the earlier segment on ties.
    for (const SPM::V3d& candidate : {SPM::ClosestPointOnSegment(a, c, point), SPM::ClosestPointOnSegment(b, c, point)})
    {
        const float distance = SPM::V3d::SquareDistance(candidate, point);
        if (distance < bestDistance)
        {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

int32_t NavigationMesh::LocateTriangle(SPM::V3d& position, int32_t hint, bool useCells) const
{
    // The unsigned cast sends negative hints out of range as well.
    if (uint32_t(hint) >= triangles.size())
        return -1;
    float height = 0.0f;
    if (HeightAt(hint, position.x, position.z, height))
    {
        position.y = height;
        return hint;
    }
    // Edge neighbours are tried in slot order 0, 1, 2, skipping empty slots.
    for (int32_t neighbour : triangles[size_t(hint)].edgeNeighbour)
        if (neighbour != -1 && HeightAt(neighbour, position.x, position.z, height))
        {
            position.y = height;
            return neighbour;
        }
    // With cells, position keeps its old height along with the hint.
    if (useCells)
        return hint;
    // A triangle found here leaves position untouched, height included.
    const int32_t holding = FindTriangleHolding(position.x, position.z);
    if (holding != -1)
        return holding;
    // The triangles around the border's nearest corner need no second look: the scan tried them.
    position = ClosestBorderPoint(hint, position);
    return hint;
}

int32_t NavigationMesh::FindTriangle(float x, float z) const
{
    return FirstInBins(x, z, [this, x, z](int32_t triangle) { return EdgesHold(triangle, x, z); });
}

int32_t NavigationMesh::FindTriangleHolding(float x, float z) const
{
    float height = 0.0f;
    return FirstInBins(x, z, [&](int32_t triangle) { return HeightAt(triangle, x, z, height); });
}

template <class Holds> int32_t NavigationMesh::FirstInBins(float x, float z, Holds holds) const
{
    const int32_t* binFirst = nullptr;
    const int32_t* binLast = nullptr;
    // A point off the grid, or with a NaN coordinate, which fails every comparison, gets no bin
    // and is tried only against slivers; with no bins built, binColumns_ is 0 and the same holds.
    const float column = std::floor((x - binOriginX_) / binSize_);
    const float row = std::floor((z - binOriginZ_) / binSize_);
    if (column >= 0.0f && column < float(binColumns_) && row >= 0.0f && row < float(binRows_))
    {
        const size_t bin = size_t(row) * size_t(binColumns_) + size_t(column);
        binFirst = binTriangles_.data() + binStart_[bin];
        binLast = binTriangles_.data() + binStart_[bin + 1];
    }
    // Both lists ascend: merge them so that the lowest index holding the point wins.
    auto slivers = everywhere_.begin();
    for (;;)
    {
        const bool binLeft = binFirst != binLast;
        const bool sliversLeft = slivers != everywhere_.end();
        if (!binLeft && !sliversLeft)
            return -1;
        // Slivers get empty spans, so no triangle is in both lists and none is tried twice.
        const int32_t triangle = binLeft && (!sliversLeft || *binFirst < *slivers) ? *binFirst++ : *slivers++;
        if (holds(triangle))
            return triangle;
    }
}

void NavigationMesh::BuildBins()
{
    // Without triangles there are neither bins nor slivers, and every lookup gives -1.
    if (triangles.empty())
        return;
    // std::min and std::max keep their first argument against a NaN, so only an infinite
    // coordinate or a NaN in this first corner makes a bound non-finite.
    float minX = vertices[size_t(triangles[0].vertex[0])].x, maxX = minX;
    float minZ = vertices[size_t(triangles[0].vertex[0])].z, maxZ = minZ;
    for (const Triangle& triangle : triangles)
        for (int32_t index : triangle.vertex)
        {
            const SPM::V3d& v = vertices[size_t(index)];
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        }
    if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minZ) || !std::isfinite(maxZ))
    {
        // Points of no size: every triangle is tried for every point.
        for (int32_t t = 0; t < int32_t(triangles.size()); ++t)
            everywhere_.push_back(t);
        return;
    }
    // Rounding lets a test hold a point a little outside its triangle: boxes grow by far more than
    // that, relative to the coordinates' size.
    const float magnitude = std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minZ), std::fabs(maxZ)});
    // Example: x in [0, 100] and z in [0, 50] give magnitude 100, larger extent 100, margin 0.2 +
    // 1e-6. The 1e-6 keeps width and depth above zero when every corner lies at the origin.
    const float margin = 0.001f * (magnitude + std::max(maxX - minX, maxZ - minZ)) + 1e-6f;
    minX -= margin, minZ -= margin, maxX += margin, maxZ += margin;
    const float width = maxX - minX, depth = maxZ - minZ;
    const float bins = std::max(1.0f, float(triangles.size()) / kTrianglesPerBin);
    // The square root gives square bins holding kTrianglesPerBin triangles on average; the 4096
    // floor keeps columns and rows at about 4096 or fewer. Continuing the example with 1000
    // triangles: a box of 100.4 by 50.4, 500 bins, size about 3.18, so 32 columns by 16 rows.
    binSize_ = std::max(std::sqrt(width * depth / bins), std::max(width, depth) / 4096.0f);
    binOriginX_ = minX;
    binOriginZ_ = minZ;
    binColumns_ = std::max(1, int32_t(std::ceil(width / binSize_)));
    binRows_ = std::max(1, int32_t(std::ceil(depth / binSize_)));

    // The bins a triangle's grown box covers; none for a sliver.
    struct Span
    {
        int32_t column0, column1, row0, row1;
    };
    std::vector<Span> spans(triangles.size());
    const auto binOf = [](float value, float origin, float size, int32_t count)
    { return std::clamp(int32_t(std::floor((value - origin) / size)), 0, count - 1); };
    for (size_t t = 0; t < triangles.size(); ++t)
    {
        const SPM::V3d& a = Corner(int32_t(t), 0);
        const SPM::V3d& b = Corner(int32_t(t), 1);
        const SPM::V3d& c = Corner(int32_t(t), 2);
        const float ab = std::hypot(b.x - a.x, b.z - a.z), ac = std::hypot(c.x - a.x, c.z - a.z),
                    bc = std::hypot(c.x - b.x, c.z - b.z);
        const float twiceArea = std::fabs((b.x - a.x) * (c.z - a.z) - (b.z - a.z) * (c.x - a.x));
        const float longest = std::max({ab, ac, bc});
        // The sum less the longest and shortest is the middle length. Twice the area is the two
        // longest sides times the sine of the angle between them, which is the smallest angle, so
        // this compares that sine with kSliverSine; zero-area and NaN triangles also fail the
        // negated test.
        const float secondLongest = ab + ac + bc - longest - std::min({ab, ac, bc});
        if (!(twiceArea > kSliverSine * longest * secondLongest))
        {
            everywhere_.push_back(int32_t(t));
            spans[t] = {0, -1, 0, -1};
            continue;
        }
        // Each other triangle spans every bin its box, grown by margin, touches; binOf clamps the
        // span to the grid.
        spans[t] = {binOf(std::min({a.x, b.x, c.x}) - margin, minX, binSize_, binColumns_),
                    binOf(std::max({a.x, b.x, c.x}) + margin, minX, binSize_, binColumns_),
                    binOf(std::min({a.z, b.z, c.z}) - margin, minZ, binSize_, binRows_),
                    binOf(std::max({a.z, b.z, c.z}) + margin, minZ, binSize_, binRows_)};
    }
    // Counting sort: a bin's count goes into the next entry, and the running sum below turns
    // counts into start offsets, with the total last.
    binStart_.assign(size_t(binColumns_) * size_t(binRows_) + 1, 0);
    for (const Span& span : spans)
        for (int32_t row = span.row0; row <= span.row1; ++row)
            for (int32_t column = span.column0; column <= span.column1; ++column)
                ++binStart_[size_t(row) * size_t(binColumns_) + size_t(column) + 1];
    for (size_t bin = 1; bin < binStart_.size(); ++bin)
        binStart_[bin] += binStart_[bin - 1];
    binTriangles_.resize(binStart_.back());
    std::vector<uint32_t> fill(binStart_.begin(), binStart_.end() - 1);
    // Triangles are placed in ascending index, so each bin's list ascends as the merge in
    // FirstInBins needs.
    for (size_t t = 0; t < spans.size(); ++t)
        for (int32_t row = spans[t].row0; row <= spans[t].row1; ++row)
            for (int32_t column = spans[t].column0; column <= spans[t].column1; ++column)
                binTriangles_[fill[size_t(row) * size_t(binColumns_) + size_t(column)]++] = int32_t(t);
}
} // namespace LSD
