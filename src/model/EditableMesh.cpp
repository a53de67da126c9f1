#include "model/EditableMesh.h"

#include "core/SYS/Report.h"

#include <algorithm>

namespace MDL
{
namespace
{
constexpr size_t kFaceBytes = 3 * sizeof(int32_t);
constexpr size_t kVertexBytes = 3 * sizeof(float);

const AttributeArray* Find(const EditableMesh::Attributes& attributes, const char* name)
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}
} // namespace

void EditableMesh::SetVertexAttribute(const std::string& name, AttributeArray array)
{
    vertexAttributes_[name] = std::move(array);
    built_ = false;
}

void EditableMesh::SetFaceAttribute(const std::string& name, AttributeArray array)
{
    faceAttributes_[name] = std::move(array);
    built_ = false;
}

void EditableMesh::RemoveDegenerateFaces()
{
    const auto faceIt = faceAttributes_.find(kFaceIndex);
    if (faceIt == faceAttributes_.end() || faceIt->second.ElementSize != kFaceBytes)
        return;
    AttributeArray& faces = faceIt->second;
    const auto shaderIt = faceAttributes_.find(kShaderName);
    AttributeArray* shaders = shaderIt == faceAttributes_.end() ? nullptr : &shaderIt->second;

    size_t kept = 0;
    const size_t count = faces.Count();
    for (size_t face = 0; face < count; ++face)
    {
        const auto first = Element<int32_t>(faces, 3 * face);
        const auto second = Element<int32_t>(faces, 3 * face + 1);
        if (first == second)
            continue;
        std::memmove(faces.Bytes.data() + kept * kFaceBytes, faces.Bytes.data() + face * kFaceBytes, kFaceBytes);
        if (shaders && face < shaders->Count())
            std::memmove(shaders->Bytes.data() + kept * shaders->ElementSize,
                         shaders->Bytes.data() + face * shaders->ElementSize, shaders->ElementSize);
        ++kept;
    }
    faces.Bytes.resize(kept * kFaceBytes);
    if (shaders)
        shaders->Bytes.resize(std::min(kept, shaders->Count()) * shaders->ElementSize);
    built_ = false;
}

void EditableMesh::BuildCollisionModel()
{
    const AttributeArray* positions = Find(vertexAttributes_, kPosition);
    const AttributeArray* faces = Find(faceAttributes_, kFaceIndex);
    const bool usable =
        positions && faces && positions->ElementSize == kVertexBytes && faces->ElementSize == kFaceBytes;
    if (!usable)
    {
        collisionModel_.Clear();
        if (positions || faces)
            SYS::Report(SYS::Error, 0,
                        "EditableMesh::BuildCollisionModel needs \"%s\" of 3 floats and \"%s\" of 3 int32", kPosition,
                        kFaceIndex);
    }
    else
    {
        // Copied out so that the tree reads aligned numbers whatever the byte storage.
        std::vector<float> vertexData(positions->Count() * 3);
        std::memcpy(vertexData.data(), positions->Bytes.data(), vertexData.size() * sizeof(float));
        std::vector<int32_t> faceData(faces->Count() * 3);
        std::memcpy(faceData.data(), faces->Bytes.data(), faceData.size() * sizeof(int32_t));
        collisionModel_.Build(vertexData.data(), static_cast<uint32_t>(positions->Count()), faceData.data(),
                              static_cast<uint32_t>(faces->Count()));
    }
    built_ = true;
}

} // namespace MDL
