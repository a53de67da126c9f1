/*
 * Tests the fixed-function effect presets. Each draw goes through a RecordingStrategy whose
 * onRender callback snapshots the device's texture stage states, texture factor and bound textures
 * at the moment of rendering; the tests compare those snapshots, or the device state after the
 * draw, with expected values. Stage and operator+ build expected lists of (stage, state, value)
 * triples, and kDiffuseStage0 is the stage-0 layout several presets share. The fixture makes ten
 * textures, sets the constant colour through the global constant storage, and maps each test
 * texture to its device texture by binding it.
 */
#include "display/FixedFunctionEffect.h"

#include "ShaderFixture.h"
#include "display/Color.h"

using namespace GPU;

namespace
{
// One expected texture stage state: stage index, state type and value.
struct StageValue
{
    uint32_t stage;
    TextureStageState type;
    uint32_t value;
};

// Colour operation and arguments, then alpha operation and arguments, of one stage.
std::vector<StageValue> Stage(uint32_t stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2,
                              uint32_t alphaOp, uint32_t alphaArg1, uint32_t alphaArg2)
{
    return {{stage, TSS_COLOROP, colorOp}, {stage, TSS_COLORARG1, colorArg1}, {stage, TSS_COLORARG2, colorArg2},
            {stage, TSS_ALPHAOP, alphaOp}, {stage, TSS_ALPHAARG1, alphaArg1}, {stage, TSS_ALPHAARG2, alphaArg2}};
}

// Concatenates expected lists; a is taken by value, so the left operand is copied and then
// extended.
std::vector<StageValue> operator+(std::vector<StageValue> a, const std::vector<StageValue>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Stage 0 of the diffuse layout: texture times diffuse for both colour and alpha, coordinates from
// set 0, no texture transform. Several tests reuse it for presets that start with a plain textured
// stage.
const std::vector<StageValue> kDiffuseStage0 =
    Stage(0, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE, TOP_MODULATE, TA_TEXTURE, TA_DIFFUSE) +
    std::vector<StageValue>{{0, TSS_TEXCOORDINDEX, 0}, {0, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE}};
} // namespace

class FixedFunctionEffectTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        device = DPY_Api::InstancePointer()->Device();
        // Ten textures cover the case in ModulateTexturesBlendsEveryStageAndCutsAtEight, which
        // passes more textures than there are eight stages.
        for (int i = 0; i < 10; ++i)
            textures.push_back(MakeTexture("t" + std::to_string(i)));
    }

    // The device texture each of our textures binds.
    GPU::Texture* DeviceTexture(int index)
    {
        // Stage 7 serves as a scratch slot: binding there reveals the device texture, and the slot
        // is cleared again. The tests call this after Draw, so the snapshot is not affected.
        textures[size_t(index)]->Bind(7);
        GPU::Texture* bound = device->StageTexture(7);
        device->SetTexture(7, nullptr);
        return bound;
    }

    void SetColor(bool colored)
    {
        // Coloured sets green to 0.5, while plain leaves the constant white; the tests expect
        // coloured presets to add a texture-factor stage and plain ones not to.
        DPY_ShaderGlobalConstantStorage::InstancePointer()->SetFloat4(DPY::g_cConstColor, 1.0f, colored ? 0.5f : 1.0f,
                                                                      1.0f, 1.0f);
    }

    // ARGB of the coloured constant, the value the texture factor is expected to hold during
    // coloured draws.
    uint32_t Color() const { return DPY::Color(1.0f, 0.5f, 1.0f, 1.0f).ToARGB(); }

    // Draws the preset with the first textureCount textures and keeps the stage states seen by the draw.
    void Draw(int32_t preset, size_t textureCount, uint32_t fvf = FVF_XYZ | FVF_DIFFUSE | (1u << FVF_TEXCOUNT_SHIFT))
    {
        // Textures go into constant slots 0 to textureCount - 1; with zero textures the effect
        // receives no constants at all.
        DPY::ShaderConstants constants;
        for (size_t i = 0; i < textureCount; ++i)
            constants.SetTexture(uint32_t(i), textures[i]);
        // Cleared so that states left from the previous draw cannot satisfy an expectation.
        seen.clear();
        RecordingStrategy strategy;
        strategy.onRender = [&]
        {
            // Snapshots stage types 1 to TSS_COUNT - 1 on all eight stages inside onRender,
            // because the states after Render returns can differ from those used for the draw.
            for (uint32_t stage = 0; stage < 8; ++stage)
                for (uint32_t type = 1; type < TSS_COUNT; ++type)
                    seen[{stage, type}] = device->StageState(stage, TextureStageState(type));
            factor = device->State(RS_TEXTUREFACTOR);
            for (uint32_t stage = 0; stage < 8; ++stage)
                bound[stage] = device->StageTexture(stage);
        };
        DPY_FixedFunctionEffectDefDx9& effect = handler->context.FixedFunctionEffect(preset);
        effect.Render(strategy, fvf, nullptr, textureCount ? &constants : nullptr);
        // Every preset drawn through this helper is expected to render one pass, index 0.
        EXPECT_EQ(strategy.passes, std::vector<int32_t>{0});
    }

    void ExpectStages(const std::vector<StageValue>& expected, const std::string& label)
    {
        // Lookups use operator[], so a state that was never captured reads as 0 instead of
        // failing.
        for (const StageValue& value : expected)
            EXPECT_EQ((seen[{value.stage, uint32_t(value.type)}]), value.value)
                << label << ": stage " << value.stage << " state " << value.type;
    }

    GPU::Device* device = nullptr;
    std::vector<DPY::TextureDX9*> textures;
    // Keyed by (stage, state type) and filled by Draw's callback.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> seen;
    uint32_t factor = 0;
    GPU::Texture* bound[8] = {};
};

