#pragma once

#include "math/SPM/Mtx4.h"
#include "math/SPM/V3d.h"

#include <string>
#include <vector>

namespace PHY
{
class Actor;
class ActorDef;
class Body;
class CollisionHandler;
class ElementDef;
class Space;
struct CollisionEvent;
namespace Geoms
{
class Geom;
} // namespace Geoms
namespace Joints
{
class Joint;
} // namespace Joints

// One physical object: the actors, joints and optional own space made from one element
// definition, with a cached world matrix and a collision handler. It owns its actors,
// joints and space; the handler belongs to the owner.
class Element
{
public:
    Element() = default;
    // Actors first (their bodies take the ODE joints with them), then joints, then the space.
    virtual ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Takes the actor and moves its geoms into the own space, else the manager's.
    void AddActor(Actor* actor);
    void SetRootActor(Actor* actor);
    // The root actor, else the first actor, else null.
    Actor* GetRootActor() const;
    Actor* FindActor(const std::string& name) const;
    Actor* FindActorByDefinition(const ActorDef* definition) const;
    Body* FindBodyByDefinition(const ActorDef* definition) const;
    Geoms::Geom* FindGeom(const std::string& name) const;
    void FindGeoms(const std::string& text, std::vector<Geoms::Geom*>& found) const;
    // Attaches the joint to the bodies of the actors its definition names, and takes it.
    void AttachJoint(Joints::Joint* joint);

    // Places every actor and moves the joints' anchors by the position; a matrix that is
    // not finite is refused and nothing changes.
    void SetMatrix(const SPM::Mtx4& m);
    void SetPosition(const SPM::V3d& p);
    // Degrees.
    void SetAngles(float pitch, float yaw, float roll);
    // The matrix from the root actor's world matrix; unchanged without actors.
    void UpdateMatrix();
    const SPM::Mtx4& GetMatrix();
    // The cached matrix's, without refreshing.
    const SPM::V3d& GetPosition() const { return matrix_.pos; }
    // (pitch, yaw, roll) in degrees, without refreshing.
    SPM::V3d GetAngles() const;
    SPM::V3d GetLinearVelocity() const;
    SPM::V3d GetAngularVelocity() const;
    void SetLinearVelocity(const SPM::V3d& v);
    void SetAngularVelocity(const SPM::V3d& v);
    float GetMass() const;
    void SetGeomsEnabled(bool enabled);
    void ClearContacts();
    void CollideWithWorld();
    void NotifyCollision(CollisionEvent& event);
    void Render();

    const std::vector<Actor*>& GetActors() const { return actors_; }
    const std::vector<Joints::Joint*>& GetJoints() const { return joints_; }
    ElementDef* GetDefinition() const { return definition_; }
    void SetDefinition(ElementDef* definition) { definition_ = definition; }
    CollisionHandler* GetCollisionHandler() const { return collisionHandler_; }
    void SetCollisionHandler(CollisionHandler* handler) { collisionHandler_ = handler; }
    Space* GetOwnSpace() const { return ownSpace_; }
    // Takes the space, in which the actors added later put their geoms.
    void SetOwnSpace(Space* space);

private:
    Space* ownSpace_ = nullptr;
    // In the order they were added; the first stands in for a missing root.
    std::vector<Actor*> actors_;
    std::vector<Joints::Joint*> joints_;
    Actor* rootActor_ = nullptr;
    SPM::Mtx4 matrix_ = SPM::Mtx4::GetIdentity();
    CollisionHandler* collisionHandler_ = nullptr;
    ElementDef* definition_ = nullptr;
};
} // namespace PHY
