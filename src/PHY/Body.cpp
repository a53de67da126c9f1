#include "PHY/Body.h"

#include "PHY/Joints/Joint.h"

#include <algorithm>
#include <vector>

namespace PHY
{
Body::Body(dWorldID world) : id_(dBodyCreate(world))
{
    dBodySetData(id_, this);
}

Body::~Body()
{
    // Contact joints carry no joint object; ODE detaches them with the body.
    std::vector<Joints::Joint*> joints;
    for (int i = 0, count = dBodyGetNumJoints(id_); i < count; ++i)
    {
        Joints::Joint* joint = Joints::Joint::FromOde(dBodyGetJoint(id_, i));
        if (joint && std::find(joints.begin(), joints.end(), joint) == joints.end())
            joints.push_back(joint);
    }
    for (Joints::Joint* joint : joints)
        joint->DestroyOdeJoint();
    dBodyDestroy(id_);
}
} // namespace PHY
