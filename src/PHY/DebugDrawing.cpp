#include "PHY/DebugDrawing.h"

#include "PHY/LineBatch.h"
#include "PHY/TriangleBatch.h"
#include "display/Api.h"
#include "display/Driver.h"

#include <memory>

namespace PHY
{
namespace
{
bool lineSwitch = false;
bool triangleSwitch = false;
std::unique_ptr<LineBatch> lineBatch;
std::unique_ptr<TriangleBatch> triangleBatch;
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
    lineSwitch = !lineSwitch;
    triangleSwitch = !triangleSwitch;
}

void CreateDebugBatches()
{
    if (!DPY_Api::CurrentDevice())
        return;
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

VertexColourScope::VertexColourScope()
{
    DPY::Driver* driver = DPY::Driver::InstancePointer();
    lighting_ = driver ? driver->GetLighting() : true;
    if (driver)
        driver->SetLighting(false);
    if (GPU::Device* device = DPY_Api::CurrentDevice())
    {
        device->GetTextureStageState(0, GPU::TSS_COLOROP, &colourOp_);
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, GPU::TSS_COLOROP, GPU::TOP_DISABLE);
    }
}

VertexColourScope::~VertexColourScope()
{
    if (GPU::Device* device = DPY_Api::CurrentDevice())
        device->SetTextureStageState(0, GPU::TSS_COLOROP, colourOp_);
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetLighting(lighting_);
}
} // namespace PHY
