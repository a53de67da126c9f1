#include "model/BodyGeometry.h"

#include "core/SYS/Report.h"
#include "display/Mesh.h"
#include "math/CLN/VolumeDesc.h"
#include "model/BodyFilePass.h"
#include "model/Geometry.h"
#include "model/MeshBounds.h"

#include <memory>
#include <regex>

namespace MDL
{
namespace
{
constexpr int32_t kMaxBones = 256;
constexpr uint32_t kHotPointBytes = 56;
constexpr uint32_t kUnusedRecordBytes = 292;
constexpr uint32_t kTransformBytes = 48;
// The least a mesh takes: a "MESH" chunk holding its three values and an empty "VTBF".
constexpr uint32_t kLeastMeshBytes = 8 + 12 + 8 + 12;
// An "MHSR" chunk: its header, four numbers and a name length.
constexpr uint32_t kLeastDrawCallBytes = 8 + 20;

class GeometryFileReader : public BodyFilePass
{
public:
    GeometryFileReader(Geometry& geometry, const std::string& key, const std::string& path)
        : BodyFilePass(path), geometry_(geometry), key_(key)
    {
    }

    bool Read();

private:
    bool ReadHeader();
    bool ReadMeshes();
    // False for a bad body only: a mesh may also add nothing.
    bool ReadMesh(uint32_t number);
    // The vertices and indices into the mesh, its draw calls into drawCalls.
    bool ReadMeshChunk(DPY_Mesh& mesh, std::vector<DPY_MeshShader>& drawCalls);
    // The skin's influences and the bind transforms; bound tells whether there was any transform.
    bool ReadSkin(Skin& skin, uint32_t vertexCount, bool& bound);
    bool ReadHierarchy();
    // The first mesh's items keep the plain key: later meshes add their number, so that every
    // mesh keeps its own items in archives.
    SYS::Symbol MeshKey(const char* suffix, uint32_t number) const;

