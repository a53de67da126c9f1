#include "model/TriangleTree.h"

#include "core/SYS/Report.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace MDL
{
namespace
{
constexpr uint32_t kLeafSize = 4;
constexpr int kStackSize = 64;

float Axis(const SPM::V3d& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

SPM::V3d Min(const SPM::V3d& a, const SPM::V3d& b)
{
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}

SPM::V3d Max(const SPM::V3d& a, const SPM::V3d& b)
{
    return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

// The ray in the frame of the watertight test (Woop, Benthin and Wald 2013): the
// largest direction axis becomes z, then a shear makes the direction (0, 0, 1), so
// every triangle is tested by the same 2D edge functions about the origin and a
// shared edge gives the same function value to both of its triangles.
struct ShearedRay
{
    ShearedRay(const SPM::V3d& origin, const SPM::V3d& direction) : Origin(origin)
    {
        const float ax = std::fabs(direction.x);
        const float ay = std::fabs(direction.y);
        const float az = std::fabs(direction.z);
        Kz = ax > ay ? (ax > az ? 0 : 2) : (ay > az ? 1 : 2);
        Kx = (Kz + 1) % 3;
        Ky = (Kx + 1) % 3;
        const float dz = Axis(direction, Kz);
        Sx = Axis(direction, Kx) / dz;
        Sy = Axis(direction, Ky) / dz;
        Sz = 1.0f / dz;
    }

    // The hit distance and barycentrics of (v0, v1, v2), false for a miss or a
    // distance outside [0, maxDistance].
    bool Intersect(const SPM::V3d& v0, const SPM::V3d& v1, const SPM::V3d& v2, float maxDistance, float& distance,
                   float& u, float& v) const
    {
        const SPM::V3d a = v0 - Origin;
        const SPM::V3d b = v1 - Origin;
        const SPM::V3d c = v2 - Origin;
        const float ax = Axis(a, Kx) - Sx * Axis(a, Kz);
        const float ay = Axis(a, Ky) - Sy * Axis(a, Kz);
        const float bx = Axis(b, Kx) - Sx * Axis(b, Kz);
        const float by = Axis(b, Ky) - Sy * Axis(b, Kz);
        const float cx = Axis(c, Kx) - Sx * Axis(c, Kz);
        const float cy = Axis(c, Ky) - Sy * Axis(c, Kz);

        float eu = cx * by - cy * bx;
        float ev = ax * cy - ay * cx;
        float ew = bx * ay - by * ax;
        // A zero may be a rounded sign: decide it in double, as the neighbour does.
        if (eu == 0.0f || ev == 0.0f || ew == 0.0f)
        {
            eu = static_cast<float>(static_cast<double>(cx) * by - static_cast<double>(cy) * bx);
            ev = static_cast<float>(static_cast<double>(ax) * cy - static_cast<double>(ay) * cx);
            ew = static_cast<float>(static_cast<double>(bx) * ay - static_cast<double>(by) * ax);
        }
        // Both faces: only mixed signs miss.
        if ((eu < 0.0f || ev < 0.0f || ew < 0.0f) && (eu > 0.0f || ev > 0.0f || ew > 0.0f))
            return false;
        const float det = eu + ev + ew;
        if (det == 0.0f)
            return false;

        const float az = Sz * Axis(a, Kz);
        const float bz = Sz * Axis(b, Kz);
        const float cz = Sz * Axis(c, Kz);
        const float t = (eu * az + ev * bz + ew * cz) / det;
        if (!(t >= 0.0f && t <= maxDistance))
            return false;
        distance = t;
        u = ev / det;
        v = ew / det;
        return true;
    }

    SPM::V3d Origin;
    int Kx = 0;
    int Ky = 1;
    int Kz = 2;
    float Sx = 0.0f;
    float Sy = 0.0f;
    float Sz = 1.0f;
};

// Slab test of a box; a direction axis of zero tests the origin against the slab
// instead of multiplying an infinity by a zero.
struct BoxRay
{
    BoxRay(const SPM::V3d& origin, const SPM::V3d& direction)
    {
        for (int axis = 0; axis < 3; ++axis)
        {
            Origin[axis] = Axis(origin, axis);
            const float d = Axis(direction, axis);
            Parallel[axis] = d == 0.0f;
            Inverse[axis] = Parallel[axis] ? 0.0f : 1.0f / d;
        }
    }

    // The entry distance, or false when the ray misses the box before `farLimit`.
    bool Enter(const SPM::V3d& min, const SPM::V3d& max, float farLimit, float& entry) const
    {
        // Rounding of the slab distances may not lose a triangle lying on a face of
        // its box: the exit is widened by the bound of three rounded operations.
        constexpr float kEps = std::numeric_limits<float>::epsilon() * 0.5f;
        constexpr float kWiden = 1.0f + 2.0f * (3.0f * kEps / (1.0f - 3.0f * kEps));
        float tNear = 0.0f;
        float tFar = farLimit;
        for (int axis = 0; axis < 3; ++axis)
        {
            const float lo = Axis(min, axis);
            const float hi = Axis(max, axis);
            if (Parallel[axis])
            {
                if (Origin[axis] < lo || Origin[axis] > hi)
                    return false;
                continue;
            }
            float t0 = (lo - Origin[axis]) * Inverse[axis];
            float t1 = (hi - Origin[axis]) * Inverse[axis];
            if (t0 > t1)
                std::swap(t0, t1);
            tNear = std::max(tNear, t0);
            tFar = std::min(tFar, t1 * kWiden);
            if (tNear > tFar)
                return false;
        }
        entry = tNear;
        return true;
    }

    float Origin[3] = {};
    float Inverse[3] = {};
    bool Parallel[3] = {};
};
} // namespace

void TriangleTree::Build(const float* positions, uint32_t vertexCount, const int32_t* faces, uint32_t faceCount)
{
    Clear();
    triangles_.reserve(faceCount);
    uint32_t dropped = 0;
    for (uint32_t face = 0; face < faceCount; ++face)
    {
        const int32_t* index = faces + 3 * static_cast<size_t>(face);
        const auto inside = [vertexCount](int32_t i) { return i >= 0 && static_cast<uint32_t>(i) < vertexCount; };
        if (!inside(index[0]) || !inside(index[1]) || !inside(index[2]))
        {
            ++dropped;
            continue;
        }
        const auto vertex = [positions](int32_t i)
        {
            const float* p = positions + 3 * static_cast<size_t>(i);
            return SPM::V3d(p[0], p[1], p[2]);
        };
        triangles_.push_back({vertex(index[0]), vertex(index[1]), vertex(index[2]), face});
    }
    if (dropped > 0)
        SYS::Report(SYS::Warning, 0, "TriangleTree::Build left out %u faces whose indices leave the %u vertices",
                    dropped, vertexCount);
    if (triangles_.empty())
        return;
    nodes_.reserve(2 * triangles_.size() / kLeafSize + 1);
    nodes_.emplace_back();
    BuildNode(0, 0, static_cast<uint32_t>(triangles_.size()));
}

void TriangleTree::Clear()
{
    nodes_.clear();
    triangles_.clear();
}

// Fills the node that the caller has placed for triangles first .. first + count - 1.
void TriangleTree::BuildNode(uint32_t nodeIndex, uint32_t first, uint32_t count)
{
    SPM::V3d min = triangles_[first].V0;
    SPM::V3d max = min;
    SPM::V3d centreMin(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::max());
    SPM::V3d centreMax = -centreMin;
    for (uint32_t i = first; i < first + count; ++i)
    {
        const Triangle& t = triangles_[i];
        min = Min(min, Min(t.V0, Min(t.V1, t.V2)));
        max = Max(max, Max(t.V0, Max(t.V1, t.V2)));
        const SPM::V3d centre = t.V0 + t.V1 + t.V2;
        centreMin = Min(centreMin, centre);
        centreMax = Max(centreMax, centre);
    }
    nodes_[nodeIndex].Min = min;
    nodes_[nodeIndex].Max = max;
    if (count <= kLeafSize)
    {
        nodes_[nodeIndex].First = first;
        nodes_[nodeIndex].Count = count;
        return;
    }

    // Median split along the widest spread of the triangle centres.
    const SPM::V3d spread = centreMax - centreMin;
    const int axis = spread.x > spread.y ? (spread.x > spread.z ? 0 : 2) : (spread.y > spread.z ? 1 : 2);
    const uint32_t half = count / 2;
    std::nth_element(triangles_.begin() + first, triangles_.begin() + first + half, triangles_.begin() + first + count,
                     [axis](const Triangle& a, const Triangle& b)
                     { return Axis(a.V0 + a.V1 + a.V2, axis) < Axis(b.V0 + b.V1 + b.V2, axis); });

    const auto left = static_cast<uint32_t>(nodes_.size());
    nodes_.emplace_back();
    nodes_.emplace_back();
    nodes_[nodeIndex].First = left;
    nodes_[nodeIndex].Count = 0;
    BuildNode(left, first, half);
    BuildNode(left + 1, first + half, count - half);
}

bool TriangleTree::CastRay(const SPM::V3d& origin, const SPM::V3d& direction, float maxDistance, RayHit& hit) const
{
    if (nodes_.empty() || !(maxDistance >= 0.0f) || direction == SPM::V3d())
        return false;
    const ShearedRay ray(origin, direction);
    const BoxRay boxRay(origin, direction);

    bool found = false;
    float best = maxDistance;
    uint32_t stack[kStackSize];
    int top = 0;
    float entry = 0.0f;
    if (!boxRay.Enter(nodes_[0].Min, nodes_[0].Max, best, entry))
        return false;
    stack[top++] = 0;
    while (top > 0)
    {
        const Node& node = nodes_[stack[--top]];
        if (node.Count > 0)
        {
            for (uint32_t i = node.First; i < node.First + node.Count; ++i)
            {
                const Triangle& t = triangles_[i];
                float distance = 0.0f;
                float u = 0.0f;
                float v = 0.0f;
                if (!ray.Intersect(t.V0, t.V1, t.V2, best, distance, u, v))
                    continue;
                if (found && distance == best && t.FaceIndex > hit.FaceIndex)
                    continue;
                found = true;
                best = distance;
                hit = {t.FaceIndex, distance, u, v};
            }
            continue;
        }
        // Nearer child on top of the stack, so the farther one is often pruned.
        float entryLeft = 0.0f;
        float entryRight = 0.0f;
        const bool left = boxRay.Enter(nodes_[node.First].Min, nodes_[node.First].Max, best, entryLeft);
        const bool right = boxRay.Enter(nodes_[node.First + 1].Min, nodes_[node.First + 1].Max, best, entryRight);
        if (left && right)
        {
            const bool leftFirst = entryLeft <= entryRight;
            stack[top++] = leftFirst ? node.First + 1 : node.First;
            stack[top++] = leftFirst ? node.First : node.First + 1;
        }
        else if (left || right)
        {
            stack[top++] = left ? node.First : node.First + 1;
        }
    }
    return found;
}

} // namespace MDL
