/*
 * Tests for joints built from a JointDef. The six translation and rotation freedoms pick the ODE
 * joint type, and the joint is attached to the ODE bodies of its two actors, with a static or
 * repeated second actor leaving the second slot empty. Anchor offsets follow only the element's
 * position. A hinge-2 needs two moving bodies and two finite, non-parallel axes; otherwise it is
 * refused or left unattached, and each refusal is checked through error lines captured by
 * LogCapture. Destroying a body clears the ODE joint held by each joint attached to it.
 */
#include "PHY/Joints/Joint.h"

#include "PHY/Actor.h"
#include "PHY/Body.h"
#include "PHY/Joints/JointDef.h"
#include "PhysicsFixture.h"

#include <limits>

namespace
{
using namespace PhyTest;
using PHY::Joints::DOFType;
using PHY::Joints::JointDef;

// Two moving boxes "a" and "b" and a joint "joint" between them.
JointDef* TwoBoxesAndAJoint(PHY::ElementDef& definition, bool bMoves = true)
{
    // Actor "a" always moves; "b" moves or is passive depending on bMoves.
    PHY::ActorDef* a = AddActor<PHY::ActiveActorDef>(definition, "a");
    PHY::ActorDef* b = bMoves ? static_cast<PHY::ActorDef*>(AddActor<PHY::ActiveActorDef>(definition, "b"))
                              : AddActor<PHY::PassiveActorDef>(definition, "b");
    a->CreateBoxDef("box")->Size = {1.0f, 1.0f, 1.0f};
    b->CreateBoxDef("box")->Size = {1.0f, 1.0f, 1.0f};
    // The freedoms are left as JointDef gives them; tests that set only one freedom rely on the
    // rest acting as Blocked, as the slider test shows.
    auto* joint = new JointDef;
    joint->ActorDef1 = a;
    joint->ActorDef2 = b;
    // The first direction is the x axis and the second the y axis; the anchor (0, 1, 0) is the
    // definition anchor that later tests read back.
    joint->AnchorDirection = {1.0f, 0.0f, 0.0f};
    joint->AnchorDirection2 = {0.0f, 1.0f, 0.0f};
    joint->AnchorPosition = {0.0f, 1.0f, 0.0f};
    definition.JointDefMap["joint"] = joint;
    return joint;
}

void SetFreedoms(JointDef& joint, DOFType tx, DOFType ty, DOFType tz, DOFType rx, DOFType ry, DOFType rz)
{
    joint.TransDOFTypeX = tx;
    joint.TransDOFTypeY = ty;
    joint.TransDOFTypeZ = tz;
    joint.RotDOFTypeX = rx;
    joint.RotDOFTypeY = ry;
    joint.RotDOFTypeZ = rz;
}

TEST_F(PhysicsTest, TheSixFreedomsChooseTheJointKind)
{
    // Short aliases keep each row of the table below on one line.
    constexpr DOFType F = PHY::Joints::Free, B = PHY::Joints::Blocked;
    struct Case
    {
        const char* name;
        DOFType tx, ty, tz, rx, ry, rz;
        int type;
    } cases[] = {
        {"rotations free", B, B, B, F, F, F, dJointTypeBall},
        {"rotation x", B, B, B, F, B, B, dJointTypeHinge},
        {"rotation y", B, B, B, B, F, B, dJointTypeHinge},
        {"translation x", F, B, B, B, B, B, dJointTypeSlider},
        {"rotations x and y", B, B, B, F, F, B, dJointTypeUniversal},
        {"translation y and rotation y", B, F, B, B, F, B, dJointTypeHinge2},
        {"all blocked", B, B, B, B, B, B, dJointTypeFixed},
        {"all free", F, F, F, F, F, F, dJointTypeFixed},
        {"translation y alone", B, F, B, B, B, B, dJointTypeFixed},
        {"rotation z alone", B, B, B, B, B, F, dJointTypeFixed},
        {"any non-zero frees", B, B, B, DOFType(7), DOFType(-1), DOFType(2), dJointTypeBall},
    };
    for (const Case& c : cases)
    {
        auto* definition = new PHY::ElementDef;
        JointDef* joint = TwoBoxesAndAJoint(*definition);
        SetFreedoms(*joint, c.tx, c.ty, c.tz, c.rx, c.ry, c.rz);
        ElementPtr element(definition->CreateElement());
        ASSERT_EQ(element->GetJoints().size(), 1u) << c.name;
        PHY::Joints::Joint& made = *element->GetJoints().front();
        EXPECT_EQ(made.GetType(), c.type) << c.name;
        // Both the wrapper's own type and the type ODE reports are checked.
        EXPECT_EQ(dJointGetType(made.GetOdeJoint()), c.type) << c.name;
        EXPECT_EQ(made.GetDefinition(), joint) << c.name;
        // Body slot 0 must hold actor a's body and slot 1 actor b's.
        EXPECT_EQ(dJointGetBody(made.GetOdeJoint(), 0), element->FindActor("a")->GetBody()->GetOdeBody()) << c.name;
        EXPECT_EQ(dJointGetBody(made.GetOdeJoint(), 1), element->FindActor("b")->GetBody()->GetOdeBody()) << c.name;
    }
}

TEST_F(PhysicsTest, AnchorsFollowTheElementsPositionOnly)
{
    struct Case
    {
        const char* name;
        DOFType rx, ry, rz;
    } cases[] = {{"ball", PHY::Joints::Free, PHY::Joints::Free, PHY::Joints::Free},
                 {"hinge", PHY::Joints::Free, PHY::Joints::Blocked, PHY::Joints::Blocked},
                 {"universal", PHY::Joints::Free, PHY::Joints::Free, PHY::Joints::Blocked}};
    const SPM::V3d p(3.0f, 4.0f, 5.0f);
    for (const Case& c : cases)
    {
        auto* definition = new PHY::ElementDef;
        JointDef* joint = TwoBoxesAndAJoint(*definition);
        SetFreedoms(*joint, PHY::Joints::Blocked, PHY::Joints::Blocked, PHY::Joints::Blocked, c.rx, c.ry, c.rz);
        ElementPtr element(definition->CreateElement());
        element->SetMatrix(Placement(p));
        PHY::Joints::Joint& made = *element->GetJoints().front();
        // The offset must equal the element's position p = (3, 4, 5), not p plus the defined
        // anchor and not a rotated point.
        EXPECT_TRUE(NearlyEqual(made.GetAnchorOffset(), p)) << c.name << ": the rotation is not applied";
        // The defined anchor itself is kept unchanged at (0, 1, 0).
        EXPECT_EQ(made.GetDefinitionAnchor(), SPM::V3d(0.0f, 1.0f, 0.0f)) << c.name;
    }
}

TEST_F(PhysicsTest, ASliderHasNoAnchor)
{
    auto* definition = new PHY::ElementDef;
    // Only translation along x is free, which the table maps to a slider.
    TwoBoxesAndAJoint(*definition)->TransDOFTypeX = PHY::Joints::Free;
    ElementPtr element = Place(definition, {3.0f, 4.0f, 5.0f});
    PHY::Joints::Joint& slider = *element->GetJoints().front();
    // A slider ignores the offset, so it stays the zero vector even with the element placed at (3,
    // 4, 5).
    slider.SetAnchorOffset({1.0f, 1.0f, 1.0f});
    EXPECT_EQ(slider.GetAnchorOffset(), SPM::V3d());
}

TEST_F(PhysicsTest, AJointToAStaticActorTiesTheBodyToTheWorld)
{
    auto* definition = new PHY::ElementDef;
    TwoBoxesAndAJoint(*definition, false)->RotDOFTypeX = PHY::Joints::Free;
    ElementPtr element(definition->CreateElement());
    const dJointID joint = element->GetJoints().front()->GetOdeJoint();
    EXPECT_EQ(dJointGetBody(joint, 0), element->FindActor("a")->GetBody()->GetOdeBody());
    // A passive second actor has no body, so slot 1 is null and the joint ties body a to the
    // world.
    EXPECT_EQ(dJointGetBody(joint, 1), nullptr);
}

TEST_F(PhysicsTest, AJointNamingOneActorTwiceTiesThatBodyAlone)
{
    auto* definition = new PHY::ElementDef;
    JointDef* joint = TwoBoxesAndAJoint(*definition);
    // Naming actor a twice leaves slot 1 empty instead of joining a body to itself.
    joint->ActorDef2 = joint->ActorDef1;
    joint->RotDOFTypeX = PHY::Joints::Free;
    ElementPtr element(definition->CreateElement());
    const dJointID made = element->GetJoints().front()->GetOdeJoint();
    EXPECT_EQ(dJointGetBody(made, 0), element->FindActor("a")->GetBody()->GetOdeBody());
    EXPECT_EQ(dJointGetBody(made, 1), nullptr);
}

TEST_F(PhysicsTest, AJointWithoutBodiesSkipsAnchorAndAxisCallsWithOneReport)
{
    ZephTest::LogCapture log(SYS::Error);
    auto* definition = new PHY::ElementDef;
    // Both actors are passive, so no joint below has a body to attach to.
    PHY::ActorDef* a = AddActor<PHY::PassiveActorDef>(*definition, "a");
    PHY::ActorDef* b = AddActor<PHY::PassiveActorDef>(*definition, "b");
    struct Case
    {
        const char* name;
        bool rx, ry, ty;
        const char* where;
    } cases[] = {{"ball", true, true, false, "(PHY/BallJoint:42)"},
                 {"hinge", true, false, false, "(PHY/HingeJoint:57)"},
                 {"hinge2", false, true, true, "(PHY/Hinge2Joint:58)"},
                 {"universal", true, true, false, "(PHY/UniversalJoint:29)"}};
    for (const Case& c : cases)
    {
        auto* joint = new JointDef;
        joint->ActorDef1 = a;
        joint->ActorDef2 = b;
        // true converts to 1, which counts as free, and false to 0.
        joint->RotDOFTypeX = DOFType(c.rx);
        joint->RotDOFTypeY = DOFType(c.ry);
        // Only the ball frees the z rotation, and only the hinge-2 frees y translation.
        joint->RotDOFTypeZ = DOFType(std::string(c.name) == "ball");
        joint->TransDOFTypeY = DOFType(c.ty);
        joint->AnchorDirection = {1.0f, 0.0f, 0.0f};
        joint->AnchorDirection2 = {0.0f, 1.0f, 0.0f};
        definition->JointDefMap[c.name] = joint;
    }
    ElementPtr element(definition->CreateElement());
    // Moving the element would update anchors; unattached joints must keep a zero offset.
    element->SetPosition({1.0f, 2.0f, 3.0f});
    for (PHY::Joints::Joint* joint : element->GetJoints())
        EXPECT_EQ(joint->GetAnchorOffset(), SPM::V3d());
    // Exactly four lines: each joint reports once even though several anchor and axis calls are
    // skipped.
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line)
                            { return line.find("Joint not attached") != std::string::npos; }),
              4)
        << "once per joint";
    // The hinge-2 also logs that it needs two moving bodies.
    EXPECT_TRUE(HasLine(log, "needs two moving bodies")) << "the hinge-2 is not even attached to nothing";
    for (const Case& c : cases)
        EXPECT_TRUE(HasLine(log, std::string("Joint not attached to any bodies - call Attach(...) first ") + c.where))
            << c.name;
}

