#include "model/AbstractClip.h"

#include "math/SPM/Scalar.h"
#include "model/Skeleton.h"

namespace MDL
{

float ClipTime(float t, float d, bool loop)
{
    if (loop)
        return d == 0.0f ? 0.0f : SPM::Modulo(t, d);
    return SPM::Clamp(t, 0.0f, d);
}

void AbstractClip::ForgoFinaliser()
{
    // Only collected clips have one; a clip elsewhere (a member, the stack) has nothing to forgo.
    if (void* base = GC_base(this))
        GC_register_finalizer_ignore_self(base, nullptr, nullptr, nullptr, nullptr);
}

void AbstractPostureClip::Evaluate()
{
    if (CurrentTime == LastEvaluatedTime)
        return;
    ComputePosture();
    LastEvaluatedTime = CurrentTime;
}

void AbstractPostureClip::BindSkeleton(Skeleton* skeleton)
{
    if (skeleton)
        Posture.Keys.resize(skeleton->Bones.size(), AnimKey::GetDefault());
    Posture.Skeleton = skeleton;
}

} // namespace MDL
