/*
 * Exercises the shader handler over the null display: how effect names split into file and
 * technique, which effect a shader definition is given, how cached effects are reloaded under new
 * techniques, the macro array a compile receives, the override shader that redirects constants,
 * the cull mode a shader sets while it draws, and where fragment linkers find their sources.
 * ScriptedEffect replaces compilation with a record of each load; tests put it straight into
 * handler->context.effects, so the handler's lookups and reloads reach it without any file. Every
 * test runs in the fixture's fresh data folder, so files written there vanish with it.
 */
#include "ShaderFixture.h"
#include "core/SYS/Paths.h"
#include "display/FixedFunctionEffect.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/FragmentLinker.h"

namespace
{
// An effect that records its loads and fails names starting with "bad".
class ScriptedEffect : public DPY_EffectDefDx9_ABC
{
public:
    // Any index gives the same descriptor, so the effect reports no constants of its own to
    // whoever asks.
    const DPY::ConstantDescriptor* GetConstantDesc(int32_t) const override { return &kUnusedConstant; }
    // Draws exactly one pass, numbered 0, whatever technique, definition or constants it gets, so
    // a RecordingStrategy sees the device state during that single pass.
    void Render(DPY::RenderStrategy& strategy, uint32_t, const DPY_ShaderDef*, const DPY::ShaderConstants*) override
    {
        strategy.Render(0);
    }
    // Each load builds the context's macros as a real compile would, letting tests check both
    // which names were loaded and what macro array a compile would see.
    bool Load(DPY_EffectCompileContext& context, const std::string& effectName) override
    {
        loads.push_back(effectName);
        context.BuildMacros();
        macroCount = context.Macros().size();
        // rfind with position 0 returns 0 only when the name starts with "bad"; any other result,
        // npos included, counts as success, so "bad:one" fails while "Water:WaterX" loads.
        return effectName.rfind("bad", 0) != 0;
    }

    std::vector<std::string> loads;
    // Size of Macros() after the latest load, terminator included.
    size_t macroCount = 0;
};

} // namespace

class ShaderHandlerTest : public ShaderDisplayTest
{
};

// SplitName cuts at the last colon: what precedes it plus ".fx" is the file and what follows is
// the technique; with no colon the whole name serves for both.
TEST_F(ShaderHandlerTest, SplitNameTakesTheLastColon)
{
    struct Row
    {
        const char* name;
        const char* file;
        const char* technique;
    };
    // The ":x" row shows an empty file part still gets ".fx", and "a:b:c" keeps the earlier colon
    // inside the file name.
    const Row rows[] = {{"water:ocean", "water.fx", "ocean"},
                        {"water", "water.fx", "water"},
                        {"a:b:c", "a:b.fx", "c"},
                        {":x", ".fx", "x"}};
    for (const Row& row : rows)
    {
        std::string file, technique;
        DPY_EffectDefDx9_ABC::SplitName(row.name, file, technique);
        EXPECT_EQ(file, row.file) << row.name;
        EXPECT_EQ(technique, row.technique) << row.name;
    }
}

// GetEffect hands back the cached programmable effect only when the fragment pool exists, the
// pixel shader level is high enough, a name is given and that name is cached; every other row
// falls back to the fixed-function effect for the definition's preset.
TEST_F(ShaderHandlerTest, EffectChoiceByLevelNameAndPool)
{
    auto* water = new ScriptedEffect;
    handler->context.effects["Water"] = water;
    DPY_ShaderDef definition(DPY_ShaderDef::kPresetToon);
    // The expected fallback for this definition's toon preset, taken from the context so the test
    // compares addresses.
    DPY_EffectDefDx9_ABC* toon = &handler->context.FixedFunctionEffect(DPY_ShaderDef::kPresetToon);

    struct Row
    {
        bool pool;
        int32_t level;
        const char* name;
        bool programmable;
    };
    const Row rows[] = {
        {false, 5, "Water", false}, // no built-in fragments
        {true, 4, "Water", false},  // below ps_2_0
        {true, 5, "", false},       // no effect named
        {true, 5, "Water", true},   // the cached effect
        {true, 6, "Lake", false},   // nothing cached under the name
    };
    DPY_Api& api = *DPY_Api::InstancePointer();
    // Saved so each row can remove the pool and the test can put it back before the fixture tears
    // down.
    GPU::FragmentBuffer* const pool = handler->context.fragmentPool;
    ASSERT_NE(pool, nullptr) << "the built-in sources compile";
    for (const Row& row : rows)
    {
        handler->context.fragmentPool = row.pool ? pool : nullptr;
        api.SetPixelShaderLevel(row.level);
        DPY_EffectDefDx9_ABC* effect = handler->GetEffect(row.name, &definition);
        EXPECT_EQ(effect, row.programmable ? static_cast<DPY_EffectDefDx9_ABC*>(water) : toon)
            << row.pool << " " << row.level << " " << row.name;
    }
    handler->context.fragmentPool = pool;
    // Even with no name and no definition a non-null effect comes back.
    EXPECT_NE(handler->GetEffect("", nullptr), nullptr) << "never null";
}

