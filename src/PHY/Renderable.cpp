/*
 * Draws a renderable's debug lines through the shared line batch. Render opens the batch, lets the
 * subclass's DrawShape add lines, flushes them, then calls RenderContacts after the batch is
 * closed. The circle helpers build closed polylines out of AddLine calls.
 */
#include "PHY/Renderable.h"

#include "PHY/DebugDrawing.h"
#include "PHY/LineBatch.h"

#include <cmath>

namespace PHY
{
void Renderable::Render()
{
    LineBatch* batch = GetLineBatch();
    // With the line switch off, or no batch, neither the shape nor the contacts are drawn.
    if (!IsLineRenderOn() || !batch)
        return;
    batch->Begin();
    DrawShape();
    // The shape's lines are drawn before RenderContacts runs.
    batch->Flush();
    RenderContacts();
}

void Renderable::AddLine(const SPM::V3d& from, const SPM::V3d& to)
{
    // Without a batch the line is dropped.
    if (LineBatch* batch = GetLineBatch())
        batch->AddLine(from, to, colour_);
}

void Renderable::DrawCircles(const SPM::V3d& centre, float radius)
{
    const SPM::V3d x(radius, 0.0f, 0.0f), y(0.0f, radius, 0.0f), z(0.0f, 0.0f, radius);
    DrawCircle(centre, x, y);
    DrawCircle(centre, x, z);
    DrawCircle(centre, y, z);
}

void Renderable::DrawCircle(const SPM::V3d& centre, const SPM::V3d& firstAxis, const SPM::V3d& secondAxis)
{
    constexpr int kSegments = 10;
    // A tenth of a full turn in radians.
    constexpr float kStep = 6.28318530718f / kSegments;
    SPM::V3d from = centre + firstAxis;
    for (int i = 1; i <= kSegments; ++i)
    {
        // The last segment ends exactly where the first began.
        const SPM::V3d to = i == kSegments ? centre + firstAxis
                                           : centre + firstAxis * std::cos(kStep * i) + secondAxis * std::sin(kStep * i);
        AddLine(from, to);
        from = to;
    }
}

void AddScaledLine(const SPM::V3d& start, const SPM::V3d& direction, Renderable& renderable)
{
    renderable.AddLine(start, start + direction * 4.0f);
}
} // namespace PHY
