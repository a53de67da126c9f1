#pragma once

#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"

#include <string>
#include <vector>

namespace PHY
{
class ActorDef;
class Body;
class Element;
struct CollisionEvent;
namespace Geoms
{
class Geom;
} // namespace Geoms

// One rigid part of an element: a named set of geoms that move together. It owns them.
// Its local matrix is where the geoms sit relative to the actor's reference frame.
class Actor
{
public:
    Actor() = default;
    virtual ~Actor();
    Actor(const Actor&) = delete;
    Actor& operator=(const Actor&) = delete;

    // Takes the geom into the list (once).
    virtual void AddGeom(Geoms::Geom* geom);
    // The actor's reference frame: the inverse local matrix, then the first geom's world matrix.
    SPM::Mtx4 GetWorldMatrix() const;
    // Every geom to the local matrix, then m.
    void SetWorldMatrix(const SPM::Mtx4& m);
    void SetLocalMatrix(const SPM::Mtx4& m);
    virtual void SetLinearVelocity(const SPM::V3d&) {}
    virtual SPM::V3d GetLinearVelocity() const { return {}; }
    virtual void SetAngularVelocity(const SPM::V3d&) {}
    virtual SPM::V3d GetAngularVelocity() const { return {}; }
    // To the element's collision handler, when there is one.
    void NotifyCollision(CollisionEvent& event);
    // Each geom against the manager's space.
    void CollideWithWorld();
    void SetGeomsEnabled(bool enabled);
    void ClearContacts();
    virtual Body* GetBody() const { return nullptr; }
    virtual float GetMass() const { return 0.0f; }
    void SetGeomsWorldMatrix(const SPM::Mtx4& m);
    // The first geom's world transform as ODE holds it; the identity without geoms.
    SPM::Mtx4 GetGeomsWorldMatrix() const;
    void Render();

    // The first geom of that name, looking into transforms for the geom they hold.
    Geoms::Geom* FindGeom(const std::string& name) const;
    // Appends every geom whose name contains the text (all for an empty text).
    void FindGeoms(const std::string& text, std::vector<Geoms::Geom*>& found) const;

    const std::vector<Geoms::Geom*>& GetGeoms() const { return geoms_; }
    Geoms::Geom* GetFirstGeom() const { return geoms_.empty() ? nullptr : geoms_.front(); }
    const SPM::Mtx4& GetLocalMatrix() const { return localMatrix_; }
    ActorDef* GetDefinition() const { return definition_; }
    void SetDefinition(ActorDef* definition) { definition_ = definition; }
    Element* GetElement() const { return element_; }
    void SetElement(Element* element) { element_ = element; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }

protected:
    void InsertGeom(Geoms::Geom* geom);

private:
    SPM::Mtx4 localMatrix_ = SPM::Mtx4::GetIdentity();
    SPM::Mtx4 inverseLocalMatrix_ = SPM::Mtx4::GetIdentity();
    ActorDef* definition_ = nullptr;
    // In the order they were added.
    std::vector<Geoms::Geom*> geoms_;
    Element* element_ = nullptr;
    std::string name_;
};

// A static actor: its geoms have no body and stay where they are put.
class PassiveActor : public Actor
{
public:
    void AddGeom(Geoms::Geom* geom) override;
};

// A moving actor: every geom is attached to its one body.
class ActiveActor : public Actor
{
public:
    ActiveActor();
    ~ActiveActor() override;

    // A plane cannot take a body: it is kept, static, with a report.
    void AddGeom(Geoms::Geom* geom) override;
    // Velocities that are not finite are refused.
    void SetLinearVelocity(const SPM::V3d& v) override;
    SPM::V3d GetLinearVelocity() const override;
    void SetAngularVelocity(const SPM::V3d& v) override;
    SPM::V3d GetAngularVelocity() const override;
    Body* GetBody() const override { return body_; }
    float GetMass() const override;

private:
    bool AcceptsVelocity(const SPM::V3d& v, const char* kind) const;

    Body* body_;
};
} // namespace PHY
