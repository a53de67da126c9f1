/*
 * Wraps one ODE geom. The constructor links the ODE geom back to this object through its user data
 * and registers the object with the physics manager. The destructor unregisters it and destroys
 * the ODE geom unless a subclass has already done so. Collision code feeds contacts in through
 * AddContacts, which caps them per geom, until ClearContacts is called. Matrices are converted
 * between ODE's rotation layout and SPM's row-vector matrices, and a geom inside a transform
 * composes its ODE matrix with its parent's world matrix.
 */
#include "PHY/Geoms/Geom.h"

#include "PHY/Actor.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/Geoms/Transform.h"
#include "PHY/Guards.h"
#include "PHY/PhysicManager.h"
#include "PHY/Space.h"
#include "core/SYS/Report.h"
#include "math/SPM/Quat.h"

namespace PHY::Geoms
{
SPM::Mtx3 RotationFromOde(const dReal* r)
{
    // ODE's dMatrix3 has three rows of four, with padding; entries 0, 4 and 8 make up its first
    // column, which becomes the first row here.
    const SPM::Mtx3 rows({float(r[0]), float(r[4]), float(r[8])}, {float(r[1]), float(r[5]), float(r[9])},
                         {float(r[2]), float(r[6]), float(r[10])});
    return SPM::Quat().SetFromMatrix(rows).GetMatrix();
}

Geom::Geom(uint32_t colour, dGeomID id) : Renderable(colour), id_(id)
{
    // FromOde depends on this back pointer, which is set before the geom is registered.
    dGeomSetData(id_, this);
    if (PhysicManager* manager = PhysicManager::InstancePointer())
        manager->RegisterGeom(this);
}

Geom::~Geom()
{
    if (PhysicManager* manager = PhysicManager::InstancePointer())
        manager->UnregisterGeom(this);
    // A subclass may already have called DestroyGeom, which leaves id_ null.
    if (id_)
        DestroyGeom();
}

void Geom::DestroyGeom()
{
    if (PhysicManager* manager = PhysicManager::InstancePointer())
        manager->ForgetGeom(id_);
    dGeomDestroy(id_);
    id_ = nullptr;
}

void Geom::RenderContacts()
{
    ContactInfo::RenderAll(contacts_);
}

void Geom::ClearContacts()
{
    contacts_.clear();
    // This also resets the overflow report, so it can fire once again after each clear.
    contactOverflowReported_ = false;
}

const ContactList& Geom::GetContacts() const
{
    return contacts_;
}

void Geom::AddContacts(const ContactInfo* first, const ContactInfo* end)
{
    // With 4000 contacts held and 200 offered, room is 96, so only the first 96 are kept.
    const size_t room = kMaxContacts - contacts_.size();
    if (size_t(end - first) > room)
    {
        if (!contactOverflowReported_)
            SYS::Fail(SYS::Error, 0,
                      "PHY: geom \"%s\" holds %zu contacts before ClearAllCollisions; the others are dropped",
                      name_.c_str(), kMaxContacts);
        // The flag limits the report to once between clears, however many later calls overflow.
        contactOverflowReported_ = true;
        end = first + room;
    }
    contacts_.insert(contacts_.end(), first, end);
    if (PhysicManager* manager = PhysicManager::InstancePointer())
        manager->NoteContactsRecorded();
}

void Geom::SetDefinition(GeomDef* definition)
{
    definition_ = definition;
}

SPM::Mtx4 Geom::GetOdeMatrix() const
{
    return SPM::Mtx4(RotationFromOde(dGeomGetRotation(id_)), VectorFromOde(dGeomGetPosition(id_)));
}

SPM::Mtx4 Geom::InParent(const SPM::Mtx4& local) const
{
    // Row-vector order: local is applied first, then the parent's world matrix, so the transform's
    // rotation and position carry the child.
    return parent_ ? local * parent_->GetWorldMatrix() : local;
}

SPM::Mtx4 Geom::GetWorldMatrix() const
{
    return InParent(GetOdeMatrix());
}

void Geom::SetWorldMatrix(const SPM::Mtx4& m)
{
    if (!IsFinite(m))
    {
        SYS::Fail(SYS::Error, 0, "PHY: geom \"%s\" refuses a world matrix that is not finite; it stays", name_.c_str());
        return;
    }
    dGeomSetPosition(id_, m.pos.x, m.pos.y, m.pos.z);
    const SPM::Mtx3& r = m.rot;
    // This transposes into ODE's row layout with a padding fourth entry per row: ODE row i takes
    // component i of right, up and at.
    dMatrix3 rotation = {r.right.x, r.up.x, r.at.x,    0.0,    r.right.y, r.up.y,
                         r.at.y,    0.0,    r.right.z, r.up.z, r.at.z,    0.0};
    dGeomSetRotation(id_, rotation);
}

MaterialDef* Geom::GetMaterialDef() const
{
    return definition_ ? definition_->MaterialDef : nullptr;
}

void Geom::SetCategoryBits(uint32_t bits)
{
    dGeomSetCategoryBits(id_, bits);
}

void Geom::SetCollideBits(uint32_t bits)
{
    dGeomSetCollideBits(id_, bits);
}

uint32_t Geom::GetCategoryBits() const
{
    return uint32_t(dGeomGetCategoryBits(id_));
}

uint32_t Geom::GetCollideBits() const
{
    return uint32_t(dGeomGetCollideBits(id_));
}

void Geom::ForgetGeom(dGeomID id)
{
    for (ContactInfo& contact : contacts_)
    {
        // Both sides are checked because the destroyed id may be either geom of the pair.
        if (contact.contact.geom.g1 == id)
            contact.contact.geom.g1 = nullptr;
        if (contact.contact.geom.g2 == id)
            contact.contact.geom.g2 = nullptr;
    }
}

void Geom::SetEnabled(bool enabled)
{
    if (enabled)
        dGeomEnable(id_);
    else
        dGeomDisable(id_);
}

Actor* Geom::GetActor() const
{
    const Geom* top = this;
    // A geom nested in transforms answers with the actor of the outermost geom.
    while (top->parent_)
        top = top->parent_;
    return top->actor_;
}

Element* Geom::GetElement() const
{
    const Actor* actor = GetActor();
    return actor ? actor->GetElement() : nullptr;
}

void Geom::MoveToSpace(Space& space)
{
    // A geom inside a transform is left alone here; only top-level geoms are moved between spaces.
    if (parent_)
        return;
    const dSpaceID current = dGeomGetSpace(id_);
    if (current == space.GetId())
        return;
    // ODE keeps a geom in at most one space, so the geom leaves its current space before
    // Space::Add.
    if (current)
        dSpaceRemove(current, id_);
    space.Add(*this);
}

void Geom::RemoveFromSpace(Space& space)
{
    if (!parent_ && dGeomGetSpace(id_) == space.GetId())
        space.Remove(*this);
}

bool Geom::IsPlaceable() const
{
    // Only the plane class is reported as not placeable.
    return dGeomGetClass(id_) != dPlaneClass;
}

Geom* Geom::FromOde(dGeomID id)
{
    // This returns whatever user data the ODE geom holds, which is null for a geom not made
    // through this class.
    return static_cast<Geom*>(dGeomGetData(id));
}
} // namespace PHY::Geoms
