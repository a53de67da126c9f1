#pragma once

#include <string>

namespace ModelGen
{
struct ModelSource;

// The model's skinned meshes as glTF 2.0: "<folder>/<name>.gltf" and its buffer "<name>.bin".
// Each draw call is a primitive over its own vertices (positions, normals, texture
// coordinates, four joints and weights) with 16-bit indices; the bones are the skin's joint
// nodes. False with a report when a file cannot be written.
bool WriteGltf(const ModelSource& source, const std::string& folder);
} // namespace ModelGen
