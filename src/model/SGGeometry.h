#pragma once

#include "display/IndexBuffer.h"
#include "display/MeshShader.h"
#include "model/Skin.h"

#include <boost/scoped_ptr.hpp>
#include <cstdint>
#include <deque>
#include <vector>

class DPY_Mesh;

namespace boost::archive
{
class xml_oarchive;
}

namespace SYS
{
class BoundedXmlIArchive;
}

namespace MDL
{

class Material;

// An archive item holding one value: the buffer holder of a sub-geometry.
template <class T> class Data : public ArchiveItem
{
public:
    T Data;
};

using MeshBuffers = MDL::Data<boost::scoped_ptr<DPY_Mesh>>;

// A part of a geometry drawn with one material: its draw calls over a mesh that the
// sub-geometries of one mesh share, and its skin when it is skinned.
class SGGeometry : public ArchiveItem
{
public:
    // One sub-geometry's part of an optimisation file, read whole before anything changes.
    struct Optimization
    {
        SYS::Symbol MeshName;
        std::vector<uint16_t> Indices;
        DPY_MeshShader DrawCall;
    };

    SGGeometry();
    ~SGGeometry() override;

    // A new sub-geometry without a key: a skin of its own (same key, same influences), a copy
    // of the draw calls and, when this one has a mesh, a mesh of its own sharing its buffers.
    SGGeometry* Clone() const;
    // Deletes the mesh held before.
    void SetMesh(DPY_Mesh* mesh);
    // Null without buffer holder.
    DPY_Mesh* GetMesh() const;
    // Exactly this draw call from now on.
    void SetDrawCall(const DPY_MeshShader& drawCall);
    // The first draw call, made when there is none; the others are dropped.
    DPY_MeshShader& GetSingleDrawCall();
    // Merges the first draw call into a mesh that collects sub-geometries of one source mesh:
    // an empty target first becomes a copy of this mesh without draw calls; a target holding
    // another mesh's draw calls is left as it is.
    void AppendToMesh(DPY_Mesh& target) const;
    // Sets the buffers on the device and resets the render states drawing code left pending;
    // false without mesh or when the mesh cannot be activated.
    bool Activate();
    // Renders every draw call with the material's shader and constants (either may be null).
    void Draw(const Material& material);
    // Lets the optimiser drop what each pass of the material's D3DX effect would hide, on the
    // first draw call; false for a skinned sub-geometry, a material without such an effect, or
    // when nothing changed.
    bool OptimizeMeshShader(const Material& material);
    // Writes "MeshName" (the name given), "IndexBuffer" (its mesh's, empty without one) and
    // "MeshShader" (its first draw call, empty without one). The buffer goes through a copy that
    // copies keeps for as long as the archive lives: the archive writes an object it has seen at an
    // address as a reference to it, and sub-geometries sharing a mesh each write its indices whole.
    void SaveOptimization(boost::archive::xml_oarchive& archive, SYS::Symbol name,
                          std::deque<DPY_IndexBuffer>& copies) const;
    // Reads what SaveOptimization writes, changing nothing; throws on a malformed archive.
    static Optimization LoadOptimization(SYS::BoundedXmlIArchive& archive);
    // Whether the record's draw call fits this sub-geometry's mesh once the mesh holds the indices
    // given: its vertices, its ranges and every index they draw. Without mesh only an empty record
    // fits; a mesh without index buffer takes no indices.
    bool FitsOptimization(const Optimization& optimization, const std::vector<uint16_t>& indices) const;
    // The record's vertices and ranges become those of the first draw call (its owner and shader
    // stay); the mesh's indices are its owner's to set.
    void ApplyOptimization(const Optimization& optimization);

    MDL::Skin* Skin = nullptr;
    // Shared with the other sub-geometries of the mesh; null without mesh.
    MeshBuffers* Buffers = nullptr;
    std::vector<DPY_MeshShader> DrawCalls;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

} // namespace MDL
