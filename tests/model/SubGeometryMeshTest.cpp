// Sub-geometries over display meshes and the editable mesh read from them, on the null device.
#include "ModelDisplayFixture.h"
#include "model/EditableMesh.h"

using ZephTest::DrawCall;
using ZephTest::MakeMesh;
using ZephTest::Row;

namespace
{
// Uses the display fixture's null device, driver and call log unchanged.
class SubGeometryMeshTest : public ZephTest::ModelDisplayTest
{
};

// Reads the face index attribute as triples: face f has its corners at elements 3f, 3f + 1 and 3f
// + 2, so Count gives the number of faces.
std::vector<std::array<int32_t, 3>> Faces(const MDL::EditableMesh& mesh)
{
    const auto& faces = mesh.GetFaceAttributes().at(MDL::EditableMesh::kFaceIndex);
    std::vector<std::array<int32_t, 3>> out;
    for (size_t f = 0; f < faces.Count(); ++f)
        out.push_back({MDL::EditableMesh::Element<int32_t>(faces, 3 * f),
                       MDL::EditableMesh::Element<int32_t>(faces, 3 * f + 1),
                       MDL::EditableMesh::Element<int32_t>(faces, 3 * f + 2)});
    return out;
}

// One shader name per face, in the same order as Faces, so the two lists line up by face.
std::vector<SYS::Symbol> ShaderNames(const MDL::EditableMesh& mesh)
{
    const auto& names = mesh.GetFaceAttributes().at(MDL::EditableMesh::kShaderName);
    std::vector<SYS::Symbol> out;
    for (size_t f = 0; f < names.Count(); ++f)
        out.push_back(MDL::EditableMesh::Element<SYS::Symbol>(names, f));
    return out;
}
} // namespace

TEST_F(SubGeometryMeshTest, CloneOwnsAMeshSharingTheSourcesBuffers)
{
    DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(3), {0, 1, 2});
    ZephTest::SharedMeshGeometry shared(mesh, {DrawCall(mesh, "skin", 0, 0, 1, 3)});
    MDL::SGGeometry& source = shared[0];
    source.Key = SYS::Symbol("SG0");

    // The clone gets its own mesh and holder and a copy of the draw calls, but not the Key.
    std::unique_ptr<MDL::SGGeometry> clone(source.Clone());
    EXPECT_EQ(clone->Key, SYS::Symbol());
    ASSERT_NE(clone->GetMesh(), nullptr);
    EXPECT_NE(clone->GetMesh(), mesh);
    EXPECT_NE(clone->Buffers, shared.buffers);
    ASSERT_EQ(clone->DrawCalls.size(), 1u);
    EXPECT_EQ(clone->DrawCalls[0].ShaderName, "skin");
    EXPECT_EQ(clone->DrawCalls[0].Owner, clone->GetMesh()) << "the clone's draw calls belong to its mesh";
    // Releasing the source holder's mesh shows the clone's positions can still be read without it.
    shared.buffers->Data.reset();
    EXPECT_EQ(ZephTest::Positions(*clone->GetMesh()), (std::vector<SPM::V3d>{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}));

    int visited = 0;
    // Only the first callback is given; counting its calls gives the items the source reaches.
    source.Visit([&](MDL::ArchiveItem*) { ++visited; }, {});
    EXPECT_EQ(visited, 2) << "the sub-geometry and its buffer holder";
}

TEST_F(SubGeometryMeshTest, DrawCallsAreSetOneAtATime)
{
    MDL::SGGeometry subGeometry;
    // Asking an empty list for its single draw call adds a default one with an empty shader name.
    EXPECT_EQ(subGeometry.GetSingleDrawCall().ShaderName, "") << "made when there is none";
    subGeometry.DrawCalls = {DrawCall(nullptr, "a", 0, 0, 1), DrawCall(nullptr, "b", 0, 3, 1)};
    // With two draw calls the first is kept and the rest are dropped.
    EXPECT_EQ(subGeometry.GetSingleDrawCall().ShaderName, "a");
    EXPECT_EQ(subGeometry.DrawCalls.size(), 1u);
    // SetDrawCall replaces the whole list; base vertex 2 shows the new draw call took the old
    // one's place.
    subGeometry.SetDrawCall(DrawCall(nullptr, "c", 2, 6, 4));
    ASSERT_EQ(subGeometry.DrawCalls.size(), 1u);
    EXPECT_EQ(subGeometry.DrawCalls[0].BaseVertexIndex, 2);
    EXPECT_FALSE(subGeometry.Activate()) << "no mesh";
}

TEST_F(SubGeometryMeshTest, AppendToMeshCollectsTheDrawCallsOfOneMesh)
{
    DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(6), {0, 1, 2, 3, 4, 5});
    DPY_Mesh* other = MakeMesh(DPY_Mesh::kTriangleList, Row(3, 5.0f), {0, 1, 2});
    ZephTest::SharedMeshGeometry shared(mesh, {DrawCall(mesh, "a", 0, 0, 1), DrawCall(mesh, "b", 0, 3, 1)});
    ZephTest::SharedMeshGeometry stranger(other, {DrawCall(other, "c", 0, 0, 1)});

    // The target starts with no buffers, so the first sub-geometry appended gives it its vertex
    // and index data.
    DPY_Mesh target;
    shared[0].AppendToMesh(target);
    ASSERT_EQ(target.MeshShaders().size(), 1u) << "an empty target takes the buffers and one draw call";
    EXPECT_EQ(target.VertexBuffer().VertexCount(), 6u);
    EXPECT_EQ(ZephTest::Positions(target), ZephTest::Positions(*mesh));
    // A draw call over the same mesh is added to the target's shaders.
    shared[1].AppendToMesh(target);
    // The target already takes its buffers from mesh, so the draw call over other is not added and
    // the count stays at two.
    stranger[0].AppendToMesh(target);
    ASSERT_EQ(target.MeshShaders().size(), 2u) << "another mesh's draw call is left out";
    EXPECT_EQ(target.MeshShaders()[1].ShaderName, "b");
}

