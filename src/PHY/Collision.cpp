// The collision dispatch: ODE's broad-phase pairs become contact lists on the geoms,
// notices to the elements' handlers and, while the solver runs, contact joints.
#include "PHY/Collision.h"

#include "PHY/Actor.h"
#include "PHY/ContactGroup.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/MaterialDef.h"
#include "PHY/PhysicManager.h"

#include <array>
#include <memory>
#include <vector>

namespace PHY
{
namespace
{
constexpr int kMaxContactsPerTest = 64;
using ContactBuffer = std::array<ContactInfo, kMaxContactsPerTest>;

// One buffer per nesting level: a handler that starts a collision test of its own
// must not overwrite the contacts of the test that called it.
std::vector<std::unique_ptr<ContactBuffer>> contactBuffers;
size_t nestingLevel = 0;

class NestedBuffer
{
public:
    NestedBuffer()
    {
        if (contactBuffers.size() == nestingLevel)
            contactBuffers.push_back(std::make_unique<ContactBuffer>());
        buffer_ = contactBuffers[nestingLevel++].get();
    }
    ~NestedBuffer() { --nestingLevel; }
    NestedBuffer(const NestedBuffer&) = delete;
    NestedBuffer& operator=(const NestedBuffer&) = delete;

    ContactInfo* Data() { return buffer_->data(); }

private:
    ContactBuffer* buffer_;
};

bool IsStaticGeom(dGeomID id)
{
    return !dGeomIsSpace(id) && !dGeomGetBody(id);
}
} // namespace

void NearCallback(void* data, dGeomID o1, dGeomID o2)
{
    // A space against a geom or a space: into its contents, except a static geom,
    // which never meets anything in another space.
    if (dGeomIsSpace(o1) || dGeomIsSpace(o2))
    {
        if ((dGeomIsSpace(o1) && IsStaticGeom(o2)) || (IsStaticGeom(o1) && dGeomIsSpace(o2)))
            return;
        dSpaceCollide2(o1, o2, data, &NearCallback);
        return;
    }

    // Two static geoms never collide.
    const dBodyID body1 = dGeomGetBody(o1), body2 = dGeomGetBody(o2);
    if (!body1 && !body2)
        return;

    // ODE geoms that are not ours are left alone.
    Geoms::Geom* geom1 = Geoms::Geom::FromOde(o1);
    Geoms::Geom* geom2 = Geoms::Geom::FromOde(o2);
    if (!geom1 || !geom2)
        return;

    // One body, or one element, never collides with itself.
    if (body1 == body2)
        return;
    const Element* element1 = geom1->GetElement();
    if (element1 && element1 == geom2->GetElement())
        return;

    // Bodies held together by a joint other than contacts do not collide.
    if (body1 && body2 && dAreConnectedExcluding(body1, body2, dJointTypeContact))
        return;

    auto* group = static_cast<ContactGroup*>(data);
    if (!geom1->CollideWith(*geom2, group))
        geom2->CollideWith(*geom1, group);
}

namespace Geoms
{
bool Geom::CollideWith(Geom& other, ContactGroup* group)
{
    // One-sided: only this geom's collide bits against the other's category bits.
    if (!(GetCollideBits() & other.GetCategoryBits()))
        return false;

    NestedBuffer buffer;
    ContactInfo* first = buffer.Data();
    const int count =
        dCollide(GetOdeGeom(), other.GetOdeGeom(), kMaxContactsPerTest, &first->contact.geom, sizeof(ContactInfo));
    if (count == 0)
        return false;
    ContactInfo* end = first + count;

    CollisionEvent event;
    event.geom = this;
    event.otherGeom = &other;
    event.firstContact = first;
    event.endOfContacts = end;
    if (Actor* actor = GetActor())
        actor->NotifyCollision(event);
    if (event.skip)
        return true;

    AddContacts(first, end);

    PhysicManager* manager = PhysicManager::InstancePointer();
    if (manager && manager->IsSolverActive())
    {
        for (ContactInfo* contact = first; contact != end; ++contact)
            SetupContact(other, *contact);
        if (group)
            group->CreateContactJoints(first, end, *this, other);
    }
    return false;
}

void Geom::SetupContact(const Geom& other, ContactInfo& contact) const
{
    const MaterialDef* material = GetMaterialDef();
    const MaterialDef* otherMaterial = other.GetMaterialDef();
    if (!material || !otherMaterial)
    {
        // A side without material gets the default surface, not a previous contact's.
        contact.SetSurface(MaterialDef::GetDefault());
        return;
    }
    // Half of each only when the material blends at all; otherwise the blend is the material.
    if (!material->BlendEnabled)
    {
        contact.SetSurface(*material);
        return;
    }
    MaterialDef blended(*material);
    blended.Blend(*otherMaterial, 0.5f);
    contact.SetSurface(blended);
}
} // namespace Geoms
} // namespace PHY
