/*
 * Caches the render states shared by drawing code and pushes them to the current device. Each
 * setter returns early on an unchanged value, stores it, and calls SetState or an Apply method
 * that turns cached indices into Direct3D values. SetState does nothing while there is no device,
 * so the cache still records the value and ApplyAllStates can push it later. Fog also feeds shader
 * constants. The scoped helpers save a value through the singleton and put it back on destruction.
 */
#include "display/Driver.h"

#include "display/Api.h"
#include "display/RenderTarget.h"
#include "display/ShaderConstants.h"
#include "math/SPM/Camera.h"

#include <cmath>
#include <cstring>

using namespace GPU;

namespace DPY
{
namespace
{
// Indexed by BlendIndex; kComparisonValues is indexed by comparison index, so the default depth
// comparison 5 maps to LESSEQUAL; kFogValues is indexed by FogMode.
const uint32_t kBlendValues[10] = {BLEND_ZERO,      BLEND_ONE,          BLEND_SRCALPHA, BLEND_INVSRCALPHA,
                                   BLEND_DESTALPHA, BLEND_INVDESTALPHA, BLEND_SRCCOLOR, BLEND_INVSRCCOLOR,
                                   BLEND_DESTCOLOR, BLEND_INVDESTCOLOR};
const uint32_t kComparisonValues[8] = {CMP_NEVER, CMP_ALWAYS,    CMP_EQUAL,   CMP_NOTEQUAL,
                                       CMP_LESS,  CMP_LESSEQUAL, CMP_GREATER, CMP_GREATEREQUAL};
const uint32_t kFogValues[4] = {FOG_NONE, FOG_LINEAR, FOG_EXP, FOG_EXP2};

void SetState(RenderState state, uint32_t value)
{
    if (GPU::Device* device = DPY_Api::CurrentDevice())
        device->SetRenderState(state, value);
}

// Float states such as fog start or depth bias travel as their 32-bit pattern; memcpy copies it
// without breaking aliasing rules.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Out-of-range indices fall back to LESSEQUAL here and to ONE in BlendValue, so each table is only
// read within its bounds.
uint32_t Comparison(int32_t index)
{
    return index >= 0 && index < 8 ? kComparisonValues[index] : CMP_LESSEQUAL;
}

uint32_t BlendValue(int32_t index)
{
    return index >= 0 && index < 10 ? kBlendValues[index] : BLEND_ONE;
}
} // namespace

// Pushes the whole default set at once, provided a device already exists.
Driver::Driver() : worldTransform_(SPM::Mtx4::GetZero())
{
    ApplyAllStates();
}

void Driver::SetAlphaTestReference(int32_t reference)
{
    if (reference == alphaTestReference_)
        return;
    alphaTestReference_ = reference;
    ApplyAlphaTest();
}

void Driver::SetZEnable(bool enable)
{
    if (enable == depthTest_)
        return;
    depthTest_ = enable;
    ApplyZEnable();
}

// The comparison is cached even while depth testing is off; ApplyZEnable pushes it when the test
// is turned back on.
void Driver::SetZFunc(int32_t comparison)
{
    if (comparison == depthComparison_)
        return;
    depthComparison_ = comparison;
    if (depthTest_)
        SetState(RS_ZFUNC, Comparison(comparison));
}

void Driver::SetZWriteEnable(bool enable)
{
    if (enable == depthWrite_)
        return;
    depthWrite_ = enable;
    SetState(RS_ZWRITEENABLE, enable);
    SetState(RS_ZFUNC, CMP_LESSEQUAL);
}

void Driver::SetCullMode(int32_t cull)
{
    if (cull == cullIndex_)
        return;
    cullIndex_ = cull;
    ApplyCullMode();
}

void Driver::SetLighting(bool enable)
{
    if (enable == lighting_)
        return;
    lighting_ = enable;
    SetState(RS_LIGHTING, enable);
}

void Driver::SetColorVertex(bool enable)
{
    if (enable == colorVertex_)
        return;
    colorVertex_ = enable;
    SetState(RS_COLORVERTEX, enable);
}

void Driver::SetDepthBias(float bias)
{
    if (bias == depthBias_)
        return;
    depthBias_ = bias;
    SetState(RS_DEPTHBIAS, Bits(bias));
}

// Example: near 1, far 1001 and 2 units give a bias of 2 / 1000 = 0.002.
void Driver::SetDepthBiasUnits(int32_t units)
{
    const SPM::Camera* camera = CurrentRenderTarget ? CurrentRenderTarget->Camera() : nullptr;
    if (camera)
        SetDepthBias(float(units) / (camera->Far - camera->Near));
}

// ApplyFog may turn fogMode_ back to off, so the colour is pushed only if fog survived it.
// SetFogColor does not reach the device while fog is off, so this catches the device up.
void Driver::SetFogMode(int32_t mode)
{
    if (mode == fogMode_)
        return;
    fogMode_ = mode;
    ApplyFog();
    if (fogMode_ != kFogOff)
        ApplyFogColor();
}

// fogScale_ is kept for ComputeFogFactor and the shader constants: start 10 and end 110 give 0.01.
// Only linear fog sends the range to the device.
void Driver::SetFogRange(float start, float end)
{
    if (start == fogStart_ && end == fogEnd_)
        return;
    fogStart_ = start;
    fogEnd_ = end;
    fogScale_ = 1.0f / (end - start);
    if (fogMode_ == kFogLinear)
        ApplyFog();
}

void Driver::SetFogColor(uint32_t argb)
{
    fogColor_ = Color(argb);
    if (fogMode_ != kFogOff)
        ApplyFogColor();
}

// Density reaches the device only in the exponential modes, the only ones for which ApplyFog
// writes it.
void Driver::SetFog(int32_t mode, uint32_t argb, float density, float start, float end)
{
    SetFogMode(mode);
    SetFogColor(argb);
    if (density != fogDensity_)
    {
        fogDensity_ = density;
        if (fogMode_ == kFogExponential || fogMode_ == kFogExponentialSquared)
            ApplyFog();
    }
    SetFogRange(start, end);
}

// Device transforms take the full 4x4 copied element by element. States from TS_WORLD up also go
// to the shader constants, indexed by their offset from TS_WORLD. The cached world matrix is
// returned whatever state was set.
const SPM::Mtx4& Driver::SetTransform(uint32_t state, const SPM::Mtx4& transform)
{
    if (GPU::Device* device = DPY_Api::CurrentDevice())
    {
        const SPM::Matrix4x4 full = transform.GetMatrix4x4();
        GPU::Matrix matrix;
        std::memcpy(matrix.m, full.m, sizeof matrix.m);
        device->SetTransform(state, matrix);
    }
    DPY_ShaderGlobalConstantStorage* constants = DPY_ShaderGlobalConstantStorage::InstancePointer();
    if (state >= TS_WORLD && constants && CurrentRenderTarget)
        constants->SetWorldMatrix(transform, *CurrentRenderTarget->Api(), int32_t(state - TS_WORLD));
    if (state == TS_WORLD)
        worldTransform_ = transform;
    return worldTransform_;
}

// Linear: start 10, end 110 and distance 60 give (110 - 60) * 0.01 = 0.5. With density 0.01 and
// distance 200, exponential gives 1 / e^2, about 0.135, and squared gives 1 / e^4, about 0.018.
// Off gives 1. The inverted test also turns NaN into 0.
float Driver::ComputeFogFactor(float distance) const
{
    float factor = 1.0f;
    switch (fogMode_)
    {
    case kFogLinear:
        factor = (fogEnd_ - distance) * fogScale_;
        break;
    case kFogExponential:
        factor = 1.0f / std::exp(distance * fogDensity_);
        break;
    case kFogExponentialSquared:
        factor = 1.0f / std::exp((distance * fogDensity_) * (distance * fogDensity_));
        break;
    default:
        break;
    }
    if (!(factor > 0.0f))
        return 0.0f;
    return factor < 1.0f ? factor : 1.0f;
}

// ONE and ZERO write the source unchanged, so blending is switched off rather than sent those
// factors.
void Driver::ApplyBlend()
{
    if (sourceBlend == kBlendOne && destinationBlend == kBlendZero)
    {
        SetState(RS_ALPHABLENDENABLE, 0);
        return;
    }
    SetState(RS_ALPHABLENDENABLE, 1);
    SetState(RS_SRCBLEND, BlendValue(sourceBlend));
    SetState(RS_DESTBLEND, BlendValue(destinationBlend));
}

// A mirrored transform reverses triangle winding, so mirror swaps the two culling directions; any
// other index disables culling.
void Driver::ApplyCullMode()
{
    uint32_t value = CULL_NONE;
    if (cullIndex_ == kCullClockwise)
        value = mirror ? CULL_CCW : CULL_CW;
    else if (cullIndex_ == kCullCounterClockwise)
        value = mirror ? CULL_CW : CULL_CCW;
    SetState(RS_CULLMODE, value);
}

// A nonzero reference keeps pixels whose alpha is at least the reference; for example 128 drops
// alphas 0 to 127. Zero turns the test off and lets every pixel through.
void Driver::ApplyAlphaTest()
{
    if (alphaTestReference_ != 0)
    {
        SetState(RS_ALPHATESTENABLE, 1);
        SetState(RS_ALPHAREF, uint32_t(alphaTestReference_));
        SetState(RS_ALPHAFUNC, CMP_GREATEREQUAL);
    }
    else
    {
        SetState(RS_ALPHATESTENABLE, 0);
        SetState(RS_ALPHAFUNC, CMP_ALWAYS);
    }
}

void Driver::ApplyZEnable()
{
    SetState(RS_ZENABLE, depthTest_);
    if (depthTest_)
        SetState(RS_ZFUNC, Comparison(depthComparison_));
}

void Driver::ApplyColorWrite()
{
    const uint32_t color = colorWrite_ ? uint32_t(COLORWRITE_RED | COLORWRITE_GREEN | COLORWRITE_BLUE) : 0u;
    SetState(RS_COLORWRITEENABLE, color | (alphaWrite_ ? uint32_t(COLORWRITE_ALPHA) : 0u));
}

void Driver::ApplyFill()
{
    SetState(RS_FILLMODE, solidFill_ ? FILL_SOLID : FILL_WIREFRAME);
}

// The shader constants get density, start, end and scale even with fog off. Vertex fog is used
// with table fog off. Linear fog sends start and end with range fog disabled; the exponential
// modes send density.
void Driver::ApplyFog()
{
    DPY_Api* api = DPY_Api::InstancePointer();
    if (api && api->Device() && !(api->Caps().DevCaps2 & DEVCAPS2_STREAMOFFSET))
        fogMode_ = kFogOff;
    if (auto* storage = DPY_ShaderGlobalConstantStorage::InstancePointer())
        storage->SetFloat4(g_FogParameters, fogDensity_, fogStart_, fogEnd_, fogScale_);
    if (fogMode_ == kFogOff)
    {
        SetState(RS_FOGENABLE, 0);
        return;
    }
    SetState(RS_FOGENABLE, 1);
    SetState(RS_FOGTABLEMODE, FOG_NONE);
    SetState(RS_FOGVERTEXMODE, fogMode_ >= 0 && fogMode_ < 4 ? kFogValues[fogMode_] : FOG_NONE);
    if (fogMode_ == kFogLinear)
    {
        SetState(RS_RANGEFOGENABLE, 0);
        SetState(RS_FOGSTART, Bits(fogStart_));
        SetState(RS_FOGEND, Bits(fogEnd_));
    }
    else
        SetState(RS_FOGDENSITY, Bits(fogDensity_));
}

void Driver::ApplyFogColor()
{
    if (auto* storage = DPY_ShaderGlobalConstantStorage::InstancePointer())
        storage->SetFloat4(g_cFogColor, fogColor_.r, fogColor_.g, fogColor_.b, fogColor_.a);
    fogColorPacked_ = fogColor_.ToARGB();
    SetState(RS_FOGCOLOR, fogColorPacked_);
}

// Each state is sent whatever the device currently holds, unlike the setters, which compare
// against the cache first.
void Driver::ApplyAllStates()
{
    ApplyCullMode();
    SetState(RS_LIGHTING, lighting_);
    ApplyBlend();
    ApplyAlphaTest();
    ApplyZEnable();
    SetState(RS_ZWRITEENABLE, depthWrite_);
    SetState(RS_ZFUNC, CMP_LESSEQUAL);
    ApplyColorWrite();
    ApplyFill();
    SetState(RS_COLORVERTEX, colorVertex_);
    ApplyFog();
    ApplyFogColor();
    SetState(RS_DEPTHBIAS, Bits(depthBias_));
}

// Saves the cached pair, or ONE and ZERO without a driver, for the destructor. An index above 9 or
// an unchanged pair leaves the driver alone.
ScopedBlend::ScopedBlend(int32_t newSource, int32_t newDestination)
{
    Driver* driver = Driver::InstancePointer();
    source = driver ? driver->sourceBlend : kBlendOne;
    destination = driver ? driver->destinationBlend : kBlendZero;
    if (!driver || newSource > 9 || newDestination > 9 ||
        (newSource == driver->sourceBlend && newDestination == driver->destinationBlend))
        return;
    driver->sourceBlend = newSource;
    driver->destinationBlend = newDestination;
    driver->ApplyBlend();
}

// Restores only when the pair differs from what the cache now holds; nested scopes are destroyed
// innermost first, so each undoes its own change.
ScopedBlend::~ScopedBlend()
{
    Driver* driver = Driver::InstancePointer();
    if (!driver || source > 9 || destination > 9 ||
        (source == driver->sourceBlend && destination == driver->destinationBlend))
        return;
    driver->sourceBlend = source;
    driver->destinationBlend = destination;
    driver->ApplyBlend();
}

// Without a driver true is saved; the destructor then finds no driver to apply it to.
ScopedLighting::ScopedLighting()
{
    Driver* driver = Driver::InstancePointer();
    saved_ = driver ? driver->GetLighting() : true;
}

// SetLighting writes only when the value differs, so a scope that changed nothing sends nothing.
ScopedLighting::~ScopedLighting()
{
    if (Driver* driver = Driver::InstancePointer())
        driver->SetLighting(saved_);
}

void RestoreCullMode(int32_t cull)
{
    if (Driver* driver = Driver::InstancePointer())
        driver->SetCullMode(cull);
}
} // namespace DPY
