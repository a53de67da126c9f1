/*
 * Plays one effect definition as a tree of component elements under its node, with a bounding
 * sphere and a volume description kept around them. Init builds one component element per
 * component definition and holds one user of the definition until Reset, Finish or destruction;
 * Start restarts the components with their start delays. Update ticks the components in whole
 * steps, moves the element from playing through stopping or ending, and has the bounds follow the
 * node. Stop and EndStop release the slot and fire the end listeners.
 */
#include "effects/EffectElt.h"

#include "core/SYS/Clock.h"
#include "display/Driver.h"
#include "display/Texture.h"
#include "effects/ComponentDef.h"
#include "effects/ComponentElt.h"
#include "effects/EffectDefinition.h"
#include "platform/gpu/Types.h"

#include <algorithm>
#include <cmath>
#include <utility>

VFX_EffectElt::VFX_EffectElt()
{
    ResetBounds();
}

VFX_EffectElt::~VFX_EffectElt()
{
    DropComponents();
    node.DetachAll();
    // The pointer is cleared before RemoveUser, which may delete the definition.
    if (definition_)
        std::exchange(definition_, nullptr)->RemoveUser();
}

void VFX_EffectElt::ResetBounds()
{
    // Both bounds restart at the idle radius around the origin.
    sphere_ = std::make_unique<CLN::Sphere>(SPM::V3d(0.0f, 0.0f, 0.0f), kIdleRadius);
    description_ = std::make_unique<CLN::VolumeDesc>(*CLN::VolumeDesc::Create(CLN::VolumeDesc::kSphere));
    description_->Data.Radius = kIdleRadius;
    description_->Data.SquareRadius = kIdleRadius * kIdleRadius;
}

void VFX_EffectElt::DropComponents()
{
    for (VFX_ComponentElt* component : components_)
        delete component;
    components_.clear();
}

void VFX_EffectElt::ClearCallbacks()
{
    updateCallback_ = endCallback_ = nullptr;
    updateData_ = endData_ = 0;
}

void VFX_EffectElt::Reset()
{
    DropComponents();
    node.DetachAll();
    node.SetLocalMatrix(SPM::Mtx4::GetIdentity());
    scale = 1.0f;
    flags &= uint8_t(~(kFromDefinition | kRescaleRotation));
    if (definition_)
        std::exchange(definition_, nullptr)->RemoveUser();
    ClearCallbacks();
    carriedStep_ = 0.0f;
    ResetBounds();
}

bool VFX_EffectElt::Init(VFX_EffectDefinition* definition, Callback updateCallback, uint32_t updateData,
                         Callback endCallback, uint32_t endData, const SPM::Mtx4* transform)
{
    Reset();
    definition_ = definition;
    // The definition must not be null; its user stays counted after a failed Init until Reset,
    // Finish or destruction.
    definition_->AddUser();
    if (transform)
        node.SetLocalMatrix(*transform);
    for (VFX_ComponentDef_ABC* componentDef : definition->GetComponents())
    {
        VFX_ComponentElt* component = componentDef->CreateElement();
        if (!component)
            continue;
        // Moved off any earlier parent before joining this node.
        if (component->node.GetParent())
            component->node.GetParent()->RemoveChild(&component->node);
        component->node.SetParent(&node);
        component->node.SetLocalMatrix(componentDef->transform);
        // The largest component decides both bounds, so none of them pokes out.
        const float radius = std::max(description_->Data.Radius, component->GetRadius());
        // With component radii 2 then 5, the sphere becomes 2 then 5, because its first component
        // ignores the idle radius, while the volume keeps the largest of the idle radius, 2 and 5.
        sphere_->Set(sphere_->Center, std::max(components_.empty() ? 0.0f : sphere_->Radius, component->GetRadius()));
        description_->Data.Radius = radius;
        description_->Data.SquareRadius = radius * radius;
        components_.push_back(component);
    }
    if (components_.empty())
    {
        // Without a component the element stops and Init fails.
        state_ = kStopped;
        return false;
    }
    updateCallback_ = updateCallback;
    updateData_ = updateData;
    endCallback_ = endCallback;
    endData_ = endData;
    scale = timeScale = 1.0f;
    // Init never leaves the definition flag set; Play sets it again afterward.
    flags &= uint8_t(~kFromDefinition);
    state_ = kReady;
    return true;
}

void VFX_EffectElt::Start(const SPM::Mtx4* transform)
{
    if (transform)
        SetTransform(*transform);
    // A playing element only moves; its components are not restarted.
    if (state_ == kPlaying)
        return;
    flags |= kSkipOutOfView;
    state_ = kPlaying;
    for (VFX_ComponentElt* component : components_)
    {
        if (component->state != VFX_ComponentElt::kRunning)
        {
            component->Reset();
            // A negative age makes Tick wait out the delay: a delay of 30 with steps of 10 starts
            // at the third tick, when the age reaches 0.
            component->time = -component->startDelay;
            component->state = VFX_ComponentElt::kWaiting;
        }
        // Out-of-view skipping stays on only when every component has a zero life span.
        if (component->lifeSpan != 0)
            flags &= uint8_t(~kSkipOutOfView);
    }
    // Placed where it starts, even when it never moves again.
    TransformChanged();
}

