#pragma once

#include "math/SPM/V3d.h"

#include <cstdint>
#include <vector>

namespace PHY
{
// Base of what draws debug triangles through the shared triangle batch.
class TriangleRenderable
{
public:
    static constexpr uint32_t kOpaqueRed = 0xFFFF0000u;

    virtual ~TriangleRenderable() = default;
    // When the triangle switch is on: RenderTriangles in one batch.
    virtual void Render();
    // Derived classes call AddTriangles.
    virtual void RenderTriangles() {}

    // Three 32-bit indices a triangle; one ARGB colour a vertex.
    void AddTriangles(const std::vector<uint32_t>& indices, const std::vector<SPM::V3d>& vertices,
                      const std::vector<uint32_t>& colours);

    // The batch draws vertex colours; this one is kept for derived classes.
    uint32_t GetColour() const { return colour_; }

private:
    uint32_t colour_ = kOpaqueRed;
};
} // namespace PHY
