#include "PHY/Joints/JointDef.h"

#include "PHY/Element.h"
#include "PHY/Joints/Joint.h"
#include "PHY/PhysicManager.h"
#include "core/SYS/Report.h"

namespace PHY::Joints
{
JointDef::Kind JointDef::GetKind() const
{
    const bool tx = TransDOFTypeX, ty = TransDOFTypeY, tz = TransDOFTypeZ;
    const bool rx = RotDOFTypeX, ry = RotDOFTypeY, rz = RotDOFTypeZ;
    const bool noTranslation = !tx && !ty && !tz;

    // Rotation about all three axes: a ball.
    if (noTranslation && rx && ry && rz)
        return Kind::Ball;
    // Rotation about x or y alone: a hinge.
    if (noTranslation && rx != ry && !rz)
        return Kind::Hinge;
    // Translation along x alone: a slider.
    if (tx && !ty && !tz && !rx && !ry && !rz)
        return Kind::Slider;
    // Rotation about x and y: a universal joint.
    if (noTranslation && rx && ry && !rz)
        return Kind::Universal;
    // Translation along y with rotation about y: a hinge-2.
    if (!tx && ty && !tz && !rx && ry && !rz)
        return Kind::Hinge2;
    return Kind::Fixed;
}

Joint* JointDef::CreateJoint(Element& element)
{
    const dWorldID world = PhysicManager::InstancePointer()->GetWorld();
    // Attached before the axes and the anchor are set: ODE places them on the bodies.
    const auto attach = [this, &element](Joint* joint)
    {
        joint->SetDefinition(this);
        element.AttachJoint(joint);
    };
    const SPM::V3d noOffset;
    switch (GetKind())
    {
    case Kind::Ball:
    {
        auto* ball = new Ball(world);
        attach(ball);
        ball->SetAnchorOffset(noOffset);
        return ball;
    }
    case Kind::Hinge:
    {
        auto* hinge = new Hinge(world);
        attach(hinge);
        hinge->SetAxis(AnchorDirection);
        hinge->SetAnchorOffset(noOffset);
        return hinge;
    }
    case Kind::Slider:
    {
        auto* slider = new Slider(world);
        attach(slider);
        slider->SetAxis(AnchorDirection);
        return slider;
    }
    case Kind::Universal:
    {
        // Its anchor comes with the element's first placement.
        auto* universal = new Universal(world);
        attach(universal);
        universal->SetAxis1(AnchorDirection);
        universal->SetAxis2(AnchorDirection2);
        return universal;
    }
    case Kind::Hinge2:
    {
        if (!Hinge2::AcceptsAxes(AnchorDirection, AnchorDirection2))
        {
            SYS::Fail(SYS::Error, 0,
                      "PHY: a hinge-2 joint needs two directions that are not parallel, not (%g, %g, %g) and (%g, %g, "
                      "%g); no joint is made",
                      AnchorDirection.x, AnchorDirection.y, AnchorDirection.z, AnchorDirection2.x, AnchorDirection2.y,
                      AnchorDirection2.z);
            return nullptr;
        }
        auto* hinge2 = new Hinge2(world);
        attach(hinge2);
        hinge2->SetAxes(AnchorDirection, AnchorDirection2);
        hinge2->SetAnchorOffset(noOffset);
        return hinge2;
    }
    case Kind::Fixed:
        break;
    }
    auto* fixed = new Fixed(world);
    attach(fixed);
    return fixed;
}
} // namespace PHY::Joints
