// The effect model component drawn on the null device: the blend, fog colour, cull mode and
// tint the device holds at the model's draw, and the scene's states found again afterwards.
#include "EffectModelFiles.h"
#include "display/ShaderDef.h"
#include "display/ShaderFixture.h"
#include "effects/ComponentDefinitions.h"
#include "effects/EffectDefinitionHandler.h"
#include "effects/EffectHandler.h"
#include "effects/ModelElt.h"
#include "model/MeshBuilder.h"
#include "model/Model.h"
#include "model/ModelManager.h"

#include <map>
#include <optional>

namespace
{
using namespace GPU;

using States = std::map<uint32_t, uint32_t>;

// What the component may change and must put back.
constexpr RenderState kRestored[] = {RS_ALPHABLENDENABLE, RS_SRCBLEND, RS_DESTBLEND,
                                     RS_FOGENABLE,        RS_FOGCOLOR, RS_CULLMODE};
// A fog colour unlike black and unlike the device's earlier value, so the checks can tell the
// scene's fog from the effect's own black fog.
constexpr uint32_t kSceneFog = 0xFF8090A0u;

// The effect model "glow" from the effect-model folder "Models", its body swapped for one
// triangle drawn with the constant-colour preset, so that the tint reaches the device as
// the texture factor. Its colour record fades 0xFE204060 to 0x00A0C0E0 over 1000 ms.
class ModelEltDrawTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        EffectTest::WriteEffectModel("Models", "glow");
        std::filesystem::create_directories("Base");
        // The effect system is set up after the display fixture, and the models folder is
        // registered before the definition asks for "glow".
        VFX::Initialize();
        VFX::EffectDefinitionHandler::InstancePointer()->Init(0);
        VFX::EffectDefinitionHandler::InstancePointer()->AddModelsDirectory("Models");
        MDL::ModelManager::Instance().AddIndexer("Base");

        definition.FileName = "glow";
        definition.startDelay = 100;
        definition.lifeSpan = 1000;
        definition.color.startColor = 0xFE204060u;
        definition.color.endColor = 0x00A0C0E0u;
        // CreateElement gives the base element type; the cast relies on a model definition
        // creating a model component, which the test then owns.
        element.reset(static_cast<VFX_ComponentElt_Model*>(definition.CreateElement()));
        MDL::Model* model = element->GetModel();
        ASSERT_NE(model, nullptr);
        DPY_Mesh* mesh =
            ZephTest::MakeMesh(DPY_Mesh::kTriangleList, {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 1, 0}}}, {0, 1, 2});
        triangle = std::make_unique<ZephTest::SharedMeshGeometry>(
            mesh, std::vector<DPY_MeshShader>{ZephTest::DrawCall(mesh, "", 0, 0, 1, 3)});
        // The body now points into triangle's geometry, so triangle must outlive the element's use
        // of it; TearDown resets element first for that reason.
        model->GetBody().Geometry = &triangle->geometry;
        model->GetShading().Materials[SYS::Symbol("SG0")].SetShader(
            handler->CreateShaderFromDef(new DPY_ShaderDef(DPY_ShaderDef::kPresetConstColor)));
        // Started here so that every case of the test renders a running component and only its
        // time is changed.
        ASSERT_TRUE(element->Start());
    }

    void TearDown() override
    {
        element.reset();
        triangle.reset();
        // Released until gone, like the effect singletons, so the next test starts with a fresh
        // manager.
        while (MDL::ModelManager::InstancePointer())
            MDL::ModelManager::Release();
        VFX_EffectHandler::Shutdown(VFX_EffectHandler::InstancePointer());
        while (VFX::EffectDefinitionHandler::InstancePointer())
            SYS::Singleton<VFX::EffectDefinitionHandler>::Release();
        while (VFX_EffectHandler::InstancePointer())
            VFX_EffectHandler::Release();
        ShaderDisplayTest::TearDown();
    }

    // Reads each state in kRestored from the current device into a map keyed by the state, so two
    // snapshots compare with one equality.
    static States DeviceStates()
    {
        States states;
        for (RenderState state : kRestored)
            DPY_Api::CurrentDevice()->GetRenderState(state, &states[state]);
        return states;
    }

    // The states at the first draw since the log was cleared, the device having held `before`;
    // none without a draw.
    std::optional<States> StatesAtDraw(States before)
    {
        // Replays the log in order: each SetRenderState overwrites its entry in the copy of
        // before, and the first DrawIndexedPrimitive returns what the device held at that moment.
        // For example, with fog colour kSceneFog before, a logged SetRenderState(RS_FOGCOLOR,
        // 0xFF000000) followed by a draw gives black at the draw. States outside kRestored appear
        // only if they were set.
        for (const Call& call : Log())
        {
            if (call.name == "DrawIndexedPrimitive")
                return before;
            if (call.name == "SetRenderState")
                before[call.args[0]] = call.args[1];
        }
        return std::nullopt;
    }

    VFX_ModelDefinition definition;
    std::unique_ptr<ZephTest::SharedMeshGeometry> triangle;
    std::unique_ptr<VFX_ComponentElt_Model> element;
};

