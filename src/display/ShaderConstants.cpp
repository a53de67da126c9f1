/*
 * Defines the engine-wide shader constants as a table of name, HLSL declaration and float offset
 * into one flat global store. The dictionary preloads these names at indices 0 to
 * kGlobalConstantCount-1, so globals keep their table index and other names get the next free
 * index. The global store writes each constant at its table offset, storing matrices transposed.
 * Per-draw ShaderConstants keep their float4 and sampler lists sorted by key, and
 * GlobalConstantsHeader emits all declarations inside an include guard.
 */
#include "display/ShaderConstants.h"

#include "display/RenderTarget.h"
#include "math/SPM/Mtx4.h"

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace DPY
{
namespace
{
struct GlobalConstantInfo
{
    const char* name;
    const char* declaration;
    uint32_t offset;
};

// Offsets count floats: a float4 or float3 takes 4, a float4x4 takes 16, and the world-view array
// has 480 floats between 108 and 588. The final entry is a terminator whose offset is the total
// float count.
const GlobalConstantInfo kGlobals[kGlobalConstantCount + 1] = {
    {"g_vDebug", "float4 g_vDebug;\n", 0},
    {"g_vGlobalTime", "float4 g_vGlobalTime;\n", 4},
    {"g_cConstColor", "float4 g_cConstColor;\n", 8},
    {"g_mProjection", "float4x4 g_mProjection;\n", 12},
    {"g_mWorldViewProjection", "float4x4 g_mWorldViewProjection;\n", 28},
    {"g_mWorldView", "float4x4 g_mWorldView;\n", 44},
    {"g_mWorld", "float4x4 g_mWorld;\n", 60},
    {"g_mInverseView", "float4x4 g_mInverseView;\n", 76},
    {"g_mView", "float4x4 g_mView;\n", 92},
    {"g_mWorldViewMatrixArray", "float4x3 g_mWorldViewMatrixArray[%d];\n", 108},
    {"g_Viewport", "float4 g_Viewport;\n", 588},
    {"g_TexcoordScreenTransform", "float4 g_TexcoordScreenTransform;\n", 592},
    {"g_DepthRange", "float4 g_DepthRange;\n", 596},
    {"g_FogParameters", "float4 g_FogParameters;\n", 600},
    {"g_cFogColor", "float4 g_cFogColor;\n", 604},
    {"g_cLightAmbient", "float4 g_cLightAmbient;\n", 608},
    {"g_cLightDirectional", "float4 g_cLightDirectional;\n", 612},
    {"g_LightDirectionalBackColor", "float4 g_LightDirectionalBackColor;\n", 616},
    {"g_vLightDirection", "float3 g_vLightDirection;\n", 620},
    {"g_WorldLightDirection", "float3 g_WorldLightDirection;\n", 624},
    {"g_mViewToLightProj", "float4x4 g_mViewToLightProj;\n", 628},
    {"g_DepthBias", "float4 g_DepthBias;\n", 644},
    {"g_ShadowMapSize", "float4 g_ShadowMapSize;\n", 648},
    {"g_MultipassMask", "float4 g_MultipassMask;\n", 652},
    {"", "", 656},
};

} // namespace

// An out-of-range index, including the terminator, yields an empty name.
const char* GlobalConstantName(int32_t index)
{
    return index >= 0 && index < kGlobalConstantCount ? kGlobals[index].name : "";
}

// Index kGlobalConstantCount is allowed and returns the terminator's total size; the range is only
// checked by assert.
uint32_t GlobalConstantOffset(int32_t index)
{
    assert(index >= 0 && index <= kGlobalConstantCount);
    return kGlobals[index].offset;
}

std::string GlobalConstantsHeader()
{
    std::string text = "#ifndef __DPY_DX9_FXH__\n#define __DPY_DX9_FXH__\n";
    for (int index = 0; index < kGlobalConstantCount; ++index)
    {
        char line[96];
        // Only the array declaration has a %d; the other formats ignore the extra argument. Lines
        // longer than the buffer would be cut short.
        std::snprintf(line, sizeof line, kGlobals[index].declaration, kWorldViewMatrixArraySize);
        text += line;
    }
    return text + "#endif //__DPY_DX9_FXH__\n";
}

namespace
{
// Replaces the entry of the key or inserts one in key order.
template <class Entry, class Value>
void SetSorted(std::vector<Entry>& entries, uint32_t Entry::*key, Value Entry::*value, uint32_t wanted,
               const Value& newValue)
{
    // Binary search on the key keeps the vector sorted and free of duplicate keys; a missing key
    // gets a default entry inserted at its sorted place.
    auto at = std::lower_bound(entries.begin(), entries.end(), wanted,
                               [key](const Entry& entry, uint32_t k) { return entry.*key < k; });
    if (at == entries.end() || (*at).*key != wanted)
        at = entries.insert(at, Entry{});
    (*at).*key = wanted;
    (*at).*value = newValue;
}
} // namespace

void ShaderConstants::SetConstant(int32_t index, const std::array<float, 4>& value)
{
    // Ordered as unsigned, so that the unknown index -1 sorts last.
    SetSorted(constants_, &Float4Entry::index, &Float4Entry::value, static_cast<uint32_t>(index), value);
}

void ShaderConstants::SetTexture(uint32_t stage, AbstractTexture* texture)
{
    SetSorted(samplers_, &SamplerEntry::stage, &SamplerEntry::texture, stage, texture);
}

// Rebuilds a dense list: textures are placed by stage, the removed stage is erased and the rest
// renumbered. Example: stages 0, 1, 2 holding A, B, C, removing 1, leaves 0:A and 1:C. Entries at
// stages past the entry count are dropped, gaps become null, and a stage past the count changes
// nothing.
void ShaderConstants::RemoveTexture(uint32_t stage)
{
    const uint32_t count = static_cast<uint32_t>(samplers_.size());
    if (stage >= count)
        return;
    std::vector<AbstractTexture*> kept(count, nullptr);
    for (const SamplerEntry& entry : samplers_)
        if (entry.stage < count)
            kept[entry.stage] = entry.texture;
    kept.erase(kept.begin() + stage);
    samplers_.clear();
    for (uint32_t index = 0; index < kept.size(); ++index)
        samplers_.push_back(SamplerEntry{index, kept[index]});
}
} // namespace DPY

