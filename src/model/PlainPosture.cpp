/*
 * Converts postures to model space and blends them key by key. Each blend stops at the shortest of
 * the key lists and weight list involved, so output keys beyond that count keep their values.
 * ToModelSpace walks the bones in index order, so a parent that comes earlier is already composed
 * when its children are reached.
 */
#include "model/PlainPosture.h"

#include "model/Skeleton.h"

#include <algorithm>

namespace MDL
{

namespace
{
std::size_t CommonCount(std::size_t a, std::size_t b, std::size_t c)
{
    return std::min(a, std::min(b, c));
}

AnimKey Towards(const AnimKey& own, const AnimKey& target, float w)
{
    // With w = 0 the own key is kept; with w = 1 the target's key is taken.
    return {SPM::V3d::Lerp(own.Position, target.Position, w), SPM::Quat::Lerp(own.Rotation, target.Rotation, w)};
}
} // namespace

void PlainPosture::ToModelSpace()
{
    if (ModelSpace)
        return;
    if (Skeleton)
    {
        // Keys beyond the skeleton's bones stay relative, yet the posture is still flagged as
        // model space.
        const std::size_t count = std::min(Keys.size(), Skeleton->Bones.size());
        for (std::size_t i = 0; i < count; ++i)
        {
            const int parent = Skeleton->Bones[i].ParentIndex;
            // Only a parent with a lower index is already in model space; roots (negative parent)
            // and bones with later parents keep their relative key.
            if (parent >= 0 && std::size_t(parent) < i)
                Keys[i] = AnimKey::Compose(Keys[parent], Keys[i]);
        }
    }
    // The flag is also set without a skeleton, so a second call returns at once.
    ModelSpace = true;
}

void PlainPosture::BlendTowards(const PlainPosture& target, float w)
{
    const std::size_t count = std::min(Keys.size(), target.Keys.size());
    for (std::size_t i = 0; i < count; ++i)
        Keys[i] = Towards(Keys[i], target.Keys[i], w);
}

void PlainPosture::BlendTowardsPerBone(const PlainPosture& target, const std::vector<float>& weights)
{
    const std::size_t count = CommonCount(Keys.size(), target.Keys.size(), weights.size());
    for (std::size_t i = 0; i < count; ++i)
        Keys[i] = Towards(Keys[i], target.Keys[i], weights[i]);
}

void PlainPosture::Blend(const PlainPosture& a, const PlainPosture& b, float t)
{
    const std::size_t count = CommonCount(Keys.size(), a.Keys.size(), b.Keys.size());
    for (std::size_t i = 0; i < count; ++i)
        AnimKey::Interpolate(a.Keys[i], b.Keys[i], t, Keys[i]);
}

void PlainPosture::BlendPerBone(const PlainPosture& a, const PlainPosture& b, const std::vector<float>& weights)
{
    // With 10 own keys, a with 8, b with 12 and 5 weights, only keys 0 to 4 are blended.
    const std::size_t count = std::min(CommonCount(Keys.size(), a.Keys.size(), b.Keys.size()), weights.size());
    for (std::size_t i = 0; i < count; ++i)
        AnimKey::Interpolate(a.Keys[i], b.Keys[i], weights[i], Keys[i]);
}

} // namespace MDL
