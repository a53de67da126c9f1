#pragma once

#include "core/SYS/Symbol.h"
#include "model/TriangleTree.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace MDL
{

class Geometry;
class SGGeometry;

// The elements of one attribute, as bytes, with the size of one element.
struct AttributeArray
{
    std::vector<uint8_t> Bytes;
    size_t ElementSize = 0;

    size_t Count() const { return ElementSize == 0 ? 0 : Bytes.size() / ElementSize; }
};

// A flat triangle soup with per-vertex and per-face attributes and a collision
// model over it, so that rays can be cast against the exact surface of a model.
// "position" holds 3 floats per vertex, "faceIndex" 3 int32 per face and
// "shaderName" one SYS::Symbol per face.
class EditableMesh
{
public:
    using Attributes = std::map<std::string, AttributeArray>;

    static constexpr const char* kPosition = "position";
    static constexpr const char* kFaceIndex = "faceIndex";
    static constexpr const char* kShaderName = "shaderName";

    virtual ~EditableMesh() = default;

    // The triangles of a sub-geometry's whole mesh: its positions, and its indices as
    // consecutive triples (lists) or overlapping ones (strips), without shader names yet.
    void Init(const SGGeometry& subGeometry);
    // Moves the faces of the sub-geometry's draw call onto its base vertex with its shader
    // name; faces with two equal corners, or corners outside the mesh, become (0, 0, 0), and so
    // do the two strip faces that would join the next draw call.
    void AddSubGeometry(const SGGeometry* subGeometry);
    // Every sub-geometry, then the degenerate faces removed.
    void AddGeometry(const Geometry& geometry);
    // Direct3D's: 4 triangle list, 5 triangle strip.
    int32_t GetPrimitiveType() const { return primitiveType_; }

    const Attributes& GetVertexAttributes() const { return vertexAttributes_; }
    const Attributes& GetFaceAttributes() const { return faceAttributes_; }
    // Every change of the attributes makes the collision model stale.
    void SetVertexAttribute(const std::string& name, AttributeArray array);
    void SetFaceAttribute(const std::string& name, AttributeArray array);

    // The i-th T of an attribute's bytes, copied out; the caller keeps it inside them.
    template <class T> static T Element(const AttributeArray& array, size_t i)
    {
        T value;
        std::memcpy(&value, array.Bytes.data() + i * sizeof(T), sizeof(T));
        return value;
    }

    // Removes every face whose first two indices are equal, from "faceIndex" and
    // "shaderName" alike.
    void RemoveDegenerateFaces();

    // Builds the collision model over "position" and "faceIndex"; a face whose
    // indices leave the vertices is never hit.
    void BuildCollisionModel();
    bool IsBuilt() const { return built_; }
    const TriangleTree& GetCollisionModel() const { return collisionModel_; }

private:
    Attributes vertexAttributes_;
    Attributes faceAttributes_;
    TriangleTree collisionModel_;
    int32_t primitiveType_ = 0;
    bool built_ = false;
};

} // namespace MDL
