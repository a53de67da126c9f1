/*
 * Exercises DPY_Mesh and its vertex and index buffers on the null display: creation and the
 * capability word, blend-matrix and per-primitive counts, the calls Activate makes, the chunk file
 * layout and its refusal of inconsistent sizes, assignment sharing buffers until MakeUnique,
 * neighbour collection, and boost archive round trips. Most tests start from MakeMesh, a 4-vertex,
 * 6-index triangle list with two named mesh shaders. They compare bytes read back through Lock
 * with the Vertices pattern. SetUp creates the display before any buffer is made, and TearDown
 * drops the constant dictionary before the base fixture releases the other singletons.
 */
#include "display/Mesh.h"

#include "NullDisplayFixture.h"
#include "core/SYS/BoundedArchives.h"
#include "core/SYS/ChunkFile.h"
#include "display/MeshArchive.h"
#include "support/LogCapture.h"
#include "support/MemoryStream.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <cstring>
#include <sstream>

using namespace GPU;

namespace
{
constexpr uint32_t kFvf = FVF_XYZ | FVF_DIFFUSE | 1 << FVF_TEXCOUNT_SHIFT; // 0x142: 24 bytes

// Field order matches kFvf: position, diffuse colour, then one 2D texture coordinate. That lets a
// vector of these be copied byte for byte into the buffer.
struct MeshVertex
{
    float x, y, z;
    uint32_t colour;
    float u, v;
};

std::vector<MeshVertex> Vertices(uint32_t count)
{
    std::vector<MeshVertex> vertices;
    for (uint32_t i = 0; i < count; ++i)
        vertices.push_back(MeshVertex{float(i), 2.0f * i, -1.0f, 0xFF000000u | i, 0.5f, 0.25f * i});
    return vertices;
}

template <class T> void Fill(T& buffer, const void* data, size_t bytes)
{
    void* locked = buffer.Lock(0, 0, 0);
    // A null lock fails the test. The caller must keep bytes within the buffer's size.
    ASSERT_NE(locked, nullptr);
    std::memcpy(locked, data, bytes);
    buffer.Unlock();
}

template <class T> std::vector<uint8_t> Contents(T& buffer, size_t bytes)
{
    std::vector<uint8_t> out(bytes);
    // If the lock fails, the result stays all zeros, so the comparison fails instead of reading
    // through null.
    if (const void* locked = buffer.Lock(0, 0, 0))
    {
        std::memcpy(out.data(), locked, bytes);
        buffer.Unlock();
    }
    return out;
}

std::vector<uint8_t> RawBytes(const void* data, size_t size)
{
    const auto* begin = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(begin, begin + size);
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t value = 0;
    // Reads in host byte order, the order in which WriteChunks' fields are compared; offset + 4
    // must lie within bytes.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

std::string Id(const std::vector<uint8_t>& bytes, size_t offset)
{
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset), 4);
}
} // namespace

class MeshTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        CreateDisplay();
        dictionary = &DPY_ShaderConstantDictionary::Instance();
    }
    void TearDown() override
    {
        // Release is repeated until the pointer is null, so the next test starts with no
        // dictionary however many Instance calls were made.
        while (DPY_ShaderConstantDictionary::InstancePointer())
            DPY_ShaderConstantDictionary::Release();
        NullDisplayTest::TearDown();
    }

    // A triangle list of 4 vertices, 6 indices and two named draw ranges.
    DPY_Mesh MakeMesh()
    {
        DPY_Mesh mesh(DPY_Mesh::kTriangleList, 4, kFvf, DPY_VertexBufferApi::kWriteOnly);
        const std::vector<MeshVertex> vertices = Vertices(4);
        Fill(mesh.VertexBuffer(), vertices.data(), vertices.size() * sizeof(MeshVertex));
        mesh.CreateIndexBuffer(6);
        // Two triangles, (0, 1, 2) and (2, 1, 3), share the edge 1-2.
        Fill(*mesh.IndexBuffer(), indices, sizeof indices);
        mesh.MeshShaders()[0].ShaderName = "diffuse";
        // Sets base vertex 0, 3 vertices and a single range from index 0 over 1 primitive; the
        // second shader starts as a copy of this one.
        mesh.MeshShaders()[0].SetSingleRange(3, 1);
        mesh.MeshShaders().push_back(mesh.MeshShaders()[0]);
        mesh.MeshShaders()[1].ShaderName = "toon";
        mesh.MeshShaders()[1].BaseVertexIndex = 1;
        // Three ranges, the middle one empty, show which ranges each storage format keeps.
        mesh.MeshShaders()[1].Ranges = {{3, 1}, {0, 0}, {6, 2}};
        return mesh;
    }

    std::vector<uint8_t> WriteChunks(DPY_Mesh& mesh)
    {
        ZephTest::MemoryStream stream;
        SYS_ChunkFile file(&stream);
        EXPECT_TRUE(mesh.WriteChunk(file));
        return stream.data;
    }

    bool ReadChunks(const std::vector<uint8_t>& bytes, DPY_Mesh& mesh)
    {
        ZephTest::MemoryStream stream(bytes);
        SYS_ChunkFile file(&stream);
        return mesh.ReadChunk(file);
    }

    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    DPY_ShaderConstantDictionary* dictionary = nullptr;
};

