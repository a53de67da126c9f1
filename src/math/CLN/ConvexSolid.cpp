/*
 * Keeps a small convex polyhedron as shared vertices and face loops, and trims it by planes. Cut
 * classifies the vertices against the plane, clips every face loop and closes the opening with a
 * cap on the cutting plane. It adopts the new solid only if it passes IsIntact, so a failed cut
 * changes nothing.
 */
#include "math/CLN/ConvexSolid.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace CLN
{

ConvexSolid ConvexSolid::MakeBox(const SPM::V3d& min, const SPM::V3d& max)
{
    ConvexSolid box;
    // A vertex's index is 4x + 2y + z, with a bit set for the max side: vertex 5 is (max.x, min.y,
    // max.z). The offsets make Distance negative inside, for example min.x - x on the -x face.
    box.Vertices = {{min.x, min.y, min.z}, {min.x, min.y, max.z}, {min.x, max.y, min.z}, {min.x, max.y, max.z},
                    {max.x, min.y, min.z}, {max.x, min.y, max.z}, {max.x, max.y, min.z}, {max.x, max.y, max.z}};
    box.Faces = {{{0, 1, 3, 2}, {{-1, 0, 0}, min.x}}, {{4, 6, 7, 5}, {{1, 0, 0}, -max.x}},
                 {{0, 4, 5, 1}, {{0, -1, 0}, min.y}}, {{2, 3, 7, 6}, {{0, 1, 0}, -max.y}},
                 {{0, 2, 6, 4}, {{0, 0, -1}, min.z}}, {{1, 5, 7, 3}, {{0, 0, 1}, -max.z}}};
    return box;
}

float ConvexSolid::GreatestExcess(const SolidPlane& plane) const
{
    float excess = 0.0f;
    for (const SPM::V3d& v : Vertices)
        excess = std::max(excess, plane.Distance(v));
    return excess;
}

bool ConvexSolid::Cut(const SolidPlane& plane, float tolerance)
{
    enum Side
    {
        Under,
        On,
        Over
    };
    std::vector<Side> sides;
    bool anyOver = false, anyKept = false;
    for (const SPM::V3d& v : Vertices)
    {
        const float d = plane.Distance(v);
        const Side side = d > tolerance ? Over : d < -tolerance ? Under : On;
        sides.push_back(side);
        anyOver |= side == Over;
        anyKept |= side == Under;
    }
    // With nothing over the plane, the solid already lies on the kept side.
    if (!anyOver)
        return true;
    // With nothing strictly under the plane, at most a face or an edge would remain, and that
    // counts as nothing.
    if (!anyKept)
        return false;

    ConvexSolid result;
    std::vector<int> remap(Vertices.size(), -1);
    std::vector<bool> onPlane;
    // Copies an old vertex the first time a face keeps it and records whether it lies on the
    // plane. Vertices that no face keeps do not reach the result.
    const auto keep = [&](int i)
    {
        if (remap[i] < 0)
        {
            remap[i] = int(result.Vertices.size());
            result.Vertices.push_back(Vertices[i]);
            onPlane.push_back(sides[i] == On);
        }
        return remap[i];
    };
    // Each crossed edge gives one new vertex, shared by the two faces along it.
    std::map<std::pair<int, int>, int> crossings;
    const auto crossing = [&](int a, int b)
    {
        const auto key = std::minmax(a, b);
        const auto found = crossings.find(key);
        if (found != crossings.end())
            return found->second;
        const SPM::V3d& p = Vertices[key.first];
        const SPM::V3d& q = Vertices[key.second];
        const float dp = plane.Distance(p);
        // The two ends lie on opposite sides, so the factor is between 0 and 1: distances 2 and -1
        // put the point 2/3 of the way from p to q.
        const SPM::V3d point = p + (q - p) * (dp / (dp - plane.Distance(q)));
        const int index = int(result.Vertices.size());
        result.Vertices.push_back(point);
        onPlane.push_back(true);
        crossings.emplace(key, index);
        return index;
    };

    for (const Face& face : Faces)
    {
        Face clipped{{}, face.Plane};
        const std::size_t n = face.Loop.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            const int a = face.Loop[i];
            const int b = face.Loop[(i + 1) % n];
            if (sides[a] != Over)
                clipped.Loop.push_back(keep(a));
            // A vertex on the plane is kept and bounds the run itself, so an edge that reaches it
            // adds no crossing.
            if ((sides[a] == Over && sides[b] == Under) || (sides[a] == Under && sides[b] == Over))
                clipped.Loop.push_back(crossing(a, b));
        }
        if (clipped.Loop.size() >= 3)
            result.Faces.push_back(std::move(clipped));
    }

    // The cap runs against the edges on the plane that no kept face pairs up.
    std::set<std::pair<int, int>> edges;
    for (const Face& face : result.Faces)
        for (std::size_t i = 0; i < face.Loop.size(); ++i)
            edges.emplace(face.Loop[i], face.Loop[(i + 1) % face.Loop.size()]);
    std::map<int, int> capNext;
    for (const auto& [a, b] : edges)
        if (onPlane[a] && onPlane[b] && !edges.count({b, a}) && !capNext.emplace(b, a).second)
            return false;
    if (capNext.size() >= 3)
    {
        Face cap{{}, plane};
        int v = capNext.begin()->first;
        do
        {
            cap.Loop.push_back(v);
            const auto next = capNext.find(v);
            // The walk must close within the number of open edges and use all of them, so the
            // opening is a single cycle.
            if (next == capNext.end() || cap.Loop.size() > capNext.size())
                return false;
            v = next->second;
        } while (v != cap.Loop.front());
        if (cap.Loop.size() != capNext.size())
            return false;
        result.Faces.push_back(std::move(cap));
    }
    if (result.Vertices.size() > kMaxElements || result.Faces.size() > kMaxElements || !result.IsIntact(tolerance))
        return false;
    *this = std::move(result);
    return true;
}

bool ConvexSolid::IsIntact(float tolerance) const
{
    std::set<std::pair<int, int>> edges;
    // Each directed edge may occur only once, and the next loop requires its reverse, so every
    // edge joins two oppositely wound faces.
    for (const Face& face : Faces)
        for (std::size_t i = 0; i < face.Loop.size(); ++i)
            if (!edges.emplace(face.Loop[i], face.Loop[(i + 1) % face.Loop.size()]).second)
                return false;
    for (const auto& [a, b] : edges)
        if (!edges.count({b, a}))
            return false;
    for (const Face& face : Faces)
    {
        const std::size_t n = face.Loop.size();
        for (std::size_t i = 0; i < n; ++i)
        {
            const SPM::V3d& a = Vertices[face.Loop[i]];
            const SPM::V3d& b = Vertices[face.Loop[(i + 1) % n]];
            const SPM::V3d& c = Vertices[face.Loop[(i + 2) % n]];
            if (std::fabs(face.Plane.Distance(a)) > tolerance)
                return false;
            // The turn at each corner must not point against the normal by more than tolerance
            // squared, which keeps every loop convex and counter-clockwise.
            if ((b - a).Cross(c - b).Dot(face.Plane.Normal) < -tolerance * tolerance)
                return false;
        }
    }
    return true;
}

} // namespace CLN
