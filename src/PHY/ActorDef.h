#pragma once

#include "math/SPM/Mtx3.h"
#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"

#include <cstdint>
#include <gc/gc_cpp.h>
#include <map>
#include <string>

namespace PHY
{
class Actor;
class MaterialDef;
namespace Geoms
{
class BoxDef;
class CapsuleDef;
class GeomDef;
class PlaneDef;
class SphereDef;
class TransformDef;
} // namespace Geoms

// The definition of an actor: its name, its geom definitions by name and its offset.
class ActorDef : public gc_cleanup
{
public:
    virtual ~ActorDef() = default;

    // Names the definition after the key and stores it, replacing one of that name.
    virtual void AddGeomDef(const std::string& name, Geoms::GeomDef* definition);
    virtual Actor* CreateActor() = 0;
    virtual void SetLocalMatrix(const SPM::Mtx4& m) { LocalMatrix = m; }
    virtual const SPM::Mtx4* GetLocalMatrix() const { return &LocalMatrix; }
    // The material of every geom definition.
    virtual void SetMaterialDef(MaterialDef* material);
    // The geoms of the definitions, in name order: named, given their definition and bits,
    // then added to the actor. A definition that makes no geom is skipped.
    virtual void CreateGeoms(Actor& actor);

    Geoms::TransformDef* CreateTransformDef(const std::string& name);
    Geoms::SphereDef* CreateSphereDef(const std::string& name);
    Geoms::CapsuleDef* CreateCapsuleDef(const std::string& name);
    Geoms::PlaneDef* CreatePlaneDef(const std::string& name);
    Geoms::BoxDef* CreateBoxDef(const std::string& name);
    // The definition stored under the name, whatever its kind, else a new box.
    Geoms::GeomDef* GetOrCreateBoxDef(const std::string& name);
    void SetCollideBits(uint32_t bits);
    void SetCategoryBits(uint32_t bits);

    std::string Name;
    std::map<std::string, Geoms::GeomDef*> GeomDefMap;
    // All zeros until a reader sets it.
    SPM::Mtx4 LocalMatrix;

protected:
    // The definition, local matrix and name of a new actor, then its geoms.
    Actor* Prepare(Actor* actor);

private:
    template <class Def> Def* Create(const std::string& name);
};

// A static actor.
class PassiveActorDef : public ActorDef
{
public:
    Actor* CreateActor() override;
};

// A moving actor. Its mass values are kept, not applied: the body keeps ODE's default mass.
class ActiveActorDef : public ActorDef
{
public:
    Actor* CreateActor() override;

    float Mass = 0.0f;
    SPM::V3d CenterOfGravity;
    SPM::Mtx3 InertiaMatrix = SPM::Mtx3::GetIdentity();
};
} // namespace PHY
