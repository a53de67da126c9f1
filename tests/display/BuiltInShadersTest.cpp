#include "BuiltInShaderPool.h"

#include <gtest/gtest.h>

TEST(BuiltInShaders, SourcesAreFoundByTheirResourceNumbers)
{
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
        EXPECT_EQ(std::string(shader->text).rfind("#include \"DPY_DX9.fxh\"", 0), 0u) << row.name;
    }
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
            const bool made = fragment.vertex ? pool.LinkVertex(linked, code, errors)
                                              : pool.CompilePixel(fragment.name, code, errors);
            EXPECT_TRUE(made) << fragment.name << ": " << errors;
            EXPECT_EQ(code.profile, fragment.value.profile) << fragment.name;
            names.push_back(fragment.name);
        }
    // Transforms for 0 to 4 bones on vs_1_1 and vs_2_0, fog on all three vertex profiles, the error pair.
    EXPECT_EQ(names.size(), 10u + 6u + 2u);
    for (const char* wanted : {"VertexTransform_vs_1_1", "VertexTransform_4Bones_vs_2_0", "VertexFogExp_vs_3_0",
                               "VertexNoFog_vs_1_1", "Error_vs_1_1_ps_2_0", "Error_ps_2_0"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;
    EXPECT_EQ(std::find(names.begin(), names.end(), "VertexTransform_vs_3_0"), names.end());
}

TEST(BuiltInShaders, ErrorShadersLinkBehindTheTransform)
{
    BuiltInShaderPool pool;
    ASSERT_EQ(pool.Load(), "");
    std::string errors;
    GPU::ShaderCode vertex, pixel;
    ASSERT_TRUE(pool.LinkVertex({"VertexTransform_2Bones_vs_1_1", "Error_vs_1_1_ps_2_0"}, vertex, errors)) << errors;
    EXPECT_EQ(vertex.outputs, (std::vector<std::string>{"POSITION0", "TEXCOORD0"}));
    EXPECT_EQ(vertex.inputs, (std::vector<std::string>{"BLENDINDICES0", "BLENDWEIGHT0", "NORMAL0", "POSITION0"}));
    const GPU::ShaderConstant* bones = vertex.FindConstant("g_mWorldViewMatrixArray");
    ASSERT_NE(bones, nullptr);
    EXPECT_EQ(bones->registerCount, 120u) << "forty float4x3 of three registers";
    ASSERT_TRUE(pool.CompilePixel("Error_ps_2_0", pixel, errors)) << errors;
    for (const char* name : {"g_TexcoordScreenTransform", "g_Viewport"})
        EXPECT_NE(pixel.FindConstant(name), nullptr) << name;
}