TEST_F(PhysicsTest, AZeroAxisIsRefusedAndOdesAxisStays)
{
    ZephTest::LogCapture log(SYS::Error);
    auto* definition = new PHY::ElementDef;
    JointDef* joint = TwoBoxesAndAJoint(*definition);
    joint->RotDOFTypeX = PHY::Joints::Free;
    joint->AnchorDirection = {0.0f, 0.0f, 0.0f};
    ElementPtr element(definition->CreateElement());
    dVector3 axis;
    // A zero axis is refused, so ODE keeps the hinge's own axis, whose x component is 1.
    dJointGetHingeAxis(element->GetJoints().front()->GetOdeJoint(), axis);
    EXPECT_EQ(axis[0], 1.0) << "ODE's own first axis";
    EXPECT_TRUE(HasLine(log, "refuses the axis (0, 0, 0)"));
}

// A hinge-2 definition between the two boxes with these axes: steering, then wheel.
JointDef* Hinge2Def(PHY::ElementDef& definition, const SPM::V3d& axis1, const SPM::V3d& axis2, bool bMoves = true)
{
    JointDef* joint = TwoBoxesAndAJoint(definition, bMoves);
    // Free y translation and free y rotation give the hinge-2 row of the freedom table.
    joint->TransDOFTypeY = PHY::Joints::Free;
    joint->RotDOFTypeY = PHY::Joints::Free;
    // The first axis is steering and the second the wheel.
    joint->AnchorDirection = axis1;
    joint->AnchorDirection2 = axis2;
    return joint;
}

