/*
 * Implements Geometry's deep copy, the saving and loading of a per-sub-geometry index file, the
 * upload of vertex buffers and the visiting of references. LoadOptimization first reads every
 * record and checks each against its sub-geometry. Only after all checks pass does it rewrite the
 * index buffer of each distinct mesh and apply names and records, so a bad file is rejected before
 * anything changes.
 */
#include "model/Geometry.h"

#include "core/SYS/ArchiveInputStream.h"
#include "core/SYS/BoundedArchives.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Report.h"
#include "display/Mesh.h"
#include "math/CLN/GeometricObject.h"

#include <boost/archive/xml_oarchive.hpp>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <ostream>

namespace MDL
{

namespace
{
// Into the mesh's own index buffer, which others may hold.
bool WriteIndices(DPY_Mesh& mesh, const std::vector<uint16_t>& indices)
{
    // Callers pass only meshes that have an index buffer.
    DPY_IndexBuffer& buffer = *mesh.IndexBuffer();
    // The buffer is recreated with exactly as many indices as given; an empty list leaves an empty
    // buffer without locking it.
    if (!buffer.CreateBuffer(uint32_t(indices.size())))
        return false;
    if (indices.empty())
        return true;
    void* locked = buffer.Lock(0, 0, 0);
    if (!locked)
        return false;
    // Copies two bytes per index.
    std::memcpy(locked, indices.data(), indices.size() * sizeof(uint16_t));
    buffer.Unlock();
    return true;
}
} // namespace

Geometry& Geometry::operator=(const Geometry& other)
{
    // Without this guard, BV would be deleted and then duplicated from the freed volume.
    if (this == &other)
        return *this;
    Key = other.Key;
    // The skeleton replaced may still be shared by postures: the collector takes it.
    Skeleton = other.Skeleton ? other.Skeleton->Clone() : nullptr;
    // The volume is owned and deleted here.
    delete BV;
    BV = other.BV ? other.BV->Duplicate() : nullptr;
    SubGeometries.clear();
    for (const auto& [name, subGeometry] : other.SubGeometries)
        SubGeometries.emplace_back(name, subGeometry ? subGeometry->Clone() : nullptr);
    return *this;
}

bool Geometry::SaveOptimization(const std::string& file) const
{
    return SYS::WriteDiskFileWhole(file, "MDL: optimisation file",
                                   [this](std::ostream& bytes)
                                   {
                                       boost::archive::xml_oarchive archive(bytes);
                                       const uint32_t count = uint32_t(SubGeometries.size());
                                       // The count comes first so LoadOptimization can reject a
                                       // file for another number of sub-geometries.
                                       archive << boost::serialization::make_nvp("MeshCount", count);
                                       // A deque keeps earlier copies at their addresses while
                                       // more are appended.
                                       std::deque<DPY_IndexBuffer> copies;
                                       // A null sub-geometry is saved as a default one, so records
                                       // and entries stay one-to-one.
                                       const SGGeometry none;
                                       for (const auto& [name, subGeometry] : SubGeometries)
                                           (subGeometry ? *subGeometry : none).SaveOptimization(archive, name, copies);
                                   });
}

bool Geometry::LoadOptimization(const std::string& file)
{
    std::vector<SGGeometry::Optimization> records;
    try
    {
        SYS::ArchiveInputStream stream(file);
        SYS::BoundedXmlIArchive archive(stream);
        uint32_t count = 0;
        archive >> boost::serialization::make_nvp("MeshCount", count);
        if (count != SubGeometries.size())
            return SYS::Fail(SYS::Warning, 0, "MDL: optimisation file \"%s\" is for %u sub-geometries, not %u",
                             file.c_str(), count, unsigned(SubGeometries.size()));
        for (uint32_t index = 0; index < count; ++index)
            records.push_back(SGGeometry::LoadOptimization(archive));
    }
    catch (const std::exception& e)
    {
        // Any exception while reading leaves the geometry as it was.
        return SYS::Fail(SYS::Warning, 0, "MDL: optimisation file \"%s\" cannot be read (%s)", file.c_str(), e.what());
    }
    // Sub-geometries sharing a mesh each carry its indices: the mesh ends with the last ones read.
    const SGGeometry none;
    // Yields the sub-geometry's mesh only when it has an index buffer.
    const auto indexedMesh = [this, &none](size_t index)
    {
        DPY_Mesh* mesh = (SubGeometries[index].second ? *SubGeometries[index].second : none).GetMesh();
        return mesh && mesh->IndexBuffer() ? mesh : nullptr;
    };
    std::map<DPY_Mesh*, const std::vector<uint16_t>*> meshIndices;
    for (size_t index = 0; index < records.size(); ++index)
        if (DPY_Mesh* mesh = indexedMesh(index))
            meshIndices[mesh] = &records[index].Indices;
    for (size_t index = 0; index < records.size(); ++index)
    {
        const SGGeometry& subGeometry = SubGeometries[index].second ? *SubGeometries[index].second : none;
        DPY_Mesh* mesh = indexedMesh(index);
        // A sub-geometry with an indexed mesh is checked against the indices its mesh will end
        // with, not against its own record.
        if (!subGeometry.FitsOptimization(records[index], mesh ? *meshIndices.at(mesh) : records[index].Indices))
            return SYS::Fail(SYS::Warning, 0, "MDL: optimisation file \"%s\" does not fit sub-geometry %u",
                             file.c_str(), unsigned(index));
    }
    // Each shared mesh is written once.
    for (const auto& [mesh, indices] : meshIndices)
        if (!WriteIndices(*mesh, *indices))
            return SYS::Fail(SYS::Error, 0, "MDL: optimisation file \"%s\": indices cannot be stored", file.c_str());
    for (size_t index = 0; index < records.size(); ++index)
    {
        // Names are taken from the file even for null sub-geometries.
        SubGeometries[index].first = records[index].MeshName;
        if (SGGeometry* subGeometry = SubGeometries[index].second)
            subGeometry->ApplyOptimization(records[index]);
    }
    return true;
}

void Geometry::UploadVertexBuffers()
{
    for (const auto& entry : SubGeometries)
        if (DPY_Mesh* mesh = entry.second ? entry.second->GetMesh() : nullptr)
            mesh->VertexBuffer().CopyToHardware();
}

void Geometry::VisitReferences(const Visitor& pre, const Visitor& post)
{
    // The skeleton is visited first, then the sub-geometries in drawing order.
    if (Skeleton)
        Skeleton->Visit(pre, post);
    for (const auto& subGeometry : SubGeometries)
        if (subGeometry.second)
            subGeometry.second->Visit(pre, post);
}

} // namespace MDL
