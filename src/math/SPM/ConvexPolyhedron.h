#pragma once

#include "math/SPM/BoxCorners.h"
#include "math/SPM/Plane.h"

#include <vector>

namespace SPM
{

// Where one plane cuts one face: A where the face's boundary enters the kept side, B where it leaves.
struct ClipEdge
{
    V3d A;
    V3d B;
    bool NotCut = true;
    int FaceIndex = -1;
};

// One face of a convex solid, vertices in order around it.
struct ConvexPolygon
{
    // (P2 - P1) x (P0 - P1) of the first three vertices, not normalised.
    void ComputeNormal();
    bool IsEmpty() const { return Vertices.empty(); }
    // Keeps the vertices with Normal . p < Distance and records the cut in edge.
    void ClipByPlane(const Plane& plane, ClipEdge& edge);

    std::vector<V3d> Vertices;
    V3d Normal;
    // Informative only.
    int Index = 0;
};

// Closed convex solid of faces with outward normals. Clipping shares scratch storage, so it runs on
// one thread at a time and is not re-entrant.
class ConvexPolyhedron
{
public:
    using Faces = std::vector<ConvexPolygon>;

    // Six quadrilaterals; for frustum corners: near, far, against right, along right, bottom, top.
    void SetFromCorners(const BoxCorners& c);
    // Keeps the part where Normal . p < Distance and closes the cut with a new face.
    void ClipByPlane(const Plane& plane);
    // What stays lies strictly inside the box.
    void ClipByAABox(const V3d& min, const V3d& max);
    // Every face's vertices, face after face: shared corners appear once per face.
    void GetVertices(std::vector<V3d>& out) const;

    const Faces& GetFaces() const { return faces_; }
    void AppendFace(const ConvexPolygon& face) { faces_.push_back(face); }
    void Erase(Faces::const_iterator first, Faces::const_iterator last) { faces_.erase(first, last); }

private:
    Faces faces_;
};

} // namespace SPM