// Shaders sharing a preset get the same fixed-function effect object, even the one naming "Water",
// which no test step has cached here; a different preset gets a different object, and null or
// empty input yields no shader.
TEST_F(ShaderHandlerTest, DefinitionsOfOnePresetShareItsEffect)
{
    WriteShader("A", "[Shader]\npreset = envmap\neffect = Water\n");
    WriteShader("B", "[Shader]\npreset = envmap\n");
    WriteShader("C", "[Shader]\npreset = toon\n");
    DPY_Shader* a = handler->CreateShader("A");
    DPY_Shader* b = handler->CreateShaderFromString("B");
    DPY_Shader* c = handler->CreateShader("C");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->effect, b->effect);
    EXPECT_NE(a->effect, c->effect);
    auto* fixed = dynamic_cast<DPY_FixedFunctionEffectDefDx9*>(a->effect);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->preset, DPY_ShaderDef::kPresetEnvmap);
    EXPECT_EQ(handler->CreateShader(nullptr), nullptr);
    EXPECT_EQ(handler->CreateShader(""), nullptr);
    EXPECT_EQ(handler->CreateShaderFromString(""), nullptr);
    EXPECT_EQ(handler->CreateShaderFromDef(nullptr), nullptr);
    // The created shaders are deleted by the caller.
    delete a;
    delete b;
    delete c;
}

// SwitchTechniques reloads every cached effect as key, colon, key and suffix, e.g. key "Water"
// with "X" gives "Water:WaterX"; the effect's name takes that value while the map key is
// unchanged.
TEST_F(ShaderHandlerTest, SwitchTechniquesReloadsEveryCachedEffect)
{
    auto* water = new ScriptedEffect;
    auto* sky = new ScriptedEffect;
    water->name = "Water";
    handler->context.effects["Water"] = water;
    handler->context.effects["Sky"] = sky;
    // handler->macros is what the context's BuildMacros reads inside each Load.
    handler->macros["ENABLE_SHADOW"] = "1";
    handler->SwitchTechniques("X");
    EXPECT_EQ(water->loads, std::vector<std::string>{"Water:WaterX"});
    EXPECT_EQ(water->name, "Water:WaterX");
    EXPECT_EQ(sky->loads, std::vector<std::string>{"Sky:SkyX"});
    EXPECT_EQ(water->macroCount, 2u) << "the macro and the terminator";
    EXPECT_EQ(handler->context.effects.count("Water"), 1u) << "the cache keys stay";
}

// ReloadEffect first loads the new name and, when that fails, loads the effect again under its old
// name, so it ends up named as before after two loads.
TEST_F(ShaderHandlerTest, AFailedLoadBringsTheOldNameBack)
{
    auto* water = new ScriptedEffect;
    water->name = "Water";
    handler->context.effects["Water"] = water;
    handler->ReloadEffect("Water", "bad:one");
    EXPECT_EQ(water->loads, (std::vector<std::string>{"bad:one", "Water"}));
    EXPECT_EQ(water->name, "Water");

    // A fresh effect has no earlier name, so LoadEffect makes one attempt and reports the failure.
    auto* fresh = new ScriptedEffect;
    EXPECT_FALSE(handler->LoadEffect(*fresh, "bad"));
    EXPECT_EQ(fresh->loads, std::vector<std::string>{"bad"}) << "nothing to go back to";
    delete fresh;

    // An empty key and a key absent from the cache each reload nothing, so the count stays at the
    // two loads above.
    handler->ReloadEffect("", "Water");
    handler->ReloadEffect("Nothing", "Water");
    EXPECT_EQ(water->loads.size(), 2u);
}

