#include "display/Shader.h"

#include "display/Api.h"
#include "display/Driver.h"
#include "display/EffectDef.h"
#include "display/ShaderDef.h"
#include "platform/gpu/Device.h"

namespace
{
// Culling written outside the display may hold anything; only the driver's three modes reach it.
int32_t DriverCullMode(int32_t culling)
{
    return culling >= DPY::kCullNone && culling <= DPY::kCullCounterClockwise ? culling : DPY::kCullClockwise;
}

// Puts the saved cull mode back however the draw ends.
class SavedCullMode
{
public:
    explicit SavedCullMode(DPY::Driver* driver) : driver_(driver), saved_(driver ? driver->GetCullMode() : 0) {}
    ~SavedCullMode()
    {
        if (driver_)
            DPY::RestoreCullMode(saved_);
    }
    SavedCullMode(const SavedCullMode&) = delete;
    SavedCullMode& operator=(const SavedCullMode&) = delete;

private:
    DPY::Driver* driver_;
    int32_t saved_;
};
} // namespace

namespace DPY
{
bool RenderEffect(DPY_EffectDefDx9_ABC* effect, RenderStrategy& strategy, uint32_t fvf, const DPY_ShaderDef* definition,
                  const ShaderConstants* constants)
{
    if (!effect)
    {
        // Nothing programmable is left from an earlier draw.
        if (GPU::Device* device = DPY_Api::CurrentDevice())
        {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        return false;
    }
    effect->Render(strategy, fvf, definition, constants);
    return true;
}
} // namespace DPY

bool DPY_Shader::Render(DPY::RenderStrategy& strategy, uint32_t fvf, const DPY::ShaderConstants* constants)
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    const SavedCullMode saved(driver);
    if (driver && definition)
        driver->SetCullMode(DriverCullMode(definition->culling));
    return DPY::RenderEffect(effect, strategy, fvf, definition, constants);
}
