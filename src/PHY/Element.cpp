/*
 * Implements the element as a container that passes operations on to its actors and joints.
 * Placement, enabling, contact clearing, collision and rendering loop over every actor, while
 * velocity reads and writes go to the root actor only. The world matrix is cached in matrix_:
 * SetMatrix writes it and pushes it down to the actors, while UpdateMatrix and GetMatrix pull it
 * back from the root actor after simulation. Actors must be added before joints are attached,
 * because AttachJoint looks up bodies among the current actors.
 */
#include "PHY/Element.h"

#include "PHY/Actor.h"
#include "PHY/Body.h"
#include "PHY/CollisionHandler.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/Guards.h"
#include "PHY/Joints/Joint.h"
#include "PHY/Joints/JointDef.h"
#include "PHY/PhysicManager.h"
#include "PHY/Space.h"
#include "core/SYS/Report.h"
#include "math/SPM/Mtx3.h"

#include <algorithm>

namespace PHY
{
Element::~Element()
{
    for (Actor* actor : actors_)
        delete actor;
    for (Joints::Joint* joint : joints_)
        delete joint;
    delete ownSpace_;
}

void Element::SetOwnSpace(Space* space)
{
    delete ownSpace_;
    ownSpace_ = space;
}

void Element::AddActor(Actor* actor)
{
    // A repeated actor is stored once, but setting its element and moving its geoms still run
    // again.
    if (std::find(actors_.begin(), actors_.end(), actor) == actors_.end())
        actors_.push_back(actor);
    actor->SetElement(this);
    // Precondition: without an own space, a PhysicManager instance must exist, because its pointer
    // is dereferenced directly.
    Space* space = ownSpace_ ? ownSpace_ : PhysicManager::InstancePointer()->GetSpace();
    for (Geoms::Geom* geom : actor->GetGeoms())
        geom->MoveToSpace(*space);
}

void Element::SetRootActor(Actor* actor)
{
    // The root is also stored as an ordinary actor, so it is owned, placed and deleted like the
    // others.
    rootActor_ = actor;
    AddActor(actor);
}

Actor* Element::GetRootActor() const
{
    if (rootActor_)
        return rootActor_;
    return actors_.empty() ? nullptr : actors_.front();
}

Actor* Element::FindActor(const std::string& name) const
{
    const auto found =
        std::find_if(actors_.begin(), actors_.end(), [&name](const Actor* actor) { return actor->GetName() == name; });
    return found == actors_.end() ? nullptr : *found;
}

Actor* Element::FindActorByDefinition(const ActorDef* definition) const
{
    if (!definition)
        return nullptr;
    const auto found = std::find_if(actors_.begin(), actors_.end(),
                                    [definition](const Actor* actor) { return actor->GetDefinition() == definition; });
    return found == actors_.end() ? nullptr : *found;
}

Body* Element::FindBodyByDefinition(const ActorDef* definition) const
{
    const Actor* actor = FindActorByDefinition(definition);
    return actor ? actor->GetBody() : nullptr;
}

Geoms::Geom* Element::FindGeom(const std::string& name) const
{
    for (const Actor* actor : actors_)
        if (Geoms::Geom* geom = actor->FindGeom(name))
            return geom;
    return nullptr;
}

void Element::FindGeoms(const std::string& text, std::vector<Geoms::Geom*>& found) const
{
    for (const Actor* actor : actors_)
        actor->FindGeoms(text, found);
}

void Element::AttachJoint(Joints::Joint* joint)
{
    const Joints::JointDef* definition = joint->GetDefinition();
    // Bodies are found by actor definition, so only actors already added from ActorDef1 or
    // ActorDef2 count. An actor whose GetBody returns null gives no body.
    const Body* first = definition ? FindBodyByDefinition(definition->ActorDef1) : nullptr;
    const Body* second = definition ? FindBodyByDefinition(definition->ActorDef2) : nullptr;
    const dBodyID body1 = first ? first->GetOdeBody() : nullptr;
    // One actor named twice ties its body alone: ODE cannot join a body to itself.
    const dBodyID body2 = second && second != first ? second->GetOdeBody() : nullptr;
    // If the joint needs two bodies, it stays unattached unless both exist. Otherwise body1 is
    // attached, with body2 or null. With only body2, that body goes first and is tied to the
    // static world. Example: a bodiless first actor and an active second one attach as (body2,
    // null).
    if (joint->NeedsTwoBodies() && !(body1 && body2))
        SYS::Fail(SYS::Error, 0, "PHY: a hinge-2 joint needs two moving bodies; it stays unattached");
    else if (body1)
        dJointAttach(joint->GetOdeJoint(), body1, body2);
    else
        dJointAttach(joint->GetOdeJoint(), body2, nullptr);
    // The joint is owned even when it stayed unattached; a repeated joint is stored once.
    if (std::find(joints_.begin(), joints_.end(), joint) == joints_.end())
        joints_.push_back(joint);
}

void Element::SetMatrix(const SPM::Mtx4& m)
{
    if (!IsFinite(m))
    {
        SYS::Fail(SYS::Error, 0, "PHY: an element refuses a matrix that is not finite; it stays");
        return;
    }
    matrix_ = m;
    // Every actor receives the same matrix, and each actor's own local matrix then offsets its
    // geoms.
    for (Actor* actor : actors_)
        actor->SetWorldMatrix(m);
    // The joint anchors move by the new position only; the rotation is not applied to them.
    for (Joints::Joint* joint : joints_)
        joint->SetAnchorOffset(m.pos);
}

void Element::SetPosition(const SPM::V3d& p)
{
    // Starts from the cached matrix, which can be stale until UpdateMatrix runs, so the kept
    // rotation or position is the cached one.
    SPM::Mtx4 m = matrix_;
    m.pos = p;
    SetMatrix(m);
}

void Element::SetAngles(float pitch, float yaw, float roll)
{
    SPM::Mtx4 m = matrix_;
    m.rot.SetPitchYawRoll(pitch, yaw, roll);
    SetMatrix(m);
}

void Element::UpdateMatrix()
{
    if (const Actor* actor = GetRootActor())
        matrix_ = actor->GetWorldMatrix();
}

const SPM::Mtx4& Element::GetMatrix()
{
    // Refreshes the cache first, which is why this is not const; GetPosition and GetAngles read
    // the cache as it stands.
    UpdateMatrix();
    return matrix_;
}

SPM::V3d Element::GetAngles() const
{
    SPM::V3d angles;
    matrix_.rot.GetPitchYawRoll(&angles.x, &angles.y, &angles.z);
    return angles;
}

SPM::V3d Element::GetLinearVelocity() const
{
    const Actor* actor = GetRootActor();
    return actor ? actor->GetLinearVelocity() : SPM::V3d();
}

SPM::V3d Element::GetAngularVelocity() const
{
    const Actor* actor = GetRootActor();
    return actor ? actor->GetAngularVelocity() : SPM::V3d();
}

void Element::SetLinearVelocity(const SPM::V3d& v)
{
    if (Actor* actor = GetRootActor())
        actor->SetLinearVelocity(v);
}

void Element::SetAngularVelocity(const SPM::V3d& v)
{
    if (Actor* actor = GetRootActor())
        actor->SetAngularVelocity(v);
}

float Element::GetMass() const
{
    float mass = 0.0f;
    // The base Actor reports 0, so actors without their own mass add nothing to the sum.
    for (const Actor* actor : actors_)
        mass += actor->GetMass();
    return mass;
}

void Element::SetGeomsEnabled(bool enabled)
{
    for (Actor* actor : actors_)
        actor->SetGeomsEnabled(enabled);
}

void Element::ClearContacts()
{
    for (Actor* actor : actors_)
        actor->ClearContacts();
}

void Element::CollideWithWorld()
{
    for (Actor* actor : actors_)
        actor->CollideWithWorld();
}

void Element::NotifyCollision(CollisionEvent& event)
{
    // Without a handler the event passes unvetoed, and its contacts are kept.
    if (collisionHandler_)
        collisionHandler_->OnCollision(event);
}

void Element::Render()
{
    for (Actor* actor : actors_)
        actor->Render();
}
} // namespace PHY
