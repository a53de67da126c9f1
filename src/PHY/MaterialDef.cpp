/*
 * Copies, scales, sums and blends surface materials so that two of them can be mixed by weight.
 * Blend computes this × (1 − x) + other × x with operator* and operator+. Each of those starts
 * from a full copy of its left operand and changes only the front frictions, plus the side
 * frictions, the direction and the bounce ratios when the flags ask for them. The copy constructor
 * copies every field, Name and BlendEnabled included. Assignment leaves both of those on the
 * target.
 */
#include "PHY/MaterialDef.h"

namespace PHY
{
// gc_cleanup's own constructor registers the finalizer, which its copy would not.
MaterialDef::MaterialDef(const MaterialDef& other)
    : gc_cleanup(), CFM(other.CFM), ERP(other.ERP), IsBounce(other.IsBounce), BounceRatio(other.BounceRatio),
      minimumBounceRatio(other.minimumBounceRatio), IsAnistropicFriction(other.IsAnistropicFriction),
      StaticFrictionFront(other.StaticFrictionFront), DynamicFrictionFront(other.DynamicFrictionFront),
      StaticFrictionSide(other.StaticFrictionSide), DynamicFrictionSide(other.DynamicFrictionSide),
      FrontDirFriction(other.FrontDirFriction), Name(other.Name), BlendEnabled(other.BlendEnabled)
{
}

// The target keeps its Name and BlendEnabled, so Blend can take another material's values without
// renaming itself.
MaterialDef& MaterialDef::operator=(const MaterialDef& other)
{
    CFM = other.CFM;
    ERP = other.ERP;
    IsBounce = other.IsBounce;
    BounceRatio = other.BounceRatio;
    minimumBounceRatio = other.minimumBounceRatio;
    IsAnistropicFriction = other.IsAnistropicFriction;
    StaticFrictionFront = other.StaticFrictionFront;
    DynamicFrictionFront = other.DynamicFrictionFront;
    StaticFrictionSide = other.StaticFrictionSide;
    DynamicFrictionSide = other.DynamicFrictionSide;
    FrontDirFriction = other.FrontDirFriction;
    return *this;
}

// With a front static friction of 0.5 and x = 0.25 the result holds 0.125. An isotropic material's
// side values are copied unscaled.
MaterialDef MaterialDef::operator*(float x) const
{
    MaterialDef result(*this);
    result.StaticFrictionFront *= x;
    result.DynamicFrictionFront *= x;
    if (IsAnistropicFriction)
    {
        result.StaticFrictionSide *= x;
        result.DynamicFrictionSide *= x;
    }
    if (IsBounce)
    {
        result.BounceRatio *= x;
        result.minimumBounceRatio *= x;
    }
    return result;
}

MaterialDef MaterialDef::operator+(const MaterialDef& other) const
{
    MaterialDef result(*this);
    result.StaticFrictionFront = StaticFrictionFront + other.StaticFrictionFront;
    result.DynamicFrictionFront = DynamicFrictionFront + other.DynamicFrictionFront;
    // An isotropic front friction of 0.4 summed with an anisotropic side friction of 0.2 gives a
    // side friction of 0.6, and the result is marked anisotropic.
    if (IsAnistropicFriction || other.IsAnistropicFriction)
    {
        // An isotropic material rubs sideways as it does to the front.
        const auto staticSide = [](const MaterialDef& m)
        { return m.IsAnistropicFriction ? m.StaticFrictionSide : m.StaticFrictionFront; };
        const auto dynamicSide = [](const MaterialDef& m)
        { return m.IsAnistropicFriction ? m.DynamicFrictionSide : m.DynamicFrictionFront; };
        result.StaticFrictionSide = staticSide(*this) + staticSide(other);
        result.DynamicFrictionSide = dynamicSide(*this) + dynamicSide(other);
        // The two friction directions are summed and then normalized with NormalizeSafe.
        result.FrontDirFriction = (FrontDirFriction + other.FrontDirFriction).NormalizeSafe();
        result.IsAnistropicFriction = true;
    }
    if (IsBounce)
    {
        result.BounceRatio = BounceRatio + other.BounceRatio;
        result.minimumBounceRatio = minimumBounceRatio + other.minimumBounceRatio;
    }
    return result;
}

void MaterialDef::Blend(const MaterialDef& other, float x)
{
    // A weight of zero returns before anything is copied or mixed.
    if (x == 0.0f)
        return;
    if (x == 1.0f)
        *this = other;
    if (BlendEnabled)
        *this = *this * (1.0f - x) + other * x;
}

// Built on the first call and never deleted. The language runs this initialization once, even when
// first calls overlap.
const MaterialDef& MaterialDef::GetDefault()
{
    // Static storage is a root of the collector.
    static const MaterialDef* defaultMaterial = new MaterialDef;
    return *defaultMaterial;
}
} // namespace PHY
