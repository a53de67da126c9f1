/*
 * Writes a model's skinned meshes as a glTF 2.0 document with one external binary buffer.
 * GltfBuffers collects the buffer's bytes along with the JSON of its views and accessors.
 * MeshPrimitives gives a mesh one view per attribute plus an index view, and gives each draw call
 * accessors into slices of those views. WriteGltf emits the bone nodes first, so bone b is node b,
 * and adds the inverse binds before any mesh; it writes the buffer before the JSON.
 */
#include "GltfWriter.h"

#include "ModelFiles.h"
#include "ModelSource.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <locale>
#include <sstream>

namespace ModelGen
{
namespace
{
// The glTF component type and buffer view target codes their names give.
constexpr int kFloat = 5126, kUnsignedByte = 5121, kUnsignedShort = 5123;
constexpr int kArrayBuffer = 34962, kElementArrayBuffer = 34963;

// The binary buffer with one view per block, and the accessors over them, as JSON.
class GltfBuffers
{
public:
    // The classic locale keeps '.' as the decimal sign whatever the process locale is, and nine
    // significant digits let each float read back unchanged.
    GltfBuffers()
    {
        accessors_.imbue(std::locale::classic());
        accessors_.precision(9);
    }

    // Returns the new view's index, counted from 0 in call order; with 13 bytes already held,
    // three zero bytes pad the buffer and the view starts at byte 16.
    template <class T> int AddView(const std::vector<T>& items, int target)
    {
        // Every block starts on 4 bytes, as glTF asks of float data.
        bytes_.resize((bytes_.size() + 3) & ~size_t(3), '\0');
        if (views_.tellp() > 0)
            views_ << ",";
        views_ << "{\"buffer\":0,\"byteOffset\":" << bytes_.size() << ",\"byteLength\":" << items.size() * sizeof(T);
        // A target of 0 leaves the target out, as for the inverse bind matrices.
        if (target)
            views_ << ",\"target\":" << target;
        views_ << "}";
        bytes_.append(reinterpret_cast<const char*>(items.data()), items.size() * sizeof(T));
        return viewCount_++;
    }

    // An accessor of count elements from element first of the view; bounds are written for
    // positions, which glTF requires.
    int AddAccessor(int view, size_t first, size_t count, size_t elementSize, int componentType, const char* type,
                    const float* bounds = nullptr, int components = 0)
    {
        if (accessorCount_ > 0)
            accessors_ << ",";
        // The offset is in bytes inside the view: a draw call from vertex 100 with 12-byte
        // positions starts at byte 1200. Bounds hold the minima, then as many maxima.
        accessors_ << "{\"bufferView\":" << view << ",\"byteOffset\":" << first * elementSize
                   << ",\"componentType\":" << componentType << ",\"count\":" << count << ",\"type\":\"" << type
                   << "\"";
        if (bounds)
        {
            accessors_ << ",\"min\":[";
            for (int i = 0; i < components; ++i)
                accessors_ << (i ? "," : "") << bounds[i];
            accessors_ << "],\"max\":[";
            for (int i = 0; i < components; ++i)
                accessors_ << (i ? "," : "") << bounds[components + i];
            accessors_ << "]";
        }
        accessors_ << "}";
        return accessorCount_++;
    }

