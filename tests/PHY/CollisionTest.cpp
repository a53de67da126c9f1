/*
 * Exercises the physics manager's collision pass on small scenes built from element definitions.
 * CollideWorld tests geom pairs and stores a ContactInfo on each geom for each direction. It also
 * calls that geom's CollisionHandler and, when the solver is active, adds contact joints to the
 * manager's contact group. Contacts and joints persist across rounds until ClearAllCollisions, so
 * fixtures clear them in their destructors and loops clear them between cases. The last test
 * checks how ContactInfo::SetSurface turns a MaterialDef into ODE surface parameters.
 */
#include "PHY/Collision.h"

#include "PHY/Actor.h"
#include "PHY/Body.h"
#include "PHY/CollisionHandler.h"
#include "PHY/ContactGroup.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/Joints/Joint.h"
#include "PHY/MaterialDef.h"
#include "PhysicsFixture.h"

#include <functional>
#include <limits>

namespace
{
using namespace PhyTest;

// Builds a fresh definition with one actor named "body" holding a single sphere "ball" of the
// given radius. The actor is active when moving is true and passive otherwise, and the caller
// receives the newly allocated definition.
PHY::ElementDef* SphereElementDef(float radius, bool moving = true)
{
    auto* definition = new PHY::ElementDef;
    // Both arms of the conditional need one type, so the active actor definition is cast up to
    // ActorDef; the passive arm converts implicitly.
    PHY::ActorDef* actor = moving ? static_cast<PHY::ActorDef*>(AddActor<PHY::ActiveActorDef>(*definition, "body"))
                                  : AddActor<PHY::PassiveActorDef>(*definition, "body");
    actor->CreateSphereDef("ball")->Radius = radius;
    return definition;
}

class RecordingHandler : public PHY::CollisionHandler
{
public:
    // Counts every call and writes veto into event.skip before the optional callback runs, so a
    // callback sees the veto and may still change it.
    void OnCollision(PHY::CollisionEvent& event) override
    {
        ++calls;
        event.skip = veto;
        if (onCollision)
            onCollision(event);
    }

    // Never reset by the handler itself; tests zero it between rounds.
    int calls = 0;
    bool veto = false;
    // Empty by default, and then the call is skipped.
    std::function<void(PHY::CollisionEvent&)> onCollision;
};

// Two unit spheres overlapping by 0.5: one contact point.
class TwoSpheres : public PhysicsTest
{
protected:
    // Centres 1.5 apart with radius 1 each leave an overlap of 1 + 1 - 1.5 = 0.5, the depth
    // checked later; both actors are moving so the pair can collide.
    TwoSpheres() : a(Place(SphereElementDef(1.0f), {})), b(Place(SphereElementDef(1.0f), {1.5f, 0.0f, 0.0f}))
    {
        // A recorder per element lets calls be counted per direction.
        a->SetCollisionHandler(&handlerA);
        b->SetCollisionHandler(&handlerB);
    }
    // The destructor body runs before members a and b are destroyed, so contacts and joints are
    // cleared while both elements still exist.
    ~TwoSpheres() override { manager.ClearAllCollisions(); }

    PHY::Geoms::Geom& GeomA() { return *a->FindGeom("ball"); }
    PHY::Geoms::Geom& GeomB() { return *b->FindGeom("ball"); }
    // Contact joints held by the manager's contact group; zero while the solver is off or after
    // ClearAllCollisions.
    size_t Joints() { return manager.GetContactGroup()->GetJointCount(); }

