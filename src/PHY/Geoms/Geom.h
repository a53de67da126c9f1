#pragma once

#include "PHY/ContactInfo.h"
#include "PHY/Renderable.h"
#include "math/SPM/Mtx4.h"

#include <cstdint>
#include <ode/ode.h>
#include <string>

namespace PHY
{
class Actor;
class ContactGroup;
class Element;
class MaterialDef;
class Space;

namespace Geoms
{
class GeomDef;
class Transform;

// One collision shape over one ODE geom, whose user data points back here. Made by the
// geom definitions, owned by an actor (or by a transform, for the geom it holds).
class Geom : public Renderable
{
public:
    // Contacts kept per geom until they are cleared; more are dropped.
    static constexpr size_t kMaxContacts = 4096;

    ~Geom() override;
    Geom(const Geom&) = delete;
    Geom& operator=(const Geom&) = delete;

    void RenderContacts() override;
    virtual void ClearContacts();
    virtual const ContactList& GetContacts() const;
    virtual void AddContacts(const ContactInfo* first, const ContactInfo* end);
    virtual void SetDefinition(GeomDef* definition);
    // The world transform from ODE, composed with the parent transform's.
    virtual SPM::Mtx4 GetWorldMatrix() const;
    // Moves the geom (and the body it is attached to); a matrix that is not finite is refused.
    virtual void SetWorldMatrix(const SPM::Mtx4& m);
    virtual void PreStep() {}
    // The definition's material, null without definition.
    virtual MaterialDef* GetMaterialDef() const;
    // ODE's depth of the point in the shape, positive inside; -1 where ODE has none.
    virtual float PointDepth(float x, float y, float z) const = 0;
    virtual void SetCategoryBits(uint32_t bits);
    virtual void SetCollideBits(uint32_t bits);
    uint32_t GetCategoryBits() const;
    uint32_t GetCollideBits() const;

    // One direction of a collision: contacts of this geom against the other; true when
    // a collision handler vetoed it.
    bool CollideWith(Geom& other, ContactGroup* group);
    // The contact's surface from this geom's material.
    void SetupContact(const Geom& other, ContactInfo& contact) const;
    // Clears a destroyed ODE geom from the recorded contacts.
    void ForgetGeom(dGeomID id);

    void SetEnabled(bool enabled);
    // The actor of the outermost geom.
    Actor* GetActor() const;
    Element* GetElement() const;
    void SetActor(Actor* actor) { actor_ = actor; }
    // Into the space, out of the one it was in; nothing for a geom inside a transform.
    void MoveToSpace(Space& space);
    void RemoveFromSpace(Space& space);

    dGeomID GetOdeGeom() const { return id_; }
    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    Transform* GetParent() const { return parent_; }
    void SetParent(Transform* parent) { parent_ = parent; }
    GeomDef* GetDefinition() const { return definition_; }
    // The transform ODE holds for this geom alone (inside its transform, if any).
    SPM::Mtx4 GetOdeMatrix() const;
    // ODE's planes cannot be placed nor given a body.
    bool IsPlaceable() const;

    static Geom* FromOde(dGeomID id);

protected:
    // Takes the new ODE geom, which is in no space, and registers with the manager.
    Geom(uint32_t colour, dGeomID id);
    // Composes a transform of this geom with its parent's world transform.
    SPM::Mtx4 InParent(const SPM::Mtx4& local) const;

    // Destroys the ODE geom and clears the id; a kind whose data ODE reads calls it first.
    void DestroyGeom();

    ContactList contacts_;

private:
    dGeomID id_;
    Actor* actor_ = nullptr;
    GeomDef* definition_ = nullptr;
    std::string name_;
    Transform* parent_ = nullptr;
    bool contactOverflowReported_ = false;
};

// The rotation ODE holds (columns) as row-vector rows, through a quaternion.
SPM::Mtx3 RotationFromOde(const dReal* rotation);
inline SPM::V3d VectorFromOde(const dReal* v)
{
    return {float(v[0]), float(v[1]), float(v[2])};
}
} // namespace Geoms
} // namespace PHY