TEST_F(MeshTest, CreationSizesTheCapabilityWordAndWarnsAboutLargeBuffers)
{
    {
        // The capture collects lines at this level only while it is in scope, so each block counts
        // its own warning.
        ZephTest::LogCapture log(SYS::Warning);
        DPY_VertexBuffer large(70000, FVF_XYZ, 0);
        // 70000 vertices trigger the warning, yet the buffer is still created.
        EXPECT_NE(large.Api().Buffer(), nullptr) << "the warning does not stop creation";
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("Too many vertices in vertex buffer for old 3D cards"), std::string::npos);
    }
    {
        ZephTest::LogCapture log(SYS::Warning);
        DPY_IndexBuffer large(70000);
        EXPECT_NE(large.Buffer(), nullptr);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("Too many indices in index buffer for old 3D cards"), std::string::npos);
    }
    DPY_VertexBuffer sized(10, kFvf, 0x8);
    // The low half keeps the given flags and the high half takes the format's vertex size: 0x8 |
    // 24 << 16 = 0x180008.
    EXPECT_EQ(sized.CapabilityWord(), 0x8u | 24u << 16) << "the format's size fills an empty high half";
    DPY_VertexBuffer kept(10, kFvf, 0x8 | 32u << 16);
    // A size already in the high half (32) wins over the format's 24.
    EXPECT_EQ(kept.VertexSize(), 32u) << "a given size stays";

    // Making creation fail on the machine makes Create return false and leaves the format at 0.
    machine->failingCreations.insert(RTYPE_VERTEXBUFFER);
    DPY_VertexBuffer failed;
    EXPECT_FALSE(failed.Create(10, kFvf, 0x8));
    EXPECT_EQ(failed.Fvf(), 0u);
}

TEST_F(MeshTest, BlendMatrixCountFollowsThePositionKind)
{
    const struct
    {
        uint32_t fvf, count;
    } cases[] = {
        {FVF_XYZB1, 2}, {FVF_XYZB2, 3},  {FVF_XYZB3, 4},
        {FVF_XYZB4, 5}, {FVF_XYZB5, 6},  {FVF_XYZB3 | FVF_LASTBETA_UBYTE4, 3},
        {FVF_XYZ, 0},   {FVF_XYZRHW, 0}, {FVF_XYZ | FVF_LASTBETA_UBYTE4, 0},
    };
    // XYZBn gives n + 1 matrices. When LASTBETA_UBYTE4 turns the last beta into indices, XYZB3
    // gives 3. Positions without betas give 0, whatever the flag.
    for (const auto& c : cases)
        EXPECT_EQ(DPY_VertexBuffer::GetBlendMatrixCount(c.fvf), c.count) << "fvf 0x" << std::hex << c.fvf;
}