    ElementPtr a, b;
    RecordingHandler handlerA, handlerB;
};

// Collide bits filter each direction separately: a geom records the contact and has its handler
// called only when its own collide bits allow the other, whatever the other's bits are.
TEST_F(TwoSpheres, CollideBitsAreTestedOneWay)
{
    struct Case
    {
        const char* name;
        uint32_t collideA, collideB;
        size_t contactsA, contactsB;
        int callsA, callsB;
    } cases[] = {
        {"both ways", ~0u, ~0u, 1, 1, 1, 1},
        {"A collides with nothing", 0u, ~0u, 0, 1, 0, 1},
        {"B collides with nothing", ~0u, 0u, 1, 0, 1, 0},
        {"neither", 0u, 0u, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        GeomA().SetCollideBits(c.collideA);
        GeomB().SetCollideBits(c.collideB);
        // Counters carry over between cases unless reset here.
        handlerA.calls = handlerB.calls = 0;
        manager.CollideWorld();
        EXPECT_EQ(GeomA().GetContacts().size(), c.contactsA) << c.name;
        EXPECT_EQ(GeomB().GetContacts().size(), c.contactsB) << c.name;
        EXPECT_EQ(handlerA.calls, c.callsA) << c.name;
        EXPECT_EQ(handlerB.calls, c.callsB) << c.name;
        // The solver is never activated in this test, so no contact joints appear even when
        // contacts exist.
        EXPECT_EQ(Joints(), 0u) << c.name << ": the solver is off";
        // Without this clear, contacts from one case would add to the next case's counts.
        manager.ClearAllCollisions();
    }
}

// One overlapping pair leaves a contact on each geom, stored with that geom as geom 1 and with the
// normal reversed for the other side.
TEST_F(TwoSpheres, EachGeomSeesTheContactWithItsOwnNormal)
{
    manager.CollideWorld();
    ASSERT_EQ(GeomA().GetContacts().size(), 1u);
    const PHY::ContactInfo& seenByA = GeomA().GetContacts().front();
    const PHY::ContactInfo& seenByB = GeomB().GetContacts().front();
    EXPECT_EQ(seenByA.GetGeom1(), &GeomA());
    EXPECT_EQ(seenByA.GetGeom2(), &GeomB());
    EXPECT_EQ(seenByB.GetGeom1(), &GeomB());
    EXPECT_TRUE(NearlyEqual(seenByA.GetNormal(), -seenByB.GetNormal()));
    // 0.5 is the overlap worked out in the fixture constructor.
    EXPECT_NEAR(seenByA.GetDepth(), 0.5f, 1e-4f);
}

// With the solver on, one contact point becomes one joint per direction, and repeated rounds add
// to both joints and contact lists until cleared.
TEST_F(TwoSpheres, TheSolverMakesTwoContactJointsPerPoint)
{
    manager.SetSolverActive(true);
    manager.CollideWorld();
    EXPECT_EQ(Joints(), 2u) << "one per direction";

    manager.CollideWorld();
    // Second round: 2 + 2 = 4 joints, and A's list holds the same contact twice.
    EXPECT_EQ(Joints(), 4u) << "uncleared contacts accumulate";
    EXPECT_EQ(GeomA().GetContacts().size(), 2u);
    manager.ClearAllCollisions();
    EXPECT_EQ(Joints(), 0u);
    EXPECT_TRUE(GeomA().GetContacts().empty());
    EXPECT_TRUE(GeomB().GetContacts().empty());
}

// SetupContact fills the surface from the calling geom's own material. If either geom has no
// definition, both directions fall back to the default material, whose CFM is 1.
TEST_F(TwoSpheres, AContactMissingAMaterialGetsTheDefaultSurface)
{
    GeomA().GetMaterialDef()->CFM = 0.25f;
    GeomB().GetMaterialDef()->CFM = 0.5f;
    const auto softCfm = [](const PHY::Geoms::Geom& geom, const PHY::Geoms::Geom& other)
    {
        PHY::ContactInfo contact;
        // The preset 7 shows that SetupContact overwrites soft_cfm instead of leaving it.
        contact.contact.surface.soft_cfm = 7.0;
        geom.SetupContact(other, contact);
        return contact.contact.surface.soft_cfm;
    };
    EXPECT_EQ(softCfm(GeomA(), GeomB()), 0.25) << "its own material, whatever the other's";
    EXPECT_EQ(softCfm(GeomB(), GeomA()), 0.5);
    PHY::Geoms::GeomDef* definition = GeomA().GetDefinition();
    // Without its definition, A has no material to offer.
    GeomA().SetDefinition(nullptr);
    EXPECT_EQ(softCfm(GeomA(), GeomB()), 1.0) << "the default material";
    EXPECT_EQ(softCfm(GeomB(), GeomA()), 1.0) << "the default material, the other having none";
    // Restores the definition so the fixture tears down with the geom as it was built.
    GeomA().SetDefinition(definition);
}

// Vetoing the first processed direction also drops the second: only one handler runs, and neither
// side keeps a contact or a joint.
TEST_F(TwoSpheres, AHandlerVetoesItsDirectionAndTheOther)
{
    handlerA.veto = handlerB.veto = true;
    manager.SetSolverActive(true);
    manager.CollideWorld();
    EXPECT_EQ(handlerA.calls + handlerB.calls, 1) << "the second direction is not processed";
    EXPECT_TRUE(GeomA().GetContacts().empty());
    EXPECT_TRUE(GeomB().GetContacts().empty());
    EXPECT_EQ(Joints(), 0u);
}

// Two rounds with the solver on leave contact joints between the bodies, yet both rounds still
// collide. A hinge joint between the same bodies stops further collisions.
TEST_F(TwoSpheres, BodiesJoinedByAJointDoNotCollideButContactJointsDoNotCount)
{
    manager.SetSolverActive(true);
    manager.CollideWorld();
    manager.CollideWorld();
    EXPECT_EQ(GeomA().GetContacts().size(), 2u) << "contact joints alone keep them colliding";
    manager.ClearAllCollisions();

    const dBodyID bodyA = a->GetRootActor()->GetBody()->GetOdeBody();
    const dBodyID bodyB = b->GetRootActor()->GetBody()->GetOdeBody();
    std::unique_ptr<PHY::Joints::Hinge> hinge(new PHY::Joints::Hinge(manager.GetWorld()));
    // Attaches the hinge to both bodies directly through the ODE API.
    dJointAttach(hinge->GetOdeJoint(), bodyA, bodyB);
    manager.CollideWorld();
    EXPECT_TRUE(GeomA().GetContacts().empty());
    // Two calls per round for the two earlier rounds; the jointed round adds none.
    EXPECT_EQ(handlerA.calls + handlerB.calls, 4) << "only the two unjoined rounds";
}

// A handler that starts a nested collision from A must leave the outer event's contact range as it
// was. The count, the first position and the first geom are compared before and after.
TEST_F(TwoSpheres, ACollisionStartedInAHandlerKeepsTheOuterContacts)
{
    int depth = 0;
    bool outerIntact = false;
    handlerA.onCollision = [&](PHY::CollisionEvent& event)
    {
        // The depth guard stops the nested round from recursing when A's handler fires again
        // inside it.
        if (depth > 0)
            return;
        ++depth;
        // Copied rather than referenced, so a change to the stored contact would show in the
        // comparison.
        const PHY::ContactInfo before = *event.firstContact;
        const size_t count = size_t(event.endOfContacts - event.firstContact);
        a->CollideWithWorld();
        outerIntact = count == size_t(event.endOfContacts - event.firstContact) &&
                      NearlyEqual(before.GetPosition(), event.firstContact->GetPosition()) &&
                      before.contact.geom.g1 == event.firstContact->contact.geom.g1;
        --depth;
    };
    // The nested test starts from the other geom, so the outer contact must come from A.
    GeomB().SetCollideBits(0u);
    manager.CollideWorld();
    EXPECT_TRUE(outerIntact);
    EXPECT_EQ(GeomA().GetContacts().size(), 2u) << "the nested contact and then the outer one";
}

// Two overlapping spheres on passive actors yield no contact on either geom.
TEST_F(PhysicsTest, StaticGeomsNeverCollide)
{
    ElementPtr a = Place(SphereElementDef(1.0f, false), {});
    ElementPtr b = Place(SphereElementDef(1.0f, false), {1.5f, 0.0f, 0.0f});
    manager.CollideWorld();
    EXPECT_TRUE(a->FindGeom("ball")->GetContacts().empty());
    EXPECT_TRUE(b->FindGeom("ball")->GetContacts().empty());
}

// Two overlapping actors of one element get no contact with each other, with or without an own
// space, while each still touches a third element's sphere.
TEST_F(PhysicsTest, OneElementNeverCollidesWithItselfWithOrWithoutItsOwnSpace)
{
    for (const bool ownSpace : {false, true})
    {
        auto* definition = new PHY::ElementDef;
        definition->OwnSpace = ownSpace;
        PHY::ActorDef* left = AddActor<PHY::ActiveActorDef>(*definition, "left");
        PHY::ActorDef* right = AddActor<PHY::ActiveActorDef>(*definition, "right");
        left->CreateSphereDef("ball")->Radius = 1.0f;
        right->CreateSphereDef("ball")->Radius = 1.0f;
        ElementPtr element(definition->CreateElement());
        element->FindActor("right")->SetWorldMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), {1.0f, 0.0f, 0.0f}));
        // A moving sphere of another element touches both.
        ElementPtr other = Place(SphereElementDef(1.0f), {0.5f, 1.5f, 0.0f});
        manager.CollideWorld();
        // Exactly one contact each: the one with the other element's sphere, none with the sibling
        // actor.
        EXPECT_TRUE(element->FindActor("left")->GetFirstGeom()->GetContacts().size() == 1) << ownSpace;
        EXPECT_TRUE(element->FindActor("right")->GetFirstGeom()->GetContacts().size() == 1) << ownSpace;
        EXPECT_EQ(other->FindGeom("ball")->GetContacts().size(), 2u) << ownSpace;
        manager.ClearAllCollisions();
    }
}

