#include "PHY/Renderable.h"

#include <cmath>

namespace PHY
{
namespace
{
LineBatch* lineBatch = nullptr;
bool lineSwitch = false;
bool triangleSwitch = false;
} // namespace

void SetLineBatch(LineBatch* batch)
{
    lineBatch = batch;
}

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

void Renderable::Render()
{
    if (!lineSwitch)
        return;
    if (lineBatch)
        lineBatch->Begin();
    DrawShape();
    if (lineBatch)
        lineBatch->Flush();
    RenderContacts();
}

void Renderable::AddLine(const SPM::V3d& from, const SPM::V3d& to)
{
    if (lineBatch)
        lineBatch->AddLine(from, to, colour_);
}

void Renderable::DrawCircles(const SPM::V3d& centre, float radius)
{
    constexpr int kSegments = 10;
    constexpr float kStep = 6.28318530718f / kSegments;
    const SPM::V3d x(radius, 0.0f, 0.0f), y(0.0f, radius, 0.0f), z(0.0f, 0.0f, radius);
    const SPM::V3d planes[3][2] = {{x, y}, {x, z}, {y, z}};
    for (const auto& axes : planes)
    {
        SPM::V3d from = centre + axes[0];
        for (int i = 1; i <= kSegments; ++i)
        {
            const SPM::V3d to = centre + axes[0] * std::cos(kStep * i) + axes[1] * std::sin(kStep * i);
            AddLine(from, to);
            from = to;
        }
    }
}
} // namespace PHY