TEST_F(FixedFunctionEffectTest, DiffuseWithAndWithoutColour)
{
    // Plain draws disable stage 1 for colour and alpha. Coloured draws instead add a stage 1 that
    // multiplies the current result by the texture factor, and disable stage 2.
    for (bool colored : {false, true})
    {
        SetColor(colored);
        Draw(DPY_ShaderDef::kPresetDiffuse, 1);
        const std::string label = colored ? "coloured" : "plain";
        ExpectStages(kDiffuseStage0, label);
        EXPECT_EQ(bound[0], DeviceTexture(0)) << label;
        EXPECT_EQ(bound[1], nullptr) << label;
        if (colored)
        {
            ExpectStages(Stage(1, TOP_MODULATE, TA_TFACTOR, TA_CURRENT, TOP_MODULATE, TA_TFACTOR, TA_CURRENT) +
                             std::vector<StageValue>{{2, TSS_COLOROP, TOP_DISABLE}},
                         label);
            EXPECT_EQ(factor, Color());
        }
        else
            ExpectStages({{1, TSS_COLOROP, TOP_DISABLE}, {1, TSS_ALPHAOP, TOP_DISABLE}}, label);
    }
    SetColor(false);
    Draw(DPY_ShaderDef::kPresetDiffuse, 0);
    EXPECT_EQ(bound[0], nullptr) << "no constants: no texture";
}

TEST_F(FixedFunctionEffectTest, TwoTexturePresets)
{
    struct Row
    {
        int32_t preset;
        uint32_t operation;
    };
    // Each preset is paired with the colour operation its second stage is expected to use; both
    // stages take texture coordinates from set 0.
    const Row rows[] = {{DPY_ShaderDef::kPresetAdd2Textures, TOP_ADD},
                        {DPY_ShaderDef::kPresetModulate2Textures, TOP_MODULATE},
                        {DPY_ShaderDef::kPresetModulate2Textures2X, TOP_MODULATE2X},
                        {DPY_ShaderDef::kPresetModulateTextures, TOP_BLENDTEXTUREALPHA}};
    for (const Row& row : rows)
        for (bool colored : {false, true})
        {
            SetColor(colored);
            Draw(row.preset, 2);
            const std::string label = std::string(DPY_ShaderDef::PresetName(row.preset)) + (colored ? " coloured" : "");
            ExpectStages(kDiffuseStage0, label);
            ExpectStages({{1, TSS_COLOROP, row.operation},
                          {1, TSS_COLORARG1, TA_TEXTURE},
                          {1, TSS_COLORARG2, TA_CURRENT},
                          {1, TSS_TEXCOORDINDEX, 0},
                          {1, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE},
                          {2, TSS_COLOROP, TOP_DISABLE},
                          {2, TSS_ALPHAOP, TOP_DISABLE}},
                         label);
            // Stage 1 alpha is modulated by the factor when coloured and is otherwise passed
            // through by selecting CURRENT.
            if (colored)
                ExpectStages(
                    {{1, TSS_ALPHAOP, TOP_MODULATE}, {1, TSS_ALPHAARG1, TA_TFACTOR}, {1, TSS_ALPHAARG2, TA_CURRENT}},
                    label);
            else
                ExpectStages({{1, TSS_ALPHAOP, TOP_SELECTARG1}, {1, TSS_ALPHAARG1, TA_CURRENT}}, label);
            EXPECT_EQ(bound[0], DeviceTexture(0)) << label;
            EXPECT_EQ(bound[1], DeviceTexture(1)) << label;
        }
}

