/*
 * Wraps ODE joints, and each wrapper except a contact is reachable from its ODE joint through the
 * user data. Anchor and axis calls first ask CheckAttached whether the joint holds a body,
 * reporting only the first failure per joint. They then check the values with the guards before
 * calling ODE's setter. Anchored kinds share their get and set through an AnchorAccess of ODE
 * functions plus the place named in reports, and they give anchors as offsets from the
 * definition's anchor. Hinge-2 axes are always written as a pair after a parallel test.
 */
#include "PHY/Joints/Joint.h"

#include "PHY/Geoms/Geom.h"
#include "PHY/Guards.h"
#include "PHY/Joints/JointDef.h"
#include "core/SYS/Report.h"

namespace PHY::Joints
{
// Contacts pass false, so FromOde only finds the joints that set this pointer.
Joint::Joint(dJointID id, bool pointsBack) : Renderable(kJointColour), id_(id)
{
    if (pointsBack)
        dJointSetData(id_, this);
}

Joint::~Joint()
{
    // If DestroyOdeJoint already ran, id_ is null and nothing is destroyed twice.
    DestroyOdeJoint();
}

void Joint::DestroyOdeJoint()
{
    // A second call finds id_ null and does nothing.
    if (id_)
        dJointDestroy(id_);
    id_ = nullptr;
}

SPM::V3d Joint::GetDefinitionAnchor() const
{
    // Without a definition the anchor is zero, so the offset equals the absolute anchor.
    return definition_ ? definition_->AnchorPosition : SPM::V3d();
}

Joint* Joint::FromOde(dJointID id)
{
    return static_cast<Joint*>(dJointGetData(id));
}

bool Joint::CheckAttached(const char* file, int line)
{
    // One body in either slot is enough.
    if (id_ && (dJointGetBody(id_, 0) || dJointGetBody(id_, 1)))
        return true;
    // The flag is set on the first failure; later failures stay silent but still return false.
    if (!unattachedReported_)
        SYS::Fail(SYS::Error, 0, "Joint not attached to any bodies - call Attach(...) first (%s:%d)", file, line);
    unattachedReported_ = true;
    return false;
}

void Joint::SetAxisWith(void (*set)(dJointID, dReal, dReal, dReal), const SPM::V3d& axis, const char* file, int line)
{
    if (!CheckAttached(file, line))
        return;
    // Attachment is checked before the value, so a detached joint reports being detached rather
    // than a bad axis.
    if (!IsUsableDirection(axis))
    {
        SYS::Fail(SYS::Error, 0, "PHY: a joint refuses the axis (%g, %g, %g); its axis stays", axis.x, axis.y, axis.z);
        return;
    }
    set(id_, axis.x, axis.y, axis.z);
}

SPM::V3d AnchoredJoint::GetAnchorOffset()
{
    if (!CheckAttached(access_.file, access_.getLine))
        return {};
    dVector3 anchor;
    access_.get(GetOdeJoint(), anchor);
    // An ODE anchor of (1, 2, 3) with a definition anchor of (1, 0, 0) gives an offset of (0, 2,
    // 3).
    return Geoms::VectorFromOde(anchor) - GetDefinitionAnchor();
}

void AnchoredJoint::SetAnchorOffset(const SPM::V3d& offset)
{
    if (!CheckAttached(access_.file, access_.setLine))
        return;
    // This is the inverse of GetAnchorOffset: the offset (0, 2, 3) over a definition anchor of (1,
    // 0, 0) sets the anchor (1, 2, 3).
    const SPM::V3d anchor = GetDefinitionAnchor() + offset;
    if (!IsFinite(anchor))
    {
        SYS::Fail(SYS::Error, 0, "PHY: a joint refuses an anchor that is not finite; its anchor stays");
        return;
    }
    access_.set(GetOdeJoint(), anchor.x, anchor.y, anchor.z);
}

// The access holds the ODE getter and setter plus the file and the two numbers CheckAttached puts
// in its report for get and set.
Ball::Ball(dWorldID world)
    : AnchoredJoint(dJointCreateBall(world, nullptr),
                    {&dJointGetBallAnchor, &dJointSetBallAnchor, "PHY/BallJoint", 28, 42})
{
}

Hinge::Hinge(dWorldID world)
    : AnchoredJoint(dJointCreateHinge(world, nullptr),
                    {&dJointGetHingeAnchor, &dJointSetHingeAnchor, "PHY/HingeJoint", 29, 43})
{
}

void Hinge::SetAxis(const SPM::V3d& axis)
{
    SetAxisWith(&dJointSetHingeAxis, axis, "PHY/HingeJoint", 57);
}

Slider::Slider(dWorldID world) : Joint(dJointCreateSlider(world, nullptr)) {}

void Slider::SetAxis(const SPM::V3d& axis)
{
    SetAxisWith(&dJointSetSliderAxis, axis, "PHY/SliderJoint", 30);
}

Universal::Universal(dWorldID world)
    : AnchoredJoint(dJointCreateUniversal(world, nullptr),
                    {&dJointGetUniversalAnchor, &dJointSetUniversalAnchor, "PHY/UniversalJoint", 47, 61})
{
}

void Universal::SetAxis1(const SPM::V3d& axis)
{
    SetAxisWith(&dJointSetUniversalAxis1, axis, "PHY/UniversalJoint", 29);
}

void Universal::SetAxis2(const SPM::V3d& axis)
{
    SetAxisWith(&dJointSetUniversalAxis2, axis, "PHY/UniversalJoint", 41);
}

Hinge2::Hinge2(dWorldID world)
    : AnchoredJoint(dJointCreateHinge2(world, nullptr),
                    {&dJointGetHinge2Anchor, &dJointSetHinge2Anchor, "PHY/Hinge2Joint", 30, 44})
{
}

void Hinge2::SetAxes(const SPM::V3d& axis1, const SPM::V3d& axis2)
{
    SetAxesAt(axis1, axis2, 58);
}

void Hinge2::SetAxis1(const SPM::V3d& axis)
{
    // Attachment is checked before CurrentAxis reads the other axis from ODE. SetAxesAt checks
    // again, but the report appears only once.
    if (CheckAttached("PHY/Hinge2Joint", 58))
        SetAxesAt(axis, CurrentAxis(&dJointGetHinge2Axis2), 58);
}

void Hinge2::SetAxis2(const SPM::V3d& axis)
{
    // Same order as SetAxis1: the kept axis is read only once the joint holds a body.
    if (CheckAttached("PHY/Hinge2Joint", 71))
        SetAxesAt(CurrentAxis(&dJointGetHinge2Axis1), axis, 71);
}

bool Hinge2::AcceptsAxes(const SPM::V3d& axis1, const SPM::V3d& axis2)
{
    // Zero or non-finite axes are refused before the cross product.
    if (!IsUsableDirection(axis1) || !IsUsableDirection(axis2))
        return false;
    // Parallel when the sine of their angle is below 1e-4; in double, so that no square overflows.
    const double x1 = axis1.x, y1 = axis1.y, z1 = axis1.z, x2 = axis2.x, y2 = axis2.y, z2 = axis2.z;
    // |a × b|² = |a|²|b|² sin², so the test keeps sin above 1e-4. For (1, 0, 0) and (1, 1e-5, 0)
    // the cross product is (0, 0, 1e-5), its square 1e-10 is below 1e-8, and the axes are refused.
    const double cx = y1 * z2 - z1 * y2, cy = z1 * x2 - x1 * z2, cz = x1 * y2 - y1 * x2;
    const double lengths = (x1 * x1 + y1 * y1 + z1 * z1) * (x2 * x2 + y2 * y2 + z2 * z2);
    return cx * cx + cy * cy + cz * cz > 1e-8 * lengths;
}

void Hinge2::SetAxesAt(const SPM::V3d& axis1, const SPM::V3d& axis2, int line)
{
    if (!CheckAttached("PHY/Hinge2Joint", line))
        return;
    if (!AcceptsAxes(axis1, axis2))
    {
        SYS::Fail(SYS::Error, 0,
                  "PHY: a hinge-2 joint refuses the axes (%g, %g, %g) and (%g, %g, %g): they must be two directions "
                  "that are not parallel; its axes stay",
                  axis1.x, axis1.y, axis1.z, axis2.x, axis2.y, axis2.z);
        return;
    }
    // ODE takes each axis as an array of three dReal.
    const dReal first[3] = {axis1.x, axis1.y, axis1.z}, second[3] = {axis2.x, axis2.y, axis2.z};
    dJointSetHinge2Axes(GetOdeJoint(), first, second);
}

SPM::V3d Hinge2::CurrentAxis(void (*get)(dJointID, dVector3)) const
{
    dVector3 axis;
    get(GetOdeJoint(), axis);
    return Geoms::VectorFromOde(axis);
}

Fixed::Fixed(dWorldID world) : Joint(dJointCreateFixed(world, nullptr)) {}

// false leaves the user data unset, and the joint belongs to the given group instead of standing
// alone.
Contact::Contact(dWorldID world, dJointGroupID group, const dContact& contact)
    : Joint(dJointCreateContact(world, group, &contact), false)
{
}
} // namespace PHY::Joints
