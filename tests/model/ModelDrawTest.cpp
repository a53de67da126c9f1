// A model's body drawn on the null device: the matrices each sub-geometry is drawn with.
#include "ModelBuilder.h"
#include "ModelDisplayFixture.h"
#include "model/Model.h"

using ZephTest::DrawCall;
using ZephTest::MakeMesh;
using ZephTest::Row;

namespace
{
// Adds nothing to ModelDisplayTest, so each test starts with the display created, the constant
// storage made and driver set.
class ModelDrawTest : public ZephTest::ModelDisplayTest
{
};

// A model over a chain skeleton whose sub-geometries each own a small mesh; bone i's bind
// transform moves by (-10 i, 0, 0) and the clip puts bone i at (t, i, 0) from its parent.
struct DrawnModel
{
    DrawnModel(const std::vector<int>& parents, const std::vector<bool>& skinned)
    {
        ZephTest::DefinitionBuilder builder;
        // An empty parents list is the "no skeleton" case, which is why the bind-transform loop
        // below checks Skeleton first.
        MDL::Geometry* geometry = builder.AddGeometry("Default", parents, skinned);
        if (geometry->Skeleton)
            for (size_t i = 0; i < geometry->Skeleton->Bones.size(); ++i)
                geometry->Skeleton->Bones[i].ObjectToBoneMatrix =
                    SPM::Mtx4(SPM::Mtx3::GetIdentity(), {-10.0f * float(i), 0, 0});
        // Each sub-geometry gets its own three-vertex mesh and a single draw call over it, so
        // every part makes its own draw and sets its own world matrices.
        for (auto& [name, subGeometry] : geometry->SubGeometries)
        {
            DPY_Mesh* mesh = MakeMesh(DPY_Mesh::kTriangleList, Row(3), {0, 1, 2});
            subGeometry->SetMesh(mesh);
            subGeometry->SetDrawCall(DrawCall(mesh, "", 0, 0, 1, 3));
        }
        builder.AddClip("idle", new ZephTest::ProbeClip(1.0f, 100));
        definition = builder.Finish("Default", "", "idle");
        model = std::make_unique<MDL::Model>(definition);
        // At time 0.5 with the model moved by 100 in x, bone 1 lands at (100 + 0.5 + 0.5, 0 + 1,
        // 0) = (101, 1, 0).
        model->SetAnimationTime(0.5f);
        model->SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {100, 0, 0}));
    }
    // A destructor body runs before members are destroyed, so without this reset the definition
    // would be deleted while the model made from it still lived.
    ~DrawnModel()
    {
        model.reset();
        delete definition;
    }
    MDL::ModelDef* definition;
    std::unique_ptr<MDL::Model> model;
};
} // namespace

TEST_F(ModelDrawTest, BodySendsThePaletteOnceAndMatrixZeroAgainAfterARigidPart)
{
    DrawnModel drawn({-1, 0, 1}, {true, false, true});
    // Clearing here leaves only the SetTransform calls that Render made.
    Log().clear();
    drawn.model->Render();
    // Bone i sits at (100 + 0.5 (i + 1), i (i + 1) / 2, 0); its palette entry adds (-10 i, 0, 0).
    const std::vector<std::pair<uint32_t, SPM::V3d>> expected = {
        {0, {100.5f, 0, 0}}, {1, {91.0f, 1, 0}}, {2, {81.5f, 3, 0}}, // the palette
        {0, {101.0f, 1, 0}},                                       // rigid part 1 on bone 1
        {0, {100.5f, 0, 0}},                                       // matrix 0 again, not the whole palette
    };
    // Part 0 is skinned and sends all three palette entries: for example, bone 2 sits at 101.5 and
    // its entry is 101.5 - 20 = 81.5. Rigid part 1 gets bone 1's own position, and skinned part 2
    // sends only slot 0 again.
    EXPECT_EQ(WorldMatrices(), expected);
}

TEST_F(ModelDrawTest, RigidPartsFollowTheirBoneOrTheModel)
{
    const struct
    {
        std::vector<int> parents;
        size_t parts;
        std::vector<SPM::V3d> expected;
        const char* what;
    } cases[] = {
        {{-1, 0}, 3, {{100.5f, 0, 0}, {101.0f, 1, 0}, {100, 0, 0}}, "more parts than bones: the last one follows the model"},
        {{-1}, 2, {{100, 0, 0}, {100, 0, 0}}, "one bone: the model's matrix"},
        {{}, 1, {{100, 0, 0}}, "no skeleton"},
    };
    for (const auto& c : cases)
    {
        DrawnModel drawn(c.parents, std::vector<bool>(c.parts, false));
        Log().clear();
        drawn.model->Render();
        std::vector<SPM::V3d> translations;
        for (const auto& [index, translation] : WorldMatrices())
        {
            // Rigid parts use only world slot 0, whatever bone they follow.
            EXPECT_EQ(index, 0u) << c.what;
            translations.push_back(translation);
        }
        EXPECT_EQ(translations, c.expected) << c.what;
    }
}

TEST_F(ModelDrawTest, ConstantColourIsSetForTheDrawAndPutBackToWhite)
{
    DrawnModel drawn({-1}, {true});
    auto& constants = *DPY_ShaderGlobalConstantStorage::InstancePointer();
    constants.SetFloat4(DPY::g_cConstColor, 0.5f, 0.5f, 0.5f, 0.5f);
    drawn.model->Render();
    // With no constant colour on the body, Render leaves the preset 0.5 in place.
    EXPECT_EQ(constants.At(DPY::g_cConstColor)[0], 0.5f) << "no constant colour: left alone";

    drawn.model->GetBody().ConstColor = int32_t(0xFF00FF00u);
    drawn.model->Render();
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(constants.At(DPY::g_cConstColor)[c], 1.0f) << "component " << c;

    drawn.model->Visible = false;
    Log().clear();
    drawn.model->Render();
    EXPECT_TRUE(WorldMatrices().empty()) << "an invisible model draws nothing";
}