TEST_F(MeshTest, VerticesPerPrimitiveAndSingleRange)
{
    const struct
    {
        int32_t type, corners;
    } cases[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 3}};
    DPY_Mesh mesh;
    for (const auto& c : cases)
    {
        mesh.primitiveType = c.type;
        EXPECT_EQ(mesh.GetVerticesPerPrimitive(), c.corners) << "type " << c.type;
    }
    // A new mesh starts with exactly one mesh shader whose Owner points back at that mesh.
    DPY_Mesh trail(5, 40, kFvf, 0x208);
    ASSERT_EQ(trail.MeshShaders().size(), 1u);
    EXPECT_EQ(trail.MeshShaders()[0].Owner, &trail);
    trail.MeshShaders()[0].BaseVertexIndex = 7;
    trail.MeshShaders()[0].SetSingleRange(12, 10);
    const DPY_MeshShader& range = trail.MeshShaders()[0];
    // SetSingleRange resets the base vertex that was set to 7 just before.
    EXPECT_EQ(range.BaseVertexIndex, 0);
    EXPECT_EQ(range.NbrVertices, 12);
    ASSERT_EQ(range.Ranges.size(), 1u);
    EXPECT_EQ(range.Ranges[0].StartIndex, 0);
    EXPECT_EQ(range.Ranges[0].PrimitiveCount, 10);
}

TEST_F(MeshTest, ActivateSetsFormatStreamAndIndices)
{
    DPY_Mesh empty;
    // A default mesh has no vertices, so Activate refuses it.
    EXPECT_FALSE(empty.Activate()) << "an empty vertex buffer";
    DPY_Mesh mesh = MakeMesh();
    // Clearing the log lets each call be counted as made exactly once by Activate.
    Log().clear();
    ASSERT_TRUE(mesh.Activate());
    ASSERT_EQ(CallsNamed("SetFVF").size(), 1u);
    EXPECT_EQ(CallsNamed("SetFVF")[0].args, std::vector<uint32_t>{kFvf});
    ASSERT_EQ(CallsNamed("SetStreamSource").size(), 1u);
    EXPECT_EQ(CallsNamed("SetStreamSource")[0].args.back(), 24u) << "the stride";
    EXPECT_EQ(CallsNamed("SetIndices").size(), 1u);
}

