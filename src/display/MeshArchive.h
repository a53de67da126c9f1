/*
 * Serialises vertex buffers, index buffers and meshes with Boost. Saving locks each device buffer,
 * copies its bytes out, and writes them as a binary object after their counts. Loading reads the
 * counts, checks the block size when the archive is bounded, reads the bytes, re-creates the
 * buffer and copies the bytes back in. A mesh is archived as its primitive type followed by
 * pointers to its two buffers, which loading adopts into the mesh.
 */
#pragma once

// Archive forms of the mesh records: member names and their order are the file format.
// The mesh shaders are archived by their owner in the model files, not with the mesh.

#include "core/SYS/MemFile.h"
#include "display/Mesh.h"

#include <boost/serialization/binary_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/vector.hpp>
#include <cstring>
#include <type_traits>
#include <vector>

namespace DPY::MeshArchive
{
// Picks out archives that have a CheckCount(size_t, const char*) member; only those get the block
// check.
template <class Archive, class = void> struct IsBounded : std::false_type
{
};
template <class Archive>
struct IsBounded<Archive, std::void_t<decltype(std::declval<Archive&>().CheckCount(std::size_t(), ""))>>
    : std::true_type
{
};

// A bounded archive refuses a block longer than what is left of it before anything is
// allocated for it; other archives come from our own writers.
template <class Archive> void CheckBlock(Archive& ar, uint64_t bytes, const char* what)
{
    if constexpr (IsBounded<Archive>::value)
        ar.CheckCount(bytes > SIZE_MAX ? SIZE_MAX : std::size_t(bytes), what);
}

// Bytes of a locked buffer, or zeros when it cannot be locked, so the archive stays whole.
template <class Buffer> SYS::ByteVector CopyOut(Buffer& buffer, uint32_t bytes)
{
    // Zero-filled first, so a failed lock still gives a block of the right length.
    SYS::ByteVector data(bytes, 0);
    if (bytes == 0)
        return data;
    if (const void* locked = buffer.Lock(GPU::LOCK_READONLY, 0, 0))
    {
        std::memcpy(data.data(), locked, bytes);
        buffer.Unlock();
    }
    return data;
}

template <class Buffer> void CopyIn(Buffer& buffer, const SYS::ByteVector& data)
{
    if (data.empty())
        return;
    // When the lock fails the data is dropped and the buffer keeps whatever it held.
    if (void* locked = buffer.Lock(0, 0, 0))
    {
        std::memcpy(locked, data.data(), data.size());
        buffer.Unlock();
    }
}

// A vertex buffer locks by vertices; the archive works in bytes of the whole buffer.
struct WholeVertexBuffer
{
    DPY_VertexBuffer& buffer;
    // The offset and size are ignored: the whole buffer is locked, with the flags passed in the
    // vertex buffer's last position.
    void* Lock(uint32_t flags, uint32_t, uint32_t) { return buffer.Lock(0, 0, flags); }
    void Unlock() { buffer.Unlock(); }
};
} // namespace DPY::MeshArchive

