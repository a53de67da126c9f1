/*
 * Keeps a fixed pool of particles for a flow component. While the component runs, Update counts
 * down a random gap and emits a rolled number of particles into dead slots; it then ages and moves
 * every live slot and recounts the live ones. A slot is dead when its remaining life is 0 or less,
 * so the pool is never resized and emission reuses slots. Render draws each live slot as a quad
 * around the node's current world position, so particles follow the emitter.
 */
#include "effects/FlowElt.h"

#include "core/SYS/Random.h"
#include "effects/ComponentDefinitions.h"
#include "effects/EffectQuads.h"

#include <algorithm>
#include <cmath>

// The pool is sized once, and its default particles have no remaining life, so every slot starts
// dead.
VFX_ComponentElt_Flow::VFX_ComponentElt_Flow(VFX_FlowDefinition* definition)
    : VFX_ComponentElt(definition), flow_(*definition), particles_(size_t(definition->numMaxParticles))
{
}

bool VFX_ComponentElt_Flow::Start()
{
    // Because the countdown is below zero, the first running Update emits at once.
    countdown_ = -1.0f;
    return true;
}

uint32_t VFX_ComponentElt_Flow::RollEmitCount() const
{
    if (flow_.particleEmit < 0)
        return 0;
    // A negative bias counts as none.
    const float bias = float(std::max(flow_.particleEmitBias, 0));
    // Example: an emit of 10 with a bias of 4 rolls within [8, 12] and is rounded; a pool of 8
    // then cuts it to at most 8.
    const float count = std::nearbyint(VFX::RandomBias(float(flow_.particleEmit), bias));
    return count > 0.0f ? uint32_t(std::min(count, float(particles_.size()))) : 0u;
}

void VFX_ComponentElt_Flow::RollVelocity(VFX_FlowParticle& particle) const
{
    const float speed = VFX::RandomBias(flow_.particleInitVel, flow_.particleInitVelBias);
    SPM::V3d direction(VFX::RandomBias(flow_.particleInitDir.x, flow_.particleInitDirBias.x),
                       VFX::RandomBias(flow_.particleInitDir.y, flow_.particleInitDirBias.y),
                       VFX::RandomBias(flow_.particleInitDir.z, flow_.particleInitDirBias.z));
    // Directions shorter than 0.01 give still particles.
    direction = direction.SquareLength() < 0.0001f ? SPM::V3d(0.0f, 0.0f, 0.0f) : direction.GetNormalized();
    // The speed is applied along a unit direction, or along none, which leaves the particle still.
    particle.velocity = direction * speed;
    // The start offset lies in a box of the emitter's size centred on the component.
    particle.position = SPM::V3d(VFX::RandomBias(0.0f, flow_.emitterSize.x), VFX::RandomBias(0.0f, flow_.emitterSize.y),
                                 VFX::RandomBias(0.0f, flow_.emitterSize.z));
}

bool VFX_ComponentElt_Flow::Emit()
{
    // liveCount_ is the last Update's count plus this emission's, so a full pool stops the loop
    // before any search.
    if (liveCount_ >= particles_.size())
        return false;
    const auto dead = std::find_if(particles_.begin(), particles_.end(),
                                   [](const VFX_FlowParticle& particle) { return particle.remaining <= 0.0f; });
    if (dead == particles_.end())
        return false;
    const float gap = flow_.emitGap;
    // Each successful emission resets the countdown to half the gap plus SYS::RandomFloat(gap), so
    // the last particle of an emission sets the wait.
    countdown_ = SYS::RandomFloat(gap) + gap - gap * 0.5f;
    VFX_FlowParticle& particle = *dead;
    RollVelocity(particle);
    particle.life = VFX::RandomBias(flow_.particleLife, flow_.particleLifeBias);
    particle.remaining = particle.life;
    // A particle starts at the unbiased start size; from then on Update evaluates the size record.
    particle.size = flow_.size.startSize;
    if (flow_.rotate.Rotates())
        VFX::ChooseRotation(flow_.rotate, particle.startAngle, particle.endAngle);
    // Counted now, so that one emission fills the pool no further than it holds.
    ++liveCount_;
    return true;
}

void VFX_ComponentElt_Flow::Update(int32_t step)
{
    const float dt = float(step);
    if (state == kRunning)
    {
        // The countdown runs only in the running state; otherwise emission stops while live
        // particles keep ageing.
        countdown_ -= dt;
        if (countdown_ < 0.0f)
        {
            // The emission ends at the first particle it cannot place.
            for (uint32_t n = RollEmitCount(); n > 0 && Emit(); --n)
            {
            }
        }
    }
    // The count is rebuilt from scratch each step, and particles emitted above are aged by this
    // step too.
    liveCount_ = 0;
    for (VFX_FlowParticle& particle : particles_)
    {
        particle.remaining -= dt;
        if (particle.remaining <= 0.0f)
            continue;
        // The position moves with the old velocity before the force changes it.
        particle.position += particle.velocity * dt;
        particle.velocity += flow_.force * dt;
        const float age = particle.life - particle.remaining;
        particle.size = flow_.size.Evaluate(age, particle.life);
        particle.color = flow_.color.Evaluate(age, particle.life);
        if (flow_.rotate.Rotates())
            particle.rotation = VFX::EvaluateRotation(age, particle.life, particle.startAngle, particle.endAngle);
        ++liveCount_;
    }
}

float VFX_ComponentElt_Flow::GetRadius()
{
    // Only the start size counts here, not the emitter box or how far particles travel.
    return std::max(flow_.size.startSize.x, flow_.size.startSize.y);
}

void VFX_ComponentElt_Flow::Stop(bool atOnce)
{
    // A gentle stop leaves the particles to die of age.
    if (!atOnce)
        return;
    // liveCount_ is only recounted by the next Update, so IsAlive stays true until then.
    for (VFX_FlowParticle& particle : particles_)
        particle.remaining = 0.0f;
}

void VFX_ComponentElt_Flow::Render(float scale)
{
    if (liveCount_ == 0)
        return;
    VFX::QuadScope quads(flow_);
    if (!quads.IsActive())
        return;
    // Particle positions are offsets from this position, in world axes.
    const SPM::V3d origin = node.GetWorldMatrix().pos;
    for (const VFX_FlowParticle& particle : particles_)
    {
        if (particle.remaining <= 0.0f)
            continue;
        const SPM::V3d centre = quads.ToView(origin + particle.position);
        if (!quads.InDepthRange(centre))
            continue;
        // The age in milliseconds, rounded, picks the texture frame.
        const uint32_t frameTime = uint32_t(std::nearbyint(particle.life - particle.remaining));
        const SPM::V2d halfSize = particle.size * scale;
        if (flow_.rotate.Rotates())
            VFX::AddRotatedParticleQuad(frameTime, flow_.texture, centre, halfSize, particle.color, particle.rotation);
        else
            VFX::AddParticleQuad(frameTime, flow_.texture, centre, halfSize, particle.color);
    }
}