TEST_F(MeshTest, ChunksHoldTheLayoutAndReadBack)
{
    DPY_Mesh mesh = MakeMesh();
    const std::vector<uint8_t> bytes = WriteChunks(mesh);
    // "MESH" header, type, 2 shaders, index flag, then the nested chunks in order.
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(Id(bytes, 0), "MESH");
    // The size field counts everything after the 8-byte id and size words.
    EXPECT_EQ(U32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(U32(bytes, 8), 4u);
    EXPECT_EQ(U32(bytes, 12), 2u);
    EXPECT_EQ(U32(bytes, 16), 1u);
    size_t at = 20;
    for (const char* id : {"VTBF", "IDBF", "MHSR", "MHSR"})
    {
        ASSERT_LT(at + 8, bytes.size()) << id;
        EXPECT_EQ(Id(bytes, at), id);
        // Each nested chunk takes 8 header bytes plus its payload padded to 4. A 13-byte payload,
        // for example, advances 8 + 16.
        at += 8 + ((U32(bytes, at + 4) + 3) & ~3u);
    }
    // The nested chunks must end exactly at the end of the file, with nothing trailing.
    EXPECT_EQ(at, bytes.size());
    // The vertex chunk's payload starts at 20 + 8 = 28 with the count, followed by the format at
    // 32 and the capability word at 36.
    EXPECT_EQ(U32(bytes, 28), 4u) << "vertex count";
    EXPECT_EQ(U32(bytes, 32), kFvf);
    EXPECT_EQ(U32(bytes, 36) >> 16, 24u) << "vertex size in the capability word";

    DPY_Mesh read;
    ASSERT_TRUE(ReadChunks(bytes, read));
    EXPECT_EQ(read.primitiveType, 4);
    EXPECT_EQ(read.VertexBuffer().Fvf(), kFvf);
    ASSERT_EQ(read.VertexBuffer().VertexCount(), 4u);
    const std::vector<MeshVertex> vertices = Vertices(4);
    // 96 bytes are 4 vertices of 24 bytes; the index check below uses 12 bytes, 6 indices of 2
    // bytes.
    EXPECT_EQ(Contents(read.VertexBuffer(), 96), RawBytes(vertices.data(), 96));
    ASSERT_NE(read.IndexBuffer(), nullptr);
    EXPECT_EQ(read.IndexBuffer()->IndexCount(), 6u);
    EXPECT_EQ(Contents(*read.IndexBuffer(), 12), RawBytes(indices, 12));
    ASSERT_EQ(read.MeshShaders().size(), 2u);
    for (const DPY_MeshShader& meshShader : read.MeshShaders())
    {
        EXPECT_EQ(meshShader.Owner, &read);
        EXPECT_EQ(meshShader.Ranges.size(), 1u) << "a chunk keeps one range: " << meshShader.ShaderName;
    }
    EXPECT_EQ(read.MeshShaders()[0].ShaderName, "diffuse");
    EXPECT_EQ(read.MeshShaders()[1].ShaderName, "toon");
    EXPECT_EQ(read.MeshShaders()[1].BaseVertexIndex, 1);
    EXPECT_EQ(read.MeshShaders()[1].Ranges[0].StartIndex, 3);
}

TEST_F(MeshTest, LongShaderNamesKeep127Characters)
{
    DPY_Mesh mesh = MakeMesh();
    mesh.MeshShaders()[0].ShaderName = std::string(200, 'n');
    DPY_Mesh read;
    ASSERT_TRUE(ReadChunks(WriteChunks(mesh), read));
    // The name is cut to 127 characters. Finding "toon" afterwards proves the chunk size matches
    // the bytes actually written.
    EXPECT_EQ(read.MeshShaders()[0].ShaderName, std::string(127, 'n'));
    EXPECT_EQ(read.MeshShaders()[1].ShaderName, "toon") << "the next chunk is found past the long name";
}

TEST_F(MeshTest, ChunksThatLieAboutTheirSizesAreRefused)
{
    DPY_Mesh mesh = MakeMesh();
    const std::vector<uint8_t> good = WriteChunks(mesh);
    // The vertex payload holds 12 bytes of count, format and capability word plus 96 of data, so
    // the index chunk sits at 136. Its payload is a 4-byte count plus 12 bytes, which puts the
    // first shader chunk at 160.
    const size_t vertexChunk = 20, indexChunk = vertexChunk + 8 + 12 + 96;
    const size_t shaderChunk = indexChunk + 8 + 4 + 12;
    const struct
    {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"mesh shader count", 12, 0x10000000},
        {"vertex count", vertexChunk + 8, 0xFFFFFFFF},
        {"vertex count one too many", vertexChunk + 8, 5},
        {"vertex format without size", vertexChunk + 12, 0},
        {"index count", indexChunk + 8, 0x7FFFFFFF},
        {"name length", shaderChunk + 8 + 16, 0xFFFFFFF0},
    };
    for (const auto& c : cases)
    {
        std::vector<uint8_t> bytes = good;
        // Each case patches one 32-bit field of a good file. Reading must then fail and log at
        // least one error. A count of 5, for instance, claims 120 bytes where 96 are stored.
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        ZephTest::LogCapture log(SYS::Error);
        DPY_Mesh read;
        EXPECT_FALSE(ReadChunks(bytes, read)) << c.what;
        EXPECT_FALSE(log.lines.empty()) << c.what << " is reported";
    }
    // Half the file cuts through a nested chunk.
    std::vector<uint8_t> cut(good.begin(), good.begin() + good.size() / 2);
    DPY_Mesh read;
    EXPECT_FALSE(ReadChunks(cut, read)) << "a cut file";
}