// BuildMacros orders entries by key rather than insertion order and appends one entry whose name
// and definition are both null.
TEST_F(ShaderHandlerTest, MacrosAreATerminatedArrayInKeyOrder)
{
    handler->macros = {{"B", "2"}, {"A", "1"}};
    handler->context.BuildMacros();
    const auto& macros = handler->context.Macros();
    ASSERT_EQ(macros.size(), 3u);
    EXPECT_STREQ(macros[0].Name, "A");
    EXPECT_STREQ(macros[0].Definition, "1");
    EXPECT_STREQ(macros[1].Name, "B");
    EXPECT_EQ(macros[2].Name, nullptr);
    EXPECT_EQ(macros[2].Definition, nullptr);
}

// GetOverrideShader returns overrideShader and, when it is set, repoints the caller's constants at
// handler->overrideConstants, copying the incoming set in only when keepConstants is true.
TEST_F(ShaderHandlerTest, OverrideShaderRedirectsTheConstants)
{
    DPY::ShaderConstants own;
    own.SetConstant(30, {1.0f, 2.0f, 3.0f, 4.0f});
    const DPY::ShaderConstants* constants = &own;
    EXPECT_EQ(handler->GetOverrideShader(constants), nullptr);
    EXPECT_EQ(constants, &own) << "untouched without override";

    // A shader with neither definition nor effect is enough, since only its address is compared.
    DPY_Shader shadow(nullptr, nullptr);
    handler->overrideShader = &shadow;
    EXPECT_EQ(handler->GetOverrideShader(constants), &shadow);
    EXPECT_EQ(constants, &handler->overrideConstants);
    EXPECT_TRUE(handler->overrideConstants.Constants().empty()) << "emptied without keep flag";

    handler->keepConstants = true;
    constants = &own;
    handler->GetOverrideShader(constants);
    ASSERT_EQ(handler->overrideConstants.Constants().size(), 1u) << "copied with keep flag";
    EXPECT_EQ(handler->overrideConstants.Constants()[0].value[3], 4.0f);

    // With a null input and the keep flag on, the override set is emptied and the pointer is still
    // redirected.
    const DPY::ShaderConstants* none = nullptr;
    handler->GetOverrideShader(none);
    EXPECT_TRUE(handler->overrideConstants.Constants().empty()) << "nothing to keep";
    EXPECT_EQ(none, &handler->overrideConstants);
    // The handler must not keep the address of this local shader past the test.
    handler->overrideShader = nullptr;
}

// During the draw the driver holds the definition's culling when it is 0, 1 or 2 and 1 for any
// other value, such as 3 or -1; after Render the earlier cull mode is back.
TEST_F(ShaderHandlerTest, ShaderRenderHandsTheDriverOnlyItsCullModes)
{
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    DPY_ShaderDef definition(DPY_ShaderDef::kPresetNone);
    DPY_Shader shader(&definition, handler->GetEffect("", &definition));
    struct Row
    {
        int32_t culling;
        int32_t seen;
    };
    const Row rows[] = {{0, 0}, {1, 1}, {2, 2}, {3, 1}, {-1, 1}};
    for (const Row& row : rows)
    {
        definition.culling = row.culling;
        driver.SetCullMode(DPY::kCullCounterClockwise);
        RecordingStrategy strategy;
        // -5 shows onRender never ran.
        int32_t seen = -5;
        strategy.onRender = [&] { seen = driver.GetCullMode(); };
        EXPECT_TRUE(shader.Render(strategy, 0, nullptr));
        EXPECT_EQ(seen, row.seen) << row.culling;
        EXPECT_EQ(driver.GetCullMode(), DPY::kCullCounterClockwise) << "restored after " << row.culling;
    }
    // A shader without an effect fails to render and draws no pass.
    DPY_Shader empty(&definition, nullptr);
    RecordingStrategy strategy;
    EXPECT_FALSE(empty.Render(strategy, 0, nullptr));
    EXPECT_TRUE(strategy.passes.empty());
}

