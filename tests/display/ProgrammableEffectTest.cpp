/*
 * Checks how a programmable effect loads from a "file:technique" name on a device with ps_3_0 and
 * vs_2_0. It covers which shader profiles get linked, and that skinned vertex shaders wait until
 * the first Render. It checks how the pixel and vertex constant tables merge, and that material
 * values and given values reach only the shader that declares them while globals come from global
 * storage. It also checks that the shader handler shares one effect per name and falls back to a
 * fixed-function effect when loading fails. SetUp adds two in-memory sources: an empty one that
 * only includes the global header, and the material.
 */
#include "display/ProgrammableEffect.h"

#include "ShaderFixture.h"
#include "display/FixedFunctionEffect.h"
#include "platform/gpu/Machine.h"
#include "platform/gpu/Shader.h"

namespace
{
// A material on the built-in transform: g_cTint reaches only the pixel shader, g_vBend only the
// vertex shader, and the texture only the pixel shader's sampler 0.
const char* const kMaterial = R"(#include "DPY_DX9.fxh"
float4 g_cTint;
float4 g_vBend;
sampler2D g_Texture : register(s0);

void MaterialVS(float4 clipPosition : r_ClipPosition, out float4 position : POSITION, out float4 bend : TEXCOORD0)
{
    position = clipPosition;
    bend = g_vBend;
}

float4 MaterialPS(float4 bend : TEXCOORD0) : COLOR
{
    return g_cTint * tex2D(g_Texture, bend.xy) + g_cConstColor;
}

vertexfragment Material_vs_1_1_ps_2_0 = compile_fragment vs_1_1 MaterialVS();
pixelfragment Material_ps_2_0 = compile_fragment ps_2_0 MaterialPS();
)";
} // namespace

// A ps_3_0 and vs_2_0 device.
class ProgrammableEffectTest : public ShaderDisplayTest
{
protected:
    // Raises the HAL device's caps so the tests run against a ps_3_0 / vs_2_0 device; the first
    // test asserts the levels the API then reports.
    void ShapeMachine(GPU::Machine& shaped) override
    {
        GPU::Caps& caps = shaped.devices[GPU::DEVTYPE_HAL];
        caps.PixelShaderVersion = GPU::PixelShaderVersion(3, 0);
        caps.VertexShaderVersion = GPU::VertexShaderVersion(2, 0);
    }

    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        // Sources are keyed by file name; "Empty.fx" defines no fragment or function of its own,
        // so only built-in techniques such as Error can load from it.
        handler->context.sources["Empty.fx"] = "#include \"DPY_DX9.fxh\"\n";
        handler->context.sources["Material.fx"] = kMaterial;
    }
};

TEST_F(ProgrammableEffectTest, ErrorTechniqueLinksTheBuiltInErrorShaders)
{
    // These preconditions make the profile checks below mean a fallback to the built-in shaders,
    // not a device that caps the profile.
    ASSERT_EQ(DPY_Api::InstancePointer()->PixelShaderLevel(), 6);
    ASSERT_EQ(DPY_Api::InstancePointer()->VertexShaderLevel(), 2);
    DPY_ProgrammableEffectDefDx9 effect;
    ASSERT_TRUE(effect.Load(handler->context, "Empty:Error"));
    EXPECT_EQ(effect.name, "Empty:Error");
    ASSERT_NE(effect.PixelShader().shader, nullptr);
    // The device supports ps_3_0, but the empty source has no Error_ps_3_0, so the loader links
    // the built-in ps_2_0 error shader.
    EXPECT_EQ(effect.PixelShader().shader->Code().profile, "ps_2_0") << "no Error_ps_3_0";
    ASSERT_NE(effect.VertexShader(0).shader, nullptr);
    EXPECT_EQ(effect.VertexShader(0).shader->Code().profile, "vs_1_1") << "no Error_vs_2_0_ps_2_0";
    // After Load only the unskinned vertex shader (index 0) exists; every slot from 1 to kMaxBones
    // stays empty until a draw asks for it.
    for (int bones = 1; bones <= DPY_ProgrammableEffectDefDx9::kMaxBones; ++bones)
        EXPECT_EQ(effect.VertexShader(bones).shader, nullptr) << "linked at the first draw: " << bones;

    RecordingStrategy strategy;
    // FVF_XYZB2 carries two blend weights, which the test expects to mean three bones, so this
    // Render must link VertexShader(3); RecordingStrategy records which pass indices ran, here
    // only pass 0.
    effect.Render(strategy, GPU::FVF_XYZB2 | GPU::FVF_NORMAL, nullptr, nullptr);
    EXPECT_EQ(strategy.passes, std::vector<int32_t>{0});
    ASSERT_NE(effect.VertexShader(3).shader, nullptr) << "two weights: three bones";
    EXPECT_NE(effect.VertexShader(3).shader->Code().FindConstant("g_mWorldViewMatrixArray"), nullptr);
}

TEST_F(ProgrammableEffectTest, LoadFailsWithoutFileOrShaders)
{
    struct Row
    {
        const char* name;
        const char* why;
    };
    // One row has no file at all; the other has a file but a technique that names neither a
    // fragment nor a function.
    const Row rows[] = {{"Missing:Error", "no such file"}, {"Empty:Nothing", "no fragment or function"}};
    for (const Row& row : rows)
    {
        DPY_ProgrammableEffectDefDx9 effect;
        EXPECT_FALSE(effect.Load(handler->context, row.name)) << row.why;
        // A failed Load leaves name empty, so name is set only on success.
        EXPECT_EQ(effect.name, "") << row.why;
    }
}

