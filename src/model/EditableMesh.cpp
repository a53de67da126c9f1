/*
 * Builds a flat triangle soup from display meshes so a collision model can be made over it. Init
 * reads the positions, taken from the leading 12 bytes of each vertex, and the 16-bit indices of
 * one mesh into the "position" and "faceIndex" attributes. AddSubGeometry then rewrites the faces
 * of each sub-geometry's first draw-call range, adding its base vertex and its shader name.
 * AddGeometry runs it over every sub-geometry and removes the faces it zeroed. Every change clears
 * built_, and BuildCollisionModel sets it again.
 */
#include "model/EditableMesh.h"

#include "core/SYS/Report.h"
#include "display/Mesh.h"
#include "model/Geometry.h"
#include "platform/gpu/Types.h"

#include <algorithm>

namespace MDL
{
namespace
{
// One face is three int32 corner indices, which is 12 bytes.
constexpr size_t kFaceBytes = 3 * sizeof(int32_t);
// One position is three floats, which is 12 bytes, copied from the start of each vertex whatever
// the vertex stride.
constexpr size_t kVertexBytes = 3 * sizeof(float);

// Returns null for a missing name, whereas operator[] on the map would insert an empty array.
const AttributeArray* Find(const EditableMesh::Attributes& attributes, const char* name)
{
    const auto it = attributes.find(name);
    return it == attributes.end() ? nullptr : &it->second;
}
} // namespace

void EditableMesh::SetVertexAttribute(const std::string& name, AttributeArray array)
{
    vertexAttributes_[name] = std::move(array);
    // Any replaced attribute makes the collision model stale until BuildCollisionModel runs again.
    built_ = false;
}

void EditableMesh::SetFaceAttribute(const std::string& name, AttributeArray array)
{
    faceAttributes_[name] = std::move(array);
    built_ = false;
}

void EditableMesh::Init(const SGGeometry& subGeometry)
{
    // Attributes set earlier through the setters are dropped as well.
    vertexAttributes_.clear();
    faceAttributes_.clear();
    built_ = false;
    DPY_Mesh* mesh = subGeometry.GetMesh();
    // Without a mesh both maps stay empty, and primitiveType_ keeps its previous value.
    if (!mesh)
        return;
    primitiveType_ = mesh->primitiveType;

    DPY_VertexBuffer& vertexBuffer = mesh->VertexBuffer();
    const uint32_t vertexCount = vertexBuffer.VertexCount();
    const uint32_t stride = vertexBuffer.VertexSize();
    // If the stride is shorter than a position, or there are no vertices, this array stays empty
    // but is still stored with element size 12.
    AttributeArray positions{{}, kVertexBytes};
    if (stride >= kVertexBytes && vertexCount > 0)
        if (const auto* vertices = static_cast<const uint8_t*>(vertexBuffer.Lock(0, 0, GPU::LOCK_READONLY)))
        {
            // For example, 100 vertices give 1200 bytes.
            positions.Bytes.resize(size_t(vertexCount) * kVertexBytes);
            for (uint32_t i = 0; i < vertexCount; ++i)
                std::memcpy(&positions.Bytes[i * kVertexBytes], vertices + size_t(i) * stride, kVertexBytes);
            vertexBuffer.Unlock();
        }
    vertexAttributes_[kPosition] = std::move(positions);

    std::vector<int32_t> indices;
    if (DPY_IndexBuffer* indexBuffer = mesh->IndexBuffer())
    {
        // Indices are read as 16-bit values, so count indices span count * 2 bytes; if the lock
        // fails, no faces are made.
        const uint32_t count = indexBuffer->IndexCount();
        if (const auto* locked = static_cast<const uint16_t*>(
                count > 0 ? indexBuffer->Lock(GPU::LOCK_READONLY, 0, count * 2) : nullptr))
        {
            indices.assign(locked, locked + count);
            indexBuffer->Unlock();
        }
    }
    AttributeArray faces{{}, kFaceBytes};
    auto addFace = [&](int32_t a, int32_t b, int32_t c) {
        const int32_t face[3] = {a, b, c};
        const auto* bytes = reinterpret_cast<const uint8_t*>(face);
        faces.Bytes.insert(faces.Bytes.end(), bytes, bytes + kFaceBytes);
    };
    // A strip of n indices gives n - 2 overlapping faces: 5 indices give (0,1,2), (1,2,3) and
    // (2,3,4), with the winding left unflipped here. A list drops trailing indices, so 7 indices
    // give 2 faces. Any other type gives no faces.
    if (primitiveType_ == DPY_Mesh::kTriangleStrip)
        for (size_t i = 0; i + 2 < indices.size(); ++i)
            addFace(indices[i], indices[i + 1], indices[i + 2]);
    else if (primitiveType_ == DPY_Mesh::kTriangleList)
        for (size_t i = 0; i + 2 < indices.size(); i += 3)
            addFace(indices[i], indices[i + 1], indices[i + 2]);
    // One empty symbol per face keeps "shaderName" as long as "faceIndex", so AddSubGeometry can
    // write the shader at any face position.
    AttributeArray shaders{{}, sizeof(SYS::Symbol)};
    const SYS::Symbol none;
    for (size_t f = 0; f < faces.Count(); ++f)
        shaders.Bytes.insert(shaders.Bytes.end(), reinterpret_cast<const uint8_t*>(&none),
                             reinterpret_cast<const uint8_t*>(&none) + sizeof none);
    faceAttributes_[kFaceIndex] = std::move(faces);
    faceAttributes_[kShaderName] = std::move(shaders);
}

void EditableMesh::AddSubGeometry(const SGGeometry* subGeometry)
{
    if (!subGeometry)
        return;
    const AttributeArray* positions = Find(vertexAttributes_, kPosition);
    // Only when no positions are held yet is a mesh read. After that, each later sub-geometry
    // rewrites faces of the soup already built.
    if (!positions || positions->Count() == 0)
        Init(*subGeometry);
    // Only the first draw call and its first index range are used.
    if (subGeometry->DrawCalls.empty() || subGeometry->DrawCalls.front().Ranges.empty())
        return;
    const DPY_MeshShader& drawCall = subGeometry->DrawCalls.front();
    const DPY::IndexBufferRange& range = drawCall.Ranges.front();
    AttributeArray& faces = faceAttributes_[kFaceIndex];
    AttributeArray& shaders = faceAttributes_[kShaderName];
    // Arrays replaced through SetFaceAttribute with other element sizes leave this call without
    // effect.
    if (faces.ElementSize != kFaceBytes || shaders.ElementSize != sizeof(SYS::Symbol))
        return;
    built_ = false;
    const int64_t vertexCount = int64_t(Find(vertexAttributes_, kPosition)->Count());
    const int64_t faceCount = int64_t(faces.Count());
    const bool strip = primitiveType_ == DPY_Mesh::kTriangleStrip;
    // In a strip the start index is also the face number. In a list it is divided by 3, so start
    // index 30 gives face 10.
    const int64_t first = strip ? range.StartIndex : range.StartIndex / 3;
    const SYS::Symbol shader(drawCall.ShaderName);
    auto faceAt = [&](int64_t f) { return reinterpret_cast<uint8_t*>(faces.Bytes.data()) + f * kFaceBytes; };
    auto zero = [&](int64_t f) { std::memset(faceAt(f), 0, kFaceBytes); };

    // A range reaching past the faces only covers the faces there are.
    const int64_t end = std::min<int64_t>(first + std::max(range.PrimitiveCount, 0), faceCount);
    // A negative first face is clamped to 0.
    for (int64_t f = std::max<int64_t>(first, 0); f < end; ++f)
    {
        // The shader name is written even for a face that is zeroed below.
        std::memcpy(shaders.Bytes.data() + f * sizeof(SYS::Symbol), &shader, sizeof shader);
        int32_t corner[3];
        std::memcpy(corner, faceAt(f), kFaceBytes);
        bool inside = true;
        for (int32_t& index : corner)
        {
            // Each corner is shifted by the base vertex; a result outside 0 to vertexCount - 1
            // marks the face as outside.
            index += drawCall.BaseVertexIndex;
            inside = inside && index >= 0 && index < vertexCount;
        }
        // Every second face counted from the range start has its last two corners swapped, so
        // (1,2,3) becomes (1,3,2). This happens whatever the primitive type.
        if ((f - first) % 2 == 1)
            std::swap(corner[1], corner[2]);
        // A zeroed face (0,0,0) has equal first corners, so RemoveDegenerateFaces drops it later.
        if (!inside || corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2])
            zero(f);
        else
            std::memcpy(faceAt(f), corner, kFaceBytes);
    }
    // Those would join the last corners of this draw call to the first of the next.
    if (strip)
        for (int64_t f = std::max<int64_t>(end, 0); f < std::min(end + 2, faceCount); ++f)
            zero(f);
}

