/*
 * Checks how ShaderDefHandler builds shader definitions from .sha files: preset and culling words,
 * texture sections and their wrap and filter, shader parameters, the fallback when no file exists,
 * the search across data folders, the path check, factory choice by type word, and a Write/read
 * round trip. Each test writes a file with WriteShader and fetches it through Definition, which
 * asks the handler. The last test runs the game's own sample definitions through the same reading
 * path.
 */
#include "ShaderFixture.h"
#include "core/SYS/Option.h"
#include "support/LogCapture.h"

#include <map>

namespace
{
// Returns the handler's definition for the name; the handler may hand back a cached one, and an
// empty name gives null.
DPY_ShaderDef* Definition(const std::string& name)
{
    return DPY::ShaderDefHandler::InstancePointer()->Get(name);
}

// A kind of definition of its own, to see the factory map at work.
class TaggedDef : public DPY_ShaderDef
{
public:
    // The type word a file must give, exactly, for the registered factory to build this class.
    std::string GetTypeName() const override { return "TAGGED"; }
};
} // namespace

class ShaderDefTest : public ShaderDisplayTest
{
};

TEST_F(ShaderDefTest, WordsAreCaseSensitiveAndFallBack)
{
    struct Row
    {
        const char* preset;
        const char* culling;
        int32_t presetIndex;
        int32_t cullIndex;
    };
    // Exact lowercase words pick a preset and culling; other spellings fall back to kPresetNone
    // and culling 1, and leaving a line out gives those same defaults.
    const Row rows[] = {
        {"diffuse", "back", DPY_ShaderDef::kPresetDiffuse, 1},
        {"Diffuse", "Back", DPY_ShaderDef::kPresetNone, 1},
        {"interface_picking", "none", DPY_ShaderDef::kPresetInterfacePicking, 0},
        {"modulate2textures2X", "front", DPY_ShaderDef::kPresetModulate2Textures2X, 2},
        {"depthshadow", "sideways", DPY_ShaderDef::kPresetDepthShadow, 1},
        {"", "", DPY_ShaderDef::kPresetNone, 1},
    };
    int index = 0;
    for (const Row& row : rows)
    {
        // Each row uses a new name so the handler's cache cannot return an earlier row's
        // definition.
        const std::string name = "Words" + std::to_string(index++);
        std::string text = "[Shader]\nname = other\n";
        if (*row.preset)
            text += std::string("preset = ") + row.preset + "\n";
        if (*row.culling)
            text += std::string("culling = ") + row.culling + "\n";
        WriteShader(name, text);
        DPY_ShaderDef* definition = Definition(name);
        ASSERT_NE(definition, nullptr) << name;
        EXPECT_EQ(definition->preset, row.presetIndex) << row.preset;
        EXPECT_EQ(definition->culling, row.cullIndex) << row.culling;
        EXPECT_EQ(definition->name, name) << "the asked name wins over the file's";
    }
}

TEST_F(ShaderDefTest, TextureSectionsWithGapsFillOnlyTheirStages)
{
    DPY::TextureHandler& textures = *DPY::TextureHandler::InstancePointer();
    std::filesystem::copy_file(ZEPH_FIXTURES "/images/grey8.png", "Textures/fresh.png");
    // The count is 3, so sections 0 to 2 are looked at: section 1 is missing and section 3 is
    // ignored.
    WriteShader("Gaps", "[Shader]\nnNbrTextures = 3\n"
                        "[Texture0]\ntexture = fresh\nwrap = clamp\nfilter = minLinear|magLinear|mipLinear\n"
                        "[Texture2]\ntexture = fresh\n"
                        "[Texture3]\ntexture = fresh\n");
    DPY_ShaderDef* definition = Definition("Gaps");
    ASSERT_NE(definition, nullptr);
    const auto& samplers = definition->constants.Samplers();
    ASSERT_EQ(samplers.size(), 2u);
    EXPECT_EQ(samplers[0].stage, 0u);
    EXPECT_EQ(samplers[1].stage, 2u) << "stage 1 has no section, stage 3 lies beyond the count";
    ASSERT_NE(samplers[0].texture, nullptr);
    EXPECT_EQ(samplers[0].texture, samplers[1].texture) << "one cached texture";
    // The wrap and filter from [Texture0] are remembered by the texture because this read loaded
    // it; afterwards the handler's own defaults must be restored.
    EXPECT_EQ(samplers[0].texture->RememberedWrap(), 3u) << "loaded by this read with its wrap";
    EXPECT_EQ(samplers[0].texture->RememberedFilter(), 0x211u);
    EXPECT_EQ(textures.defaultWrap, 1u) << "the handler's defaults come back";
    EXPECT_EQ(textures.defaultFilter, DPY::kFilterBilinear);
}

