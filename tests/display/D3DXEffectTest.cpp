/*
 * Tests the D3DX_EFFECT shader definitions and the effect built from them. Definitions read
 * numbered technique and pass sections with gaps and parameter lists, and Write produces text that
 * reads back the same. At render time each pass takes its own parameter values and a row of the
 * multipass mask. Definitions naming one effect share it. The fixture registers the Three.fx
 * source with the handler and writes the definitions before each test. It clears the static
 * maxPasses both before and after, so a limit set in one test never reaches another.
 */
#include "display/D3DXEffect.h"

#include "ShaderFixture.h"
#include "core/SYS/Option.h"
#include "display/FixedFunctionEffect.h"
#include "platform/gpu/Effect.h"

namespace
{
// Three passes drawing the tint under the multipass mask.
const char* const kThreePasses = R"(#include "DPY_DX9.fxh"
float4 g_cTint;
float g_fScale = 1;
float4 ThreeVS(float4 position : POSITION) : POSITION
{
    return mul(position, g_mWorldViewProjection) * g_fScale;
}
float4 ThreePS() : COLOR
{
    return g_cTint * g_MultipassMask;
}
technique Three
{
    pass A { VertexShader = compile vs_1_1 ThreeVS(); PixelShader = compile ps_2_0 ThreePS(); }
    pass B { VertexShader = compile vs_1_1 ThreeVS(); PixelShader = compile ps_2_0 ThreePS(); }
    pass C { VertexShader = compile vs_1_1 ThreeVS(); PixelShader = compile ps_2_0 ThreePS(); }
}
)";

// Passes 0, 1 and 3 (a gap at 2); the tint only in pass 1; a float list with a gap.
const char* const kTinted = R"([TECHNIQUE0]
Name = Three
[TECHNIQUE0/PASS0]
Name = A
floatName0 = a
floatValue0 = 0.5
floatName1 = b
floatName3 = c
floatValue3 = 3
Texture0 = NoTexture
[TECHNIQUE0/PASS1]
Name = B
float4Name0 = g_cTint
float4Value0 = 1 2 3 4
[TECHNIQUE0/PASS3]
Name = C
[Shader]
type = D3DX_EFFECT
effect = Three
preset = toon
)";

// Pass 12 lies past the scan's end; technique 1 is a gap before technique 2.
const char* const kFar = R"([TECHNIQUE0]
[TECHNIQUE0/PASS0]
[TECHNIQUE0/PASS12]
[TECHNIQUE2]
Name = Far
[Shader]
type = D3DX_EFFECT
effect = Three
)";
} // namespace

class D3DXEffectTest : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        // The source is served from the handler's context rather than from disk under this name.
        handler->context.sources["Three.fx"] = kThreePasses;
        WriteShader("Tinted", kTinted);
        WriteShader("Far", kFar);
        // With 0 every pass of the effect is drawn; a test sets 1 below to limit the draw to pass
        // 0.
        DPY::D3DXEffect::maxPasses = 0;
    }
    void TearDown() override
    {
        DPY::D3DXEffect::maxPasses = 0;
        ShaderDisplayTest::TearDown();
    }

    static DPY::ShaderDef_D3DXEffect* Definition(const std::string& name)
    {
        // Null when no definition has that name, and also when the named one is not of the D3DX
        // effect type.
        return dynamic_cast<DPY::ShaderDef_D3DXEffect*>(DPY::ShaderDefHandler::InstancePointer()->Get(name));
    }
};