TEST_F(FixedFunctionEffectTest, ModulateTexturesBlendsEveryStageAndCutsAtEight)
{
    SetColor(true);
    // With three textures, stages 0 to 2 blend each texture over the current colour by its alpha
    // and pass the current alpha through. The coloured draw then uses stage 3 to modulate alpha by
    // the factor, and stage 4 is disabled.
    Draw(DPY_ShaderDef::kPresetModulateTextures, 3);
    for (uint32_t stage = 0; stage < 3; ++stage)
        ExpectStages(
            Stage(stage, TOP_BLENDTEXTUREALPHA, TA_TEXTURE, TA_CURRENT, TOP_SELECTARG2, TA_TEXTURE, TA_CURRENT),
            "three textures");
    ExpectStages({{3, TSS_ALPHAOP, TOP_MODULATE},
                  {3, TSS_ALPHAARG1, TA_TFACTOR},
                  {4, TSS_COLOROP, TOP_DISABLE},
                  {4, TSS_ALPHAOP, TOP_DISABLE}},
                 "three textures");
    EXPECT_EQ(bound[2], DeviceTexture(2));

    // Ten textures exceed the eight stages: every stage blends, and only the first eight textures
    // are bound.
    Draw(DPY_ShaderDef::kPresetModulateTextures, 10);
    for (uint32_t stage = 0; stage < 8; ++stage)
    {
        EXPECT_EQ((seen[{stage, TSS_COLOROP}]), uint32_t(TOP_BLENDTEXTUREALPHA)) << stage;
        EXPECT_EQ(bound[stage], DeviceTexture(int(stage))) << "the first eight of ten";
    }

    // With a single texture the preset falls back to the diffuse stage-0 layout.
    SetColor(false);
    Draw(DPY_ShaderDef::kPresetModulateTextures, 1);
    ExpectStages(kDiffuseStage0, "one texture draws as diffuse");
}

TEST_F(FixedFunctionEffectTest, EnvmapAndToonGenerateCoordinatesFromNormals)
{
    for (bool colored : {false, true})
    {
        SetColor(colored);
        const std::string label = colored ? " coloured" : "";
        // Envmap keeps the diffuse stage 0 and adds a stage 1 that adds the second texture. Its
        // coordinates are generated from the camera-space normal through a two-component
        // transform.
        Draw(DPY_ShaderDef::kPresetEnvmap, 2);
        ExpectStages(kDiffuseStage0, "envmap" + label);
        ExpectStages({{1, TSS_COLOROP, TOP_ADD},
                      {1, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACENORMAL},
                      {1, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2},
                      {2, TSS_ALPHAOP, colored ? uint32_t(TOP_MODULATE) : uint32_t(TOP_SELECTARG2)},
                      {3, TSS_COLOROP, TOP_DISABLE},
                      {3, TSS_ALPHAOP, TOP_DISABLE}},
                     "envmap" + label);
        // The sphere-map transform scales x by 0.5 and y by -0.5 and offsets both by 0.5, so a
        // normal component in -1..1 maps to 0..1 with v flipped: x = -1 gives 0, and y = 1 gives
        // 0.
        const Matrix sphere = device->TextureTransform(1);
        EXPECT_EQ(sphere.m[0][0], 0.5f);
        EXPECT_EQ(sphere.m[1][1], -0.5f);
        EXPECT_EQ(sphere.m[3][0], 0.5f) << "the offset of a three-coordinate normal";
        EXPECT_EQ(sphere.m[3][1], 0.5f);
        EXPECT_EQ(sphere.m[2][0], 0.0f);

        // Toon puts the normal-generated stage first: stage 0 adds its texture to diffuse, and
        // stage 1 modulates by the other texture. Stage 1 alpha comes from the factor when
        // coloured and from the texture otherwise.
        Draw(DPY_ShaderDef::kPresetToon, 2);
        ExpectStages(
            Stage(0, TOP_ADD, TA_TEXTURE, TA_DIFFUSE, TOP_SELECTARG1, TA_DIFFUSE, TA_DIFFUSE) +
                std::vector<StageValue>{{0, TSS_TEXCOORDINDEX, TSS_TCI_CAMERASPACENORMAL},
                                        {0, TSS_TEXTURETRANSFORMFLAGS, TTFF_COUNT2},
                                        {1, TSS_COLOROP, TOP_MODULATE},
                                        {1, TSS_ALPHAOP, colored ? uint32_t(TOP_MODULATE) : uint32_t(TOP_SELECTARG1)},
                                        {1, TSS_ALPHAARG1, colored ? uint32_t(TA_TFACTOR) : uint32_t(TA_TEXTURE)},
                                        {2, TSS_COLOROP, TOP_DISABLE}},
            "toon" + label);
        EXPECT_EQ(bound[0], DeviceTexture(1)) << "toon swaps its textures";
        EXPECT_EQ(bound[1], DeviceTexture(0));
        EXPECT_TRUE(device->LightEnabled(0)) << "light 0 back on after the draw";
        EXPECT_TRUE(DPY::Driver::InstancePointer()->GetLighting());
    }
}

