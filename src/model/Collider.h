#pragma once

#include "model/TriangleTree.h"

#include <vector>

namespace CLN
{
class Segment;
}

namespace MDL
{
class EditableMesh;

// Casts a segment against an editable mesh's collision model and keeps the
// closest hit triangle.
class Collider
{
public:
    virtual ~Collider() = default;

    // The segment is in the mesh's space. True when a triangle is hit within the
    // segment; the closest hit is then the only entry of GetHits() until the next call.
    bool Collide(const CLN::Segment& segment, const EditableMesh& mesh);

    const std::vector<RayHit>& GetHits() const { return hits_; }

private:
    std::vector<RayHit> hits_;
};

} // namespace MDL
