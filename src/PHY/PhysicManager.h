#pragma once

#include "core/SYS/Singleton.h"

#include <ode/ode.h>
#include <vector>

namespace LuaPlus
{
class LuaState;
} // namespace LuaPlus

namespace PHY
{
class ContactGroup;
class Space;
namespace Geoms
{
class Geom;
} // namespace Geoms

// The one physics object: the ODE world, the top-level space, the contact group and the
// registry of live geoms. Nothing steps it but the scripts ("PHY" table).
class PhysicManager : public SYS::Singleton<PhysicManager>
{
public:
    static constexpr float kDefaultStepSize = 0.0025f;
    static constexpr int kDefaultIterations = 10;

    PhysicManager() = default;
    ~PhysicManager() override;

    // Starts ODE (once per process), then creates the world, the contact group, a plain
    // space and the debug-drawing batches, and sets the gravity. Runs once: later calls
    // find the world made.
    void Initialize() override;

    // The global table "PHY", only when that global is nil.
    void RegisterLuaTable(LuaPlus::LuaState* state);
    // Replaces the top-level space by a plain one.
    void CreateSpace();
    // The geom against the top-level space.
    void CollideGeom(Geoms::Geom* geom);
    void RegisterGeom(Geoms::Geom* geom);
    void UnregisterGeom(Geoms::Geom* geom);
    // Clears a destroyed ODE geom from every recorded contact.
    void ForgetGeom(dGeomID id);
    // Some geom holds contacts: destroying a geom must then look through the lists.
    void NoteContactsRecorded() { contactsRecorded_ = true; }

    // The functions of "PHY".
    void SwitchRender();
    void DecTimeStep();
    void IncTimeStep();
    void SetGravity(float x, float y, float z);
    void SetStepInSeconds(float seconds);
    void Compute();
    void ClearAllCollisions();
    void CollideWorld();
    void CreateQuadtreeSpace(float centreX, float centreY, float centreZ, float extentX, float extentY, float extentZ,
                             double depth);
    void SetSolverActive(bool active);
    void SetCFM(float cfm);
    void SetERP(float erp);

    dWorldID GetWorld() const { return world_; }
    Space* GetSpace() const { return space_; }
    ContactGroup* GetContactGroup() const { return contacts_; }
    const std::vector<Geoms::Geom*>& GetGeoms() const { return geoms_; }
    float GetStepSize() const { return stepSize_; }
    int GetIterations() const { return iterations_; }
    bool IsSolverActive() const { return solverActive_; }

private:
    void StoreStepSize(float seconds);

    dWorldID world_ = nullptr;
    Space* space_ = nullptr;
    ContactGroup* contacts_ = nullptr;
    // Sorted by address, no duplicates; owns nothing.
    std::vector<Geoms::Geom*> geoms_;
    float stepSize_ = kDefaultStepSize;
    int iterations_ = kDefaultIterations;
    bool solverActive_ = false;
    // No contact list holds anything since the last ClearAllCollisions.
    bool contactsRecorded_ = false;
    // A step ODE cannot take is reported once per stored value.
    bool badStepReported_ = false;
};
} // namespace PHY