// CreateFragmentLinker looks for a file in context.sources, then in the data folder's Shaders,
// then in the user data folder's Shaders; it refuses files elsewhere, paths climbing out with
// "..", and absolute paths, and every linker it makes also holds the built-in fragment pool.
TEST_F(ShaderHandlerTest, FragmentLinkersTakeInMemorySourcesFirstThenTheShaderFoldersOfDataAndHome)
{
    // The home folder follows XDG_DATA_HOME: a scratch one beside the data folder.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string savedHome = saved ? saved : "";
    // Moves SYS::GetUserDataFolder into the scratch folder for the length of this test.
    setenv("XDG_DATA_HOME", (std::filesystem::current_path() / "xdg").c_str(), 1);
    const std::filesystem::path home = SYS::GetUserDataFolder();
    std::filesystem::create_directories(home / "Shaders");
    std::filesystem::create_directories("Shaders");
    // A minimal effect defining one pixel fragment under the given name; the home copy of Both.fx
    // uses a different name so the row can tell which copy was read.
    const auto pixel = [](const char* fragment) {
        return std::string("#include \"DPY_DX9.fxh\"\nfloat4 P() : COLOR { return 1; }\npixelfragment ") + fragment +
               " = compile_fragment ps_2_0 P();\n";
    };
    handler->context.sources["Memory.fx"] = pixel("Own_ps_2_0");
    // A file that is not an effect under the in-memory name shows that the map entry is used
    // instead.
    std::ofstream("Shaders/Memory.fx") << "not an effect";
    std::ofstream("Shaders/Disk.fx") << pixel("Own_ps_2_0");
    std::ofstream("Shaders/Both.fx") << pixel("Own_ps_2_0");
    std::ofstream(home / "Shaders/Both.fx") << pixel("Home_ps_2_0");
    std::ofstream(home / "Shaders/Home.fx") << pixel("Own_ps_2_0");
    std::ofstream("Root.fx") << pixel("Own_ps_2_0");
    struct Row
    {
        std::string file;
        bool made;
        const char* why;
    };
    const Row rows[] = {{"Memory.fx", true, "the in-memory text, not the file of that name"},
                        {"Disk.fx", true, "the data folder's Shaders"},
                        {"Home.fx", true, "the home folder's Shaders"},
                        {"Both.fx", true, "the data folder before the home folder"},
                        {"Root.fx", false, "outside the Shaders folders"},
                        {"Missing.fx", false, "no such file"},
                        {"../Root.fx", false, "climbs out of the Shaders folder"},
                        {(std::filesystem::current_path() / "Shaders/Disk.fx").string(), false, "absolute"}};
    for (const Row& row : rows)
    {
        GPU::FragmentLinker* linker = handler->context.CreateFragmentLinker(row.file);
        EXPECT_EQ(linker != nullptr, row.made) << row.why;
        if (!linker)
            continue;
        // Finding Own_ps_2_0 in Both.fx proves the data folder's copy was taken, since the home
        // copy only defines Home_ps_2_0.
        EXPECT_NE(linker->GetFragmentHandleByName("Own_ps_2_0"), nullptr) << row.why;
        EXPECT_NE(linker->GetFragmentHandleByName("Error_vs_1_1_ps_2_0"), nullptr) << "the built-in pool follows";
        linker->Release();
    }
    // Puts the environment back as it was, unsetting the variable when it had no value before.
    if (saved)
        setenv("XDG_DATA_HOME", savedHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    GPU::FragmentBuffer* const pool = handler->context.fragmentPool;
    handler->context.fragmentPool = nullptr;
    // Without the pool no linker is made, even for a file that exists.
    EXPECT_EQ(handler->context.CreateFragmentLinker("Disk.fx"), nullptr) << "nothing without the pool";
    handler->context.fragmentPool = pool;
    GPU::Effect* effect = nullptr;
    // A missing source fails and leaves the output pointer null.
    EXPECT_FALSE(handler->context.CreateD3DXEffect("Missing.fx", &effect));
    EXPECT_EQ(effect, nullptr);
}
