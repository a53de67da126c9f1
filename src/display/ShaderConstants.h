#pragma once

#include "core/SYS/Singleton.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DPY_RenderTargetApi;

namespace SPM
{
struct Mtx4;
struct Matrix4x4;
} // namespace SPM

namespace DPY
{
class AbstractTexture;

// The engine's global constants: their dictionary indices, in the order of the storage.
enum GlobalConstant : int32_t
{
    g_vDebug,
    g_vGlobalTime,
    g_cConstColor,
    g_mProjection,
    g_mWorldViewProjection,
    g_mWorldView,
    g_mWorld,
    g_mInverseView,
    g_mView,
    g_mWorldViewMatrixArray,
    g_Viewport,
    g_TexcoordScreenTransform,
    g_DepthRange,
    g_FogParameters,
    g_cFogColor,
    g_cLightAmbient,
    g_cLightDirectional,
    g_LightDirectionalBackColor,
    g_vLightDirection,
    g_WorldLightDirection,
    g_mViewToLightProj,
    g_DepthBias,
    g_ShadowMapSize,
    g_MultipassMask,
    kGlobalConstantCount
};

constexpr int kWorldViewMatrixArraySize = 40;

// Name, HLSL declaration and offset in floats of a global constant.
const char* GlobalConstantName(int32_t index);
uint32_t GlobalConstantOffset(int32_t index);
// The generated include every effect reads: the global declarations inside an include guard.
std::string GlobalConstantsHeader();

// Per-object float4 constants by dictionary index and textures by sampler stage,
// each kept sorted with at most one entry per key.
class ShaderConstants
{
public:
    struct Float4Entry
    {
        uint32_t index;
        std::array<float, 4> value;
    };
    struct SamplerEntry
    {
        uint32_t stage;
        AbstractTexture* texture;
    };

    void SetConstant(int32_t index, const std::array<float, 4>& value);
    void SetTexture(uint32_t stage, AbstractTexture* texture);
    // Drops the stage and renumbers the stages below the map's size from 0, in order.
    void RemoveTexture(uint32_t stage);

    const std::vector<Float4Entry>& Constants() const { return constants_; }
    const std::vector<SamplerEntry>& Samplers() const { return samplers_; }

private:
    std::vector<Float4Entry> constants_;
    std::vector<SamplerEntry> samplers_;
};
} // namespace DPY

// Numbers constant names densely; the 24 global names come first.
class DPY_ShaderConstantDictionary : public SYS::Singleton<DPY_ShaderConstantDictionary>
{
public:
    DPY_ShaderConstantDictionary();

    // Adds the name with the next index when missing.
    int32_t GetIndex(const std::string& name);
    // -1 when missing; adds nothing.
    int32_t FindIndex(const std::string& name) const;
    // Empty when no name has the index.
    std::string GetName(int32_t index) const;

private:
    std::map<std::string, int32_t> indices_;
};

// The global constants' values, uploaded by every effect.
class DPY_ShaderGlobalConstantStorage : public SYS::Singleton<DPY_ShaderGlobalConstantStorage>
{
public:
    static constexpr uint32_t kFloatCount = 656;

    DPY_ShaderGlobalConstantStorage();

    // Writes the transpose (HLSL registers are column-major).
    void SetMatrix(int32_t index, const SPM::Mtx4& matrix);
    void SetMatrix(int32_t index, const SPM::Matrix4x4& matrix);
    // The world-dependent constants under the target's view and projection; world,
    // world-view and world-view-projection only for index 0.
    void SetWorldMatrix(const SPM::Mtx4& world, const DPY_RenderTargetApi& target, int32_t index);
    // Entry i of the skinning palette as three transposed rows; i below 40.
    void SetWorldViewMatrixArrayEntry(int32_t entry, const SPM::Mtx4& matrix);
    void SetFloat4(int32_t index, float x, float y, float z, float w);

    const float* Data() const { return values_.data(); }
    const float* At(int32_t index) const { return values_.data() + DPY::GlobalConstantOffset(index); }

private:
    std::vector<float> values_;
};
