#pragma once

#include "core/SYS/Singleton.h"
#include "display/Color.h"
#include "display/Rect.h"
#include "math/SPM/Mtx4.h"

#include <cstdint>

namespace DPY
{
// Blend factor indices 0..9, comparison indices 0..7 and cull indices 0..2 as the
// cache keeps them; the device receives the matching Direct3D values.
enum BlendIndex : int32_t
{
    kBlendZero,
    kBlendOne,
    kBlendSrcAlpha,
    kBlendInvSrcAlpha,
    kBlendDestAlpha,
    kBlendInvDestAlpha,
    kBlendSrcColor,
    kBlendInvSrcColor,
    kBlendDestColor,
    kBlendInvDestColor,
};

enum CullIndex : int32_t
{
    kCullNone,
    kCullClockwise,
    kCullCounterClockwise,
};

enum FogMode : int32_t
{
    kFogOff,
    kFogLinear,
    kFogExponential,
    kFogExponentialSquared,
};

// The render states that unrelated drawing code shares. A setter writes the
// device only when the value changes; after a reset every state is pushed again.
class Driver : public SYS::Singleton<Driver>
{
public:
    Driver();

    void SetAlphaTestReference(int32_t reference);
    void SetZEnable(bool enable);
    void SetZFunc(int32_t comparison);
    // Also puts the device's depth comparison back to LESSEQUAL.
    void SetZWriteEnable(bool enable);
    void SetCullMode(int32_t cull);
    void SetLighting(bool enable);
    void SetColorVertex(bool enable);
    void SetDepthBias(float bias);
    // The bias of that many units of the current render target's camera depth, 1 / (far - near)
    // each; nothing without a current render target.
    void SetDepthBiasUnits(int32_t units);
    void SetFogMode(int32_t mode);
    void SetFogRange(float start, float end);
    // Stores without comparing; reaches the device only while fog is on.
    void SetFogColor(uint32_t argb);
    void SetFog(int32_t mode, uint32_t argb, float density, float start, float end);
    // Always written; the world matrix (index 0) is also cached and returned. World matrices also feed
    // the world constants of the current render target.
    const SPM::Mtx4& SetTransform(uint32_t state, const SPM::Mtx4& transform);

    int32_t GetAlphaTestReference() const { return alphaTestReference_; }
    bool GetZEnable() const { return depthTest_; }
    int32_t GetZFunc() const { return depthComparison_; }
    bool GetZWriteEnable() const { return depthWrite_; }
    int32_t GetCullMode() const { return cullIndex_; }
    bool GetLighting() const { return lighting_; }
    bool GetColorVertex() const { return colorVertex_; }
    int32_t GetFogMode() const { return fogMode_; }
    float GetDepthBias() const { return depthBias_; }
    uint32_t GetFogColor() const { return fogColor_.ToARGB(); }
    const SPM::Mtx4& GetWorldTransform() const { return worldTransform_; }

    // The fog factor of an object drawn without device fog, clamped to [0, 1] (NaN gives 0).
    float ComputeFogFactor(float distance) const;

    void ApplyAllStates();
    void ApplyBlend();
    void ApplyCullMode();
    void ApplyAlphaTest();
    void ApplyZEnable();
    void ApplyFog();
    void ApplyFogColor();

    // Written by callers together with the state they apply themselves.
    int32_t sourceBlend = kBlendOne;
    int32_t destinationBlend = kBlendZero;
    bool mirror = false;
    // The GUI's viewport, written before each render-target SetViewport.
    GUI::Rect viewport;
    Color ambientColor{0.08f, 0.08f, 0.08f, 1.0f};
    // Set by drawing code that changed these states behind the cache's back.
    bool lightingResetPending = false;
    bool colorVertexResetPending = false;

private:
    void ApplyColorWrite();
    void ApplyFill();

    int32_t fogMode_ = kFogOff;
    Color fogColor_{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t fogColorPacked_ = 0xFFFFFFFF;
    float fogDensity_ = 0.0f;
    float fogStart_ = 0.0f;
    float fogEnd_ = 1.0f;
    float fogScale_ = 1.0f;
    float depthBias_ = 0.0f;
    SPM::Mtx4 worldTransform_;
    int32_t cullIndex_ = kCullClockwise;
    int32_t depthComparison_ = 5;
    int32_t alphaTestReference_ = 0;
    bool alphaWrite_ = true;
    bool colorWrite_ = true;
    bool depthTest_ = true;
    bool depthWrite_ = true;
    bool solidFill_ = true;
    bool lighting_ = true;
    bool colorVertex_ = true;
};

// Sets a blend pair for a scope and puts the cached one back.
class ScopedBlend
{
public:
    ScopedBlend(int32_t source, int32_t destination);
    ~ScopedBlend();
    ScopedBlend(const ScopedBlend&) = delete;
    ScopedBlend& operator=(const ScopedBlend&) = delete;

    int32_t source;
    int32_t destination;
};

class ScopedLighting
{
public:
    ScopedLighting();
    ~ScopedLighting();
    ScopedLighting(const ScopedLighting&) = delete;
    ScopedLighting& operator=(const ScopedLighting&) = delete;

private:
    bool saved_;
};

// The undo step of a holder of a saved cull index.
void RestoreCullMode(int32_t cull);
} // namespace DPY
