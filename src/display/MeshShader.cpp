/*
 * Stores one draw range set of an owner mesh and draws it. Render uses the override shader, else
 * the given shader through a MeshShaderStrategy, else the first range with the current states.
 * Optimize recompiles the shader's effect with OPTIMIZE_MESHSHADER defined, renders once through
 * an OptimizeMeshShaderStrategy, then removes the macro and recompiles. RenderPrimitive issues the
 * draw call with the owner's primitive type, indexed when the owner has an index buffer. A chunk
 * holds the vertex values, the first range and the shader name.
 */
#include "display/MeshShader.h"

#include "core/SYS/ChunkFile.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/ChunkValues.h"
#include "display/EffectDef.h"
#include "display/Mesh.h"
#include "display/MeshShaderStrategy.h"
#include "display/OptimizeMeshShaderStrategy.h"
#include "display/Shader.h"
#include "display/ShaderDef.h"
#include "display/ShaderHandler.h"
#include "platform/gpu/Device.h"

#include <algorithm>

void DPY_MeshShader::SetSingleRange(int32_t vertexCount, int32_t primitiveCount)
{
    BaseVertexIndex = 0;
    NbrVertices = vertexCount;
    // SetSingleRange(24, 12) gives vertices 0 to 23 and one range of 12 primitives from index 0.
    Ranges.assign(1, DPY::IndexBufferRange{0, primitiveCount});
}

bool DPY_MeshShader::WriteChunk(SYS_ChunkFile& file) const
{
    // A shader without ranges stores an empty one.
    const DPY::IndexBufferRange first = Ranges.empty() ? DPY::IndexBufferRange{} : Ranges.front();
    const bool written =
        file.BeginChunk(DPY::ChunkValues::Header("MHSR")) &&
        DPY::ChunkValues::Write(file, BaseVertexIndex, NbrVertices, first.StartIndex, first.PrimitiveCount) &&
        file.GetStream()->WriteString(ShaderName.c_str()) != 0 && file.EndChunk();
    return written || SYS::Fail(SYS::Error, 0, "Unable to write mesh shader chunk");
}

bool DPY_MeshShader::ReadChunk(SYS_ChunkFile& file)
{
    if (!file.FindChunk(SYS_ChunkFile::MakeId("MHSR")))
        return SYS::Fail(SYS::Error, 0, "Mesh shader chunk missing");
    DPY::IndexBufferRange range;
    uint32_t nameLength = 0;
    char name[kNameCapacity] = {};
    SYS_Stream_ABC& stream = *file.GetStream();
    // The five values are read, then the name length is checked against what remains after their
    // 20 bytes, at one byte a character.
    bool read = DPY::ChunkValues::Read(file, BaseVertexIndex, NbrVertices, range.StartIndex, range.PrimitiveCount,
                                       nameLength) &&
                DPY::ChunkValues::Fit(file, 20, nameLength, 1);
    // The length is read again with the name.
    read = read && stream.Seek(-4, 1) != 0 && stream.ReadString(name, kNameCapacity) != 0;
    // The chunk is closed on success and on failure alike.
    file.CloseChunk();
    if (!read)
        return SYS::Fail(SYS::Error, 0, "Corrupt mesh shader chunk");
    // Ensures the name ends with a zero even when it filled the buffer.
    name[kNameCapacity - 1] = 0;
    ShaderName = name;
    Ranges.assign(1, range);
    return true;
}

const DPY::IndexBufferRange* DPY_MeshShader::RangeOfPass(int32_t pass) const
{
    if (Ranges.empty())
        return nullptr;
    // With 3 ranges, pass 5 gives range 2 and pass -1 gives range 0.
    return &Ranges[size_t(std::clamp<int32_t>(pass, 0, int32_t(Ranges.size()) - 1))];
}

bool DPY_MeshShader::HasPrimitives() const
{
    return std::any_of(Ranges.begin(), Ranges.end(),
                       [](const DPY::IndexBufferRange& range) { return range.PrimitiveCount > 0; });
}

void DPY_MeshShader::Render(uint32_t fvf, DPY_Shader* shader, const DPY::ShaderConstants* constants)
{
    // A pass that keeps no triangle leaves its range empty; only a mesh shader with nothing at all is skipped.
    if (!HasPrimitives())
        return;
    // The override is checked even when no shader was given.
    if (DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer())
        if (DPY_Shader* overriding = handler->GetOverrideShader(constants))
            shader = overriding;
    if (!shader)
    {
        // Without a shader only the first range is drawn, so ranges split by pass are not all
        // drawn.
        RenderPrimitive(Ranges.front());
        return;
    }
    DPY::MeshShaderStrategy strategy(*this);
    shader->Render(strategy, fvf, constants);
}

bool DPY_MeshShader::Optimize(DPY_Shader* shader, uint32_t fvf, const DPY::ShaderConstants* constants)
{
    DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer();
    if (!shader || !shader->effect || !shader->effect->IsD3DXEffect() || !handler || !shader->definition || !Owner ||
        !Owner->IndexBuffer())
        return false;
    const std::string effectName = shader->definition->effect;
    // The effect is recompiled with the macro so that the pass-splitting render sees the
    // optimising variant.
    handler->macros["OPTIMIZE_MESHSHADER"] = "1";
    handler->ReloadEffect(effectName, effectName);
    bool processed = false;
    {
        DPY::OptimizeMeshShaderStrategy strategy(*this);
        shader->Render(strategy, fvf, constants);
        // The macro is removed and the effect recompiled before the result is read, so later draws
        // use the normal effect.
        handler->macros.erase("OPTIMIZE_MESHSHADER");
        handler->ReloadEffect(effectName, effectName);
        processed = strategy.Processed();
    }
    return processed;
}

bool DPY_MeshShader::RenderPrimitive(const DPY::IndexBufferRange& range) const
{
    GPU::Device* device = DPY_Api::CurrentDevice();
    // A missing device or owner, or an empty range, counts as success and draws nothing.
    if (!device || !Owner || range.PrimitiveCount <= 0)
        return true;
    const auto type = GPU::PrimitiveType(Owner->primitiveType);
    const GPU::HRESULT result =
        Owner->IndexBuffer() ? device->DrawIndexedPrimitive(type, BaseVertexIndex, 0, uint32_t(NbrVertices),
                                                            uint32_t(range.StartIndex), uint32_t(range.PrimitiveCount))
                             : device->DrawPrimitive(type, uint32_t(BaseVertexIndex), uint32_t(range.PrimitiveCount));
    if (GPU::Failed(result))
        return SYS::Fail(SYS::Error, 0, "MeshShader's RenderPrimitive failed");
    return true;
}