TEST_F(MeshTest, AssignmentSharesTheBuffersUntilMakeUnique)
{
    DPY_Mesh mesh = MakeMesh();
    DPY_Mesh copy;
    copy = mesh;
    // Assignment shares the device buffers but copies the mesh shaders and points their Owner at
    // the copy.
    EXPECT_EQ(copy.VertexBuffer().Api().Buffer(), mesh.VertexBuffer().Api().Buffer());
    EXPECT_EQ(copy.IndexBuffer()->Buffer(), mesh.IndexBuffer()->Buffer());
    ASSERT_EQ(copy.MeshShaders().size(), 2u);
    EXPECT_EQ(copy.MeshShaders()[1].Owner, &copy) << "the copy owns its draw ranges";
    EXPECT_EQ(copy.MeshShaders()[1].Ranges.size(), 3u);

    // MakeUnique gives the copy a buffer of its own, filled with the old contents.
    copy.VertexBuffer().MakeUnique();
    ASSERT_NE(copy.VertexBuffer().Api().Buffer(), mesh.VertexBuffer().Api().Buffer());
    const std::vector<MeshVertex> moved = Vertices(4);
    EXPECT_EQ(Contents(copy.VertexBuffer(), 96), RawBytes(moved.data(), 96)) << "the contents come along";
    const std::vector<MeshVertex> changed(4, MeshVertex{9, 9, 9, 0, 0, 0});
    Fill(copy.VertexBuffer(), changed.data(), 96);
    EXPECT_EQ(Contents(mesh.VertexBuffer(), 96), RawBytes(moved.data(), 96)) << "the original keeps its vertices";

    copy = copy;
    EXPECT_EQ(copy.VertexBuffer().VertexCount(), 4u) << "self-assignment changes nothing";
    // Clear empties the vertex buffer and drops the index buffer and every mesh shader, on the
    // copy only.
    copy.Clear();
    EXPECT_EQ(copy.VertexBuffer().VertexCount(), 0u);
    EXPECT_EQ(copy.IndexBuffer(), nullptr);
    EXPECT_TRUE(copy.MeshShaders().empty());
    EXPECT_EQ(mesh.VertexBuffer().VertexCount(), 4u) << "clearing a copy leaves the original";
}

