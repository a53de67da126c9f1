#include "PHY/ContactGroup.h"

#include "PHY/Geoms/Geom.h"
#include "PHY/Guards.h"
#include "PHY/Joints/Joint.h"
#include "core/SYS/Report.h"

#include <algorithm>

namespace PHY
{
ContactGroup::ContactGroup(dWorldID world) : world_(world), id_(dJointGroupCreate(0)) {}

ContactGroup::~ContactGroup()
{
    dJointGroupDestroy(id_);
}

void ContactGroup::CreateContactJoints(const ContactInfo* first, const ContactInfo* end, const Geoms::Geom& geom,
                                       const Geoms::Geom& other)
{
    const dBodyID body = dGeomGetBody(geom.GetOdeGeom());
    const dBodyID otherBody = dGeomGetBody(other.GetOdeGeom());
    for (const ContactInfo* contact = first; contact != end; ++contact)
    {
        if (joints_.size() >= kMaxJoints)
        {
            if (!overflowReported_)
                SYS::Fail(SYS::Error, 0,
                          "PHY: more than %zu contact joints before ClearAllCollisions; the others are dropped",
                          kMaxJoints);
            overflowReported_ = true;
            return;
        }
        auto* joint = new Joints::Contact(world_, id_, contact->contact);
        joints_.push_back(joint);
        // The contact's normal is the geom's own: from a static geom it must push the other
        // body out, so that body goes second, where ODE applies the normal reversed.
        dJointAttach(joint->GetOdeJoint(), body, otherBody);
    }
}

void ContactGroup::Clear()
{
    dJointGroupEmpty(id_);
    // Stale pointers left in the storage would keep the collected joints alive.
    std::fill(joints_.begin(), joints_.end(), nullptr);
    joints_.clear();
    overflowReported_ = false;
}
} // namespace PHY
