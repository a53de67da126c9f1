/*
 * Holds the global debug-drawing state: two render switches, the line and triangle batches, and
 * scopes that change the display driver's lighting and texture stages around debug drawing. The
 * batches exist only between a CreateDebugBatches call made with a current device and
 * ReleaseDebugBatches, so callers must handle null from the getters.
 */
#include "PHY/DebugDrawing.h"

#include "PHY/LineBatch.h"
#include "PHY/TriangleBatch.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/FixedFunctionEffect.h"
#include "display/Texture.h"

#include <memory>

namespace PHY
{
namespace
{
bool lineSwitch = false;
bool triangleSwitch = false;
std::unique_ptr<LineBatch> lineBatch;
std::unique_ptr<TriangleBatch> triangleBatch;
// Opaque white: the texture stages modulate by no colour.
constexpr uint32_t kNoTint = 0xFFFFFFFFu;
} // namespace

bool IsLineRenderOn()
{
    return lineSwitch;
}

bool IsTriangleRenderOn()
{
    return triangleSwitch;
}

void SwitchRender()
{
    // Both switches flip from their current values. Since both start off and nothing else here
    // sets them, they stay equal.
    lineSwitch = !lineSwitch;
    triangleSwitch = !triangleSwitch;
}

void CreateDebugBatches()
{
    if (!DPY_Api::CurrentDevice())
        return;
    // Calling this again replaces the existing batches and destroys the old ones.
    lineBatch = std::make_unique<LineBatch>();
    triangleBatch = std::make_unique<TriangleBatch>();
}

void ReleaseDebugBatches()
{
    lineBatch.reset();
    triangleBatch.reset();
}

LineBatch* GetLineBatch()
{
    return lineBatch.get();
}

TriangleBatch* GetTriangleBatch()
{
    return triangleBatch.get();
}

void SetDebugWorldTransform(const SPM::Mtx4& world)
{
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetTransform(GPU::TS_WORLD, world);
}

UnlitScope::UnlitScope()
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    // With no driver, the saved state is "on". The destructor restores it only if a driver exists
    // by then.
    lighting_ = driver ? driver->GetLighting() : true;
    if (driver)
        driver->SetLighting(false);
}

UnlitScope::~UnlitScope()
{
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetLighting(lighting_);
}

VertexColourScope::VertexColourScope()
{
    DPY_FixedFunctionEffectDefDx9::ApplyDiffuseStages();
    DPY::SetStageTexture(nullptr, 0);
}

VertexColourScope::~VertexColourScope()
{
    // Restores the untextured stage set-up with opaque white, not whatever the stages held before
    // the scope began.
    DPY_FixedFunctionEffectDefDx9::ApplyTextureStages(nullptr, kNoTint, true);
}
} // namespace PHY