void VFX_EffectElt::SetTransform(const SPM::Mtx4& transform)
{
    node.SetLocalMatrix(transform);
    sphere_->Set(transform.pos, sphere_->Radius);
    description_->Data.Center = transform.pos;
    TransformChanged();
}

void VFX_EffectElt::FireEnd()
{
    if (!endSignal_.empty())
        endSignal_();
    if (endCallback_)
    {
        // Taken out before the call, so the callback fires once and may set a new one; the signal
        // fires on every end.
        const Callback callback = std::exchange(endCallback_, nullptr);
        callback(this, std::exchange(endData_, 0));
    }
}

// The slot stops playing, the listeners hear of it and the stop is dated.
void VFX_EffectElt::EndStop()
{
    if (definition_)
        definition_->EndInstance(id);
    state_ = kStopped;
    FireEnd();
    endTime_ = SYS::GameClock.GetCurrentTime();
}

void VFX_EffectElt::Stop(bool atOnce)
{
    if (state_ == kStopped || state_ == kStopping)
        return;
    // Stopping at once ends now; otherwise Update calls EndStop once every component has finished.
    state_ = atOnce ? kStopped : kStopping;
    for (VFX_ComponentElt* component : components_)
    {
        component->Stop(atOnce);
        component->state = VFX_ComponentElt::kStopping;
    }
    if (state_ == kStopped)
        EndStop();
}

bool VFX_EffectElt::AllComponentsFinished() const
{
    return std::all_of(components_.begin(), components_.end(),
                       [](const VFX_ComponentElt* component)
                       { return component->state == VFX_ComponentElt::kFinished; });
}

VFX_EffectElt* VFX_EffectElt::Update(float step)
{
    step *= timeScale;
    // Out of view, nothing ticks and the step is not carried.
    if (!IsInView())
        return this;
    const bool active = state_ == kPlaying || state_ == kStopping || state_ == kEnding;
    if (active && AllComponentsFinished())
    {
        if (state_ == kPlaying)
        {
            // A definition play stops here and reaches EndStop on a later Update; any other play
            // moves to ending, and the Update after that returns null.
            if (flags & kFromDefinition)
                Stop(false);
            else
            {
                for (VFX_ComponentElt* component : components_)
                    if (component->state != VFX_ComponentElt::kStopping &&
                        component->state != VFX_ComponentElt::kFinished)
                    {
                        component->Stop(false);
                        component->state = VFX_ComponentElt::kStopping;
                    }
                state_ = kEnding;
            }
        }
        else if (state_ == kStopping)
            EndStop();
        else
            return nullptr;
    }
    if (state_ == kPlaying || state_ == kStopping || state_ == kEnding)
    {
        const float scaled = step + carriedStep_;
        // The rounding remainder carries over: steps of 0.4 tick 0, then 1 (0.8, carry -0.2), then
        // 0 (0.2), then 1 (0.6).
        const float whole = std::nearbyint(scaled);
        carriedStep_ = scaled - whole;
        for (VFX_ComponentElt* component : components_)
            component->Tick(int32_t(whole));
        if (updateCallback_)
            updateCallback_(this, updateData_);
        if (flags & kRescaleRotation)
        {
            SPM::Mtx4 local = node.GetLocalMatrix();
            for (SPM::V3d* row : {&local.rot.right, &local.rot.up, &local.rot.at})
            {
                const float length = row->Length();
                if (length > 0.0f)
                    *row *= scale / length;
            }
            local.rot *= scale;
            node.SetLocalMatrix(local);
        }
    }
    FollowNode();
    return this;
}

void VFX_EffectElt::FollowNode()
{
    node.UpdateWorldMatrix();
    const SPM::V3d& position = node.GetWorldMatrix().pos;
    // Each bound is moved and reported only when its center is no longer nearly at the node's
    // world position.
    if (!sphere_->Center.IsNearlyEqual(position))
    {
        sphere_->Set(position, sphere_->Radius);
        TransformChanged();
    }
    if (!description_->Data.Center.IsNearlyEqual(position))
    {
        description_->Data.Center = position;
        TransformChanged();
    }
}

void VFX_EffectElt::Finish()
{
    // This ends the element without stopping it, so the slot's playing flag is not touched here.
    state_ = kEnding;
    FireEnd();
    DropComponents();
    if (definition_)
        std::exchange(definition_, nullptr)->RemoveUser();
    node.DetachAll();
    node.Invalidate();
}

void VFX_EffectElt::Render()
{
    // Texture stage 1 is cleared before the components draw.
    DPY::SetStageTexture(nullptr, 1);
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetTransform(GPU::TS_WORLD, node.GetWorldMatrix());
    // Only running and stopping components draw, at the element's scale.
    for (VFX_ComponentElt* component : components_)
        if (component->state == VFX_ComponentElt::kRunning || component->state == VFX_ComponentElt::kStopping)
            component->Render(scale);
}
