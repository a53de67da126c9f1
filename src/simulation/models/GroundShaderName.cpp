/*
 * Casts a long segment onto an editable mesh and answers the shader name of the face at the
 * collider's front hit, or "Nothing".
 */
#include "simulation/models/GroundShaderName.h"

#include "core/SYS/Symbol.h"
#include "math/CLN/Segment.h"
#include "model/Collider.h"
#include "model/EditableMesh.h"

namespace LSD
{
namespace
{
// Far enough for any level, short enough that distances along it stay finite.
constexpr float kGroundRayLength = 1.0e7f;
} // namespace

std::string GroundShaderName(const MDL::EditableMesh& mesh, const SPM::V3d& origin, const SPM::V3d& direction)
{
    MDL::Collider collider;
    if (!collider.Collide(CLN::Segment(origin, direction, kGroundRayLength), mesh))
        return "Nothing";
    const auto& faces = mesh.GetFaceAttributes();
    const auto names = faces.find(MDL::EditableMesh::kShaderName);
    const uint32_t face = collider.GetHits().front().FaceIndex;
    // A mesh without a shader-name attribute, or with fewer names than the hit face's index needs,
    // answers "Nothing".
    if (names == faces.end() || face >= names->second.Count())
        return "Nothing";
    return MDL::EditableMesh::Element<SYS::Symbol>(names->second, face).GetString();
}
} // namespace LSD
