/*
 * Implements a sub-geometry. Its mesh lives in a buffer holder that other sub-geometries can
 * share, and its draw calls render that mesh with a material. A set of functions saves, reads,
 * checks and applies draw-call optimisations. Optimisation records pass through LoadOptimization,
 * then FitsOptimization against the indices the mesh will hold, then ApplyOptimization, which
 * changes only the first draw call's vertex and range fields. Activate binds the mesh and clears
 * the pending lighting and vertex-colour states; OptimizeMeshShader calls it and deactivates the
 * mesh again afterwards.
 */
#include "model/SGGeometry.h"

#include "core/SYS/BoundedArchives.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/EffectDef.h"
#include "display/Mesh.h"
#include "display/MeshArchive.h"
#include "display/Shader.h"
#include "model/Material.h"
#include "model/MeshBounds.h"
#include "model/ModelArchive.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Types.h"

#include <boost/archive/xml_oarchive.hpp>
#include <cstring>

namespace MDL
{

SGGeometry::SGGeometry() = default;
SGGeometry::~SGGeometry() = default;

SGGeometry* SGGeometry::Clone() const
{
    // The clone gets a buffer holder of its own only through SetMesh; without a source mesh its
    // Buffers stays null.
    auto* clone = new SGGeometry;
    if (Skin)
        clone->Skin = new MDL::Skin(*Skin);
    clone->DrawCalls = DrawCalls;
    if (const DPY_Mesh* mesh = GetMesh())
    {
        auto* copy = new DPY_Mesh;
        *copy = *mesh;
        clone->SetMesh(copy);
        // The copied draw calls belong to the copy, which the clone keeps however long the
        // source lives.
        for (DPY_MeshShader& drawCall : clone->DrawCalls)
            if (drawCall.Owner == mesh)
                drawCall.Owner = copy;
    }
    return clone;
}

void SGGeometry::SetMesh(DPY_Mesh* mesh)
{
    // The first SetMesh creates the holder. Every sub-geometry sharing the same holder sees the
    // new mesh.
    if (!Buffers)
        Buffers = new MeshBuffers;
    Buffers->Data.reset(mesh);
}

DPY_Mesh* SGGeometry::GetMesh() const
{
    return Buffers ? Buffers->Data.get() : nullptr;
}

void SGGeometry::SetDrawCall(const DPY_MeshShader& drawCall)
{
    DrawCalls.assign(1, drawCall);
}

DPY_MeshShader& SGGeometry::GetSingleDrawCall()
{
    // Drops every draw call after the first, or default-constructs one when there is none.
    DrawCalls.resize(1);
    return DrawCalls.front();
}

void SGGeometry::AppendToMesh(DPY_Mesh& target) const
{
    const DPY_Mesh* mesh = GetMesh();
    if (!mesh || DrawCalls.empty())
        return;
    const DPY_MeshShader& drawCall = DrawCalls.front();
    // An empty vertex buffer marks a target that has not collected anything yet.
    if (target.VertexBuffer().VertexCount() == 0)
    {
        target = *mesh;
        // Only draw calls appended from here on remain in the target.
        target.MeshShaders().clear();
    }
    else if (target.MeshShaders().empty() || target.MeshShaders().back().Owner != drawCall.Owner)
        return;
    target.MeshShaders().push_back(drawCall);
}

bool SGGeometry::Activate()
{
    DPY_Mesh* mesh = GetMesh();
    if (!mesh || !mesh->Activate())
        return false;
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    GPU::Device* device = DPY_Api::CurrentDevice();
    // Without a driver or device the resets are skipped, but activation still counts as a success.
    if (driver && device)
    {
        // The flag is cleared as the state is set, so each pending reset is applied once.
        if (driver->lightingResetPending)
        {
            driver->lightingResetPending = false;
            device->SetRenderState(GPU::RS_LIGHTING, 0);
        }
        if (driver->colorVertexResetPending)
        {
            driver->colorVertexResetPending = false;
            device->SetRenderState(GPU::RS_COLORVERTEX, 0);
        }
    }
    return true;
}

void SGGeometry::Draw(const Material& material)
{
    DPY_Mesh* mesh = GetMesh();
    if (!mesh)
        return;
    // The vertex format is read once and passed to every draw call.
    const uint32_t fvf = mesh->VertexBuffer().Fvf();
    for (DPY_MeshShader& drawCall : DrawCalls)
        drawCall.Render(fvf, material.GetShader(), material.FindConstants());
}

void SGGeometry::VisitReferences(const Visitor& pre, const Visitor& post)
{
    if (Skin)
        Skin->Visit(pre, post);
    if (Buffers)
        Buffers->Visit(pre, post);
}

bool SGGeometry::OptimizeMeshShader(const Material& material)
{
    DPY_Shader* shader = material.GetShader();
    // Activate comes last in the condition, so the mesh is only activated when every other check
    // passes.
    if (Skin || !shader || !shader->effect || !shader->effect->IsD3DXEffect() || DrawCalls.empty() || !Activate())
        return false;
    DPY_Mesh* mesh = GetMesh();
    // Only the first draw call is optimised; the mesh is deactivated again whatever the result.
    const bool optimized = DrawCalls.front().Optimize(shader, mesh->VertexBuffer().Fvf(), material.FindConstants());
    mesh->Deactivate();
    return optimized;
}

void SGGeometry::SaveOptimization(boost::archive::xml_oarchive& archive, SYS::Symbol name,
                                  std::deque<DPY_IndexBuffer>& copies) const
{
    using boost::serialization::make_nvp;
    const DPY_Mesh* mesh = GetMesh();
    const DPY_IndexBuffer& indices =
        mesh && mesh->IndexBuffer() ? copies.emplace_back(*mesh->IndexBuffer()) : copies.emplace_back();
    const DPY_MeshShader drawCall = DrawCalls.empty() ? DPY_MeshShader() : DrawCalls.front();
    archive << make_nvp("MeshName", name) << make_nvp("IndexBuffer", indices) << make_nvp("MeshShader", drawCall);
}

SGGeometry::Optimization SGGeometry::LoadOptimization(SYS::BoundedXmlIArchive& archive)
{
    using boost::serialization::make_nvp;
    Optimization optimization;
    DPY_IndexBuffer indices;
    archive >> make_nvp("MeshName", optimization.MeshName) >> make_nvp("IndexBuffer", indices) >>
        make_nvp("MeshShader", optimization.DrawCall);
    // Sized before the empty check, so an empty buffer yields an empty index list.
    optimization.Indices.resize(indices.IndexCount());
    if (indices.IndexCount() == 0)
        return optimization;
    const void* locked = indices.Lock(GPU::LOCK_READONLY, 0, 0);
    // A lock failure is raised as an archive exception, so callers handle it like a malformed
    // archive.
    if (!locked)
        throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception,
                                                "an index buffer that cannot be read back");
    // Copies IndexCount 16-bit indices from the locked buffer.
    std::memcpy(optimization.Indices.data(), locked, optimization.Indices.size() * sizeof(uint16_t));
    indices.Unlock();
    return optimization;
}

bool SGGeometry::FitsOptimization(const Optimization& optimization, const std::vector<uint16_t>& indices) const
{
    const DPY_Mesh* mesh = GetMesh();
    if (!mesh)
        return optimization.Indices.empty() && optimization.DrawCall.Ranges.empty();
    // A mesh drawn without indices stays so.
    if (!mesh->IndexBuffer())
        return optimization.Indices.empty() && FitsMesh(optimization.DrawCall, mesh);
    // The check uses the indices given, not those the mesh holds now.
    return FitsMesh(optimization.DrawCall, *mesh, indices);
}

void SGGeometry::ApplyOptimization(const Optimization& optimization)
{
    if (DrawCalls.empty())
        return;
    DPY_MeshShader& drawCall = DrawCalls.front();
    // The draw call's owner and shader stay untouched.
    drawCall.BaseVertexIndex = optimization.DrawCall.BaseVertexIndex;
    drawCall.NbrVertices = optimization.DrawCall.NbrVertices;
    drawCall.Ranges = optimization.DrawCall.Ranges;
}

} // namespace MDL