TEST_F(ShaderDefTest, AHugeTextureCountReadsOnlyTheSectionsThere)
{
    std::filesystem::copy_file(ZEPH_FIXTURES "/images/grey8.png", "Textures/fresh.png");
    // The count is huge, so only sections actually present are matched: "Texture01" is not a name
    // any count produces, 2000000000 is not below the count, and -1 is never produced.
    WriteShader("Huge",
                "[Shader]\nnNbrTextures = 2000000000\n"
                "[Texture1]\ntexture = fresh\n[Texture01]\ntexture = fresh\n[Texture1999999999]\ntexture = fresh\n"
                "[Texture2000000000]\ntexture = fresh\n[Texture-1]\ntexture = fresh\n");
    DPY_ShaderDef* definition = Definition("Huge");
    ASSERT_NE(definition, nullptr);
    const auto& samplers = definition->constants.Samplers();
    ASSERT_EQ(samplers.size(), 2u) << "\"Texture01\" is not a name the count makes; 2000000000 is past it";
    EXPECT_EQ(samplers[0].stage, 1u);
    EXPECT_EQ(samplers[1].stage, 1999999999u);
}

TEST_F(ShaderDefTest, WrapAndFilterReachOnlyTexturesThisReadLoads)
{
    std::filesystem::copy_file(ZEPH_FIXTURES "/images/grey8.png", "Textures/old.png");
    // The texture is loaded before the definition is read, so the mirror wrap and point filter in
    // its section must not reach it; it keeps the defaults.
    DPY::AbstractTexture* old = DPY::TextureHandler::InstancePointer()->Get("old");
    ASSERT_NE(old, nullptr);
    WriteShader("Old", "[Shader]\nnNbrTextures = 1\n[Texture0]\ntexture = old\nwrap = mirror\nfilter = point\n");
    DPY_ShaderDef* definition = Definition("Old");
    ASSERT_EQ(definition->constants.Samplers().size(), 1u);
    EXPECT_EQ(definition->constants.Samplers()[0].texture, old);
    EXPECT_EQ(old->RememberedWrap(), 1u);
    EXPECT_EQ(old->RememberedFilter(), DPY::kFilterBilinear);
}

TEST_F(ShaderDefTest, ShaderParametersKeepNonNegativeIntegers)
{
    // Only non-negative integers and true/false words are kept, the latter as 1 and 0 in any case;
    // -1 and plain text are dropped.
    WriteShader("Params", "[Shader]\n[ShaderParameters]\nBright = 3\nDropped = -1\nOn = TRUE\nOff = false\n"
                          "Text = words\n");
    DPY_ShaderDef* definition = Definition("Params");
    const std::map<std::string, int32_t> expected = {{"Bright", 3}, {"Off", 0}, {"On", 1}};
    EXPECT_EQ(definition->shaderParameters, expected);
}

TEST_F(ShaderDefTest, NameWithoutFileIsADiffuseDefinitionOfTheTexture)
{
    std::filesystem::copy_file(ZEPH_FIXTURES "/images/grey8.png", "Textures/Crate.png");
    // There is no Crate.sha but there is a Crate texture, so the definition is a diffuse one with
    // that texture on stage 0, found again under the lowercase name.
    DPY_ShaderDef* definition = Definition("Crate");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->preset, DPY_ShaderDef::kPresetDiffuse);
    EXPECT_EQ(definition->culling, 1);
    EXPECT_TRUE(definition->effect.empty());
    ASSERT_EQ(definition->constants.Samplers().size(), 1u);
    EXPECT_EQ(definition->constants.Samplers()[0].texture, DPY::TextureHandler::InstancePointer()->Get("crate"));

    // Without a file or a texture the name still yields a diffuse definition with no samplers;
    // only the empty name yields null.
    DPY_ShaderDef* nothing = Definition("NoSuchThing");
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(nothing->preset, DPY_ShaderDef::kPresetDiffuse);
    EXPECT_TRUE(nothing->constants.Samplers().empty());
    EXPECT_EQ(Definition(""), nullptr);
}

