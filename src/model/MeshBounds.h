#pragma once

#include <cstdint>
#include <vector>

class DPY_Mesh;
class DPY_MeshShader;

namespace MDL
{

// Draw calls stay inside the buffers of their mesh: none without a mesh.
bool FitsMesh(const DPY_MeshShader& drawCall, const DPY_Mesh* mesh);
// The same against the indices the mesh is about to hold, each index the ranges draw naming a
// vertex of the mesh.
bool FitsMesh(const DPY_MeshShader& drawCall, const DPY_Mesh& mesh, const std::vector<uint16_t>& indices);
// For draw calls that fit the mesh: every index of the mesh names one of its vertices, and so does
// every index a draw call draws once its base vertex is added. True without index buffer, false
// when the indices cannot be locked.
bool IndicesInsideMesh(DPY_Mesh& mesh, const std::vector<DPY_MeshShader>& drawCalls);

} // namespace MDL
