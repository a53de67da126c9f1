#pragma once

#include "model/AbstractClip.h"

#include <vector>

namespace MDL
{

// The parts of one animation played as one clip: a posture, a pivot displacement,
// triggers... all on the composite's time.
class CompositeClip : public AbstractClip
{
public:
    CompositeClip() = default;
    // Clones every child.
    CompositeClip(const CompositeClip& other);
    CompositeClip& operator=(const CompositeClip&) = delete;
    ~CompositeClip() override;

    AbstractClip* Clone() const override { return new CompositeClip(*this); }
    void Attach(Model* model) override;
    void Evaluate() override;
    void ApplyDisplacement(SPM::Mtx4& displacement) override;
    bool IsPostureClip() const override { return PostureClipIndex >= 0; }
    PlainPosture* GetPosture() override;
    void BindSkeleton(Skeleton* skeleton) override;
    // The longest child's; 0 without children.
    float GetDuration() const override;
    // The posture child answers the next three when there is one.
    bool CanSync() const override;
    bool IsLoop() const override;
    uint32_t GetTimeToSwitch() const override;
    // Every child runs on the composite's time, wrapped or clamped by its loop flag.
    void SetTime(float time) override;
    void Stop() override;

    void AddChild(AbstractClip* clip) { Children.push_back(clip); }
    void AddPostureChild(AbstractClip* clip);
    void AddPivotChild(AbstractClip* clip);

    // Owned.
    std::vector<AbstractClip*> Children;
    int32_t PostureClipIndex = -1;
    int32_t PivotDisplacementClipIndex = -1;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;
};

} // namespace MDL
