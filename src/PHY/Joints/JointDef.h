#pragma once

#include "math/SPM/V3d.h"

#include <gc/gc_cpp.h>

namespace PHY
{
class ActorDef;
class Element;

namespace Joints
{
class Joint;

// 0 blocks a degree of freedom, any other value frees it.
enum DOFType : int
{
    Blocked = 0,
    Free = 1,
};

// The definition of a joint between two actors of an element. The six degrees of freedom
// choose its kind; Restitution, CFM and ERP are kept but not applied.
class JointDef : public gc_cleanup
{
public:
    enum class Kind
    {
        Ball,
        Hinge,
        Slider,
        Universal,
        Hinge2,
        Fixed,
    };

    virtual ~JointDef() = default;

    // A new joint of the element, attached to its actors' bodies, with its axes and anchor;
    // null, with a report, for a hinge-2 whose axes ODE cannot take.
    virtual Joint* CreateJoint(Element& element);
    // The first rule of the joint-kind table that the six freedoms match.
    Kind GetKind() const;

    ActorDef* ActorDef1 = nullptr;
    ActorDef* ActorDef2 = nullptr;
    DOFType TransDOFTypeX = Blocked;
    DOFType TransDOFTypeY = Blocked;
    DOFType TransDOFTypeZ = Blocked;
    DOFType RotDOFTypeX = Blocked;
    DOFType RotDOFTypeY = Blocked;
    DOFType RotDOFTypeZ = Blocked;
    SPM::V3d AnchorPosition;
    // The first axis.
    SPM::V3d AnchorDirection;
    // The second axis.
    SPM::V3d AnchorDirection2;
    float Restitution = 0.0f;
    float CFM = 0.0f;
    float ERP = 0.0f;
};
} // namespace Joints
} // namespace PHY
