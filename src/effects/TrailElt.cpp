/*
 * Builds a ribbon from pairs of particles laid across the component at each emission, held oldest
 * first in a deque. The deque is copied straight into a dynamic triangle-strip mesh. Update
 * advances the component clock, drops pairs past their end time, refreshes the texture coordinates
 * and colours of the rest, then may emit a new pair. Before that pair, any wide gap is filled with
 * pairs along a TCB spline through the last three emission positions. Both members of a pair are
 * pushed together with one end time and dropped together, so the strip's sides keep alternating.
 */
#include "effects/TrailElt.h"

#include "core/SYS/Clock.h"
#include "core/SYS/Report.h"
#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "display/ShaderConstants.h"
#include "effects/ComponentDefinitions.h"
#include "effects/RenderStates.h"
#include "math/SPM/Quat.h"
#include "math/SPM/TrackTCB.h"
#include "platform/gpu/Types.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t kTriangleStrip = 5;
constexpr uint32_t kDynamicWriteOnly = 0x208;
constexpr uint32_t kPositionColorUv = 0x142;

struct StripVertex
{
    SPM::V3d position;
    uint32_t color;
    float u, v;
};
// Three floats, a packed colour and two floats add up to 24 bytes, and the mesh's vertices are
// written as this struct, so any padding would break the layout.
static_assert(sizeof(StripVertex) == 24, "position, colour and one texture pair");

// The constants every trail draws with: only the texture of stage 0 changes.
DPY::ShaderConstants& SharedTrailConstants()
{
    // One set serves every trail and is built on first use; Render sets its stage 0 texture before
    // each draw.
    static DPY::ShaderConstants constants;
    return constants;
}
} // namespace

VFX_ComponentElt_Trail::VFX_ComponentElt_Trail(VFX_TrailDefinition* definition)
    : VFX_ComponentElt(definition), trail_(*definition), trailSize_(definition->trailSize)
{
    // The mesh holds at least 2 vertices, whatever the capacity.
    mesh_.Create(kTriangleStrip, uint32_t(std::max(definition->capacity, 2)), kPositionColorUv, kDynamicWriteOnly);
    clock_ = SYS::GameClock.GetCurrentTime();
    startDelay = definition->startDelay;
    lifeSpan = definition->lifeSpan;
    // time counts up from minus the delay.
    time = -startDelay;
}

bool VFX_ComponentElt_Trail::Start()
{
    clock_ = SYS::GameClock.GetCurrentTime();
    // Zeroing the last emission time lets the first Update pass the gap test.
    lastEmissionTime_ = 0;
    ringIndex_ = 0;
    return true;
}

void VFX_ComponentElt_Trail::Reset()
{
    particles_.clear();
    Start();
}

void VFX_ComponentElt_Trail::Stop(bool atOnce)
{
    // A gentle stop keeps the ribbon: its pairs expire, and Emit adds none while the component is
    // stopping.
    if (atOnce)
        particles_.clear();
}

void VFX_ComponentElt_Trail::Update(int32_t step)
{
    clock_ += uint32_t(step);
    DropExpired();
    Refresh();
    Emit();
}

void VFX_ComponentElt_Trail::DropExpired()
{
    // The oldest particles sit at the front and both members of a pair share an end time, so
    // expired pairs leave together.
    while (!particles_.empty() && particles_.front().endTime < clock_)
        particles_.pop_front();
}

void VFX_ComponentElt_Trail::Refresh()
{
    const float uSpan = trail_.texture.endCoordinate.x - trail_.texture.startCoordinate.x;
    bool first = true;
    for (VFX_TrailParticle& particle : particles_)
    {
        // Example: with a u span of 1 and a life of 500 ms, a particle 250 ms old gets u 0.5, so
        // the texture slides along the ribbon as it ages.
        const float age = float(clock_ - particle.startTime);
        // A trail without a life shows its texture's start column.
        particle.u = trail_.particleLife > 0.0f ? uSpan * age / trail_.particleLife : 0.0f;
        // Deque order alternates the sides: the first of each pair, side -1, takes the start row.
        particle.v = first ? trail_.texture.startCoordinate.y : trail_.texture.endCoordinate.y;
        particle.color = trail_.color.Evaluate(age, float(particle.endTime - particle.startTime));
        first = !first;
    }
}

void VFX_ComponentElt_Trail::Emit()
{
    if (state == kStopping)
        return;
    // More than emitGap milliseconds must have passed since the last pair.
    if (!(float(clock_ - lastEmissionTime_) > trail_.emitGap))
        return;
    // Taken before any drop below: the spline in-fill needs more than 3 particles, two pairs, held
    // before this emission.
    const size_t heldAtStart = particles_.size();
    int32_t free = trail_.capacity - int32_t(particles_.size());
    // With fewer than 2 free slots a pair cannot fit, so the oldest pair is dropped to make room.
    if (free < 2)
    {
        SYS::Report(SYS::Warning, 1, "Particle buffer for trail effect is too small. Dropping older particles.\n");
        if (particles_.size() < 2)
        {
            SYS::Report(SYS::Warning, 1,
                        "Particle buffer for trail effect is *REALLY* too small. You should consider increasing the "
                        "max number of particles.\n");
            return;
        }
        particles_.pop_front();
        particles_.pop_front();
        free += 2;
    }
    node.UpdateWorldMatrix();
    const SPM::Mtx4& world = node.GetWorldMatrix();
    const float squareDistance = SPM::V3d::SquareDistance(lastEmission_.pos, world.pos);
    // A move of kMinimumMove or less emits nothing, even after a drop above.
    if (squareDistance <= kMinimumMove * kMinimumMove)
        return;
    const float distance = std::sqrt(squareDistance);
    // The ring holds the last three emission positions and times; the index moves to the slot
    // overwritten now, which becomes the newest.
    ringIndex_ = uint8_t((ringIndex_ + 1) % 3);
    ringPositions_[ringIndex_] = world.pos;
    ringTimes_[ringIndex_] = clock_;
    // h is the gap measured in minimum moves. The in-fill is capped at free / 2 - 1 pairs so that
    // it and the pair pushed below both fit; for example, 10 free slots allow 4 in-fill pairs plus
    // the final one.
    const uint32_t h = uint32_t(std::nearbyint(distance / kMinimumMove));
    if (h != 0 && heldAtStart > 3)
        FillSpline(std::min<uint32_t>(h, uint32_t(std::max(free / 2 - 1, 0))));
    // FillSpline reads lastEmission_ as the start rotation, so it is replaced only afterwards.
    lastEmission_ = world;
    PushPair(clock_, world);
}