    Geometry& geometry_;
    const std::string& key_;
    std::vector<std::string> boneNames_;
};

bool GeometryFileReader::Read()
{
    const bool read = ReadChunks(
        [this](uint32_t id)
        {
            if (id == SYS_ChunkFile::MakeId("BONN") && !data_.ReadStringList(boneNames_))
                return Refuse("bone names cut short");
            return (id != SYS_ChunkFile::MakeId("MDLB") || ReadHeader()) &&
                   (id != SYS_ChunkFile::MakeId("BOMH") || ReadMeshes()) &&
                   (id != SYS_ChunkFile::MakeId("SKEL") || ReadHierarchy());
        });
    if (read)
        geometry_.Key = SYS::Symbol(key_);
    return read;
}

bool GeometryFileReader::ReadHeader()
{
    int32_t unusedBytes = 0;
    if (!data_.Skip(4) || !data_.ReadCount(unusedBytes, 1) || !data_.Skip(uint32_t(unusedBytes)) ||
        data_.Remaining() < CLN::VolumeDesc::kFileSize)
        return Refuse("header cut short");
    // A volume of unknown type leaves the bounds as they were.
    CLN::Volume_ABC* volume = nullptr;
    if (CLN::ReadBoundingVolume(*file_.GetStream(), volume))
    {
        delete geometry_.BV;
        geometry_.BV = volume;
    }
    int32_t hotPoints = 0, unusedRecords = 0, bones = 0;
    if (!data_.ReadCount(hotPoints, kHotPointBytes) || !data_.Skip(uint32_t(hotPoints) * kHotPointBytes) ||
        !data_.ReadCount(unusedRecords, kUnusedRecordBytes) ||
        !data_.Skip(uint32_t(unusedRecords) * kUnusedRecordBytes) || !data_.ReadCount(bones, 4) ||
        !data_.Skip(uint32_t(bones) * 4))
        return Refuse("header does not hold its tables");
    if (bones > kMaxBones)
        return Refuse("more than 256 bones");
    if (bones == 0)
        return true;
    auto* skeleton = new Skeleton;
    skeleton->Key = SYS::Symbol(key_ + "/Skeleton");
    skeleton->Bones.resize(size_t(bones));
    for (size_t bone = 0; bone < skeleton->Bones.size(); ++bone)
        skeleton->Bones[bone].Name = SYS::Symbol(bone < boneNames_.size() ? boneNames_[bone] : std::string());
    skeleton->BuildIndexMap();
    geometry_.Skeleton = skeleton;
    return true;
}

bool GeometryFileReader::ReadMeshes()
{
    uint32_t count = 0;
    if (!data_.Read(count) || uint64_t(count) * kLeastMeshBytes > data_.Remaining())
        return Refuse("more meshes than the chunk holds");
    if (count == 0)
        SYS::Report(SYS::Warning, 0, "Body %s has no mesh", path_.c_str());
    for (uint32_t number = 0; number < count; ++number)
        if (!ReadMesh(number))
            return false;
    return true;
}

bool GeometryFileReader::ReadMesh(uint32_t number)
{
    if (!file_.FindChunk(SYS_ChunkFile::MakeId("MESH")))
        return true;
    // Here until a buffer holder takes it.
    auto mesh = std::make_unique<DPY_Mesh>();
    std::vector<DPY_MeshShader> drawCalls;
    const bool read = ReadMeshChunk(*mesh, drawCalls);
    file_.CloseChunk();
    if (!read)
        return false;

    uint32_t skinned = 0;
    if (!data_.Read(skinned) || (IsAtLeast(version_, 1, 6) && !data_.Skip(4)))
        return Refuse("mesh cut short");
    Skin* skin = nullptr;
    if (skinned)
    {
        skin = new Skin;
        skin->Key = MeshKey("/Skin", number);
        bool bound = false;
        if (!ReadSkin(*skin, mesh->VertexBuffer().VertexCount(), bound))
            return false;
        // Skinned vertices without bind transforms cannot be placed: the mesh is dropped.
        if (!bound)
            return true;
    }
    if (drawCalls.empty())
        return true;

    // One holder for all the mesh's sub-geometries: it alone deletes the mesh.
    auto* buffers = new MeshBuffers;
    buffers->Key = MeshKey("/SGGeometry/Buffers", number);
    buffers->Data.reset(mesh.release());
    for (DPY_MeshShader& drawCall : drawCalls)
    {
        const std::string name = "SG" + std::to_string(geometry_.SubGeometries.size());
        auto* subGeometry = new SGGeometry;
        subGeometry->Key = SYS::Symbol(key_ + "/SGGeometry/" + name);
        subGeometry->Skin = skin;
        subGeometry->Buffers = buffers;
        drawCall.Owner = buffers->Data.get();
        subGeometry->SetDrawCall(drawCall);
        geometry_.SubGeometries.emplace_back(SYS::Symbol(name), subGeometry);
    }
    return true;
}

bool GeometryFileReader::ReadMeshChunk(DPY_Mesh& mesh, std::vector<DPY_MeshShader>& drawCalls)
{
    ChunkReader header(file_);
    header.BoundToOpenChunk();
    int32_t type = 0;
    uint32_t drawCallCount = 0, indexed = 0;
    if (!header.Read(type) || !header.Read(drawCallCount) || !header.Read(indexed) ||
        uint64_t(drawCallCount) * kLeastDrawCallBytes > header.Remaining())
        return Refuse("more draw calls than the mesh holds");
    if (type < DPY_Mesh::kPointList || type > DPY_Mesh::kTriangleFan)
        return Refuse("unknown primitive type");
    mesh.primitiveType = type;
    // Vertices stay in system memory until the model is complete, for skinning and optimisation.
    if (!mesh.VertexBuffer().ReadChunk(file_, true))
        return Refuse("vertex buffer unreadable");
    if (indexed)
    {
        auto* indices = new DPY_IndexBuffer;
        mesh.AdoptIndexBuffer(indices);
        if (!indices->ReadChunk(file_))
            return Refuse("index buffer unreadable");
        if (indices->IndexCount() == 0)
            mesh.AdoptIndexBuffer(nullptr);
    }
    for (uint32_t index = 0; index < drawCallCount; ++index)
    {
        // A draw call that cannot be read adds no sub-geometry.
        DPY_MeshShader drawCall;
        if (!drawCall.ReadChunk(file_))
            continue;
        if (!FitsMesh(drawCall, &mesh))
            return Refuse("a draw call leaves the mesh");
        drawCalls.push_back(drawCall);
    }
    return IndicesInsideMesh(mesh, drawCalls) || Refuse("indices leave the mesh");
}

bool GeometryFileReader::ReadSkin(Skin& skin, uint32_t vertexCount, bool& bound)
{
    Skeleton* skeleton = geometry_.Skeleton;
    const size_t bones = skeleton ? skeleton->Bones.size() : 0;
    if (!skin.Read(data_, vertexCount, bones))
        return Refuse("skin influences do not give each vertex bones of the skeleton");
    int32_t transforms = 0;
    if (!data_.ReadCount(transforms, kTransformBytes))
        return Refuse("bind transforms cut short");
    for (int32_t bone = 0; bone < transforms; ++bone)
    {
        SPM::Mtx4 transform;
        data_.Read(transform);
        // Transforms beyond the skeleton have no bone to bind.
        if (size_t(bone) < bones)
            skeleton->Bones[size_t(bone)].ObjectToBoneMatrix = transform;
    }
    bound = transforms > 0;
    return true;
}

bool GeometryFileReader::ReadHierarchy()
{
    uint32_t count = 0;
    if (!data_.Read(count))
        return Refuse("hierarchy cut short");
    if (count == 0 || !geometry_.Skeleton)
        return true;
    return geometry_.Skeleton->ReadHierarchy(data_) || Refuse("hierarchy does not fit the skeleton");
}

SYS::Symbol GeometryFileReader::MeshKey(const char* suffix, uint32_t number) const
{
    return SYS::Symbol(key_ + suffix + (number > 0 ? std::to_string(number) : std::string()));
}
} // namespace

Geometry* LoadBody(const std::string& file, const std::string& key)
{
    static const std::regex bodyFile(".*\\.mdb$");
    return std::regex_match(file, bodyFile) ? LoadGeometry(key, file) : nullptr;
}

Geometry* LoadGeometry(const std::string& key, const std::string& file)
{
    auto* geometry = new Geometry;
    if (ReadGeometryFile(*geometry, key, file))
        return geometry;
    // Whatever it took from the file is the collector's.
    delete geometry;
    return nullptr;
}

bool ReadGeometryFile(Geometry& geometry, const std::string& key, const std::string& file)
{
    return GeometryFileReader(geometry, key, file).Read();
}

} // namespace MDL
