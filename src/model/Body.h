#pragma once

#include "math/SPM/Mtx4.h"
#include "model/SkelPosture.h"

#include <cstdint>
#include <vector>

namespace MDL
{

class Geometry;
class Shading;

// What a model shows: its current geometry and the skeleton posture that moves it.
class Body
{
public:
    static constexpr int32_t kNoConstColor = -1;
    // The device's world matrices: the longest palette sent.
    static constexpr size_t kMaxPaletteSize = 256;

    virtual ~Body() = default;

    // Draws every sub-geometry with its material: skinned ones under the posture's palette,
    // rigid ones under their bone (one bone per sub-geometry) or the world matrix. The palette
    // is computed and sent once per call.
    void Render(const SPM::Mtx4& world, const Shading& shading);

    // Bone j of the posture, or the source posture's bone of its name when the posture has a
    // source that knows the name.
    Bone& GetSkinningBone(size_t j) const;

    // Not owned; null before a geometry is chosen.
    MDL::Geometry* Geometry = nullptr;
    SkelPosture Posture;
    // Packed ARGB written to "g_cConstColor" while the body draws; kNoConstColor for none.
    int32_t ConstColor = kNoConstColor;

private:
    // Kept between calls so that drawing allocates nothing.
    std::vector<SPM::Mtx4> paletteStorage_;
};

} // namespace MDL