TEST_F(FixedFunctionEffectTest, ToonTransformTakesTheDirectionsAtAxis)
{
    // No render target: the camera is the identity, mirrored in x.
    DPY::ShaderConstants constants;
    // The constant index is looked up by name in the dictionary rather than hard-coded.
    const int32_t index = DPY_ShaderConstantDictionary::InstancePointer()->GetIndex("vToonDirection");
    constants.SetConstant(index, {0.0f, 0.0f, 0.0f, 0.0f});
    constants.SetTexture(0, textures[0]);
    constants.SetTexture(1, textures[1]);
    RecordingStrategy strategy;
    handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetToon)
        .Render(strategy, FVF_XYZ | FVF_NORMAL, nullptr, &constants);
    // Direction (0, 0, 0): at = +z; camera-space x is world -x, so the normal (0, 0, 1) gives u = 1.
    const Matrix transform = device->TextureTransform(0);
    EXPECT_FLOAT_EQ(transform.m[2][0], 1.0f);
    EXPECT_FLOAT_EQ(transform.m[0][0], 0.0f);
    EXPECT_FLOAT_EQ(transform.m[1][1], 1.0f) << "v follows the up axis";
    EXPECT_FLOAT_EQ(transform.m[0][2], -1.0f) << "w = (az, 0, -ax) seen through the mirrored x";
}

TEST_F(FixedFunctionEffectTest, ConstColorUsesOnlyTheFactor)
{
    SetColor(true);
    // Constant colour takes no textures: stage 0 selects the texture factor for colour and alpha,
    // stage 1 is disabled, and colour vertex is left off in the driver.
    Draw(DPY_ShaderDef::kPresetConstColor, 0);
    ExpectStages(
        Stage(0, TOP_SELECTARG1, TA_TFACTOR, TA_TFACTOR, TOP_SELECTARG1, TA_TFACTOR, TA_TFACTOR) +
            std::vector<StageValue>{{1, TSS_COLOROP, TOP_DISABLE}, {1, TSS_TEXTURETRANSFORMFLAGS, TTFF_DISABLE}},
        "constcolor");
    EXPECT_EQ(factor, Color());
    EXPECT_FALSE(DPY::Driver::InstancePointer()->GetColorVertex());
}

