// Our physics layer against the same ODE calls made by hand: a frame of 500 boxes resting on
// a plane (collide, step, clear), and the creation of 100 jointed elements.
#include "PHY/ActorDef.h"
#include "PHY/Element.h"
#include "PHY/ElementDef.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/Joints/JointDef.h"
#include "PHY/MaterialDef.h"
#include "PHY/PhysicManager.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <ode/ode.h>
#include <string>
#include <vector>

namespace
{
// kRow boxes per row, so the 500 boxes form 20 rows.
constexpr int kBoxes = 500;
constexpr int kRow = 25;
constexpr float kBoxSize = 10.0f;
// Spacing of 15 against a size of 10 leaves a 5-unit gap, so boxes touch only the plane, never
// each other.
constexpr float kSpacing = 15.0f;
// Resting a little into the plane, so that every box touches it from the first frame.
constexpr float kBoxHeight = 4.9f;
// kStep and kIterations are passed to ODE only by the reference. kCfm and kErp go to both sides:
// through FirmMaterial for ours, into every contact for the reference.
constexpr float kStep = 0.0025f;
constexpr int kIterations = 10;
// Frames per run: both sides start from the same state and run as many frames.
constexpr int kFrames = 200;
constexpr float kCfm = 1e-5f;
constexpr float kErp = 0.2f;
// Capacity of the contact buffer, and so the most contacts one dCollide call can return.
constexpr int kMaxContacts = 64;

SPM::V3d BoxPosition(int n)
{
    // Box n sits at column n % 25 and row n / 25. For example, n = 499 gives x = 24 × 15 = 360 and
    // z = 19 × 15 = 285.
    return {float(n % kRow) * kSpacing, kBoxHeight, float(n / kRow) * kSpacing};
}

// One material shared by the ground and box actor definitions, carrying the same CFM and ERP the
// reference writes into each contact.
PHY::MaterialDef* FirmMaterial()
{
    auto* material = new PHY::MaterialDef;
    material->CFM = kCfm;
    material->ERP = kErp;
    return material;
}

void BoxesOnAPlane_ours(benchmark::State& state)
{
    PHY::PhysicManager& manager = PHY::PhysicManager::Instance();
    manager.Initialize();
    manager.SetSolverActive(true);
    PHY::MaterialDef* material = FirmMaterial();

    auto* groundDef = new PHY::ElementDef;
    auto* groundActor = new PHY::PassiveActorDef;
    groundActor->LocalMatrix = SPM::Mtx4::GetIdentity();
    // Normal +y through the origin, the same plane as the reference's dCreatePlane(0, 1, 0, 0).
    groundActor->CreatePlaneDef("plane")->Normal = {0.0f, 1.0f, 0.0f};
    groundActor->SetMaterialDef(material);
    groundDef->ActorDefMap["ground"] = groundActor;
    auto* boxDef = new PHY::ElementDef;
    auto* boxActor = new PHY::ActiveActorDef;
    boxActor->LocalMatrix = SPM::Mtx4::GetIdentity();
    boxActor->CreateBoxDef("box")->Size = {kBoxSize, kBoxSize, kBoxSize};
    boxActor->SetMaterialDef(material);
    boxDef->ActorDefMap["body"] = boxActor;

    // Owns the ground element first, then one element per box.
    std::vector<std::unique_ptr<PHY::Element>> elements;
    elements.emplace_back(groundDef->CreateElement());
    for (int n = 0; n < kBoxes; ++n)
    {
        elements.emplace_back(boxDef->CreateElement());
        // Every box is created from the one definition at its identity matrix, then moved to its
        // own place.
        elements.back()->SetPosition(BoxPosition(n));
    }
    for (auto _ : state)
    {
        // One frame in the same order as the reference: collide, step, then drop the contacts so
        // the next frame starts with none.
        manager.CollideWorld();
        manager.Compute();
        manager.ClearAllCollisions();
    }
    // Elements are destroyed before the manager is released.
    elements.clear();
    PHY::PhysicManager::Release();
}
// A fixed 200 iterations, so both sides simulate the same frames from the same start. A
// library-chosen count would compare different stretches of the settling.
BENCHMARK(BoxesOnAPlane_ours)->Name("BoxesOnAPlane/ours")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

// Passed as the callback data of dSpaceCollide, so the near callback reaches the world, the
// contact group and the shared buffer.
struct RawWorld
{
    dWorldID world;
    dSpaceID space;
    dJointGroupID contacts;
    // Reused for every dCollide call; each contact joint is created from it before the next call
    // overwrites it.
    dContact buffer[kMaxContacts];
};

// One direction of a pair, as the layer does it: contacts of a against b, one joint each.
void RawCollideWith(RawWorld& raw, dGeomID a, dGeomID b)
{
    // dCollide writes each dContactGeom into the geom member of successive dContacts, stepping by
    // sizeof(dContact). It returns at most kMaxContacts.
    const int count = dCollide(a, b, kMaxContacts, &raw.buffer[0].geom, sizeof(dContact));
    const dBodyID bodyA = dGeomGetBody(a), bodyB = dGeomGetBody(b);
    for (int i = 0; i < count; ++i)
    {
        dSurfaceParameters& surface = raw.buffer[i].surface;
        // Cleared first, so surface fields the mode does not use hold no values from an earlier
        // pair.
        surface = {};
        surface.mode = dContactSoftERP | dContactSoftCFM;
        surface.mu = dInfinity;
        surface.soft_cfm = kCfm;
        surface.soft_erp = kErp;
        const dJointID joint = dJointCreateContact(raw.world, raw.contacts, &raw.buffer[i]);
        // A geom without a body is static, like the plane. For plane a against box b, the joint
        // attaches the box to the world (nullptr).
        if (bodyA)
            dJointAttach(joint, bodyA, bodyB);
        else
            dJointAttach(joint, bodyB, nullptr);
    }
}

void RawNearCallback(void* data, dGeomID o1, dGeomID o2)
{
    const dBodyID b1 = dGeomGetBody(o1), b2 = dGeomGetBody(o2);
    // Skips static against static, two geoms of one body, and bodies already joined by a
    // non-contact joint.
    if ((!b1 && !b2) || b1 == b2 || (b1 && b2 && dAreConnectedExcluding(b1, b2, dJointTypeContact)))
        return;
    auto& raw = *static_cast<RawWorld*>(data);
    // Each pair is collided in both orders, so a touching pair gets a set of contact joints from
    // each direction.
    RawCollideWith(raw, o1, o2);
    RawCollideWith(raw, o2, o1);
}

void BoxesOnAPlane_reference(benchmark::State& state)
{
    // Our manager starts ODE once per process.
    PHY::PhysicManager::Instance().Initialize();
    RawWorld raw;
    raw.world = dWorldCreate();
    // Gravity along -y, toward the plane whose normal is +y.
    dWorldSetGravity(raw.world, 0.0, -900.8f, 0.0);
    // A simple space tests every pair of its geoms; here that is 500 boxes plus the plane.
    raw.space = dSimpleSpaceCreate(nullptr);
    raw.contacts = dJointGroupCreate(0);
    // The plane has no body, which is the static case RawCollideWith attaches to the world.
    dCreatePlane(raw.space, 0.0, 1.0, 0.0, 0.0);
    for (int n = 0; n < kBoxes; ++n)
    {
        const dBodyID body = dBodyCreate(raw.world);
        const dGeomID box = dCreateBox(raw.space, kBoxSize, kBoxSize, kBoxSize);
        dGeomSetBody(box, body);
        const SPM::V3d p = BoxPosition(n);
        dBodySetPosition(body, p.x, p.y, p.z);
    }
    for (auto _ : state)
    {
        dSpaceCollide(raw.space, &raw, &RawNearCallback);
        // Set inside the loop, so its cost is part of every timed frame.
        dWorldSetQuickStepNumIterations(raw.world, kIterations);
        dWorldQuickStep(raw.world, kStep);
        dJointGroupEmpty(raw.contacts);
    }
    dJointGroupDestroy(raw.contacts);
    // With cleanup set, dSpaceDestroy also destroys the geoms in the space. The bodies go with
    // dWorldDestroy.
    dSpaceSetCleanup(raw.space, 1);
    dSpaceDestroy(raw.space);
    dWorldDestroy(raw.world);
    PHY::PhysicManager::Release();
}
BENCHMARK(BoxesOnAPlane_reference)
    ->Name("BoxesOnAPlane/reference")
    ->Iterations(kFrames)
    ->Unit(benchmark::kMicrosecond);

constexpr int kElements = 100;
constexpr int kActors = 5;
constexpr float kLinkSize = 2.0f;

// A chain of five boxes, each joined to the next by a ball joint.
PHY::ElementDef* ChainDef()
{
    auto* definition = new PHY::ElementDef;
    PHY::ActorDef* previous = nullptr;
    for (int a = 0; a < kActors; ++a)
    {
        auto* actor = new PHY::ActiveActorDef;
        actor->Name = "link" + std::to_string(a);
        // Links are stacked up y at 0, 2, 4, 6 and 8. Each box is 2 wide, so neighbours meet face
        // to face.
        actor->LocalMatrix = SPM::Mtx4(SPM::Mtx3::GetIdentity(), {0.0f, float(a) * kLinkSize, 0.0f});
        actor->CreateBoxDef("box")->Size = {kLinkSize, kLinkSize, kLinkSize};
        definition->ActorDefMap[actor->Name] = actor;
        if (previous)
        {
            auto* joint = new PHY::Joints::JointDef;
            joint->ActorDef1 = previous;
            joint->ActorDef2 = actor;
            // All three rotations are free, which makes a ball joint, as dJointCreateBall is on
            // the reference side.
            joint->RotDOFTypeX = joint->RotDOFTypeY = joint->RotDOFTypeZ = PHY::Joints::Free;
            // Midway between link a - 1 and link a. For example, a = 1 gives y = 1, between
            // centres 0 and 2.
            joint->AnchorPosition = {0.0f, (float(a) - 0.5f) * kLinkSize, 0.0f};
            definition->JointDefMap["joint" + std::to_string(a)] = joint;
        }
        previous = actor;
    }
    return definition;
}

void JointedElements_ours(benchmark::State& state)
{
    PHY::PhysicManager& manager = PHY::PhysicManager::Instance();
    manager.Initialize();
    PHY::ElementDef* definition = ChainDef();
    // 100 empty slots; each iteration fills and empties them all, so creation and destruction are
    // both timed.
    std::vector<std::unique_ptr<PHY::Element>> elements(kElements);
    for (auto _ : state)
    {
        for (int e = 0; e < kElements; ++e)
        {
            elements[e].reset(definition->CreateElement());
            // Chains stand 10 apart along x, so the 2-wide links of different chains never
            // overlap.
            elements[e]->SetPosition({float(e) * 10.0f, 0.0f, 0.0f});
        }
        for (auto& element : elements)
            element.reset();
    }
    PHY::PhysicManager::Release();
}
BENCHMARK(JointedElements_ours)->Name("JointedElements/ours")->Unit(benchmark::kMicrosecond);

void JointedElements_reference(benchmark::State& state)
{
    PHY::PhysicManager::Instance().Initialize();
    const dWorldID world = dWorldCreate();
    const dSpaceID space = dSimpleSpaceCreate(nullptr);
    // Handles of one chain: five bodies and geoms, and four joints between them.
    struct Chain
    {
        dBodyID bodies[kActors];
        dGeomID geoms[kActors];
        dJointID joints[kActors - 1];
    };
    std::vector<Chain> chains(kElements);
    for (auto _ : state)
    {
        for (int e = 0; e < kElements; ++e)
        {
            Chain& chain = chains[e];
            for (int a = 0; a < kActors; ++a)
            {
                chain.bodies[a] = dBodyCreate(world);
                chain.geoms[a] = dCreateBox(space, kLinkSize, kLinkSize, kLinkSize);
                dGeomSetBody(chain.geoms[a], chain.bodies[a]);
                dBodySetPosition(chain.bodies[a], float(e) * 10.0f, float(a) * kLinkSize, 0.0);
                if (a == 0)
                    continue;
                // No joint group, so each joint is destroyed on its own in the loop below.
                chain.joints[a - 1] = dJointCreateBall(world, nullptr);
                dJointAttach(chain.joints[a - 1], chain.bodies[a - 1], chain.bodies[a]);
                // The anchor is in world coordinates, so it carries the chain's x offset, unlike
                // the element-local AnchorPosition of ChainDef.
                dJointSetBallAnchor(chain.joints[a - 1], float(e) * 10.0f, (float(a) - 0.5f) * kLinkSize, 0.0);
            }
        }
        // Everything made this iteration is destroyed before the next, so each iteration starts
        // from an empty world and space.
        for (Chain& chain : chains)
        {
            for (dJointID joint : chain.joints)
                dJointDestroy(joint);
            for (int a = 0; a < kActors; ++a)
            {
                dGeomDestroy(chain.geoms[a]);
                dBodyDestroy(chain.bodies[a]);
            }
        }
    }
    // Empty by now, since every geom was destroyed in the loop.
    dSpaceDestroy(space);
    dWorldDestroy(world);
    PHY::PhysicManager::Release();
}
BENCHMARK(JointedElements_reference)->Name("JointedElements/reference")->Unit(benchmark::kMicrosecond);
} // namespace