TEST_F(SubGeometryMeshTest, ActivateResetsThePendingRenderStates)
{
    DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(3), {0, 1, 2});
    ZephTest::SharedMeshGeometry shared(mesh, {DrawCall(mesh, "a", 0, 0, 1)});
    MDL::SGGeometry* subGeometry = &shared[0];
    // Both flags are set and the log cleared so that only the render states sent by Activate are
    // seen.
    driver->lightingResetPending = true;
    driver->colorVertexResetPending = true;
    Log().clear();
    // The first Activate sends lighting off, then color vertex off, and clears both flags.
    ASSERT_TRUE(subGeometry->Activate());
    EXPECT_FALSE(driver->lightingResetPending);
    EXPECT_FALSE(driver->colorVertexResetPending);
    const auto states = CallsNamed("SetRenderState");
    EXPECT_EQ(states, (std::vector<GPU::Call>{State(GPU::RS_LIGHTING, 0), State(GPU::RS_COLORVERTEX, 0)}));
    Log().clear();
    // The flags are now clear, so a second Activate sends no render state.
    ASSERT_TRUE(subGeometry->Activate());
    EXPECT_TRUE(CallsNamed("SetRenderState").empty()) << "nothing pending any more";
}

TEST_F(SubGeometryMeshTest, EditableMeshKeepsEachDrawCallsFacesApartWithTheirShaders)
{
    // One strip buffer, two draw calls: faces 0-1 (vertices 0-3) and faces 4-5 (vertices 4-7 by
    // a base of 4 over indices 0-3 again at index 4); faces 2-3 would join them.
    DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleStrip, Row(8), {0, 1, 2, 3, 0, 1, 2, 3});
    ZephTest::SharedMeshGeometry shared(mesh, {DrawCall(mesh, "wood", 0, 0, 2), DrawCall(mesh, "iron", 4, 4, 2)});
    MDL::EditableMesh editable;
    editable.AddGeometry(shared.geometry);
    EXPECT_EQ(editable.GetPrimitiveType(), DPY_Mesh::kTriangleStrip);
    // Strip faces alternate winding: strip face 1 (1, 2, 3) is stored as (1, 3, 2); the second
    // call adds base 4 to indices 0-3, giving (4, 5, 6) and (5, 7, 6).
    const std::vector<std::array<int32_t, 3>> expected = {{0, 1, 2}, {1, 3, 2}, {4, 5, 6}, {5, 7, 6}};
    EXPECT_EQ(Faces(editable), expected) << "odd faces turned, joining faces gone";
    EXPECT_EQ(ShaderNames(editable), (std::vector<SYS::Symbol>{SYS::Symbol("wood"), SYS::Symbol("wood"),
                                                               SYS::Symbol("iron"), SYS::Symbol("iron")}));
    // All eight vertices are kept, although each draw call reads only four of them.
    EXPECT_EQ(editable.GetVertexAttributes().at(MDL::EditableMesh::kPosition).Count(), 8u);
}

TEST_F(SubGeometryMeshTest, EditableMeshDropsRestartsAndFacesLeavingTheMesh)
{
    // A strip restarted by repeated indices, then a list whose base vertex pushes its second face
    // outside the mesh and whose range reaches past the faces.
    DPY_Mesh* strip = MakeMesh(DPY_Mesh::kTriangleStrip, Row(6), {0, 1, 2, 2, 3, 3, 4, 5});
    ZephTest::SharedMeshGeometry restarted(strip, {DrawCall(strip, "s", 0, 0, 6)});
    MDL::EditableMesh fromStrip;
    fromStrip.AddGeometry(restarted.geometry);
    // Every face that remains has three different corners.
    for (const auto& face : Faces(fromStrip))
        EXPECT_TRUE(face[0] != face[1] && face[1] != face[2] && face[0] != face[2])
            << face[0] << " " << face[1] << " " << face[2];
    // Strip faces 1 to 4, (1, 2, 2), (2, 2, 3), (2, 3, 3) and (3, 3, 4), each repeat an index and
    // are dropped; face 5, (3, 4, 5), is odd and stored turned.
    EXPECT_EQ(Faces(fromStrip), (std::vector<std::array<int32_t, 3>>{{0, 1, 2}, {3, 5, 4}}))
        << "faces 0 and 5 of the strip, the odd one turned";

    DPY_Mesh* list = MakeMesh(DPY_Mesh::kTriangleList, Row(5), {0, 1, 2, 2, 3, 4});
    // Base vertex 1 shifts the two faces to (1, 2, 3) and (3, 4, 5), where vertex 5 lies beyond
    // the five-vertex mesh; nine primitives also reach past the six indices.
    ZephTest::SharedMeshGeometry shifted(list, {DrawCall(list, "l", 1, 0, 9)});
    MDL::EditableMesh fromList;
    fromList.AddGeometry(shifted.geometry);
    EXPECT_EQ(Faces(fromList), (std::vector<std::array<int32_t, 3>>{{1, 2, 3}})) << "(3, 4, 5) leaves the mesh";
}