TEST_F(MeshTest, VertexNeighboursOfATriangleList)
{
    DPY_Mesh mesh = MakeMesh();
    std::vector<std::vector<uint32_t>> neighbours;
    // The arguments are 3 corners, 4 vertices, base 0, start 0 and count 0, where count 0 runs to
    // the last index. Each vertex lists its neighbours in first-seen order without repeats. Vertex
    // 1 meets 2 in both triangles but lists it once.
    ASSERT_TRUE(mesh.IndexBuffer()->CollectVertexNeighbours(neighbours, 3, 4, 0, 0, 0));
    ASSERT_EQ(neighbours.size(), 4u);
    EXPECT_EQ(neighbours[0], (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(neighbours[1], (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(neighbours[3], (std::vector<uint32_t>{2, 1}));

    std::vector<std::vector<uint32_t>> second;
    // Starting at index 3 reads only triangle (2, 1, 3), so vertex 0 gets no neighbours.
    ASSERT_TRUE(mesh.IndexBuffer()->CollectVertexNeighbours(second, 3, 4, 0, 3, 0)) << "all from index 3 on";
    EXPECT_TRUE(second[0].empty());
    EXPECT_EQ(second[3], (std::vector<uint32_t>{2, 1}));

    std::vector<std::vector<uint32_t>> based;
    ASSERT_TRUE(mesh.IndexBuffer()->CollectVertexNeighbours(based, 3, 3, 1, 0, 3));
    // Base 1 turns indices 0, 1, 2 into 1, 2, 3. Vertex 3 is not below the count of 3, so it is
    // dropped and only 1 and 2 remain neighbours.
    EXPECT_EQ(based[1], (std::vector<uint32_t>{2})) << "vertex 3 lies beyond the vertex count";

    ZephTest::LogCapture log(SYS::Error);
    EXPECT_FALSE(mesh.IndexBuffer()->CollectVertexNeighbours(neighbours, 3, 4, 0, 3, 6)) << "past the end";
    EXPECT_FALSE(mesh.IndexBuffer()->CollectVertexNeighbours(neighbours, 0, 4, 0, 0, 0)) << "no corners";
    // Each refused call logs one error: one call runs past the 6 indices, the other asks for no
    // corners.
    EXPECT_EQ(log.lines.size(), 2u);
}

// Writes the mesh and its second mesh shader through one output archive, then reads them into
// fresh objects with a bounded input archive. The output archive is destroyed before reading,
// which completes the stream.
template <class OArchive, class IArchive> void ArchiveRoundTrip(DPY_Mesh& mesh, const char* what)
{
    std::stringstream text;
    {
        OArchive out(text);
        // The objects are saved through const references, as boost's output archives expect.
        const DPY_Mesh& saved = mesh;
        const DPY_MeshShader& meshShader = mesh.MeshShaders()[1];
        out << boost::serialization::make_nvp("Mesh", saved) << boost::serialization::make_nvp("DrawCall", meshShader);
    }
    DPY_Mesh read;
    DPY_MeshShader meshShader;
    {
        IArchive in(text);
        in >> boost::serialization::make_nvp("Mesh", read) >> boost::serialization::make_nvp("DrawCall", meshShader);
    }
    EXPECT_EQ(read.primitiveType, 4) << what;
    EXPECT_EQ(read.VertexBuffer().Fvf(), kFvf) << what;
    EXPECT_EQ(read.VertexBuffer().CapabilityWord(), mesh.VertexBuffer().CapabilityWord()) << what;
    const std::vector<MeshVertex> vertices = Vertices(4);
    EXPECT_EQ(Contents(read.VertexBuffer(), 96), RawBytes(vertices.data(), 96)) << what;
    ASSERT_NE(read.IndexBuffer(), nullptr) << what;
    // A loaded mesh gets its own index buffer with equal contents, not a shared one.
    EXPECT_NE(read.IndexBuffer()->Buffer(), mesh.IndexBuffer()->Buffer()) << what << ": a buffer of its own";
    EXPECT_EQ(Contents(*read.IndexBuffer(), 12), Contents(*mesh.IndexBuffer(), 12)) << what;
    EXPECT_EQ(meshShader.BaseVertexIndex, 1) << what;
    // Unlike the chunk format, an archive keeps all three ranges, the empty one included.
    ASSERT_EQ(meshShader.Ranges.size(), 3u) << what << ": an archive keeps every range";
    EXPECT_EQ(meshShader.Ranges[2].StartIndex, 6) << what;
    EXPECT_EQ(meshShader.Ranges[2].PrimitiveCount, 2) << what;
}

TEST_F(MeshTest, ArchivesKeepBuffersAndEveryRange)
{
    DPY_Mesh mesh = MakeMesh();
    ArchiveRoundTrip<boost::archive::xml_oarchive, SYS::BoundedXmlIArchive>(mesh, "xml");
    ArchiveRoundTrip<boost::archive::binary_oarchive, SYS::BoundedBinaryIArchive>(mesh, "binary");

    DPY_Mesh unindexed(DPY_Mesh::kLineList, 2, FVF_XYZ, 0);
    std::stringstream text;
    {
        boost::archive::xml_oarchive out(text);
        const DPY_Mesh& saved = unindexed;
        out << boost::serialization::make_nvp("Mesh", saved);
    }
    // Boost marks a null pointer with class id -1.
    EXPECT_NE(text.str().find("<IndexBuffer class_id=\"-1\""), std::string::npos) << "a null index buffer";
    // Loading into a mesh that has an index buffer shows the load drops it when the archive holds
    // null.
    DPY_Mesh read = MakeMesh();
    SYS::BoundedXmlIArchive in(text);
    in >> boost::serialization::make_nvp("Mesh", read);
    EXPECT_EQ(read.IndexBuffer(), nullptr);
    EXPECT_EQ(read.VertexBuffer().VertexCount(), 2u);
}

TEST_F(MeshTest, ABinaryArchiveWithAHugeVertexCountIsRefusedBeforeAllocating)
{
    DPY_VertexBuffer small(2, FVF_XYZ, 0);
    std::stringstream bytes;
    {
        boost::archive::binary_oarchive out(bytes);
        out << small;
    }
    std::string data = bytes.str();
    // The vertex count follows the archive's header and the class information.
    const size_t at = data.find(std::string("\x02\0\0\0\0\0\x0c\0", 8));
    // The count is located by its bytes, so the test does not depend on the size of the archive's
    // header.
    ASSERT_NE(at, std::string::npos);
    const uint32_t huge = 0x7FFFFFFF;
    // The first four matched bytes are the count, replaced in host order.
    data.replace(at, 4, reinterpret_cast<const char*>(&huge), 4);
    std::stringstream hostile(data);
    SYS::BoundedBinaryIArchive in(hostile);
    DPY_VertexBuffer read;
    EXPECT_THROW(in >> read, boost::archive::archive_exception);
    // The refused load leaves the buffer empty, with no vertices allocated.
    EXPECT_EQ(read.VertexCount(), 0u);
}
