// Sub-geometries and their shared buffer holder in model archives, on the null device.
#include "ModelDisplayFixture.h"
#include "ModelFilesFixture.h"
#include "model/DataArchive.h"
#include "model/ModelArchive.h"
#include "support/LogCapture.h"

namespace
{
using MDL::DataArchive;
using SYS::Symbol;
using ZephTest::DrawCall;
using ZephTest::MakeMesh;
using ZephTest::Row;

// Builds an archive holding one mesh holder, one skin and two sub-geometries that refer to both,
// so each test can save it and load it back.
class SubGeometryArchiveTest : public ZephTest::ModelDisplayTest
{
protected:
    // Two sub-geometries drawing halves of one indexed quad, sharing its holder and a skin.
    void Build(int32_t secondBaseVertex = 0)
    {
        // Row(4) gives four vertex positions along x (0 to 3, as the loading test expects); the
        // six indices make triangles 0-1-2 and 0-2-3.
        DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(4), {0, 1, 2, 0, 2, 3});
        buffers = ZephTest::Keyed<MDL::MeshBuffers>("body/SGGeometry/Buffers");
        buffers->Data.reset(mesh);
        skin = ZephTest::Keyed<MDL::Skin>("body/Skin");
        skin->VertexBoneInfluence.resize(4);
        first = ZephTest::SubGeometryOf(buffers, DrawCall(mesh, "skin", 0, 0, 1, 4));
        // The second draw call starts at index 3 with one triangle over four vertices counted from
        // secondBaseVertex, so any base above 0 reaches past the last vertex.
        second = ZephTest::SubGeometryOf(buffers, DrawCall(mesh, "skin", secondBaseVertex, 3, 1, 4));
        first->Key = Symbol("body/SGGeometry/SG0");
        second->Key = Symbol("body/SGGeometry/SG1");
        // One skin is shared, so after loading both sub-geometries must point at a single skin
        // object.
        first->Skin = second->Skin = skin;
        for (MDL::ArchiveItem* item : std::initializer_list<MDL::ArchiveItem*>{buffers, skin, first, second})
            archive.Insert(item);
    }

    ZephTest::TemporaryDataFolder folder;
    MDL::MeshBuffers* buffers = nullptr;
    MDL::Skin* skin = nullptr;
    MDL::SGGeometry* first = nullptr;
    MDL::SGGeometry* second = nullptr;
    DataArchive archive;
};
} // namespace

TEST_F(SubGeometryArchiveTest, SubGeometriesOfOneMeshShareItsHolderAfterLoading)
{
    Build();
    // Each form is saved and read back into a fresh archive with its own indexer, so the sharing
    // must survive both encodings.
    for (DataArchive::Form form : {DataArchive::Form::Binary, DataArchive::Form::Xml})
    {
        const char* name = form == DataArchive::Form::Xml ? "XML" : "binary";
        ASSERT_TRUE(archive.Save("body.bin", form)) << name;
        MDL::Indexer indexer;
        DataArchive loaded;
        ASSERT_TRUE(loaded.Load("body.bin", indexer)) << name;
        auto* readFirst = dynamic_cast<MDL::SGGeometry*>(loaded.Find(Symbol("body/SGGeometry/SG0")));
        auto* readSecond = dynamic_cast<MDL::SGGeometry*>(loaded.Find(Symbol("body/SGGeometry/SG1")));
        ASSERT_TRUE(readFirst && readSecond) << name;
        ASSERT_NE(nullptr, readFirst->GetMesh()) << name;
        // Pointer equality: the loaded sub-geometries resolve to one holder instance, not to two
        // copies.
        EXPECT_EQ(readFirst->Buffers, readSecond->Buffers) << name << ": one holder";
        EXPECT_EQ(readFirst->Skin, readSecond->Skin) << name << ": one skin";
        EXPECT_EQ(4u, readFirst->Skin->VertexBoneInfluence.size()) << name;
        DPY_Mesh& mesh = *readFirst->GetMesh();
        EXPECT_EQ(ZephTest::Positions(mesh), (std::vector<SPM::V3d>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}))
            << name;
        ASSERT_NE(nullptr, mesh.IndexBuffer()) << name;
        EXPECT_EQ(6u, mesh.IndexBuffer()->IndexCount()) << name;
        ASSERT_EQ(1u, readSecond->DrawCalls.size()) << name;
        // Owner must be the mesh read from the file, the one the holder now owns.
        EXPECT_EQ(&mesh, readSecond->DrawCalls[0].Owner) << name << ": draw calls belong to the loaded mesh";
        ASSERT_EQ(1u, readSecond->DrawCalls[0].Ranges.size()) << name;
        EXPECT_EQ(3, readSecond->DrawCalls[0].Ranges[0].StartIndex) << name;
        EXPECT_EQ(1, readSecond->DrawCalls[0].Ranges[0].PrimitiveCount) << name;
    }
}

TEST_F(SubGeometryArchiveTest, DrawCallsOutsideTheirMeshAreRefused)
{
    Build(1); // four vertices from vertex 1 go past the fourth
    // Saving accepts the bad draw call; the range is checked against the mesh only when loading.
    ASSERT_TRUE(archive.Save("body.bin", DataArchive::Form::Binary));
    ZephTest::LogCapture log(SYS::Error);
    MDL::Indexer indexer;
    DataArchive loaded;
    EXPECT_FALSE(loaded.Load("body.bin", indexer));
    // Loading fails with exactly one error line logged.
    EXPECT_EQ(1u, log.lines.size());
}
