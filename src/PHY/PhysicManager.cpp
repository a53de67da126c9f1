/*
 * Owns the ODE world and drives it only from calls: Initialize builds the world, contact group,
 * simple space and debug batches, and RegisterLuaTable publishes the script functions in the Lua
 * table PHY. Geoms register in an address-sorted list that Compute, ClearAllCollisions, ForgetGeom
 * and CreateQuadtreeSpace walk. Compute runs every geom's PreStep, then takes one quick step with
 * the stored iteration count, but only when the solver is active and the step is a positive finite
 * time. ClearAllCollisions empties the contact group and every geom's contacts, and resets the
 * flag that lets ForgetGeom skip its walk.
 */
#include "PHY/PhysicManager.h"

#include "PHY/ContactGroup.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/Guards.h"
#include "PHY/OdeReports.h"
#include "PHY/DebugDrawing.h"
#include "PHY/Space.h"
#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "platform/lua/LuaState.h"

#include <algorithm>

namespace PHY
{
namespace
{
// IncTimeStep multiplies by this and DecTimeStep divides by it, so one of each restores the step:
// 0.0025 s → 0.003 s → 0.0025 s.
constexpr float kTimeStepFactor = 1.2f;
// The deepest quadtree CreateQuadtreeSpace accepts.
constexpr int kMaxQuadtreeDepth = 8;

// The static flag turns every later call into a no-op, so ODE's initialization, its thread data
// and the handler installation each happen once per process.
void StartOde()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    dInitODE2(0);
    dAllocateODEDataForThread(dAllocateMaskAll);
    dSetErrorHandler(&ReportOdeError);
    dSetDebugHandler(&ReportOdeError);
    dSetMessageHandler(&ReportOdeMessage);
}
} // namespace

PhysicManager::~PhysicManager()
{
    // The manager is removed from Lua's live objects first, so scripts cannot reach it while it is
    // torn down.
    LUA::LiveObjects::Remove(this);
    ReleaseDebugBatches();
    delete space_;
    // The contact group is built on the world, so it is deleted before the world is destroyed.
    delete contacts_;
    if (world_)
        dWorldDestroy(world_);
}

void PhysicManager::Initialize()
{
    if (world_)
        return;
    StartOde();
    world_ = dWorldCreate();
    // The contact group exists before CreateSpace, which hands it to the space as collision data.
    contacts_ = new ContactGroup(world_);
    CreateSpace();
    CreateDebugBatches();
    dWorldSetGravity(world_, 0.0, -900.8f, 0.0);
}

void PhysicManager::RegisterLuaTable(LuaPlus::LuaState* state)
{
    using T = PhysicManager;
    const LuaPlus::LuaObject globals = state->GetGlobals();
    // A table already named PHY is left untouched, and nothing is registered a second time.
    if (!globals.GetByName("PHY").IsNil())
        return;
    const LuaPlus::LuaObject table = globals.CreateTable("PHY");
    LUA::PublishObject<T>(table, this);
    LUA::RegisterMethod<T>(table, "SwitchRender", &T::SwitchRender);
    LUA::RegisterMethod<T>(table, "DecTimeStep", &T::DecTimeStep);
    LUA::RegisterMethod<T>(table, "IncTimeStep", &T::IncTimeStep);
    LUA::RegisterMethod<T>(table, "SetGravity", &T::SetGravity);
    LUA::RegisterMethod<T>(table, "SetStepInSeconds", &T::SetStepInSeconds);
    LUA::RegisterMethod<T>(table, "Compute", &T::Compute);
    LUA::RegisterMethod<T>(table, "ClearAllCollisions", &T::ClearAllCollisions);
    LUA::RegisterMethod<T>(table, "CollideWorld", &T::CollideWorld);
    LUA::RegisterMethod<T>(table, "CreateQuadtreeSpace", &T::CreateQuadtreeSpace);
    LUA::RegisterMethod<T>(table, "SetSolverActive", &T::SetSolverActive);
    LUA::RegisterMethod<T>(table, "SetCFM", &T::SetCFM);
    LUA::RegisterMethod<T>(table, "SetERP", &T::SetERP);
}

void PhysicManager::CreateSpace()
{
    // The old space is deleted without moving the registered geoms, so they stay outside any
    // space.
    delete space_;
    space_ = new Space;
    space_->SetCollisionData(contacts_);
}

void PhysicManager::CollideGeom(Geoms::Geom* geom)
{
    if (geom && space_)
        space_->CollideGeom(*geom);
}

void PhysicManager::RegisterGeom(Geoms::Geom* geom)
{
    // Inserting at the lower bound keeps geoms_ sorted. Registering a geom that is already there
    // changes nothing.
    const auto at = std::lower_bound(geoms_.begin(), geoms_.end(), geom);
    if (at == geoms_.end() || *at != geom)
        geoms_.insert(at, geom);
}

