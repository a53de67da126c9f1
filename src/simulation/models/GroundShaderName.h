#pragma once

#include "math/SPM/V3d.h"

#include <string>

namespace MDL
{
class EditableMesh;
}

namespace LSD
{
// The material name ("shaderName") of the face a long ray from origin along direction meets
// first on the mesh; "Nothing" without a hit or without face names.
std::string GroundShaderName(const MDL::EditableMesh& mesh, const SPM::V3d& origin, const SPM::V3d& direction);
} // namespace LSD
