#pragma once

#include "core/SYS/Symbol.h"

namespace CLN
{
class Volume_ABC;
}
namespace SPM
{
struct Mtx4;
}

namespace MDL
{

class ClipDescriptor;

// What the rest of the system places, animates and draws a model through.
class Model_ABC
{
public:
    virtual ~Model_ABC() = default;
    virtual void SetAnimation(const ClipDescriptor& descriptor) = 0;
    virtual void SetAnimationByName(const SYS::Symbol& name) = 0;
    // In world space; null when the model has none.
    virtual CLN::Volume_ABC* GetBoundingVolume() = 0;
    // Jumps to a fraction of the current clip.
    virtual void SetAnimationRatio(float ratio) = 0;
    // Seconds.
    virtual void UpdateAnimation(float dt) = 0;
    virtual void SetAnimationTime(float t) = 0;
    virtual void Render() = 0;
    virtual void UpdateWorldMatrix() = 0;
    // The local transform of the model's root node.
    virtual void SetMatrix(const SPM::Mtx4& matrix) = 0;
    virtual const SPM::Mtx4& GetMatrix() const = 0;
};

} // namespace MDL
