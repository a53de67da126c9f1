// Blended meshes on the null device: matched vertices mixed by weight into the blended buffers.
#include "ModelBuilder.h"
#include "ModelDisplayFixture.h"
#include "model/ModelBlended.h"
#include "support/LogCapture.h"

#include <algorithm>

using ZephTest::DrawCall;
using ZephTest::MakeMesh;
using ZephTest::MeshVertex;
using ZephTest::Row;

namespace
{
// Inherits ModelDisplayTest unchanged, so each test runs under that fixture's set-up and
// tear-down, including the device that the reset test later calls ResetDevice on.
class ModelBlendedMeshTest : public ZephTest::ModelDisplayTest
{
};

// Blended models over two row meshes: the base's vertices in order, the other's the same
// vertices raised by 0.5 in reverse order, so that matching pairs vertex i with vertex n-1-i.
// The box around them gives a matching radius of about 1.24: only the twin is near enough.
struct RowBlend
{
    // otherSkeleton defaults to {-1}, a single root bone like the base's own, so matching is only
    // reported when a caller passes a different parent list.
    RowBlend(int baseCount, int otherCount, std::vector<int> otherSkeleton = {-1})
    {
        // Slot 0 belongs to the base and slot 1 to the other; source counts loop passes so each
        // builder takes its own skeleton in turn.
        const std::vector<int> skeletons[2] = {{-1}, otherSkeleton};
        int source = 0;
        std::vector<MeshVertex> raised = Row(otherCount, 0.5f);
        // For five vertices raised[0] sits at x 4 and raised[4] at x 0, which is where the
        // expected correspondence {4, 3, 2, 1, 0} comes from.
        std::reverse(raised.begin(), raised.end());
        // Two passes, base first, then the raised row; each pair carries its own count so the
        // indices and the draw call are sized per mesh.
        for (const auto& [vertices, count] : {std::make_pair(Row(baseCount), baseCount), std::make_pair(raised, otherCount)})
        {
            ZephTest::DefinitionBuilder builder;
            MDL::Geometry* geometry = builder.AddGeometry("Default", skeletons[source++], {});
            // Widens the builder's unit box so it spans the whole row from x 0 to 4, not just its
            // first vertices.
            static_cast<CLN::AABox*>(geometry->BV)->SetMinMax({-1, -1, -1}, {5, 1, 1});
            std::vector<uint16_t> indices;
            // Each run of three consecutive vertices makes one triangle, so n vertices give n - 2
            // triangles: three vertices give one triangle.
            for (int i = 0; i + 2 < count; ++i)
                indices.insert(indices.end(), {uint16_t(i), uint16_t(i + 1), uint16_t(i + 2)});
            DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, vertices, indices);
            auto* buffers = new MDL::MeshBuffers;
            buffers->Data.reset(mesh);
            geometry->SubGeometries = {
                {SYS::Symbol("SG0"), ZephTest::SubGeometryOf(buffers, DrawCall(mesh, "", 0, 0, count - 2, count))}};
            builder.AddShading("skin", 1.0f, {"SG0"});
            builder.AddClip("idle", new ZephTest::ProbeClip(1.0f, 100));
            definitions.push_back(builder.Finish("Default", "skin", "idle"));
            // These pointers do not own the meshes, which are held through buffers->Data, so the
            // tests may read them only while the blend is alive.
            meshes.push_back(mesh);
            sources.push_back(std::make_unique<MDL::Model>(definitions.back()));
        }
        // Sources are added in construction order, so the plain row is the base and entry 1 is the
        // raised row.
        definition = MDL::ModelBlendedDef::Create();
        for (auto& source : sources)
            definition->AddModel(source.get());
        model.reset(definition->CreateModel());
    }
    // Tears down in order: the blended model, the source models, the blended definition and then
    // the source definitions, so each model goes before the definition it was created from.
    ~RowBlend()
    {
        model.reset();
        sources.clear();
        delete definition;
        for (MDL::ModelDef* source : definitions)
            delete source;
    }
    // Reads the first sub-geometry of the blended geometry, the buffer that Render fills with the
    // mixed positions.
    DPY_Mesh& Blended() { return *definition->GetBlendedGeometry()->SubGeometries.front().second->GetMesh(); }

    std::vector<MDL::ModelDef*> definitions;
    std::vector<DPY_Mesh*> meshes;
    std::vector<std::unique_ptr<MDL::Model>> sources;
    MDL::ModelBlendedDef* definition;
    std::unique_ptr<MDL::ModelBlended> model;
};
} // namespace