TEST_F(D3DXEffectTest, SectionsWithGapsAndLists)
{
    DPY::ShaderDef_D3DXEffect* tinted = Definition("Tinted");
    ASSERT_NE(tinted, nullptr) << "made by the D3DX_EFFECT factory";
    EXPECT_EQ(tinted->preset, DPY_ShaderDef::kPresetToon) << "the common sections follow";
    ASSERT_EQ(tinted->techniques.size(), 1u);
    EXPECT_EQ(tinted->techniques[0].name, "Three");
    const auto& passes = tinted->techniques[0].passes;
    // Passes 0, 1 and 3 are read, so the third entry is the section numbered 3, whose name is C.
    ASSERT_EQ(passes.size(), 3u) << "the gap at 2 is skipped";
    EXPECT_EQ(passes[2].name, "C");
    const auto& floats = passes[0].parameters[0];
    // Entries 0 and 1 are read and entry 2 has no name, so the scan ends there and c at entry 3 is
    // never read.
    EXPECT_EQ(floats.size(), 2u) << "the list stops at the first missing name";
    EXPECT_EQ(floats.at("a"), std::vector<float>{0.5f});
    EXPECT_EQ(floats.at("b"), std::vector<float>{0.0f}) << "a missing value is zero";
    EXPECT_TRUE(passes[0].textures.empty()) << "NoTexture loads nothing";
    // The float4 tint sits in the list at index 3 of pass 1's parameters, while plain floats sit
    // at index 0.
    EXPECT_EQ(passes[1].parameters[3].at("g_cTint"), (std::vector<float>{1, 2, 3, 4}));

    DPY::ShaderDef_D3DXEffect* far = Definition("Far");
    ASSERT_NE(far, nullptr);
    // A missing technique does not end the technique scan as a missing float name ends a list:
    // technique 2 is still read.
    ASSERT_EQ(far->techniques.size(), 2u) << "technique 1 is a gap";
    EXPECT_EQ(far->techniques[0].passes.size(), 1u) << "the pass scan stops at 11";
    EXPECT_EQ(far->techniques[1].name, "Far");
}

TEST_F(D3DXEffectTest, WriteGivesWhatReadTakesBack)
{
    DPY::ShaderDef_D3DXEffect* tinted = Definition("Tinted");
    ASSERT_NE(tinted, nullptr);
    // Pass 0 gets one null texture entry before writing.
    tinted->techniques[0].passes[0].textures = {nullptr};
    {
        // The inner scope ends the option's lifetime before the definition is read back under the
        // name Written.
        SYS_Option option;
        ASSERT_TRUE(option.Open("Textures/Shaders/Written.sha", SYS::kOptionCreate));
        ASSERT_TRUE(tinted->Write(option));
    }
    DPY::ShaderDef_D3DXEffect* read = Definition("Written");
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetTypeName(), "D3DX_EFFECT");
    EXPECT_EQ(read->effect, "Three");
    ASSERT_EQ(read->techniques.size(), 1u);
    const auto& passes = read->techniques[0].passes;
    // The gap is not written, so the read passes are numbered 0 to 2 and the last is still named
    // C.
    ASSERT_EQ(passes.size(), 3u) << "written densely";
    EXPECT_EQ(passes[2].name, "C");
    EXPECT_EQ(passes[0].parameters[0], tinted->techniques[0].passes[0].parameters[0]);
    EXPECT_EQ(passes[1].parameters[3].at("g_cTint"), (std::vector<float>{1, 2, 3, 4}));
}

