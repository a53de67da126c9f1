#pragma once

#include "PHY/ContactInfo.h"

#include <cstddef>
#include <ode/ode.h>
#include <vector>

namespace PHY
{
namespace Joints
{
class Contact;
} // namespace Joints

// The ODE group of contact joints and the joint objects made in it, all dropped together.
class ContactGroup
{
public:
    // Contact joints kept until the group is emptied; more are dropped.
    static constexpr size_t kMaxJoints = 65536;

    // Contact joints are made in that world.
    explicit ContactGroup(dWorldID world);
    ~ContactGroup();
    ContactGroup(const ContactGroup&) = delete;
    ContactGroup& operator=(const ContactGroup&) = delete;

    // One contact joint per contact, between the geom's body and the other's.
    void CreateContactJoints(const ContactInfo* first, const ContactInfo* end, const Geoms::Geom& geom,
                             const Geoms::Geom& other);
    // Empties the ODE group, then lets the joint objects go.
    void Clear();

    dJointGroupID GetId() const { return id_; }
    size_t GetJointCount() const { return joints_.size(); }

private:
    dWorldID world_;
    dJointGroupID id_;
    // The only owner of the collectable joint objects.
    std::vector<Joints::Contact*> joints_;
    bool overflowReported_ = false;
};
} // namespace PHY