    const std::string& Bytes() const { return bytes_; }
    std::string Views() const { return views_.str(); }
    std::string Accessors() const { return accessors_.str(); }

private:
    std::string bytes_;
    std::ostringstream views_;
    std::ostringstream accessors_;
    int viewCount_ = 0;
    int accessorCount_ = 0;
};

struct Attributes
{
    std::vector<float> positions, normals, uvs, weights;
    std::vector<uint8_t> joints;
};

// Expects at least one influence per vertex, since influence i is read for vertex i.
Attributes Split(const Mesh& mesh)
{
    Attributes split;
    for (size_t i = 0; i < mesh.vertices.size(); ++i)
    {
        const Vertex& vertex = mesh.vertices[i];
        split.positions.insert(split.positions.end(), vertex.position, vertex.position + 3);
        split.normals.insert(split.normals.end(), vertex.normal, vertex.normal + 3);
        split.uvs.insert(split.uvs.end(), vertex.uv, vertex.uv + 2);
        const Influence& influence = mesh.influences[i];
        split.weights.insert(split.weights.end(), influence.weight, influence.weight + 4);
        split.joints.insert(split.joints.end(), influence.bone, influence.bone + 4);
    }
    return split;
}

// The smallest then the largest coordinates of the draw call's vertices.
void PositionBounds(const Mesh& mesh, const DrawCall& call, float (&bounds)[6])
{
    // A draw call with no vertices leaves the bounds at FLT_MAX and -FLT_MAX.
    std::fill(bounds, bounds + 3, FLT_MAX);
    std::fill(bounds + 3, bounds + 6, -FLT_MAX);
    for (uint32_t v = call.firstVertex; v < call.firstVertex + call.vertexCount; ++v)
        for (int axis = 0; axis < 3; ++axis)
        {
            bounds[axis] = std::min(bounds[axis], mesh.vertices[v].position[axis]);
            bounds[3 + axis] = std::max(bounds[3 + axis], mesh.vertices[v].position[axis]);
        }
}

// The mesh's primitives as JSON, their blocks added to the buffers.
std::string MeshPrimitives(const Mesh& mesh, GltfBuffers& buffers)
{
    // The views cover the whole mesh; each draw call only adds accessors, so its primitive reads a
    // slice of the shared views.
    const Attributes split = Split(mesh);
    const int positions = buffers.AddView(split.positions, kArrayBuffer);
    const int normals = buffers.AddView(split.normals, kArrayBuffer);
    const int uvs = buffers.AddView(split.uvs, kArrayBuffer);
    const int joints = buffers.AddView(split.joints, kArrayBuffer);
    const int weights = buffers.AddView(split.weights, kArrayBuffer);
    // Indices over each primitive's own vertices.
    std::vector<uint16_t> local(mesh.indices.size());
    // Rebases each call's indices onto its first vertex, where its accessors start: index 130 in a
    // call from vertex 100 becomes 30. Entries no call covers stay 0.
    for (const DrawCall& call : mesh.drawCalls)
        for (uint32_t i = call.startIndex; i < call.startIndex + 3 * call.primitiveCount; ++i)
            local[i] = uint16_t(mesh.indices[i] - call.firstVertex);
    const int indices = buffers.AddView(local, kElementArrayBuffer);

    std::ostringstream json;
    json.imbue(std::locale::classic());
    for (size_t d = 0; d < mesh.drawCalls.size(); ++d)
    {
        const DrawCall& call = mesh.drawCalls[d];
        float bounds[6];
        PositionBounds(mesh, call, bounds);
        const size_t first = call.firstVertex, count = call.vertexCount;
        // Element sizes are the bytes of one item: 12 for three floats, 8 for two, 4 for four
        // joint bytes, 16 for four weights, and 2 for an index, so the index accessor starts at
        // byte 2 x startIndex. Since C++17 the << chain runs left to right, so accessors are
        // numbered in the order written. Mode 4 is a triangle list.
        json << (d ? "," : "") << "{\"attributes\":{\"POSITION\":"
             << buffers.AddAccessor(positions, first, count, 12, kFloat, "VEC3", bounds, 3)
             << ",\"NORMAL\":" << buffers.AddAccessor(normals, first, count, 12, kFloat, "VEC3")
             << ",\"TEXCOORD_0\":" << buffers.AddAccessor(uvs, first, count, 8, kFloat, "VEC2")
             << ",\"JOINTS_0\":" << buffers.AddAccessor(joints, first, count, 4, kUnsignedByte, "VEC4")
             << ",\"WEIGHTS_0\":" << buffers.AddAccessor(weights, first, count, 16, kFloat, "VEC4") << "},\"indices\":"
             << buffers.AddAccessor(indices, call.startIndex, 3 * call.primitiveCount, 2, kUnsignedShort, "SCALAR")
             << ",\"mode\":4}";
    }
    return json.str();
}

// Column-major inverse bind matrices: the bones have no rest rotation.
std::vector<float> InverseBindMatrices(const ModelSource& source)
{
    // Sixteen floats per bone, with the negated bone position in elements 12 to 14, where
    // column-major order puts the translation; that makes 64 bytes each.
    std::vector<float> matrices;
    for (const Bone& bone : source.bones)
        matrices.insert(matrices.end(),
                        {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -bone.position.x, -bone.position.y, -bone.position.z, 1});
    return matrices;
}
} // namespace

bool WriteGltf(const ModelSource& source, const std::string& folder)
{
    GltfBuffers buffers;
    std::ostringstream nodes, meshes, roots;
    nodes.imbue(std::locale::classic());
    nodes.precision(9);
    // Node translations use each bone's offset, while the inverse binds use its position. Children
    // are found by scanning every bone for a parent equal to b.
    for (size_t b = 0; b < source.bones.size(); ++b)
    {
        const Bone& bone = source.bones[b];
        nodes << (b ? "," : "") << "{\"name\":\"" << bone.name << "\",\"translation\":[" << bone.offset.x << ","
              << bone.offset.y << "," << bone.offset.z << "]";
        std::string children;
        for (size_t c = 0; c < source.bones.size(); ++c)
            if (source.bones[c].parent == int(b))
                children += (children.empty() ? "" : ",") + std::to_string(c);
        if (!children.empty())
            nodes << ",\"children\":[" << children << "]";
        nodes << "}";
        // Bones with a negative parent are the scene's roots.
        if (bone.parent < 0)
            roots << (roots.tellp() > 0 ? "," : "") << b;
    }
    // Added before any mesh, so the inverse binds get view 0 and accessor 0: a view without a
    // target holding one MAT4 per bone.
    const int inverseBinds = buffers.AddAccessor(buffers.AddView(InverseBindMatrices(source), 0), 0,
                                                 source.bones.size(), 64, kFloat, "MAT4");
    int meshCount = 0;
    for (const Mesh& mesh : source.meshes)
    {
        // Unskinned meshes are left out, and meshCount counts only written meshes, so each node's
        // mesh index matches its place in the meshes array.
        if (!mesh.skinned)
            continue;
        meshes << (meshCount ? "," : "") << "{\"name\":\"" << mesh.name << "\",\"primitives\":["
               << MeshPrimitives(mesh, buffers) << "]}";
        nodes << ",{\"name\":\"" << mesh.name << "\",\"mesh\":" << meshCount << ",\"skin\":0}";
        // Mesh nodes follow all bone nodes: with 5 bones, the first skinned mesh is node 5.
        roots << "," << source.bones.size() + size_t(meshCount);
        ++meshCount;
    }
    std::string joints;
    // Joint j is node j, in the same order as the inverse bind matrices.
    for (size_t b = 0; b < source.bones.size(); ++b)
        joints += (b ? "," : "") + std::to_string(b);

    std::ostringstream json;
    json << "{\"asset\":{\"version\":\"2.0\",\"generator\":\"make_model\"},\"scene\":0,\"scenes\":[{\"nodes\":["
         << roots.str() << "]}],\n\"nodes\":[" << nodes.str()
         << "],\n\"skins\":[{\"inverseBindMatrices\":" << inverseBinds << ",\"skeleton\":0,\"joints\":[" << joints
         << "]}],\n\"meshes\":[" << meshes.str() << "],\n\"buffers\":[{\"uri\":\"" << source.name
         << ".bin\",\"byteLength\":" << buffers.Bytes().size() << "}],\n\"bufferViews\":[" << buffers.Views()
         << "],\n\"accessors\":[" << buffers.Accessors() << "]}\n";
    // The buffer is written first; if that fails, the && stops and no .gltf is written.
    return WriteFile(folder + "/" + source.name + ".bin", buffers.Bytes()) &&
           WriteFile(folder + "/" + source.name + ".gltf", json.str());
}
} // namespace ModelGen
