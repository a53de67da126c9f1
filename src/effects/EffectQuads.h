#pragma once

#include "effects/RenderStates.h"
#include "math/SPM/Camera.h"
#include "math/SPM/V2d.h"

#include <cstdint>
#include <memory>
#include <optional>

class VFX_ComponentDef_ABC;
struct VFX_TextureDef;

namespace DPY
{
class Immediate2dQuad;
}

namespace VFX
{
// A camera that projects points of the given camera's view space as the scene is projected.
std::unique_ptr<SPM::Camera> MakeEffectCamera(const SPM::Camera& camera);

// The drawing of one component's quads: its render states, and the quad batch flushed
// before and after and drawing through the effect camera meanwhile. Without a current
// render target camera nothing draws.
class QuadScope
{
public:
    explicit QuadScope(const VFX_ComponentDef_ABC& definition);
    ~QuadScope();
    QuadScope(const QuadScope&) = delete;
    QuadScope& operator=(const QuadScope&) = delete;

    bool IsActive() const { return view_ != nullptr; }
    // A world point in the current camera's view space.
    SPM::V3d ToView(const SPM::V3d& world) const;
    // Strictly between the near and far planes.
    bool InDepthRange(const SPM::V3d& view) const;
    // The display's quad batch, held while the scope lives; null when inactive.
    DPY::Immediate2dQuad* Batch() const { return batch_; }

private:
    SPM::Camera* view_ = nullptr;
    DPY::Immediate2dQuad* batch_ = nullptr;
    SPM::Mtx4 viewMatrix_;
    std::unique_ptr<SPM::Camera> effectCamera_;
    std::optional<ScopedComponentRender> states_;
};

// An upright quad about a view-space centre; untextured without a texture.
void AddParticleQuad(uint32_t frameTime, const VFX_TextureDef& texture, const SPM::V3d& centre,
                     const SPM::V2d& halfSize, uint32_t color);
// The same quad turned by an angle in degrees about its centre.
void AddRotatedParticleQuad(uint32_t frameTime, const VFX_TextureDef& texture, const SPM::V3d& centre,
                            const SPM::V2d& halfSize, uint32_t color, float angle);
} // namespace VFX