// A moving sphere inside its element's own space gets no contact from a passive sphere outside it,
// while the same layout without an own space gives one.
TEST_F(PhysicsTest, AStaticGeomNeverMeetsTheContentsOfAnElementsOwnSpace)
{
    for (const bool ownSpace : {false, true})
    {
        PHY::ElementDef* definition = SphereElementDef(1.0f);
        definition->OwnSpace = ownSpace;
        ElementPtr moving = Place(definition, {});
        ElementPtr wall = Place(SphereElementDef(1.0f, false), {1.5f, 0.0f, 0.0f});
        manager.CollideWorld();
        EXPECT_EQ(moving->FindGeom("ball")->GetContacts().size(), ownSpace ? 0u : 1u) << ownSpace;
        manager.ClearAllCollisions();
    }
}

// A static 20 x 20 grid of triangles in the plane y = 0 under a box of edge 16 that sinks
// into it: more than 64 contact points.
class BoxOnAGrid : public PhysicsTest
{
protected:
    // Vertices run row by row, 21 per row, from -10 to 10 in x and z. Each cell splits into
    // triangles (i, below, i+1) and (i+1, below, below+1), where below is the same column one row
    // on.
    BoxOnAGrid()
    {
        auto* definition = new PHY::ElementDef;
        auto* mesh = new PHY::Geoms::TriMeshDef;
        constexpr int kCells = 20;
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x)
                mesh->VerticesVector.insert(mesh->VerticesVector.end(), {x - 10.0, 0.0, z - 10.0});
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x)
            {
                // Example: cell x = 0, z = 0 gives i = 0 and below = 21; cell x = 19, z = 19 gives
                // i = 418 and below = 439.
                const int i = z * (kCells + 1) + x, below = i + kCells + 1;
                mesh->IndicesVector.insert(mesh->IndicesVector.end(), {i, below, i + 1, i + 1, below, below + 1});
            }
        AddActor<PHY::PassiveActorDef>(*definition, "ground")->AddGeomDef("mesh", mesh);
        ground.reset(definition->CreateElement());
        // With edge 16 and centre at y = 7.5, the box bottom sits at y = -0.5, half a unit into
        // the grid.
        box = Place(BoxElementDef(16.0f), {0.0f, 7.5f, 0.0f});
    }
    ~BoxOnAGrid() override { manager.ClearAllCollisions(); }

    ElementPtr ground, box;
};

