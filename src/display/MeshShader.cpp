#include "display/MeshShader.h"

#include "core/SYS/ChunkFile.h"
#include "core/SYS/Report.h"
#include "display/ChunkValues.h"

void DPY_MeshShader::SetSingleRange(int32_t vertexCount, int32_t primitiveCount)
{
    BaseVertexIndex = 0;
    NbrVertices = vertexCount;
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
    bool read = DPY::ChunkValues::Read(file, BaseVertexIndex, NbrVertices, range.StartIndex, range.PrimitiveCount,
                                       nameLength) &&
                DPY::ChunkValues::Fit(file, 20, nameLength, 1);
    // The length is read again with the name.
    read = read && stream.Seek(-4, 1) != 0 && stream.ReadString(name, kNameCapacity) != 0;
    file.CloseChunk();
    if (!read)
        return SYS::Fail(SYS::Error, 0, "Corrupt mesh shader chunk");
    name[kNameCapacity - 1] = 0;
    ShaderName = name;
    Ranges.assign(1, range);
    return true;
}
