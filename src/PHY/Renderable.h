#pragma once

#include "math/SPM/V3d.h"

#include <cstdint>

namespace PHY
{
// Base of everything that draws debug lines in its own colour (ARGB).
class Renderable
{
public:
    static constexpr uint32_t kOpaqueRed = 0xFFFF0000u;

    explicit Renderable(uint32_t colour = kOpaqueRed) : colour_(colour) {}
    virtual ~Renderable() = default;

    // When the line switch is on: the shape in one batch, then the recorded contacts.
    virtual void Render();
    // Sets the world transform to the shape's, then adds its lines in local coordinates.
    virtual void DrawShape() {}
    virtual void AddLine(const SPM::V3d& from, const SPM::V3d& to);
    // Circles of the radius in the XY, XZ and YZ planes.
    virtual void DrawCircles(const SPM::V3d& centre, float radius);
    virtual void RenderContacts() {}

    uint32_t GetColour() const { return colour_; }

protected:
    // A closed circle of ten straight segments, from centre + first axis towards the second.
    void DrawCircle(const SPM::V3d& centre, const SPM::V3d& firstAxis, const SPM::V3d& secondAxis);

private:
    uint32_t colour_;
};

// The renderable's line from start along four times the direction.
void AddScaledLine(const SPM::V3d& start, const SPM::V3d& direction, Renderable& renderable);
} // namespace PHY
