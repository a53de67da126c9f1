/*
 * Checks the built-in shader table and what can be built from it. Sources are looked up by
 * resource number, and every fragment builds for its own profile. The error shaders' inputs,
 * outputs and constants are checked, the sample game's effects link behind the pool's transform,
 * and the water effect validates on a null device. The fragment linker gathers the same pool. Most
 * tests make a BuiltInShaderPool and call Load first, because its sources are empty until then.
 * ReadData builds an absolute path from ZEPH_DATA, while InDataFolder also moves the working
 * directory for code that resolves names relative to it.
 */
#include "BuiltInShaderPool.h"
#include "core/SYS/DiskFileSystem.h"
#include "platform/gpu/Effect.h"
#include "platform/gpu/FragmentLinker.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/NullDeviceHolder.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

TEST(BuiltInShaders, SourcesAreFoundByTheirResourceNumbers)
{
    // Each row pairs a resource number with the file name its table entry must report.
    const struct
    {
        int resource;
        const char* name;
    } rows[] = {{20225, "DPY_VertexTransform_DX9.fx"}, {20226, "DPY_VertexFog_DX9.fx"}, {20224, "DPY_DefaultShaders_DX9.fx"}};
    for (const auto& row : rows)
    {
        const DPY::BuiltInShader* shader = DPY::FindBuiltInShader(row.resource);
        ASSERT_NE(shader, nullptr) << row.resource;
        EXPECT_STREQ(shader->name, row.name);
        // rfind with a start position of 0 can only match at the front, so this checks that the
        // text begins with the header include.
        EXPECT_EQ(std::string(shader->text).rfind("#include \"DPY_DX9.fxh\"", 0), 0u) << row.name;
    }
    // The number after the listed ones finds nothing, so lookup returns nullptr rather than a
    // neighbouring entry.
    EXPECT_EQ(DPY::FindBuiltInShader(20227), nullptr);
}

