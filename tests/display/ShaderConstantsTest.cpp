/*
 * Checks the global constant name dictionary and the layout of global constant storage, including
 * how matrices are stored. It also checks how ShaderConstants keeps values sorted and renumbers
 * sampler stages on removal, and what the generated global header text contains. The Storage
 * helper pairs the storage singleton's Instance with Release, as the Dictionary scope does for
 * names.
 */
#include "display/ShaderConstants.h"

#include "display/ShaderDictionaryScope.h"
#include "math/SPM/Mtx4.h"

#include <gtest/gtest.h>

namespace
{
// Scope guard so each test gets the storage singleton and releases it even when an assertion
// returns early.
struct Storage
{
    Storage() : storage(DPY_ShaderGlobalConstantStorage::Instance()) {}
    ~Storage() { DPY_ShaderGlobalConstantStorage::Release(); }
    DPY_ShaderGlobalConstantStorage& storage;
};
} // namespace

TEST(ShaderConstantDictionary, GlobalsFirstThenNamesInOrderOfUse)
{
    Dictionary fresh;
    // Globals hold indices 0 to 23; new names get 24, 25 and so on in order of first GetIndex, a
    // repeated name returns its earlier index, and an unknown index has an empty name.
    EXPECT_EQ(fresh.dictionary.GetIndex("g_vDebug"), 0);
    EXPECT_EQ(fresh.dictionary.GetIndex("g_MultipassMask"), 23);
    EXPECT_EQ(fresh.dictionary.GetIndex("vTextureOffset"), 24);
    EXPECT_EQ(fresh.dictionary.GetIndex("cTint"), 25);
    EXPECT_EQ(fresh.dictionary.GetIndex("vTextureOffset"), 24);
    EXPECT_EQ(fresh.dictionary.GetName(25), "cTint");
    EXPECT_EQ(fresh.dictionary.GetName(999), "");
}

TEST(ShaderGlobalConstantStorage, LayoutAndTransposedMatrices)
{
    Storage fresh;
    EXPECT_EQ(DPY::GlobalConstantOffset(DPY::g_FogParameters), 600u);
    EXPECT_EQ(DPY::GlobalConstantOffset(DPY::kGlobalConstantCount), 656u);
    const float* color = fresh.storage.At(DPY::g_cConstColor);
    EXPECT_EQ(color[0], 1.0f) << "the constant colour starts white";
    EXPECT_EQ(fresh.storage.At(DPY::g_vDebug)[0], 0.0f);

    // Identity with translation (5, 6, 7); SetMatrix stores it transposed, so x translation is
    // element 3 of the first four-float register.
    SPM::Mtx4 m = SPM::Mtx4::GetIdentity();
    m.pos = SPM::V3d(5.0f, 6.0f, 7.0f);
    fresh.storage.SetMatrix(DPY::g_mWorld, m);
    const float* world = fresh.storage.At(DPY::g_mWorld);
    EXPECT_EQ(world[3], 5.0f) << "translation ends the first register";
    EXPECT_EQ(world[7], 6.0f);
    EXPECT_EQ(world[15], 1.0f);
    // Entry 2 starts 24 floats into the array, so each entry takes 12 floats: three transposed
    // rows, with z translation at element 11.
    fresh.storage.SetWorldViewMatrixArrayEntry(2, m);
    const float* entry = fresh.storage.At(DPY::g_mWorldViewMatrixArray) + 24;
    EXPECT_EQ(entry[0], 1.0f);
    EXPECT_EQ(entry[3], 5.0f);
    EXPECT_EQ(entry[11], 7.0f);
}

TEST(ShaderConstants, SortedMapsAndRenumberedStages)
{
    DPY::ShaderConstants constants;
    // Constants sort by unsigned index, so -1 becomes 0xFFFFFFFF and lands last; setting 30 twice
    // replaces the first value.
    constants.SetConstant(30, {1, 2, 3, 4});
    constants.SetConstant(-1, {0, 0, 0, 0});
    constants.SetConstant(5, {9, 9, 9, 9});
    constants.SetConstant(30, {4, 3, 2, 1});
    ASSERT_EQ(constants.Constants().size(), 3u);
    EXPECT_EQ(constants.Constants()[0].index, 5u);
    EXPECT_EQ(constants.Constants()[1].value[0], 4.0f) << "replaced in place";
    EXPECT_EQ(constants.Constants()[2].index, 0xFFFFFFFFu) << "-1 sorts after every index";

    auto* a = reinterpret_cast<DPY::AbstractTexture*>(0x10);
    auto* b = reinterpret_cast<DPY::AbstractTexture*>(0x20);
    auto* c = reinterpret_cast<DPY::AbstractTexture*>(0x30);
    DPY::ShaderConstants samplers;
    samplers.SetTexture(2, c);
    ASSERT_EQ(samplers.Samplers().size(), 1u);
    EXPECT_EQ(samplers.Samplers()[0].stage, 2u);
    samplers.SetTexture(0, a);
    samplers.SetTexture(1, b);
    // Removing stage 0 shifts later stages down by one: b goes from 1 to 0 and c from 2 to 1.
    samplers.RemoveTexture(0);
    ASSERT_EQ(samplers.Samplers().size(), 2u);
    EXPECT_EQ(samplers.Samplers()[0].texture, b);
    EXPECT_EQ(samplers.Samplers()[1].texture, c);
    EXPECT_EQ(samplers.Samplers()[1].stage, 1u);
    samplers.RemoveTexture(5);
    EXPECT_EQ(samplers.Samplers().size(), 2u) << "a stage beyond the map changes nothing";

    DPY::ShaderConstants gap;
    gap.SetTexture(0, a);
    // With stages 0 and 5 the map holds two entries, so stage 5 lies past its size; after removing
    // stage 0 one entry remains, with a null texture.
    gap.SetTexture(5, c);
    gap.RemoveTexture(0);
    ASSERT_EQ(gap.Samplers().size(), 1u) << "stages of the map's size or more are dropped";
    EXPECT_EQ(gap.Samplers()[0].texture, nullptr);
}

TEST(ShaderConstants, GeneratedHeaderDeclaresTheGlobals)
{
    const std::string header = DPY::GlobalConstantsHeader();
    // rfind with position 0 only matches at the start, so this checks the header opens with its
    // include guard and the first global.
    EXPECT_EQ(header.rfind("#ifndef __DPY_DX9_FXH__\n#define __DPY_DX9_FXH__\nfloat4 g_vDebug;\n", 0), 0u);
    EXPECT_NE(header.find("float4x3 g_mWorldViewMatrixArray[40];\n"), std::string::npos);
    EXPECT_NE(header.find("float3 g_WorldLightDirection;\n"), std::string::npos);
    // The closing guard line is 25 characters long, including its newline.
    EXPECT_EQ(header.substr(header.size() - 25), "#endif //__DPY_DX9_FXH__\n");
}
