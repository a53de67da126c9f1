/*
 * Exercises the physics element and its actors through the shared fixture. The tests check the
 * matrix an actor reports against where its geoms sit, and how passive and active actors treat
 * velocities and mass. They also check that a plane geom on a moving actor stays without a body,
 * how the root actor is chosen, and an element with no actors. Finally they cover angles in
 * degrees, an element's own collision space, and turning geom collisions off and on.
 */
#include "PHY/Actor.h"
#include "PHY/Body.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/Space.h"
#include "PhysicsFixture.h"

namespace
{
using namespace PhyTest;

TEST_F(PhysicsTest, AnActorReportsTheMatrixItWasGivenWhileItsGeomsSitAtTheOffset)
{
    // Each case sets the body actor's local matrix, and each is run once with a moving definition
    // and once with a non-moving one.
    struct Case
    {
        const char* name;
        SPM::Mtx4 offset;
    } cases[] = {
        {"identity", SPM::Mtx4::GetIdentity()},
        {"moved", SPM::Mtx4(SPM::Mtx3::GetIdentity(), {0.0f, 2.0f, 0.0f})},
        {"turned and moved", Placement({1.0f, -3.0f, 0.5f})},
    };
    const SPM::Mtx4 world = Placement({10.0f, 20.0f, 30.0f});
    for (const Case& c : cases)
    {
        for (const bool moving : {true, false})
        {
            PHY::ElementDef* definition = BoxElementDef(1.0f, moving);
            // The offset is set on the definition before CreateElement, since the element is built
            // from it.
            definition->ActorDefMap["body"]->LocalMatrix = c.offset;
            ElementPtr element(definition->CreateElement());
            PHY::Actor& actor = *element->GetRootActor();
            actor.SetWorldMatrix(world);
            // The actor keeps exactly the world matrix it was given, while its geoms sit at the
            // offset composed with it. With the identity offset, the two are equal.
            EXPECT_TRUE(NearlyEqual(actor.GetWorldMatrix(), world)) << c.name << moving;
            EXPECT_TRUE(NearlyEqual(actor.GetGeomsWorldMatrix(), c.offset * world)) << c.name << moving;
        }
    }
}

TEST_F(PhysicsTest, PassiveActorsIgnoreVelocitiesAndWeighNothing)
{
    // The false argument gives a passive box, placed at the origin.
    ElementPtr element = Place(BoxElementDef(1.0f, false), {});
    element->SetLinearVelocity({1.0f, 2.0f, 3.0f});
    element->SetAngularVelocity({1.0f, 2.0f, 3.0f});
    // Velocities given to a passive element read back as zero. It has no mass and no body.
    EXPECT_EQ(element->GetLinearVelocity(), SPM::V3d());
    EXPECT_EQ(element->GetAngularVelocity(), SPM::V3d());
    EXPECT_EQ(element->GetMass(), 0.0f);
    EXPECT_EQ(element->GetRootActor()->GetBody(), nullptr);
}

TEST_F(PhysicsTest, ActiveActorsKeepOdesDefaultMassAndTakeVelocities)
{
    PHY::ElementDef* definition = BoxElementDef(1.0f);
    // Mass 50 is set on the definition, yet 1 is expected. This pins down that the definition's
    // mass does not reach the body.
    static_cast<PHY::ActiveActorDef*>(definition->ActorDefMap["body"])->Mass = 50.0f;
    ElementPtr element = Place(definition, {});
    EXPECT_EQ(element->GetMass(), 1.0f) << "the definition's mass is not applied";
    element->SetLinearVelocity({1.0f, 2.0f, 3.0f});
    element->SetAngularVelocity({0.0f, 0.5f, 0.0f});
    EXPECT_EQ(element->GetLinearVelocity(), SPM::V3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(element->GetAngularVelocity(), SPM::V3d(0.0f, 0.5f, 0.0f));
}

TEST_F(PhysicsTest, APlaneAddedToAMovingActorStaysStaticWithAReport)
{
    // Error reports are captured so that HasLine can search them.
    ZephTest::LogCapture log(SYS::Error);
    auto* definition = new PHY::ElementDef;
    PHY::ActorDef* actor = AddActor<PHY::ActiveActorDef>(*definition, "body");
    actor->CreatePlaneDef("floor")->Normal = {0.0f, 1.0f, 0.0f};
    actor->CreateBoxDef("box")->Size = {1.0f, 1.0f, 1.0f};
    ElementPtr element = Place(definition, {0.0f, 5.0f, 0.0f});
    // The plane gets no body, while the box on the same actor does.
    EXPECT_EQ(dGeomGetBody(element->FindGeom("floor")->GetOdeGeom()), nullptr);
    EXPECT_NE(dGeomGetBody(element->FindGeom("box")->GetOdeGeom()), nullptr);
    EXPECT_TRUE(HasLine(log, "cannot move the plane \"floor\""));
}

TEST_F(PhysicsTest, TheRootActorIsTheNamedOneElseTheFirstWithAGeom)
{
    // Each case says which actors get a sphere geom, which actor, if any, is named as root, and
    // which actor GetRootActor should return.
    struct Case
    {
        const char* name;
        const char* root;
        bool aHasGeom, bHasGeom;
        const char* expected;
    } cases[] = {
        {"named root", "b", true, true, "b"},
        {"first with a geom", nullptr, false, true, "b"},
        {"first in order", nullptr, true, true, "a"},
        {"no geom: no root, the first actor stands in", nullptr, false, false, "a"},
    };
    for (const Case& c : cases)
    {
        // A fresh definition is built for every case, with two active actors added as a and then
        // b.
        auto* definition = new PHY::ElementDef;
        PHY::ActorDef* a = AddActor<PHY::ActiveActorDef>(*definition, "a");
        PHY::ActorDef* b = AddActor<PHY::ActiveActorDef>(*definition, "b");
        if (c.aHasGeom)
            a->CreateSphereDef("s")->Radius = 1.0f;
        if (c.bHasGeom)
            b->CreateSphereDef("s")->Radius = 1.0f;
        if (c.root)
            definition->RootActor = definition->ActorDefMap[c.root];
        ElementPtr element(definition->CreateElement());
        PHY::Actor* expected = element->FindActor(c.expected);
        // A named root wins even over an earlier actor with a geom. Without one, the first actor
        // with a geom is expected, and with no geoms at all, actor a is.
        EXPECT_EQ(element->GetRootActor(), expected) << c.name;
        // Only a set root makes the velocities go elsewhere than the first actor.
        element->SetLinearVelocity({0.0f, 1.0f, 0.0f});
        EXPECT_EQ(expected->GetLinearVelocity(), SPM::V3d(0.0f, 1.0f, 0.0f)) << c.name;
    }
}

TEST_F(PhysicsTest, AnElementWithoutActorsKeepsItsMatrix)
{
    // The definition has no actors.
    ElementPtr element((new PHY::ElementDef)->CreateElement());
    element->SetPosition({1.0f, 2.0f, 3.0f});
    element->UpdateMatrix();
    // Without actors, UpdateMatrix leaves the position as set.
    EXPECT_EQ(element->GetPosition(), SPM::V3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(element->GetMass(), 0.0f);
    element->SetLinearVelocity({1.0f, 0.0f, 0.0f});
    // The velocity is not kept, and there is no root actor.
    EXPECT_EQ(element->GetLinearVelocity(), SPM::V3d());
    EXPECT_EQ(element->GetRootActor(), nullptr);
}

TEST_F(PhysicsTest, SetPositionKeepsTheCachedRotationAfterTheBodyTurned)
{
    ElementPtr element = Place(BoxElementDef(1.0f), {});
    // A spin about y with the solver on and no gravity turns the body in one Compute. The next
    // check confirms its right axis has left x.
    element->SetAngularVelocity({0.0f, 100.0f, 0.0f});
    manager.SetSolverActive(true);
    manager.SetGravity(0.0f, 0.0f, 0.0f);
    manager.Compute();
    EXPECT_FALSE(NearlyEqual(element->GetRootActor()->GetWorldMatrix().rot.right, {1.0f, 0.0f, 0.0f}));
    element->SetPosition({5.0f, 0.0f, 0.0f});
    // After SetPosition, the element's matrix carries the identity rotation rather than the body's
    // turned one.
    EXPECT_TRUE(NearlyEqual(element->GetMatrix(), SPM::Mtx4(SPM::Mtx3::GetIdentity(), {5.0f, 0.0f, 0.0f})));
}

TEST_F(PhysicsTest, AnglesAreStoredAndReadInDegrees)
{
    ElementPtr element = Place(BoxElementDef(1.0f), {1.0f, 2.0f, 3.0f});
    element->SetAngles(10.0f, 20.0f, 30.0f);
    // Angles read back within 1e-3 of the degrees set, and the position is left as placed.
    EXPECT_TRUE(NearlyEqual(element->GetAngles(), {10.0f, 20.0f, 30.0f}, 1e-3f));
    EXPECT_TRUE(NearlyEqual(element->GetMatrix().pos, {1.0f, 2.0f, 3.0f}));
}

TEST_F(PhysicsTest, OwnSpaceHoldsTheElementsGeoms)
{
    PHY::ElementDef* definition = BoxElementDef(1.0f);
    // OwnSpace gives the element a collision space of its own.
    definition->OwnSpace = true;
    ElementPtr element(definition->CreateElement());
    ASSERT_NE(element->GetOwnSpace(), nullptr);
    // The box geom lies in the element's space. That space, addressed as a geom through its id,
    // lies in turn in the manager's space.
    EXPECT_EQ(dGeomGetSpace(element->FindGeom("box")->GetOdeGeom()), element->GetOwnSpace()->GetId());
    EXPECT_EQ(dGeomGetSpace(reinterpret_cast<dGeomID>(element->GetOwnSpace()->GetId())), manager.GetSpace()->GetId());
}

TEST_F(PhysicsTest, DisabledGeomsDoNotCollide)
{
    ElementPtr ground = Place(GroundDef(), {});
    // The box is placed just above the ground so the two can collide.
    ElementPtr box = Place(BoxElementDef(2.0f), {0.0f, 0.5f, 0.0f});
    box->SetGeomsEnabled(false);
    // With the box's geoms disabled, colliding the world leaves it no contacts.
    manager.CollideWorld();
    EXPECT_TRUE(box->FindGeom("box")->GetContacts().empty());
    box->SetGeomsEnabled(true);
    // Once re-enabled, the box collides against the world on its own and gains contacts.
    box->CollideWithWorld();
    EXPECT_FALSE(box->FindGeom("box")->GetContacts().empty()) << "an element collides against the world";
    // ClearContacts empties the box's contact list.
    box->ClearContacts();
    EXPECT_TRUE(box->FindGeom("box")->GetContacts().empty());
    // The manager's collisions are cleared as well at the end of the test.
    manager.ClearAllCollisions();
}
} // namespace
