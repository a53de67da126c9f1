/*
 * Builds a convex solid from eight box or frustum corners and cuts it with planes. Each cut runs
 * plane by plane. Every face is clipped in place and reports the two points where its boundary
 * crosses the plane. These reports are then chained into one cap face that closes the hole, and
 * faces the plane removed entirely are dropped. Both scratch vectors are function-local statics
 * that are cleared but never freed, so their capacity carries over from one cut to the next.
 */
#include "math/SPM/ConvexPolyhedron.h"

#include <algorithm>
#include <utility>

namespace SPM
{

namespace
{
// Scratch kept for the run so that clipping stops allocating once it has grown.
std::vector<ClipEdge>& ScratchEdges()
{
    static std::vector<ClipEdge> edges;
    return edges;
}

std::vector<V3d>& ScratchVertices()
{
    // The scratch storage is reserved once, on the first call. Later growth also persists, because
    // the vector is only cleared.
    static std::vector<V3d> vertices = []
    {
        std::vector<V3d> v;
        v.reserve(16);
        return v;
    }();
    return vertices;
}

// Joins the cut records exit to entry into the face that closes the solid.
ConvexPolygon CloseCut(std::vector<ClipEdge>& edges, int index)
{
    // The chain starts from the last record's A→B. Each step moves a record whose A matches the
    // chain's end to the back and appends its B. When no record matches, the back record is taken
    // as it is.
    ConvexPolygon face;
    face.Index = index;
    face.Vertices.push_back(edges.back().A);
    face.Vertices.push_back(edges.back().B);
    edges.pop_back();
    while (!edges.empty())
    {
        const V3d& last = face.Vertices.back();
        const auto next = std::find_if(edges.rbegin(), edges.rend(),
                                       [&last](const ClipEdge& edge) { return last.IsNearlyEqual(edge.A); });
        if (next != edges.rend())
            std::swap(*next, edges.back());
        face.Vertices.push_back(edges.back().B);
        edges.pop_back();
    }
    // The chain came back to its start.
    face.Vertices.pop_back();
    face.ComputeNormal();
    return face;
}
} // namespace

void ConvexPolygon::ComputeNormal()
{
    // A face with fewer than three vertices gets a zero normal.
    if (Vertices.size() < 3)
    {
        Normal = V3d();
        return;
    }
    const V3d& p0 = Vertices[0];
    const V3d& p1 = Vertices[1];
    const V3d& p2 = Vertices[2];
    Normal = (p2 - p1).Cross(p0 - p1);
}

void ConvexPolygon::ClipByPlane(const Plane& plane, ClipEdge& edge)
{
    const std::size_t n = Vertices.size();
    // A face with two or fewer vertices is left unchanged and reports no cut.
    if (n <= 2)
        return;
    // The test is strict, so vertices lying exactly on the plane are discarded.
    const auto kept = [&plane](const V3d& p) { return plane.Normal.Dot(p) < plane.Distance; };
    const auto recordCut = [&](V3d& end, const V3d& point)
    {
        end = point;
        edge.NotCut = false;
        edge.FaceIndex = Index;
    };
    std::vector<V3d>& clipped = ScratchVertices();
    clipped.clear();
    // Each boundary edge adds its end vertex if it stays, the crossing if it leaves, or the
    // crossing and then the end vertex if it enters.
    for (std::size_t i = 0; i < n; ++i)
    {
        const V3d& first = Vertices[i];
        const V3d& second = Vertices[(i + 1) % n];
        const bool firstKept = kept(first);
        const bool secondKept = kept(second);
        V3d crossing;
        if (firstKept && secondKept)
        {
            clipped.push_back(second);
        }
        else if (firstKept)
        {
            // Leaving the kept side sets the record's B, and entering sets its A. If no crossing
            // is found, nothing is added for that edge.
            if (plane.IntersectSegment(second, first, crossing))
            {
                clipped.push_back(crossing);
                recordCut(edge.B, crossing);
            }
        }
        else if (secondKept)
        {
            if (plane.IntersectSegment(second, first, crossing))
            {
                clipped.push_back(crossing);
                recordCut(edge.A, crossing);
            }
            clipped.push_back(second);
        }
    }
    // A face lying wholly on the removed side ends up empty. The polyhedron removes it after
    // capping.
    Vertices.assign(clipped.begin(), clipped.end());
}

void ConvexPolyhedron::SetFromCorners(const BoxCorners& c)
{
    // The near face lists corners 0..3 in the reverse of the far face's order, so the two normals
    // point opposite ways.
    const int order[6][4] = {{3, 2, 1, 0}, {4, 5, 6, 7}, {2, 6, 5, 1}, {4, 7, 3, 0}, {7, 6, 2, 3}, {1, 5, 4, 0}};
    faces_.assign(6, ConvexPolygon());
    for (int f = 0; f < 6; ++f)
    {
        ConvexPolygon& face = faces_[f];
        face.Index = f;
        for (int corner : order[f])
            face.Vertices.push_back(c[corner]);
        face.ComputeNormal();
    }
}

void ConvexPolyhedron::ClipByPlane(const Plane& plane)
{
    if (faces_.empty())
        return;
    std::vector<ClipEdge>& edges = ScratchEdges();
    edges.clear();
    for (ConvexPolygon& face : faces_)
    {
        ClipEdge edge;
        face.ClipByPlane(plane, edge);
        if (!edge.NotCut)
            edges.push_back(edge);
    }
    // Fewer than three cut records, for example when the plane misses the solid, add no cap. The
    // new face's index continues from the current face count.
    if (edges.size() >= 3)
        faces_.push_back(CloseCut(edges, int(faces_.size())));
    // Emptying happens after capping, and `remove_if` keeps the order of the surviving faces.
    faces_.erase(std::remove_if(faces_.begin(), faces_.end(), [](const ConvexPolygon& f) { return f.IsEmpty(); }),
                 faces_.end());
}

void ConvexPolyhedron::ClipByAABox(const V3d& min, const V3d& max)
{
    // Each plane's normal points out of the box. For example, ({0, -1, 0}, -min.y) keeps -y <
    // -min.y, that is, y > min.y.
    const Plane planes[6] = {{{0, -1, 0}, -min.y}, {{0, 1, 0}, max.y},   {{-1, 0, 0}, -min.x},
                             {{1, 0, 0}, max.x},   {{0, 0, -1}, -min.z}, {{0, 0, 1}, max.z}};
    for (const Plane& plane : planes)
        ClipByPlane(plane);
}

void ConvexPolyhedron::GetVertices(std::vector<V3d>& out) const
{
    out.clear();
    std::size_t total = 0;
    for (const ConvexPolygon& face : faces_)
        total += face.Vertices.size();
    out.reserve(2 * total);
    for (const ConvexPolygon& face : faces_)
        out.insert(out.end(), face.Vertices.begin(), face.Vertices.end());
}

} // namespace SPM