// The grid offers more points than the per-pair limit, so exactly 64 contacts are kept on the box.
TEST_F(BoxOnAGrid, APairYieldsAtMostSixtyFourContacts)
{
    manager.CollideWorld();
    EXPECT_EQ(box->FindGeom("box")->GetContacts().size(), 64u);
}

// Repeated uncleared rounds fill the contact group and both geom lists up to their limits. Each
// limit is reported once, however many rounds overflow it.
TEST_F(BoxOnAGrid, UnclearedContactsStopAtTheirLimitsWithOneReport)
{
    ZephTest::LogCapture log(SYS::Error);
    manager.SetSolverActive(true);
    // 64 contacts a direction, two directions a round.
    const size_t rounds = PHY::ContactGroup::kMaxJoints / 128 + 2;
    for (size_t i = 0; i < rounds; ++i)
        manager.CollideWorld();
    EXPECT_EQ(box->FindGeom("box")->GetContacts().size(), PHY::Geoms::Geom::kMaxContacts);
    EXPECT_EQ(ground->FindGeom("mesh")->GetContacts().size(), PHY::Geoms::Geom::kMaxContacts);
    EXPECT_EQ(manager.GetContactGroup()->GetJointCount(), PHY::ContactGroup::kMaxJoints);
    EXPECT_EQ(log.lines.size(), 3u) << "one report per geom list and one for the joints";
    manager.ClearAllCollisions();
    manager.CollideWorld();
    // One fresh round gives 64 contacts per direction, 128 joints in all.
    EXPECT_EQ(manager.GetContactGroup()->GetJointCount(), 128u) << "cleared, the group takes joints again";
    EXPECT_EQ(box->FindGeom("box")->GetContacts().size(), 64u);
}