void PhysicManager::UnregisterGeom(Geoms::Geom* geom)
{
    const auto at = std::lower_bound(geoms_.begin(), geoms_.end(), geom);
    // Unregistering a geom that was never registered does nothing.
    if (at != geoms_.end() && *at == geom)
        geoms_.erase(at);
}

void PhysicManager::ForgetGeom(dGeomID id)
{
    // When no contact list holds anything, there is nothing to clear and the walk is skipped.
    if (!contactsRecorded_)
        return;
    for (Geoms::Geom* geom : geoms_)
        geom->ForgetGeom(id);
}

void PhysicManager::SwitchRender()
{
    PHY::SwitchRender();
}

void PhysicManager::DecTimeStep()
{
    StoreStepSize(stepSize_ / kTimeStepFactor);
}

void PhysicManager::IncTimeStep()
{
    StoreStepSize(stepSize_ * kTimeStepFactor);
}

void PhysicManager::SetGravity(float x, float y, float z)
{
    if (!IsFinite(SPM::V3d(x, y, z)))
    {
        SYS::Fail(SYS::Error, 0, "PHY.SetGravity: the gravity (%g, %g, %g) is not finite; it stays", x, y, z);
        return;
    }
    dWorldSetGravity(world_, x, y, z);
}

void PhysicManager::SetStepInSeconds(float seconds)
{
    StoreStepSize(seconds);
}

void PhysicManager::StoreStepSize(float seconds)
{
    stepSize_ = seconds;
    // A newly stored step gets its own report if it turns out unusable.
    badStepReported_ = false;
}

void PhysicManager::Compute()
{
    // PreStep runs for every geom even while the solver is off.
    for (Geoms::Geom* geom : geoms_)
        geom->PreStep();
    if (!solverActive_)
        return;
    // The negated test also rejects NaN, along with zero and negative steps. The report is given
    // once until a new step is stored.
    if (!(stepSize_ > 0.0f) || !IsFinite(stepSize_))
    {
        if (!badStepReported_)
            SYS::Fail(SYS::Error, 0, "PHY.Compute: the step %g s is not a positive finite time; no step", stepSize_);
        badStepReported_ = true;
        return;
    }
    // The iteration count is applied before every step.
    dWorldSetQuickStepNumIterations(world_, iterations_);
    dWorldQuickStep(world_, stepSize_);
}

void PhysicManager::ClearAllCollisions()
{
    contacts_->Clear();
    for (Geoms::Geom* geom : geoms_)
        geom->ClearContacts();
    contactsRecorded_ = false;
}

void PhysicManager::CollideWorld()
{
    if (space_)
        space_->Collide();
}

void PhysicManager::CreateQuadtreeSpace(float centreX, float centreY, float centreZ, float extentX, float extentY,
                                        float extentZ, double depth)
{
    const SPM::V3d centre(centreX, centreY, centreZ), extents(extentX, extentY, extentZ);
    // Written negated so that a NaN coordinate or extent fails the check.
    if (!IsFinite(centre) || !IsFinite(extents) || !(extents.x > 0.0f && extents.y > 0.0f && extents.z > 0.0f))
    {
        SYS::Fail(SYS::Error, 0,
                  "PHY.CreateQuadtreeSpace: the centre and extents must be finite and the extents positive; the space "
                  "stays");
        return;
    }
    // The depth comes from Lua as a double. Values from 1 up to, but not including, 9 pass and are
    // truncated, so 8.5 gives 8 and 0.5 is rejected.
    if (!(depth >= 1.0 && depth < kMaxQuadtreeDepth + 1.0))
    {
        SYS::Fail(SYS::Error, 0, "PHY.CreateQuadtreeSpace: the depth %g is outside 1 to %d; the space stays", depth,
                  kMaxQuadtreeDepth);
        return;
    }
    // Every registered geom leaves the old space before it is deleted and joins the new one
    // afterwards.
    for (Geoms::Geom* geom : geoms_)
        geom->RemoveFromSpace(*space_);
    delete space_;
    space_ = new QuadTreeSpace(centre, extents, static_cast<int>(depth));
    // The quadtree gets the same contact group, so CollideWorld keeps feeding it.
    space_->SetCollisionData(contacts_);
    for (Geoms::Geom* geom : geoms_)
        geom->MoveToSpace(*space_);
    // Lets ODE bring the new space's internal data up to date after the geoms were added.
    dSpaceClean(space_->GetId());
}

void PhysicManager::SetSolverActive(bool active)
{
    solverActive_ = active;
}

void PhysicManager::SetCFM(float cfm)
{
    if (!IsFinite(cfm))
    {
        SYS::Fail(SYS::Error, 0, "PHY.SetCFM: %g is not finite; the CFM stays", cfm);
        return;
    }
    dWorldSetCFM(world_, cfm);
}

void PhysicManager::SetERP(float erp)
{
    if (!IsFinite(erp))
    {
        SYS::Fail(SYS::Error, 0, "PHY.SetERP: %g is not finite; the ERP stays", erp);
        return;
    }
    dWorldSetERP(world_, erp);
}
} // namespace PHY