TEST_F(FixedFunctionEffectTest, InterfacePickingRestoresEveryState)
{
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    // The driver is first put into non-default states, with no depth writes, comparison 4,
    // counter-clockwise culling and source-alpha blending, so the restore checks after the draw
    // cannot pass just by landing on defaults.
    driver.SetZWriteEnable(false);
    driver.SetZFunc(4);
    driver.SetCullMode(DPY::kCullCounterClockwise);
    driver.sourceBlend = DPY::kBlendSrcAlpha;
    driver.destinationBlend = DPY::kBlendInvSrcAlpha;
    driver.ApplyBlend();
    int32_t cullDuring = -1, funcDuring = -1;
    bool blendDuring = true;
    DPY::ShaderConstants constants;
    constants.SetTexture(0, textures[0]);
    RecordingStrategy strategy;
    // The callback records the states in force during the draw: culling off, comparison 1,
    // blending off, a fixed texture factor, and stage 1 taking its colour from the factor.
    strategy.onRender = [&]
    {
        cullDuring = driver.GetCullMode();
        funcDuring = driver.GetZFunc();
        blendDuring = device->State(RS_ALPHABLENDENABLE) != 0;
        factor = device->State(RS_TEXTUREFACTOR);
        seen[{1, TSS_COLORARG1}] = device->StageState(1, TSS_COLORARG1);
        bound[0] = device->StageTexture(0);
    };
    handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetInterfacePicking)
        .Render(strategy, FVF_XYZ, nullptr, &constants);
    EXPECT_EQ(cullDuring, DPY::kCullNone);
    EXPECT_EQ(funcDuring, 1);
    EXPECT_FALSE(blendDuring);
    EXPECT_EQ(factor, 0x000000FFu);
    EXPECT_EQ((seen[{1, TSS_COLORARG1}]), uint32_t(TA_TFACTOR));
    EXPECT_EQ(bound[0], DeviceTexture(0));

    // After Render, every driver value set above reads back, blending is enabled again on the
    // device, the texture factor is 0xFFFFFFFF, and stages 1 and 2 are disabled.
    EXPECT_EQ(driver.GetCullMode(), DPY::kCullCounterClockwise);
    EXPECT_EQ(driver.GetZFunc(), 4);
    EXPECT_FALSE(driver.GetZWriteEnable());
    EXPECT_TRUE(driver.GetZEnable());
    EXPECT_EQ(driver.sourceBlend, DPY::kBlendSrcAlpha);
    EXPECT_EQ(device->State(RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(device->State(RS_TEXTUREFACTOR), 0xFFFFFFFFu);
    EXPECT_EQ(device->StageState(1, TSS_COLOROP), uint32_t(TOP_DISABLE));
    EXPECT_EQ(device->StageState(2, TSS_ALPHAOP), uint32_t(TOP_DISABLE));
}

TEST_F(FixedFunctionEffectTest, TextureOffsetScrollsTheFirstStage)
{
    SetColor(false);
    DPY::ShaderConstants constants;
    const int32_t index = DPY_ShaderConstantDictionary::InstancePointer()->GetIndex("vTextureOffset");
    // An x offset of 0.25 is expected in row 2, column 0 of stage 0's texture transform, the
    // translation row for two-component coordinates, with the scale left at 1.
    constants.SetConstant(index, {0.25f, 0.0f, 0.0f, 0.0f});
    constants.SetTexture(0, textures[0]);
    RecordingStrategy strategy;
    handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetDiffuse).Render(strategy, FVF_XYZ, nullptr, &constants);
    EXPECT_EQ(device->StageState(0, TSS_TEXTURETRANSFORMFLAGS), uint32_t(TTFF_COUNT2));
    EXPECT_EQ(device->TextureTransform(0).m[2][0], 0.25f);
    EXPECT_EQ(device->TextureTransform(0).m[2][1], 0.0f);
    EXPECT_EQ(device->TextureTransform(0).m[0][0], 1.0f);

    // The effect also exposes constant descriptions, looked up by the same dictionary index and by
    // the global g_vDebug.
    const DPY_FixedFunctionEffectDefDx9& effect = handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetDiffuse);
    EXPECT_EQ(effect.GetConstantDesc(index)->firstRegister, 0);
    EXPECT_EQ(effect.GetConstantDesc(DPY::g_vDebug)->registerSet, 4);
}

TEST_F(FixedFunctionEffectTest, SkinnedFormatsBlendOnlyDuringTheDraw)
{
    uint32_t blend = 99, indexed = 99;
    RecordingStrategy strategy;
    strategy.onRender = [&]
    {
        blend = device->State(RS_VERTEXBLEND);
        indexed = device->State(RS_INDEXEDVERTEXBLENDENABLE);
    };
    // Two betas, the last one holding UBYTE4 indices, leave one blend weight; during the draw,
    // vertex blending is expected to use VBF_1WEIGHTS with indexed blending on.
    handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetNone)
        .Render(strategy, FVF_XYZB2 | FVF_LASTBETA_UBYTE4 | FVF_NORMAL, nullptr, nullptr);
    EXPECT_EQ(blend, uint32_t(VBF_1WEIGHTS)) << "two weights and packed indices: two bones";
    EXPECT_EQ(indexed, 1u);
    // After Render both blend states are back to off, so later draws are not skinned.
    EXPECT_EQ(device->State(RS_VERTEXBLEND), uint32_t(VBF_DISABLE));
    EXPECT_EQ(device->State(RS_INDEXEDVERTEXBLENDENABLE), 0u);
}
