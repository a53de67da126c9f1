/*
 * Actors own a list of geoms and keep them in step. Adding a geom sets its actor and skips
 * duplicates. A world matrix passes through the actor's local matrix to every geom. Enabling,
 * clearing contacts, rendering, colliding with the world and looking up by name each walk the
 * list. Passive actors detach placeable geoms from any ODE body. Active actors own a Body in the
 * physics manager's world, attach placeable geoms to it and report non-finite velocities as errors
 * instead of applying them. Geoms are deleted with their actor.
 */
#include "PHY/Actor.h"

#include "PHY/Body.h"
#include "PHY/Element.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/Geoms/Transform.h"
#include "PHY/Guards.h"
#include "PHY/PhysicManager.h"
#include "core/SYS/Report.h"

#include <algorithm>

namespace PHY
{
Actor::~Actor()
{
    for (Geoms::Geom* geom : geoms_)
        delete geom;
}

void Actor::AddGeom(Geoms::Geom* geom)
{
    InsertGeom(geom);
}

void Actor::InsertGeom(Geoms::Geom* geom)
{
    geom->SetActor(this);
    // The actor is set even when the geom is already listed, but a duplicate is not pushed again,
    // so the destructor deletes each geom only once.
    if (std::find(geoms_.begin(), geoms_.end(), geom) == geoms_.end())
        geoms_.push_back(geom);
}

SPM::Mtx4 Actor::GetWorldMatrix() const
{
    // SetWorldMatrix stores localMatrix_ * m on the geoms, and this multiplies by the inverse
    // again, so a Set followed by a Get returns m whenever the local matrix is invertible.
    return inverseLocalMatrix_ * GetGeomsWorldMatrix();
}

void Actor::SetWorldMatrix(const SPM::Mtx4& m)
{
    SetGeomsWorldMatrix(localMatrix_ * m);
}

void Actor::SetLocalMatrix(const SPM::Mtx4& m)
{
    localMatrix_ = m;
    // The inverse is stored with the local matrix, so GetWorldMatrix does no inversion of its own.
    inverseLocalMatrix_.Invert(m);
}

void Actor::NotifyCollision(CollisionEvent& event)
{
    if (element_)
        element_->NotifyCollision(event);
}

void Actor::CollideWithWorld()
{
    if (PhysicManager* manager = PhysicManager::InstancePointer())
        for (Geoms::Geom* geom : geoms_)
            manager->CollideGeom(geom);
}

void Actor::SetGeomsEnabled(bool enabled)
{
    for (Geoms::Geom* geom : geoms_)
        geom->SetEnabled(enabled);
}

void Actor::ClearContacts()
{
    for (Geoms::Geom* geom : geoms_)
        geom->ClearContacts();
}

void Actor::SetGeomsWorldMatrix(const SPM::Mtx4& m)
{
    for (Geoms::Geom* geom : geoms_)
        geom->SetWorldMatrix(m);
}

SPM::Mtx4 Actor::GetGeomsWorldMatrix() const
{
    if (geoms_.empty())
        return SPM::Mtx4::GetIdentity();
    // The first geom stands for all of them, since SetGeomsWorldMatrix gives every geom the same
    // matrix.
    return geoms_.front()->GetOdeMatrix();
}

void Actor::Render()
{
    for (Geoms::Geom* geom : geoms_)
        geom->Render();
}

Geoms::Geom* Actor::FindGeom(const std::string& name) const
{
    for (Geoms::Geom* geom : geoms_)
    {
        if (geom->GetName() == name)
            return geom;
        // Looks one level into a Transform, so a geom wrapped in a transform can be found by its
        // own name.
        const auto* transform = dynamic_cast<const Geoms::Transform*>(geom);
        if (transform && transform->GetGeom() && transform->GetGeom()->GetName() == name)
            return transform->GetGeom();
    }
    return nullptr;
}

// Matches substrings and appends to found without clearing it. Unlike FindGeom, it does not look
// inside Transforms.
void Actor::FindGeoms(const std::string& text, std::vector<Geoms::Geom*>& found) const
{
    for (Geoms::Geom* geom : geoms_)
        if (geom->GetName().find(text) != std::string::npos)
            found.push_back(geom);
}

void PassiveActor::AddGeom(Geoms::Geom* geom)
{
    // A placeable geom that is already attached to a body is detached, so it stays static under a
    // passive actor.
    if (geom->IsPlaceable() && dGeomGetBody(geom->GetOdeGeom()))
        dGeomSetBody(geom->GetOdeGeom(), nullptr);
    InsertGeom(geom);
}

ActiveActor::ActiveActor() : body_(new Body(PhysicManager::InstancePointer()->GetWorld())) {}

ActiveActor::~ActiveActor()
{
    delete body_;
}

void ActiveActor::AddGeom(Geoms::Geom* geom)
{
    if (geom->IsPlaceable())
        dGeomSetBody(geom->GetOdeGeom(), body_->GetOdeBody());
    else
        SYS::Fail(SYS::Error, 0, "PHY: actor \"%s\" cannot move the plane \"%s\"; the plane stays static",
                  GetName().c_str(), geom->GetName().c_str());
    // A geom that is not placeable is still added after the report and stays static.
    InsertGeom(geom);
}

void ActiveActor::SetLinearVelocity(const SPM::V3d& v)
{
    if (AcceptsVelocity(v, "linear"))
        dBodySetLinearVel(body_->GetOdeBody(), v.x, v.y, v.z);
}

SPM::V3d ActiveActor::GetLinearVelocity() const
{
    return Geoms::VectorFromOde(dBodyGetLinearVel(body_->GetOdeBody()));
}

void ActiveActor::SetAngularVelocity(const SPM::V3d& v)
{
    if (AcceptsVelocity(v, "angular"))
        dBodySetAngularVel(body_->GetOdeBody(), v.x, v.y, v.z);
}

bool ActiveActor::AcceptsVelocity(const SPM::V3d& v, const char* kind) const
{
    // IsFinite short-circuits, so the report is made only for a vector that is not finite, and
    // Fail's result becomes the answer.
    return IsFinite(v) ||
           SYS::Fail(SYS::Error, 0, "PHY: actor \"%s\" refuses a new %s velocity that is not finite; the old one stays",
                     GetName().c_str(), kind);
}

SPM::V3d ActiveActor::GetAngularVelocity() const
{
    return Geoms::VectorFromOde(dBodyGetAngularVel(body_->GetOdeBody()));
}

float ActiveActor::GetMass() const
{
    dMass mass;
    dBodyGetMass(body_->GetOdeBody(), &mass);
    // ODE keeps the mass as a dReal, which is narrowed to float here.
    return float(mass.mass);
}
} // namespace PHY