TEST(BuiltInShaders, EveryFragmentCompilesForItsProfile)
{
    BuiltInShaderPool pool;
    ASSERT_EQ(pool.Load(), "");
    std::vector<std::string> names;
    for (const GPU::EffectDescription& source : pool.sources)
        for (const GPU::EffectFragment& fragment : source.fragments)
        {
            std::string errors;
            GPU::ShaderCode code;
            // Fragments that read the transform's outputs are linked behind it.
            const bool transform = fragment.name.rfind("VertexTransform", 0) == 0;
            const std::vector<std::string> linked =
                transform ? std::vector<std::string>{fragment.name}
                          : std::vector<std::string>{"VertexTransform_vs_1_1", fragment.name};
            // For a pixel fragment the linked list goes unused, and the fragment is compiled
            // alone.
            const bool made = fragment.vertex ? pool.LinkVertex(linked, code, errors)
                                              : pool.CompilePixel(fragment.name, code, errors);
            EXPECT_TRUE(made) << fragment.name << ": " << errors;
            // LinkVertex gets no profile here, so it takes the last name's profile, which is this
            // fragment's own. The produced code must report that same profile.
            EXPECT_EQ(code.profile, fragment.value.profile) << fragment.name;
            names.push_back(fragment.name);
        }
    // Transforms for 0 to 4 bones on vs_1_1 and vs_2_0, fog on all three vertex profiles, the error pair.
    EXPECT_EQ(names.size(), 10u + 6u + 2u);
    for (const char* wanted : {"VertexTransform_vs_1_1", "VertexTransform_4Bones_vs_2_0", "VertexFogExp_vs_3_0",
                               "VertexNoFog_vs_1_1", "Error_vs_1_1_ps_2_0", "Error_ps_2_0"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    // The transform is absent for vs_3_0, so vs_3_0 fog fragments are linked behind the vs_1_1
    // transform.
    EXPECT_EQ(std::find(names.begin(), names.end(), "VertexTransform_vs_3_0"), names.end());
}

TEST(BuiltInShaders, ErrorShadersLinkBehindTheTransform)
{
    BuiltInShaderPool pool;
    ASSERT_EQ(pool.Load(), "");
    std::string errors;
    GPU::ShaderCode vertex, pixel;
    // The two-bone transform goes first, so the error vertex fragment reads the transform's
    // outputs rather than the raw vertex.
    ASSERT_TRUE(pool.LinkVertex({"VertexTransform_2Bones_vs_1_1", "Error_vs_1_1_ps_2_0"}, vertex, errors)) << errors;
    EXPECT_EQ(vertex.outputs, (std::vector<std::string>{"POSITION0", "TEXCOORD0"}));
    // The skinning inputs come from the transform, because the error fragment itself reads only
    // what the transform writes.
    EXPECT_EQ(vertex.inputs, (std::vector<std::string>{"BLENDINDICES0", "BLENDWEIGHT0", "NORMAL0", "POSITION0"}));
    const GPU::ShaderConstant* bones = vertex.FindConstant("g_mWorldViewMatrixArray");
    ASSERT_NE(bones, nullptr);
    // The header declares forty float4x3 matrices, and each float4x3 takes three registers: 40 × 3
    // = 120.
    EXPECT_EQ(bones->registerCount, 120u) << "forty float4x3 of three registers";
    ASSERT_TRUE(pool.CompilePixel("Error_ps_2_0", pixel, errors)) << errors;
    for (const char* name : {"g_TexcoordScreenTransform", "g_Viewport"})
        EXPECT_NE(pixel.FindConstant(name), nullptr) << name;
}

namespace
{
// The sample game's folder is the current one while it lives.
struct InDataFolder
{
    InDataFolder()
    {
        // saved is a member initialiser, so it captures the previous directory before this body
        // changes it. The destructor then restores exactly that directory.
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
    }
    ~InDataFolder() { std::filesystem::current_path(saved); }

    const std::filesystem::path saved = std::filesystem::current_path();
};

std::string ReadData(const std::string& name)
{
    std::ifstream file(std::string(ZEPH_DATA) + "/Shaders/" + name, std::ios::binary);
    // The file is read whole and in binary. A file that does not open yields an empty string,
    // which callers assert against.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

// The sample game's programmable effects, read from the data folder as the game reads them (their
// includes beside them): every fragment links behind the vs_1_1 transform, and each file K has the
// families K and KShadows that switching techniques names.
TEST(BuiltInShaders, SampleEffectFragmentsLinkWithThePool)
{
    // Held for the whole test so the data folder stays current while effects and their includes
    // are read.
    const InDataFolder data;
    BuiltInShaderPool pool;
    ASSERT_EQ(pool.Load(), "");
    for (const std::string family : {"Picking", "Highlight", "DepthShadow", "Material", "Glass", "DebugSnow"})
    {
        const std::string file = family + ".fx";
        const std::string text = ReadData(file);
        ASSERT_FALSE(text.empty()) << file;
        GPU::EffectDescription effect;
        std::string errors;
        ASSERT_TRUE(pool.compiler.ReadEffect(text, {}, &pool.include, effect, errors)) << file << ": " << errors;
        std::set<std::string> names;
        for (const GPU::EffectFragment& fragment : effect.fragments)
        {
            names.insert(fragment.name);
            GPU::ShaderCode code;
            const GPU::EffectDescription* transform = nullptr;
            // Looked up anew for each fragment. The pool's vs_1_1 transform is the base every
            // sample vertex fragment is linked behind.
            const GPU::EffectFragment* base = pool.Find("VertexTransform_vs_1_1", &transform);
            ASSERT_NE(base, nullptr);
            const bool made =
                fragment.vertex
                    ? pool.compiler.Link({{transform, {base->value.function, base->value.arguments}},
                                          {&effect, {fragment.value.function, fragment.value.arguments}}},
                                         fragment.value.profile, code, errors)
                    : pool.compiler.Compile(effect, {fragment.value.function, fragment.value.arguments},
                                            fragment.value.profile, code, errors);
            EXPECT_TRUE(made) << file << " " << fragment.name << ": " << errors;
            if (fragment.vertex)
            {
                // Linked behind the transform, each vertex shader must still write a position.
                EXPECT_TRUE(code.Writes("POSITION0")) << fragment.name;
            }
        }
        // A set holds each name at most once, so a count of 1 means the name is present. Each
        // family needs vertex and pixel fragments both for itself and for its Shadows variant:
        // four names.
        for (const std::string& technique : {family, family + "Shadows"})
            for (const std::string& name : {technique + "_vs_1_1_ps_2_0", technique + "_ps_2_0"})
                EXPECT_EQ(names.count(name), 1u) << file << " lacks " << name;
    }
    GPU::EffectDescription picking;
    std::string errors;
    ASSERT_TRUE(pool.compiler.ReadEffect(ReadData("Picking.fx"), {}, &pool.include, picking, errors));
    GPU::ShaderCode pixel;
    // Compiled directly by function name rather than through a fragment, to check that the picking
    // pixel shader keeps the constant-colour parameter.
    ASSERT_TRUE(pool.compiler.Compile(picking, {"PickingPS", {}}, "ps_2_0", pixel, errors));
    ASSERT_NE(pixel.FindConstant("g_cConstColor"), nullptr) << "picking draws the constant colour";
}

TEST(BuiltInShaders, SampleWaterEffectHasTwoValidFamilies)
{
    // A device that draws nothing, just enough for the effect to be created and its techniques
    // validated.
    NullDeviceHolder null;
    BuiltInShaderPool pool;
    GPU::Effect* water = nullptr;
    std::string errors;
    // Load is not called: the water effect brings its own source, and the include handler serves
    // its includes.
    ASSERT_EQ(GPU::Effect::Create(null.device, pool.compiler, ReadData("Water.fx"), {}, &pool.include, &water, &errors),
              GPU::S_OK)
        << errors;
    for (const char* family : {"Ocean", "Lake"})
        EXPECT_EQ(water->ValidateTechnique(water->GetTechniqueByName(family)), GPU::S_OK) << family;
    EXPECT_NE(water->GetParameterByName("g_MultipassMask"), nullptr);
    // The effect came from Create, so the test releases it rather than deleting it.
    water->Release();
}

// The pool as the display gathers it, and an effect's fragments linked with it.
TEST(BuiltInShaders, FragmentLinkerLinksTheErrorShadersFromThePool)
{
    BuiltInShaderPool pool;
    // The gatherer only collects fragments; a second linker built later does the linking.
    GPU::FragmentLinker* gatherer = new GPU::FragmentLinker(pool.compiler);
    size_t count = 0;
    const DPY::BuiltInShader* shaders = DPY::BuiltInShaders(&count);
    for (size_t i = 0; i < count; ++i)
    {
        GPU::FragmentBuffer* fragments = nullptr;
        std::string errors;
        ASSERT_EQ(GPU::FragmentLinker::GatherFragments(pool.compiler, shaders[i].text, {}, &pool.include, &fragments,
                                                      &errors),
                  GPU::S_OK)
            << errors;
        // Each source's buffer is released right after it is added, and the count of 18 below
        // shows the gatherer kept the fragments.
        gatherer->AddFragments(*fragments);
        fragments->Release();
    }
    GPU::FragmentBuffer* builtIn = nullptr;
    ASSERT_EQ(gatherer->GetAllFragments(&builtIn), GPU::S_OK);
    gatherer->Release();
    // 18 is the same 10 + 6 + 2 that the per-fragment test counts.
    EXPECT_EQ(builtIn->fragments.size(), 18u);

    GPU::FragmentLinker* linker = new GPU::FragmentLinker(pool.compiler);
    GPU::FragmentBuffer* picking = nullptr;
    std::string errors;
    ASSERT_EQ(GPU::FragmentLinker::GatherFragments(pool.compiler, ReadData("Picking.fx"), {}, &pool.include, &picking,
                                                  &errors),
              GPU::S_OK)
        << errors;
    linker->AddFragments(*picking);
    linker->AddFragments(*builtIn);
    picking->Release();
    builtIn->Release();
    // 18 built-in fragments plus 4 from Picking.fx: vertex and pixel fragments for Picking and for
    // PickingShadows.
    EXPECT_EQ(linker->GetNumberOfFragments(), 22u) << "Picking and PickingShadows";
    // No error fragment exists for ps_3_0, and a missing name gives a null handle rather than
    // failing the linker.
    EXPECT_EQ(linker->GetFragmentHandleByName("Error_ps_3_0"), nullptr);

    std::vector<uint8_t> code;
    const GPU::FragmentHandle transform = linker->GetFragmentHandleByName("VertexTransform_2Bones_vs_1_1");
    const GPU::FragmentHandle picked = linker->GetFragmentHandleByName("Picking_vs_1_1_ps_2_0");
    ASSERT_TRUE(transform && picked);
    // Linked in order: the transform first, then the picking fragment that reads its outputs.
    ASSERT_EQ(linker->LinkShader("vs_1_1", {transform, picked}, &code, &errors), GPU::S_OK) << errors;
    NullDeviceHolder null;
    GPU::Shader* shader = nullptr;
    ASSERT_EQ(null.device->CreateVertexShader(code.data(), code.size(), &shader), GPU::S_OK);
    // The bone matrices reach the created shader only through the transform fragment.
    EXPECT_NE(shader->Code().FindConstant("g_mWorldViewMatrixArray"), nullptr);
    shader->Release();

    const GPU::FragmentHandle pixel = linker->GetFragmentHandleByName("Picking_ps_2_0");
    // code is reused: each LinkShader call overwrites it.
    ASSERT_EQ(linker->LinkShader("ps_2_0", {pixel}, &code, &errors), GPU::S_OK) << errors;
    // A vertex fragment for a pixel profile is rejected as a wrong call, while the two cases below
    // are link failures.
    EXPECT_EQ(linker->LinkShader("ps_2_0", {transform}, &code, &errors), GPU::ERR_INVALIDCALL) << "a vertex fragment";
    EXPECT_EQ(linker->LinkShader("ps_2_0", {pixel, pixel}, &code, &errors), GPU::E_FAIL);
    EXPECT_EQ(linker->LinkShader("vs_1_1", {picked}, &code, &errors), GPU::E_FAIL)
        << "the effect's fragment alone lacks the transform's outputs: " << errors;
    linker->Release();
}