TEST_F(ModelEltDrawTest, DrawnInsideTheEffectBlendTintedAndCulledThenEveryStatePutBack)
{
    // blending is the expected RS_ALPHABLENDENABLE; the two values are the device's blend factors,
    // checked only when blending is on; blackFog holds exactly for the rows whose pair in force
    // has a destination of one.
    const struct
    {
        int32_t source, destination;
        uint32_t blending, sourceValue, destinationValue;
        bool blackFog;
        const char* what;
    } blends[] = {
        {VFX::kBlendSrcAlpha, VFX::kBlendOne, 1, BLEND_SRCALPHA, BLEND_ONE, true, "additive"},
        {VFX::kBlendOne, VFX::kBlendOne, 1, BLEND_ONE, BLEND_ONE, true, "additive, opaque source"},
        {VFX::kBlendSrcAlpha, VFX::kBlendInvSrcAlpha, 1, BLEND_SRCALPHA, BLEND_INVSRCALPHA, false, "alpha blended"},
        {VFX::kBlendOne, VFX::kBlendZero, 0, BLEND_DESTCOLOR, BLEND_ZERO, false, "opaque: blending off"},
        {VFX::kBlendDestColor, VFX::kBlendZero, 1, BLEND_DESTCOLOR, BLEND_ZERO, false, "the scene's own pair"},
        {12, VFX::kBlendOne, 1, BLEND_DESTCOLOR, BLEND_ZERO, false,
         "an index above 9 keeps the scene's pair, whose destination is not additive"},
    };
    // time is written straight into the element; tint is the texture factor expected at the draw.
    const struct
    {
        int32_t time;
        std::optional<uint32_t> tint; // none: not drawn
        const char* what;
    } ages[] = {
        {-50, 0xFE204060u, "before its start: age 0, the start colour"},
        // Each channel halfway: FE→00 gives 7F, 20→A0 gives 60, 40→C0 gives 80, 60→E0 gives A0.
        {500, 0x7F6080A0u, "halfway"},
        {1000, std::nullopt, "at its life span: the end colour's alpha 0"},
    };
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    // Two fog modes by six blend pairs by three ages gives 36 cases, each starting from the same
    // scene.
    for (const int32_t fog : {DPY::kFogOff, DPY::kFogLinear})
        for (const auto& blend : blends)
            for (const auto& age : ages)
            {
                const std::string what = std::string(blend.what) + ", fog " + (fog ? "on" : "off") + ", " + age.what;
                // A scene modulating by its colour, culling counter-clockwise, with its own fog.
                driver.SetFog(fog, kSceneFog, 0.0f, 10.0f, 100.0f);
                driver.sourceBlend = DPY::kBlendDestColor;
                driver.destinationBlend = DPY::kBlendZero;
                driver.ApplyBlend();
                driver.SetCullMode(DPY::kCullCounterClockwise);
                definition.blendSrc = blend.source;
                definition.blendDst = blend.destination;
                element->time = age.time;
                const States before = DeviceStates();
                // Cleared so StatesAtDraw and CallsNamed see only the calls made by this Render.
                Log().clear();

                element->Render(1.0f);

                const std::optional<States> atDraw = StatesAtDraw(before);
                // At the end of its life the alpha is 0, and the component must neither draw nor
                // set any state.
                if (!age.tint)
                {
                    EXPECT_FALSE(atDraw) << what;
                    EXPECT_TRUE(CallsNamed("SetRenderState").empty()) << what << ": no state touched";
                    continue;
                }
                ASSERT_TRUE(atDraw) << what;
                EXPECT_EQ(CallsNamed("DrawIndexedPrimitive").size(), 1u) << what;
                const States& at = *atDraw;
                // "opaque: blending off" expects 0, since a one/zero pair needs no blending; its
                // factor values then are not checked.
                EXPECT_EQ(at.at(RS_ALPHABLENDENABLE), blend.blending) << what;
                if (blend.blending)
                {
                    EXPECT_EQ(at.at(RS_SRCBLEND), blend.sourceValue) << what;
                    EXPECT_EQ(at.at(RS_DESTBLEND), blend.destinationValue) << what;
                }
                EXPECT_EQ(at.at(RS_FOGENABLE), fog ? 1u : 0u) << what;
                if (fog)
                    EXPECT_EQ(at.at(RS_FOGCOLOR), blend.blackFog ? 0xFF000000u : kSceneFog) << what;
                else
                    EXPECT_EQ(at.at(RS_FOGCOLOR), before.at(RS_FOGCOLOR)) << what << ": no fog colour sent";
                // Clockwise culling is expected whatever the scene set, here counter-clockwise.
                EXPECT_EQ(at.at(RS_CULLMODE), uint32_t(CULL_CW)) << what;
                // RS_TEXTUREFACTOR is not in kRestored, so it is only in the map if Render set it
                // before the draw.
                ASSERT_EQ(at.count(RS_TEXTUREFACTOR), 1u) << what;
                EXPECT_EQ(at.at(RS_TEXTUREFACTOR), *age.tint) << what << ": the tint";

                // After the draw every state in kRestored, and the driver's own copies of blend,
                // fog and cull, must equal what the scene had set.
                EXPECT_EQ(DeviceStates(), before) << what << ": the device's states put back";
                EXPECT_EQ(driver.sourceBlend, DPY::kBlendDestColor) << what;
                EXPECT_EQ(driver.destinationBlend, DPY::kBlendZero) << what;
                EXPECT_EQ(driver.GetFogColor(), kSceneFog) << what;
                EXPECT_EQ(driver.GetFogMode(), fog) << what;
                EXPECT_EQ(driver.GetCullMode(), DPY::kCullCounterClockwise) << what;
                // The body's constant colour is cleared and the global constant colour put back to
                // white, so later models are not tinted.
                EXPECT_EQ(element->GetModel()->GetBody().ConstColor, MDL::Body::kNoConstColor) << what;
                const float* constColor = DPY_ShaderGlobalConstantStorage::InstancePointer()->At(DPY::g_cConstColor);
                EXPECT_EQ(std::vector<float>(constColor, constColor + 4), std::vector<float>(4, 1.0f))
                    << what << ": the constant colour back to white";
            }
}
} // namespace