TEST_F(ShaderDefTest, FileWithoutShaderSectionFallsToTheNextFolder)
{
    // The first folder's Layered.sha has no [Shader] section, so the definition comes from the
    // second folder, while FindShaderFile still reports the first folder's path.
    std::filesystem::create_directories("More/Shaders");
    DPY::TextureHandler::InstancePointer()->AddDirectory("More");
    WriteShader("Layered", "[Other]\npreset = toon\n");
    std::ofstream("More/Shaders/Layered.sha") << "[Shader]\npreset = envmap\n";
    EXPECT_EQ(Definition("Layered")->preset, DPY_ShaderDef::kPresetEnvmap);
    EXPECT_EQ(DPY::ShaderDefHandler::InstancePointer()->FindShaderFile("Layered"), "Textures/Shaders/Layered.sha");
    EXPECT_EQ(Definition("LAYERED"), Definition("Layered")) << "the cache ignores case";
}

TEST_F(ShaderDefTest, NamesLeavingTheDataFolderReadNothing)
{
    // A name that climbs out of the data folder must read nothing: the result is the default
    // diffuse definition and an error is logged.
    ZephTest::LogCapture log(SYS::Error);
    std::ofstream("../outside.sha") << "[Shader]\npreset = toon\n";
    DPY_ShaderDef* definition = Definition("../../../outside");
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->preset, DPY_ShaderDef::kPresetDiffuse);
    EXPECT_FALSE(log.lines.empty());
    std::filesystem::remove("../outside.sha");
}

TEST_F(ShaderDefTest, TypeChoosesTheFactory)
{
    DPY::ShaderDefHandler& definitions = *DPY::ShaderDefHandler::InstancePointer();
    // The factory is unregistered at the end so later tests do not build TaggedDef.
    definitions.RegisterFactory("TAGGED", std::make_unique<DPY::ShaderDefNewFactory<TaggedDef>>());
    WriteShader("Tagged", "[Shader]\ntype = TAGGED\n");
    WriteShader("Lower", "[Shader]\ntype = tagged\n");
    EXPECT_NE(dynamic_cast<TaggedDef*>(Definition("Tagged")), nullptr);
    EXPECT_EQ(dynamic_cast<TaggedDef*>(Definition("Lower")), nullptr) << "type words compare exactly";
    definitions.UnregisterFactory("TAGGED");
}

TEST_F(ShaderDefTest, WriteGivesWhatReadTakesBack)
{
    DPY_ShaderDef written(DPY_ShaderDef::kPresetToon);
    written.effect = "Water:Ocean";
    written.culling = 0;
    written.constants.SetTexture(0, MakeTexture("grass"));
    {
        // The option scope closes the written file before it is read back through the handler.
        SYS_Option option;
        ASSERT_TRUE(option.Open("Textures/Shaders/Written.sha", SYS::kOptionCreate));
        ASSERT_TRUE(written.Write(option));
    }
    DPY_ShaderDef* read = Definition("Written");
    EXPECT_EQ(read->preset, DPY_ShaderDef::kPresetToon);
    EXPECT_EQ(read->effect, "Water:Ocean");
    EXPECT_EQ(read->culling, 0);
}

TEST_F(ShaderDefTest, SampleGameDefinitionsRead)
{
    // Replaces the test folder with the game's sample textures and definitions.
    std::filesystem::remove_all("Textures");
    std::filesystem::copy(ZEPH_DATA "/Models/Textures", "Textures", std::filesystem::copy_options::recursive);
    struct Row
    {
        const char* name;
        int32_t preset;
        int32_t culling;
        size_t textures;
    };
    const Row rows[] = {
        {"Picking", DPY_ShaderDef::kPresetConstColor, 1, 0},
        {"Highlight", DPY_ShaderDef::kPresetAdd2Textures, 1, 2},
        {"DepthShadow", DPY_ShaderDef::kPresetDepthShadow, 0, 0},
        {"Rock", DPY_ShaderDef::kPresetDiffuse, 1, 1},
        {"RockGlass", DPY_ShaderDef::kPresetModulate2Textures, 1, 2},
        {"DebugSnow", DPY_ShaderDef::kPresetDiffuse, 0, 1},
    };
    for (const Row& row : rows)
    {
        DPY_ShaderDef* definition = Definition(row.name);
        ASSERT_NE(definition, nullptr) << row.name;
        EXPECT_EQ(definition->preset, row.preset) << row.name;
        EXPECT_EQ(definition->culling, row.culling) << row.name;
        ASSERT_EQ(definition->constants.Samplers().size(), row.textures) << row.name;
        for (const auto& sampler : definition->constants.Samplers())
            EXPECT_NE(sampler.texture, nullptr) << row.name << " stage " << sampler.stage;
    }
    // The DepthShadow definition also names a programmable effect.
    EXPECT_EQ(Definition("DepthShadow")->effect, "DepthShadow");
}
