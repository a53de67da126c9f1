#include "model/SGGeometry.h"

#include "display/Api.h"
#include "display/Driver.h"
#include "display/EffectDef.h"
#include "display/Mesh.h"
#include "display/Shader.h"
#include "model/Material.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Types.h"

namespace MDL
{

SGGeometry::SGGeometry() = default;
SGGeometry::~SGGeometry() = default;

SGGeometry* SGGeometry::Clone() const
{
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
    DrawCalls.resize(1);
    return DrawCalls.front();
}

void SGGeometry::AppendToMesh(DPY_Mesh& target) const
{
    const DPY_Mesh* mesh = GetMesh();
    if (!mesh || DrawCalls.empty())
        return;
    const DPY_MeshShader& drawCall = DrawCalls.front();
    if (target.VertexBuffer().VertexCount() == 0)
    {
        target = *mesh;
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
    if (driver && device)
    {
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
    if (Skin || !shader || !shader->effect || !shader->effect->IsD3DXEffect() || DrawCalls.empty() || !Activate())
        return false;
    DPY_Mesh* mesh = GetMesh();
    const bool optimized = DrawCalls.front().Optimize(shader, mesh->VertexBuffer().Fvf(), material.FindConstants());
    mesh->Deactivate();
    return optimized;
}

} // namespace MDL