SPM::V3d Hinge2Axis(dJointID joint, void (*get)(dJointID, dVector3))
{
    dVector3 axis;
    get(joint, axis);
    // dReal values are narrowed to float for comparison with SPM vectors.
    return {float(axis[0]), float(axis[1]), float(axis[2])};
}

TEST_F(PhysicsTest, Hinge2TakesACarsAxesBetweenTwoBodiesAndIsRefusedOnOne)
{
    const SPM::V3d steering(0.0f, 1.0f, 0.0f), wheel(1.0f, 0.0f, 0.0f);
    for (const bool bMoves : {true, false})
    {
        ZephTest::LogCapture log(SYS::Error);
        auto* definition = new PHY::ElementDef;
        Hinge2Def(*definition, steering, wheel, bMoves);
        ElementPtr element = Place(definition, {0.0f, 2.0f, 0.0f});
        const dJointID made = element->GetJoints().front()->GetOdeJoint();
        // With a passive "b" the hinge-2 is created but attached to nothing, so slot 0 is null as
        // well and the anchor call logs.
        if (!bMoves)
        {
            EXPECT_TRUE(HasLine(log, "needs two moving bodies"));
            EXPECT_EQ(dJointGetBody(made, 0), nullptr);
            EXPECT_TRUE(HasLine(log, "Joint not attached to any bodies - call Attach(...) first (PHY/Hinge2Joint:58)"));
            continue;
        }
        EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis1), steering));
        EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis2), wheel));
        // The anchor offset follows the element placed at (0, 2, 0).
        EXPECT_TRUE(NearlyEqual(element->GetJoints().front()->GetAnchorOffset(), {0.0f, 2.0f, 0.0f}));
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(PhysicsTest, Hinge2AxesOdeCannotTakeMakeNoJoint)
{
    const struct
    {
        const char* name;
        SPM::V3d axis1, axis2;
    } cases[] = {
        {"parallel", {0.0f, 1.0f, 0.0f}, {0.0f, 2.0f, 0.0f}},
        {"opposite", {1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}},
        {"nearly parallel", {1.0f, 1e-6f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"zero first", {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"zero second", {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
        {"not finite", {0.0f, std::numeric_limits<float>::infinity(), 0.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
    {
        ZephTest::LogCapture log(SYS::Error);
        auto* definition = new PHY::ElementDef;
        Hinge2Def(*definition, c.axis1, c.axis2);
        ElementPtr element(definition->CreateElement());
        EXPECT_TRUE(element->GetJoints().empty()) << c.name;
        EXPECT_TRUE(HasLine(log, "hinge-2 joint needs two directions that are not parallel")) << c.name;
        // Body a must have no ODE joint left, so a refused hinge-2 leaves nothing attached.
        EXPECT_EQ(dBodyGetNumJoints(element->FindActor("a")->GetBody()->GetOdeBody()), 0) << c.name;
    }
}

TEST_F(PhysicsTest, OneHinge2AxisIsSetBesideTheOtherAndRefusedParallelToIt)
{
    const SPM::V3d steering(0.0f, 1.0f, 0.0f), wheel(1.0f, 0.0f, 0.0f), axle(0.0f, 0.0f, 1.0f);
    auto* definition = new PHY::ElementDef;
    Hinge2Def(*definition, steering, wheel);
    ElementPtr element(definition->CreateElement());
    auto& hinge2 = static_cast<PHY::Joints::Hinge2&>(*element->GetJoints().front());
    const dJointID made = hinge2.GetOdeJoint();

    // The z axle is perpendicular to the y steering axis, so it is accepted.
    hinge2.SetAxis2(axle);
    EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis1), steering));
    EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis2), axle));

    ZephTest::LogCapture log(SYS::Error);
    // Three refusals: axle is parallel to the current second axis, steering to the current first
    // axis, and wheel to itself.
    hinge2.SetAxis1(axle);
    hinge2.SetAxis2(steering);
    hinge2.SetAxes(wheel, wheel);
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.find("refuses the axes") != std::string::npos; }),
              3);
    EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis1), steering)) << "its axes stay";
    EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis2), axle));

    // Along x, wheel is perpendicular to the z axle, so this change is accepted.
    hinge2.SetAxis1(wheel);
    EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis1), wheel));
    EXPECT_TRUE(NearlyEqual(Hinge2Axis(made, &dJointGetHinge2Axis2), axle));
}

TEST_F(PhysicsTest, DestroyingABodyLeavesItsJointsWithoutOdeJoint)
{
    auto body = std::make_unique<PHY::Body>(manager.GetWorld());
    PHY::Body other(manager.GetWorld());
    // Joints made directly from the world and attached with the raw ODE call, bypassing any
    // definition.
    std::unique_ptr<PHY::Joints::Joint> ball(new PHY::Joints::Ball(manager.GetWorld()));
    std::unique_ptr<PHY::Joints::Joint> hinge(new PHY::Joints::Hinge(manager.GetWorld()));
    for (PHY::Joints::Joint* joint : {ball.get(), hinge.get()})
        dJointAttach(joint->GetOdeJoint(), body->GetOdeBody(), other.GetOdeBody());
    // Destroying the body must null both joints' ODE handles, and the other body must no longer
    // count those joints.
    body.reset();
    EXPECT_EQ(ball->GetOdeJoint(), nullptr);
    EXPECT_EQ(hinge->GetOdeJoint(), nullptr);
    EXPECT_EQ(dBodyGetNumJoints(other.GetOdeBody()), 0);
}
} // namespace
