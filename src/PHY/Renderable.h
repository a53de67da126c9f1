#pragma once

#include "math/SPM/V3d.h"

#include <cstdint>

namespace PHY
{
// Where debug lines go. The display installs one; without it nothing is drawn.
class LineBatch
{
public:
    virtual ~LineBatch() = default;
    virtual void Begin() = 0;
    virtual void AddLine(const SPM::V3d& from, const SPM::V3d& to, uint32_t colour) = 0;
    virtual void Flush() = 0;
};
void SetLineBatch(LineBatch* batch);

// The two debug-drawing switches, both off at start and flipped together.
bool IsLineRenderOn();
bool IsTriangleRenderOn();
void SwitchRender();

// Base of everything that draws debug lines in its own colour (ARGB).
class Renderable
{
public:
    static constexpr uint32_t kOpaqueRed = 0xFFFF0000u;

    explicit Renderable(uint32_t colour = kOpaqueRed) : colour_(colour) {}
    virtual ~Renderable() = default;

    // When the line switch is on: the shape in one batch, then the recorded contacts.
    virtual void Render();
    virtual void DrawShape() {}
    virtual void AddLine(const SPM::V3d& from, const SPM::V3d& to);
    // Circles of the radius in the XY, XZ and YZ planes, ten segments each.
    virtual void DrawCircles(const SPM::V3d& centre, float radius);
    virtual void RenderContacts() {}

    uint32_t GetColour() const { return colour_; }

private:
    uint32_t colour_;
};
} // namespace PHY
