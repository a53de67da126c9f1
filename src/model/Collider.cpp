#include "model/Collider.h"

#include "core/SYS/Report.h"
#include "math/CLN/Segment.h"
#include "model/EditableMesh.h"

namespace MDL
{

bool Collider::Collide(const CLN::Segment& segment, const EditableMesh& mesh)
{
    // Cleared first, so a failed call leaves GetHits() empty.
    hits_.clear();
    // The collision model must be built before any cast, else the call fails with a report.
    if (!mesh.IsBuilt())
        return SYS::Fail(SYS::Error, 0, "Collider::Collide needs a mesh whose collision model is built");
    RayHit hit;
    if (!mesh.GetCollisionModel().CastRay(segment.Origin, segment.Direction, segment.Length, hit))
        return false;
    hits_.push_back(hit);
    return true;
}

} // namespace MDL