TEST_F(D3DXEffectTest, PassesTakeTheirValuesAndMaskRows)
{
    DPY_Shader* shader = handler->CreateShader("Tinted");
    ASSERT_NE(shader, nullptr);
    auto* effect = dynamic_cast<DPY::D3DXEffect*>(shader->effect);
    ASSERT_NE(effect, nullptr) << "the effect loaded";
    EXPECT_TRUE(effect->IsD3DXEffect());
    // Three.fx declares no constant colour, so its lookup gives the shared unused-constant marker.
    EXPECT_EQ(effect->GetConstantDesc(DPY::g_cConstColor), &DPY_EffectDefDx9_ABC::kUnusedConstant);
    ASSERT_EQ(effect->MaterialParameters().size(), 1u) << "only the tint is in a pass";
    // One tint value of four floats per pass, in pass order: pass 0 zeros, pass 1 the 1 2 3 4 from
    // its section, pass 2 zeros. 3 × 4 = 12.
    EXPECT_EQ(effect->MaterialParameters()[0].values, (std::vector<float>{0, 0, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0}));
    std::vector<int32_t> globals;
    for (const DPY::D3DXEffect::GlobalParameter& global : effect->GlobalParameters())
        globals.push_back(global.index);
    // The mask changes per pass, so it is kept out of the globals while every other header global
    // is listed.
    EXPECT_EQ(globals.size(), size_t(DPY::kGlobalConstantCount - 1)) << "every header global but the mask";
    EXPECT_EQ(std::count(globals.begin(), globals.end(), DPY::g_MultipassMask), 0);

    GPU::Effect& d3dx = *effect->Effect();
    std::vector<std::vector<float>> tints, masks;
    RecordingStrategy strategy;
    // Runs during each pass's draw, so the values read are the ones that pass was given.
    strategy.onRender = [&]
    {
        float tint[4] = {}, mask[4] = {};
        d3dx.GetFloatArray(d3dx.GetParameterByName("g_cTint"), tint, 4);
        d3dx.GetFloatArray(d3dx.GetParameterByName("g_MultipassMask"), mask, 4);
        tints.emplace_back(tint, tint + 4);
        masks.emplace_back(mask, mask + 4);
    };
    effect->Render(strategy, GPU::FVF_XYZ, nullptr, nullptr);
    EXPECT_EQ(strategy.passes, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(tints[1], (std::vector<float>{1, 2, 3, 4}));
    // The third pass has no tint in its section, so the zero stored for it is set rather than pass
    // 1's tint left in place.
    EXPECT_EQ(tints[2], (std::vector<float>{0, 0, 0, 0}));
    // Pass 2 gets the mask row with its one at index 2.
    EXPECT_EQ(masks[2], (std::vector<float>{0, 0, 1, 0}));
    const std::array<float, 4> wrapped = {1, 0, 0, 0};
    EXPECT_EQ(DPY::D3DXEffect::MaskRow(12), wrapped) << "pass 12 starts the rows again";

    // With a limit of 1, only pass 0 is drawn, though the effect and the definition both have
    // three.
    DPY::D3DXEffect::maxPasses = 1;
    strategy.passes.clear();
    effect->Render(strategy, GPU::FVF_XYZ, nullptr, nullptr);
    EXPECT_EQ(strategy.passes, std::vector<int32_t>{0});
    delete shader;
}

TEST_F(D3DXEffectTest, DefinitionPassesLimitTheDrawAndOneEffectIsShared)
{
    // Two technique sections with passes 0 and 1, naming the same Three effect.
    WriteShader("Two", "[TECHNIQUE0]\n[TECHNIQUE0/PASS0]\n[TECHNIQUE0/PASS1]\n[Shader]\ntype = D3DX_EFFECT\n"
                       "effect = Three\n");
    // No technique sections, and an effect name that Three.fx does not match.
    WriteShader("None", "[Shader]\ntype = D3DX_EFFECT\neffect = Three:Other\npreset = toon\n");
    DPY_Shader* two = handler->CreateShader("Two");
    DPY_Shader* tinted = handler->CreateShader("Tinted");
    DPY_Shader* none = handler->CreateShader("None");
    ASSERT_TRUE(two && tinted && none);
    // Two is created first, so its definition is the one that set up the shared effect.
    EXPECT_EQ(two->effect, tinted->effect) << "the first definition decides";
    RecordingStrategy strategy;
    two->effect->Render(strategy, GPU::FVF_XYZ, nullptr, nullptr);
    EXPECT_EQ(strategy.passes, (std::vector<int32_t>{0, 1})) << "three passes, two in the definition";
    // Without technique sections the shader falls back to the fixed-function effect of its toon
    // preset.
    EXPECT_EQ(none->effect, &handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetToon))
        << "no technique sections: the preset's effect";
    delete two;
    delete tinted;
    delete none;
}
