/*
 * Plays several child clips as one. It owns and clones its children and passes Attach, Evaluate,
 * BindSkeleton, Stop, SetTime and visits to every one of them. The posture and pivot roles are
 * indices into Children, set by AddPostureChild and AddPivotChild; a second call moves the role to
 * the newer child. Posture queries go to the posture child when there is one. Displacement goes
 * only to the pivot child.
 */
#include "model/CompositeClip.h"

#include <algorithm>

namespace MDL
{

CompositeClip::CompositeClip(const CompositeClip& other)
    : AbstractClip(other), PostureClipIndex(other.PostureClipIndex),
      PivotDisplacementClipIndex(other.PivotDisplacementClipIndex)
{
    // The indices are copied unchanged, because the clones keep the original order.
    for (const AbstractClip* child : other.Children)
        Children.push_back(child->Clone());
}

CompositeClip::~CompositeClip()
{
    for (AbstractClip* child : Children)
        delete child;
}

void CompositeClip::Attach(Model* model)
{
    for (AbstractClip* child : Children)
        child->Attach(model);
}

void CompositeClip::Evaluate()
{
    for (AbstractClip* child : Children)
        child->Evaluate();
}

void CompositeClip::ApplyDisplacement(SPM::Mtx4& displacement)
{
    // Without a pivot child the displacement is left as it is.
    if (PivotDisplacementClipIndex >= 0)
        Children[PivotDisplacementClipIndex]->ApplyDisplacement(displacement);
}

PlainPosture* CompositeClip::GetPosture()
{
    return PostureClipIndex >= 0 ? Children[PostureClipIndex]->GetPosture() : nullptr;
}

void CompositeClip::BindSkeleton(Skeleton* skeleton)
{
    for (AbstractClip* child : Children)
        child->BindSkeleton(skeleton);
}

float CompositeClip::GetDuration() const
{
    float duration = 0.0f;
    // Starting at 0 makes a composite with no children report a duration of 0.
    for (const AbstractClip* child : Children)
        duration = std::max(duration, child->GetDuration());
    return duration;
}

bool CompositeClip::CanSync() const
{
    if (PostureClipIndex >= 0)
        return Children[PostureClipIndex]->CanSync();
    // Without a posture child, one child able to sync is enough.
    return std::any_of(Children.begin(), Children.end(), [](const AbstractClip* c) { return c->CanSync(); });
}

bool CompositeClip::IsLoop() const
{
    if (PostureClipIndex >= 0)
        return Children[PostureClipIndex]->IsLoop();
    return std::any_of(Children.begin(), Children.end(), [](const AbstractClip* c) { return c->IsLoop(); });
}

uint32_t CompositeClip::GetTimeToSwitch() const
{
    // Without a posture child there is no time to switch.
    return PostureClipIndex >= 0 ? Children[PostureClipIndex]->GetTimeToSwitch() : 0;
}

void CompositeClip::SetTime(float time)
{
    // One time is worked out for all children from the composite's own duration and loop flag, so
    // children of different lengths stay aligned.
    const float own = ClipTime(time, GetDuration(), IsLoop());
    for (AbstractClip* child : Children)
    {
        // CurrentTime is set before SetTime, so each child sees the composite's time while it sets
        // itself.
        child->CurrentTime = own;
        child->SetTime(own);
    }
}

void CompositeClip::Stop()
{
    for (AbstractClip* child : Children)
        child->StopPlaying();
}

void CompositeClip::AddPostureChild(AbstractClip* clip)
{
    PostureClipIndex = static_cast<int32_t>(Children.size());
    Children.push_back(clip);
}

void CompositeClip::AddPivotChild(AbstractClip* clip)
{
    PivotDisplacementClipIndex = static_cast<int32_t>(Children.size());
    Children.push_back(clip);
}

void CompositeClip::VisitReferences(const Visitor& pre, const Visitor& post)
{
    for (AbstractClip* child : Children)
        child->Visit(pre, post);
}

} // namespace MDL
