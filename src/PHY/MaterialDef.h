#pragma once

#include "math/SPM/V3d.h"

#include <gc/gc_cpp.h>
#include <string>

namespace PHY
{
// A surface material. At a contact, CFM and ERP soften the contact, the bounce ratios
// make it bounce when IsBounce, and the two front frictions give its friction; the side
// frictions and the friction direction take part only in the arithmetic below.
class MaterialDef : public gc_cleanup
{
public:
    MaterialDef() = default;
    // Every field, the name and the blend flag included.
    MaterialDef(const MaterialDef& other);
    // The physical values only: the name and the blend flag stay.
    MaterialDef& operator=(const MaterialDef& other);
    virtual ~MaterialDef() = default;

    // The frictions scaled, the side ones when anisotropic, the bounce ratios when bouncing.
    MaterialDef operator*(float x) const;
    // Frictions summed (sides and direction mixed when either is anisotropic), bounce
    // ratios summed when this one bounces; the rest is this one's.
    MaterialDef operator+(const MaterialDef& other) const;
    // Weight 0 keeps this, 1 takes the other's values; other weights mix only when
    // blending is enabled, which no reader does.
    void Blend(const MaterialDef& other, float x);

    // The shared default material, named "Default".
    static const MaterialDef& GetDefault();

    float CFM = 1.0f;
    float ERP = 1.0f;
    bool IsBounce = false;
    float BounceRatio = 0.0f;
    float minimumBounceRatio = 0.0f;
    bool IsAnistropicFriction = false;
    float StaticFrictionFront = 0.0f;
    float DynamicFrictionFront = 0.0f;
    float StaticFrictionSide = 0.0f;
    float DynamicFrictionSide = 0.0f;
    SPM::V3d FrontDirFriction;
    std::string Name = "Default";
    bool BlendEnabled = false;
};
} // namespace PHY