// SetSurface builds the ODE surface from the material alone. Soft ERP and CFM are always set.
// Front friction adds slip and approximation flags, and bounce appears only when enabled. Side
// friction on its own changes nothing.
TEST(ContactSurface, ComesFromTheMaterialAlone)
{
    struct Case
    {
        const char* name;
        std::function<void(PHY::MaterialDef&)> set;
        int mode;
        double mu, slip1, bounce, bounceVelocity;
    } cases[] = {
        {"default", [](PHY::MaterialDef&) {}, dContactSoftERP | dContactSoftCFM, dInfinity, 0.0, 0.0, 0.0},
        {"friction",
         [](PHY::MaterialDef& m)
         {
             // Dynamic front friction becomes mu and static front friction becomes slip1, as the
             // expected values show.
             m.DynamicFrictionFront = 0.5f;
             m.StaticFrictionFront = 0.25f;
         },
         dContactSoftERP | dContactSoftCFM | dContactSlip1 | dContactApprox1, 0.5, 0.25, 0.0, 0.0},
        {"bounce",
         [](PHY::MaterialDef& m)
         {
             // BounceRatio lands in bounce and minimumBounceRatio in bounce_vel.
             m.IsBounce = true;
             m.BounceRatio = 0.75f;
             m.minimumBounceRatio = 2.0f;
         },
         dContactSoftERP | dContactSoftCFM | dContactBounce, dInfinity, 0.0, 0.75, 2.0},
        {"side friction only",
         [](PHY::MaterialDef& m)
         {
             // Anisotropic side friction alone changes neither the mode nor mu.
             m.IsAnistropicFriction = true;
             m.DynamicFrictionSide = 3.0f;
         },
         dContactSoftERP | dContactSoftCFM, dInfinity, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases)
    {
        PHY::MaterialDef material;
        material.CFM = 0.125f;
        material.ERP = 0.5f;
        c.set(material);
        PHY::ContactInfo contact;
        // Set beforehand to show that SetSurface resets fields it does not fill.
        contact.contact.surface.mu2 = 9.0;
        contact.SetSurface(material);
        const dSurfaceParameters& s = contact.contact.surface;
        EXPECT_EQ(s.mode, c.mode) << c.name;
        EXPECT_EQ(s.mu, c.mu) << c.name;
        EXPECT_EQ(s.slip1, c.slip1) << c.name;
        EXPECT_EQ(s.bounce, c.bounce) << c.name;
        EXPECT_EQ(s.bounce_vel, c.bounceVelocity) << c.name;
        EXPECT_EQ(s.soft_cfm, 0.125) << c.name;
        EXPECT_EQ(s.soft_erp, 0.5) << c.name;
        EXPECT_EQ(s.mu2, 0.0) << c.name << ": nothing left from an earlier contact";
    }
    // Confirms the dInfinity cases compare against true infinity.
    EXPECT_EQ(dInfinity, std::numeric_limits<double>::infinity());
}
} // namespace