TEST_F(ProgrammableEffectTest, ConstantTablesMergeAndMaterialsReachOnlyTheirShaders)
{
    DPY_ProgrammableEffectDefDx9 effect;
    ASSERT_TRUE(effect.Load(handler->context, "Material"));
    DPY_ShaderConstantDictionary& dictionary = DPY_ShaderConstantDictionary::Instance();
    // Material constants get dictionary indices at or past kGlobalConstantCount because globals
    // are numbered first; the indices are read before the dictionary is released.
    const int32_t tint = dictionary.FindIndex("g_cTint"), bend = dictionary.FindIndex("g_vBend");
    DPY_ShaderConstantDictionary::Release();
    ASSERT_GE(tint, DPY::kGlobalConstantCount);
    ASSERT_GE(bend, DPY::kGlobalConstantCount);

    // Merged maps a dictionary index to a record whose positions[0] is read as the pixel-shader
    // register and positions[1] as the vertex-shader register, with -1 where that shader does not
    // use the constant.
    const auto& floats = effect.Merged(GPU::REGSET_FLOAT4);
    EXPECT_EQ(floats.count(DPY::g_cConstColor), 0u) << "globals are uploaded apart";
    ASSERT_EQ(floats.count(tint), 1u);
    ASSERT_EQ(floats.count(bend), 1u);
    EXPECT_GE(floats.at(tint).positions[0], 0);
    EXPECT_EQ(floats.at(tint).positions[1], -1);
    EXPECT_EQ(floats.at(bend).positions[0], -1);
    EXPECT_GE(floats.at(bend).positions[1], 0);
    // The two material constants get slots 0 and 1 in either order, so their sum must be 1.
    EXPECT_EQ(floats.at(tint).slot + floats.at(bend).slot, 1) << "slots numbered in order of appearance";
    const DPY::ConstantDescriptor* described = effect.GetConstantDesc(bend);
    EXPECT_EQ(described->registerSet, GPU::REGSET_FLOAT4);
    // Globals have no descriptor of their own and share the kUnusedConstant sentinel.
    EXPECT_EQ(effect.GetConstantDesc(DPY::g_cConstColor), &DPY_EffectDefDx9_ABC::kUnusedConstant);
    ASSERT_EQ(effect.Merged(GPU::REGSET_SAMPLER).count(0), 1u);

    // The global colour is set in global storage, while the definition tries to give 9s for it
    // below; the upload must carry the global's value.
    DPY_ShaderGlobalConstantStorage::Instance().SetFloat4(DPY::g_cConstColor, 0.25f, 0.5f, 0.75f, 1.0f);
    DPY_ShaderGlobalConstantStorage::Release();
    DPY_ShaderDef definition;
    // Tint comes from the definition's constants and bend from the per-call constants, so both
    // sources of values are exercised in one Render.
    definition.constants.SetConstant(tint, {1, 2, 3, 4});
    definition.constants.SetConstant(DPY::g_cConstColor, {9, 9, 9, 9});
    DPY::ShaderConstants given;
    given.SetConstant(bend, {5, 6, 7, 8});
    RecordingStrategy strategy;
    effect.Render(strategy, GPU::FVF_XYZ | GPU::FVF_NORMAL, &definition, &given);

    // Each register holds four floats, so position 2 covers floats 8 to 11 of the upload buffer.
    const auto registerOf = [](const std::vector<float>& uploads, int32_t position)
    { return std::vector<float>(uploads.begin() + position * 4, uploads.begin() + position * 4 + 4); };
    EXPECT_EQ(registerOf(effect.PixelUploads(), floats.at(tint).positions[0]), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(registerOf(effect.VertexUploads(), floats.at(bend).positions[1]), (std::vector<float>{5, 6, 7, 8}));
    const GPU::ShaderConstant* color = effect.PixelShader().shader->Code().FindConstant("g_cConstColor");
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(registerOf(effect.PixelUploads(), int32_t(color->registerIndex)),
              (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}))
        << "the global's value, never the material's";
    EXPECT_FALSE(CallsNamed("SetPixelShaderConstantF").empty());
    EXPECT_FALSE(CallsNamed("SetVertexShaderConstantF").empty());
}

TEST_F(ProgrammableEffectTest, HandlerCachesLoadedEffectsAndFallsBack)
{
    WriteShader("Stone", "[Shader]\neffect = Material\npreset = toon\n");
    WriteShader("Rock", "[Shader]\neffect = Material\n");
    WriteShader("Broken", "[Shader]\neffect = Missing:Error\npreset = toon\n");
    // Stone and Rock name the same effect; Broken names a file that does not exist but asks for
    // the toon preset.
    DPY_Shader* stone = handler->CreateShader("Stone");
    DPY_Shader* rock = handler->CreateShader("Rock");
    DPY_Shader* broken = handler->CreateShader("Broken");
    ASSERT_TRUE(stone && rock && broken);
    EXPECT_NE(dynamic_cast<DPY_ProgrammableEffectDefDx9*>(stone->effect), nullptr);
    EXPECT_EQ(stone->effect, rock->effect) << "one effect per name";
    // A failed programmable load falls back to the fixed-function effect for the definition's
    // preset, and the failed name is not cached.
    EXPECT_EQ(broken->effect, &handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetToon));
    EXPECT_EQ(handler->context.effects.count("Missing:Error"), 0u);
    // The test owns the shaders the handler created and deletes them.
    delete stone;
    delete rock;
    delete broken;
}