void EditableMesh::AddGeometry(const Geometry& geometry)
{
    for (const auto& [name, subGeometry] : geometry.SubGeometries)
        AddSubGeometry(subGeometry);
    // Runs once after all sub-geometries, so the zeroing in AddSubGeometry can mark faces without
    // shifting the positions of later ranges.
    RemoveDegenerateFaces();
}

// Compacts faces in place, keeping their order.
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
        // Only the first two corners are compared: (0,0,0) is dropped, while (1,2,1) is kept.
        const auto first = Element<int32_t>(faces, 3 * face);
        const auto second = Element<int32_t>(faces, 3 * face + 1);
        if (first == second)
            continue;
        // memmove is used because kept is never past face, and equal positions overlap.
        std::memmove(faces.Bytes.data() + kept * kFaceBytes, faces.Bytes.data() + face * kFaceBytes, kFaceBytes);
        // A shader array shorter than the faces moves only the entries it has.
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
        // The error is reported only when one of the two attributes exists; a mesh with neither is
        // cleared silently.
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
        // Counts are narrowed to uint32 for the tree.
        collisionModel_.Build(vertexData.data(), static_cast<uint32_t>(positions->Count()), faceData.data(),
                              static_cast<uint32_t>(faces->Count()));
    }
    // Set even when the model was cleared, so IsBuilt tells only that a build was attempted.
    built_ = true;
}

} // namespace MDL