void VFX_ComponentElt_Trail::FillSpline(uint32_t pairs)
{
    if (pairs == 0)
        return;
    // Pushing a pair moves the last emission time: the in-fill times count from the one before.
    const uint32_t firstTime = lastEmissionTime_;
    const uint32_t elapsed = clock_ - firstTime;
    // Example: 100 ms elapsed for 4 pairs gives steps of 20, at +20, +40, +60 and +80, with slerp
    // fractions from 0.2 to 0.8; the step is kept at least 1.
    uint32_t step = elapsed / (pairs + 1);
    float fraction = 1.0f / float(pairs + 1);
    if (step == 0)
    {
        step = 1;
        fraction = 1.0f / float(elapsed);
    }
    SPM::TrackTCB<SPM::V3d> track;
    for (int k = 1; k <= 3; ++k)
    {
        // Starting one past the newest slot lists the keys from oldest to newest.
        const int slot = (ringIndex_ + k) % 3;
        SPM::KeyTCB<SPM::V3d> key;
        key.Time = float(ringTimes_[slot]);
        key.Value = ringPositions_[slot];
        track.Keys.push_back(key);
    }
    track.UpdateKeys();
    node.UpdateWorldMatrix();
    SPM::Quat from, to;
    from.SetFromMatrix(lastEmission_.rot);
    to.SetFromMatrix(node.GetWorldMatrix().rot);
    for (uint32_t j = 1; j <= pairs; ++j)
    {
        const uint32_t time = firstTime + j * step;
        SPM::V3d position;
        track.Evaluate(position, float(time), 0);
        const SPM::Mtx4 transform(SPM::Quat::Slerp(from, to, float(j) * fraction).GetMatrix(), position);
        PushPair(time, transform);
    }
}

void VFX_ComponentElt_Trail::PushPair(uint32_t time, const SPM::Mtx4& transform)
{
    // Both members of the pair end at once, with the life rounded to whole milliseconds.
    const uint32_t endTime = time + uint32_t(std::nearbyint(trail_.particleLife));
    for (const float side : {-1.0f, 1.0f})
    {
        VFX_TrailParticle particle;
        particle.startTime = time;
        particle.endTime = endTime;
        // The two sides sit half the trail size either way along the transform's x axis.
        particle.position = transform.TransformPoint(SPM::V3d(trailSize_ * 0.5f * side, 0.0f, 0.0f));
        particle.v = side > 0.0f ? 1.0f : 0.0f;
        // The particle keeps the start colour until the next Refresh evaluates it.
        particle.color = trail_.color.startColor;
        particles_.push_back(particle);
    }
    lastEmissionTime_ = time;
    UnfoldNewestQuad();
}

void VFX_ComponentElt_Trail::UnfoldNewestQuad()
{
    const size_t n = particles_.size();
    if (n < 4)
        return;
    const SPM::V3d& p1 = particles_[n - 1].position;
    SPM::V3d& p2 = particles_[n - 2].position;
    const SPM::V3d& p3 = particles_[n - 3].position;
    const SPM::V3d& p4 = particles_[n - 4].position;
    // When the two triangles of the newest quad face opposite ways, p2 is moved onto p4, which
    // collapses that triangle.
    if ((p2 - p3).Cross(p1 - p3).Dot((p4 - p3).Cross(p2 - p3)) < 0.0f)
        p2 = p4;
}

void VFX_ComponentElt_Trail::Render(float)
{
    const size_t count = particles_.size();
    // Fewer than 4 particles make no quad, and more particles than the vertex buffer holds are not
    // drawn.
    if (count < 4 || count > mesh_.VertexBuffer().VertexCount())
        return;
    // The discard lock rewrites the whole buffer on each draw, in deque order, which is strip
    // order.
    auto* vertices = static_cast<StripVertex*>(mesh_.VertexBuffer().Lock(0, 0, GPU::LOCK_DISCARD));
    if (!vertices)
        return;
    for (const VFX_TrailParticle& particle : particles_)
        *vertices++ = StripVertex{particle.position, particle.color, particle.u, particle.v};
    mesh_.VertexBuffer().Unlock();
    const SPM::Camera* camera = DPY::CurrentRenderTarget ? DPY::CurrentRenderTarget->Camera() : nullptr;
    VFX::ScopedComponentRender states(trail_, camera);
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetTransform(GPU::TS_WORLD, SPM::Mtx4::GetIdentity());
    DPY::ShaderConstants& constants = SharedTrailConstants();
    constants.SetTexture(0, trail_.texture.texture);
    // A strip of count vertices draws count - 2 triangles.
    mesh_.MeshShaders()[0].SetSingleRange(int32_t(count), int32_t(count - 2));
    if (mesh_.Activate())
    {
        // The shader is copied to a local because Render takes a pointer to it.
        DPY_Shader* shader = trail_.shader;
        mesh_.Render(&shader, &constants);
    }
}