namespace boost::serialization
{
template <class Archive> void serialize(Archive& ar, DPY::IndexBufferRange& range, unsigned)
{
    ar& make_nvp("StartIndex", range.StartIndex) & make_nvp("PrimitiveCount", range.PrimitiveCount);
}

template <class Archive> void serialize(Archive& ar, DPY_MeshShader& meshShader, unsigned)
{
    ar& make_nvp("BaseVertexIndex", meshShader.BaseVertexIndex) & make_nvp("NbrVertices", meshShader.NbrVertices) &
        make_nvp("Ranges", meshShader.Ranges);
}

template <class Archive> void save(Archive& ar, const DPY_VertexBuffer& constBuffer, unsigned)
{
    auto& buffer = const_cast<DPY_VertexBuffer&>(constBuffer);
    const uint32_t vertexCount = buffer.VertexCount(), caps = buffer.CapabilityWord(), fvf = buffer.Fvf();
    DPY::MeshArchive::WholeVertexBuffer whole{buffer};
    // The byte count is the vertex count times the vertex size: 100 vertices of 32 bytes give 3200
    // bytes.
    SYS::ByteVector vertices = DPY::MeshArchive::CopyOut(whole, vertexCount * buffer.VertexSize());
    ar << make_nvp("NbrVertices", vertexCount) << make_nvp("Caps", caps) << make_nvp("FVF", fvf);
    ar << make_nvp("Vertices", make_binary_object(vertices.data(), vertices.size()));
}

template <class Archive> void load(Archive& ar, DPY_VertexBuffer& buffer, unsigned)
{
    uint32_t vertexCount = 0, caps = 0, fvf = 0;
    ar >> make_nvp("NbrVertices", vertexCount) >> make_nvp("Caps", caps) >> make_nvp("FVF", fvf);
    // The upper 16 bits of caps, when not zero, give the vertex size; otherwise the FVF does. A
    // caps value of 0x00200000 gives 32 bytes.
    const uint32_t vertexSize = (caps >> 16) ? caps >> 16 : DPY_VertexBuffer::GetVertexSize(fvf);
    // The product is taken in 64 bits, so a large count cannot wrap before the check.
    const uint64_t bytes = uint64_t(vertexCount) * vertexSize;
    DPY::MeshArchive::CheckBlock(ar, bytes, "vertices");
    SYS::ByteVector vertices(bytes);
    ar >> make_nvp("Vertices", make_binary_object(vertices.data(), vertices.size()));
    // The buffer is released only after the bytes have been read, so a failed read leaves it as it
    // was.
    buffer.Release();
    // If creation fails, the bytes read are dropped and the buffer stays empty.
    if (buffer.Create(vertexCount, fvf, caps))
    {
        DPY::MeshArchive::WholeVertexBuffer whole{buffer};
        DPY::MeshArchive::CopyIn(whole, vertices);
    }
}

template <class Archive> void save(Archive& ar, const DPY_IndexBuffer& constBuffer, unsigned)
{
    auto& buffer = const_cast<DPY_IndexBuffer&>(constBuffer);
    const uint32_t indexCount = buffer.IndexCount();
    // Without a device buffer nothing is locked; the resize pads with zeros to 2 bytes an index
    // either way.
    SYS::ByteVector indices = DPY::MeshArchive::CopyOut(buffer, buffer.Buffer() ? 2 * indexCount : 0);
    indices.resize(2 * uint64_t(indexCount));
    ar << make_nvp("NbrIndices", indexCount);
    ar << make_nvp("Indices", make_binary_object(indices.data(), indices.size()));
}

template <class Archive> void load(Archive& ar, DPY_IndexBuffer& buffer, unsigned)
{
    uint32_t indexCount = 0;
    ar >> make_nvp("NbrIndices", indexCount);
    // Two bytes an index: 600 indices need 1200 bytes.
    DPY::MeshArchive::CheckBlock(ar, 2 * uint64_t(indexCount), "indices");
    SYS::ByteVector indices(2 * uint64_t(indexCount));
    ar >> make_nvp("Indices", make_binary_object(indices.data(), indices.size()));
    if (buffer.CreateBuffer(indexCount))
        DPY::MeshArchive::CopyIn(buffer, indices);
}

template <class Archive> void save(Archive& ar, const DPY_Mesh& mesh, unsigned)
{
    const int32_t primitiveType = mesh.primitiveType;
    const DPY_VertexBuffer* vertexBuffer = &mesh.VertexBuffer();
    const DPY_IndexBuffer* indexBuffer = mesh.IndexBuffer();
    // The buffers are saved through pointers, so loading receives newly allocated objects for the
    // mesh to adopt.
    ar << make_nvp("PrimitiveType", primitiveType) << make_nvp("VertexBuffer", vertexBuffer)
       << make_nvp("IndexBuffer", indexBuffer);
}

template <class Archive> void load(Archive& ar, DPY_Mesh& mesh, unsigned)
{
    int32_t primitiveType = 0;
    DPY_VertexBuffer* vertexBuffer = nullptr;
    DPY_IndexBuffer* indexBuffer = nullptr;
    ar >> make_nvp("PrimitiveType", primitiveType);
    ar >> make_nvp("VertexBuffer", vertexBuffer);
    // Adopting a null vertex buffer gives the mesh an empty one.
    mesh.AdoptVertexBuffer(vertexBuffer);
    ar >> make_nvp("IndexBuffer", indexBuffer);
    mesh.AdoptIndexBuffer(indexBuffer);
    mesh.primitiveType = primitiveType;
}
} // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(DPY_VertexBuffer)
BOOST_SERIALIZATION_SPLIT_FREE(DPY_IndexBuffer)
BOOST_SERIALIZATION_SPLIT_FREE(DPY_Mesh)