TEST_F(ModelBlendedMeshTest, BlendedMeshMixesMatchedVerticesAndLeavesTheSourcesAlone)
{
    RowBlend blend(5, 5);
    ASSERT_EQ(blend.definition->GetEntries()[1].Correspondences.size(), 1u);
    EXPECT_EQ(blend.definition->GetEntries()[1].Correspondences[0], (std::vector<int32_t>{4, 3, 2, 1, 0}));

    blend.model->Render();
    EXPECT_EQ(ZephTest::Positions(blend.Blended()), ZephTest::Positions(*blend.meshes[0])) << "the first at full weight";

    blend.model->SetWeight(0, 0.5f);
    blend.model->SetWeight(1, 0.5f);
    blend.model->Render();
    // Each base vertex (i, 0, 0) averaged at 0.5 with its twin (i, 0.5, 0) gives (i, 0.25, 0).
    const std::vector<SPM::V3d> midpoints = {{0, 0.25f, 0}, {1, 0.25f, 0}, {2, 0.25f, 0}, {3, 0.25f, 0}, {4, 0.25f, 0}};
    EXPECT_EQ(ZephTest::Positions(blend.Blended()), midpoints);
    const std::vector<SPM::V3d> base = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
    EXPECT_EQ(ZephTest::Positions(*blend.meshes[0]), base) << "the base's own buffer is untouched";
    // Render leaves the definition clean, so an unchanged blend does not rebuild its buffer.
    EXPECT_FALSE(blend.definition->IsDirty());
}

TEST_F(ModelBlendedMeshTest, AShorterEntryMovesOnlyItsFirstVertices)
{
    RowBlend blend(5, 3);
    blend.model->SetWeight(0, 0.0f);
    blend.model->SetWeight(1, 1.0f);
    blend.model->Render();
    const std::vector<SPM::V3d> positions = ZephTest::Positions(blend.Blended());
    ASSERT_EQ(positions.size(), 5u);
    // Only the first three blended vertices receive the entry's y of 0.5 at weight 1; their x
    // values are not checked here.
    for (int j = 0; j < 3; ++j)
        EXPECT_EQ(positions[j].y, 0.5f) << "vertex " << j;
    // Vertex 3 gets (3, 0, 0) times base weight 0 plus no share from the three-vertex entry, so it
    // lands at the origin.
    EXPECT_EQ(positions[3], SPM::V3d(0, 0, 0)) << "beyond the entry's count nothing is added";
}

TEST_F(ModelBlendedMeshTest, ADeviceResetRecomputesFromAFreshCopyOfTheBase)
{
    RowBlend blend(4, 4);
    blend.model->Render();
    DPY_Mesh& blended = blend.Blended();
    // Writes a marker into vertex 1's u; the next Render leaves the definition clean, so nothing
    // forces a re-copy until the reset.
    auto* vertices = static_cast<MeshVertex*>(blended.VertexBuffer().Lock(0, 0));
    ASSERT_NE(vertices, nullptr);
    vertices[1].u = 9.0f;
    blended.VertexBuffer().Unlock();
    blend.model->Render();
    EXPECT_FALSE(blend.definition->IsDirty());

    ASSERT_TRUE(DPY_Api::InstancePointer()->ResetDevice());
    // The reset marks the definition dirty, so the next Render rebuilds from the base: u goes back
    // to the base's 0.1, and vertex 3 is again at (3, 0, 0) at full base weight.
    EXPECT_TRUE(blend.definition->IsDirty());
    blend.model->Render();
    vertices = static_cast<MeshVertex*>(blended.VertexBuffer().Lock(0, 0, GPU::LOCK_READONLY));
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(vertices[1].u, 0.1f) << "the base's attributes copied again";
    EXPECT_EQ(vertices[3].position, SPM::V3d(3, 0, 0));
    blended.VertexBuffer().Unlock();
}

TEST_F(ModelBlendedMeshTest, MatchingMeshesOfDifferentSkeletonsIsReportedAndGoesOn)
{
    const struct
    {
        std::vector<int> skeleton;
        bool reported;
        const char* what;
    } cases[] = {{{-1}, false, "the same bone names"}, {{-1, 0}, true, "a bone more"}, {{}, true, "no skeleton"}};
    for (const auto& c : cases)
    {
        // The capture is opened before the blend is built, because matching and its error happen
        // during construction.
        ZephTest::LogCapture log(SYS::Error);
        RowBlend blend(3, 3, c.skeleton);
        const bool reported = std::any_of(log.lines.begin(), log.lines.end(), [](const std::string& line) {
            return line.find("Blending two meshes with different skinning !!") != std::string::npos;
        });
        EXPECT_EQ(reported, c.reported) << c.what << ": " << (log.lines.empty() ? "" : log.lines.front());
        // In every case matching still pairs the reversed vertices, so the mismatch is only
        // logged.
        EXPECT_EQ(blend.definition->GetEntries()[1].Correspondences[0], (std::vector<int32_t>{2, 1, 0})) << c.what;
    }
}