// Preloading the globals makes their dictionary indices equal their table indices.
DPY_ShaderConstantDictionary::DPY_ShaderConstantDictionary()
{
    for (int32_t index = 0; index < DPY::kGlobalConstantCount; ++index)
        indices_.emplace(DPY::GlobalConstantName(index), index);
}

// An existing name keeps its index, since emplace does not overwrite; a new name gets the
// dictionary's size before insertion.
int32_t DPY_ShaderConstantDictionary::GetIndex(const std::string& name)
{
    return indices_.emplace(name, static_cast<int32_t>(indices_.size())).first->second;
}

int32_t DPY_ShaderConstantDictionary::FindIndex(const std::string& name) const
{
    const auto found = indices_.find(name);
    return found == indices_.end() ? -1 : found->second;
}

// A linear search over all names; an unknown index returns an empty string.
std::string DPY_ShaderConstantDictionary::GetName(int32_t index) const
{
    for (const auto& entry : indices_)
        if (entry.second == index)
            return entry.first;
    return std::string();
}

// All floats start at zero except the constant colour, which starts white.
DPY_ShaderGlobalConstantStorage::DPY_ShaderGlobalConstantStorage() : values_(kFloatCount, 0.0f)
{
    SetFloat4(DPY::g_cConstColor, 1.0f, 1.0f, 1.0f, 1.0f);
}

void DPY_ShaderGlobalConstantStorage::SetMatrix(int32_t index, const SPM::Mtx4& matrix)
{
    SetMatrix(index, matrix.GetMatrix4x4());
}

// Writes transposed: stored row r is source column r, so out[1] holds m[1][0].
void DPY_ShaderGlobalConstantStorage::SetMatrix(int32_t index, const SPM::Matrix4x4& full)
{
    float* out = values_.data() + DPY::GlobalConstantOffset(index);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = full.m[column][row];
}

// Each entry keeps only the first three stored rows, 12 floats, and the entries follow one another
// from the array's offset.
void DPY_ShaderGlobalConstantStorage::SetWorldViewMatrixArrayEntry(int32_t entry, const SPM::Mtx4& matrix)
{
    assert(entry >= 0 && entry < DPY::kWorldViewMatrixArraySize);
    const SPM::Matrix4x4 full = matrix.GetMatrix4x4();
    float* out = values_.data() + DPY::GlobalConstantOffset(DPY::g_mWorldViewMatrixArray) + 12 * entry;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            out[row * 4 + column] = full.m[column][row];
}

// Index 0 writes the single world, world-view and world-view-projection constants and also array
// entry 0. Other in-range indices write only their array entry, and negative or too-large indices
// besides 0 write nothing.
void DPY_ShaderGlobalConstantStorage::SetWorldMatrix(const SPM::Mtx4& world, const DPY_RenderTargetApi& target,
                                                     int32_t index)
{
    const SPM::Mtx4 worldView = world * target.View();
    if (index == 0)
    {
        SetMatrix(DPY::g_mWorldView, worldView);
        SetMatrix(DPY::g_mWorldViewProjection, SPM::Multiply(worldView.GetMatrix4x4(), target.Projection()));
        SetMatrix(DPY::g_mWorld, world);
    }
    if (index >= 0 && index < DPY::kWorldViewMatrixArraySize)
        SetWorldViewMatrixArrayEntry(index, worldView);
}

// The index is checked only by the assert inside GlobalConstantOffset.
void DPY_ShaderGlobalConstantStorage::SetFloat4(int32_t index, float x, float y, float z, float w)
{
    float* out = values_.data() + DPY::GlobalConstantOffset(index);
    out[0] = x, out[1] = y, out[2] = z, out[3] = w;
}
