#pragma once

#include "model/AnimKey.h"

#include <vector>

namespace MDL
{

class Skeleton;

// One key per bone of a skeleton, in bone order, relative to each parent bone or (in model
// space) to the model's root. The blends run over the keys every posture involved has; the
// output's other keys stay as they are.
class PlainPosture
{
public:
    virtual ~PlainPosture() = default;

    // Composes every key with its parent's, parents first. Only keys of a bound skeleton's bones
    // whose parent comes earlier are composed.
    void ToModelSpace();

    // Each key moves towards the target's by w: position linear, rotation normalised linear.
    void BlendTowards(const PlainPosture& target, float w);
    // The same with weight i for key i.
    void BlendTowardsPerBone(const PlainPosture& target, const std::vector<float>& weights);
    // This = a interpolated towards b by t (rotation spherical).
    void Blend(const PlainPosture& a, const PlainPosture& b, float t);
    // The same with weight i for key i.
    void BlendPerBone(const PlainPosture& a, const PlainPosture& b, const std::vector<float>& weights);

    std::vector<AnimKey> Keys;
    MDL::Skeleton* Skeleton = nullptr;
    bool ModelSpace = false;
};

} // namespace MDL
