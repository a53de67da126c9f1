/*
 * Checks that bodies dropped through the physics manager come to rest on a surface at least as
 * well as the same setup in raw ODE, and how the manager attaches contact joints. Each case builds
 * a body element and a surface element sharing one material, runs collide, compute and clear for a
 * fixed number of frames, then runs RawOdeDrop with the same shape, surface, material, step and
 * iteration count and compares the resting heights. RawOdeDrop makes its own world, space and
 * joint group and puts one contact joint on each collision point.
 */
#include "PHY/Actor.h"
#include "PHY/Body.h"
#include "PHY/ContactGroup.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/MaterialDef.h"
#include "PhysicsFixture.h"

#include <cmath>

namespace
{
using namespace PhyTest;

// The body's centre starts at 20, 15 above its resting height of 5.
constexpr float kDropHeight = 20.0f;
// The default material's contact is an undamped spring (ERP 1, CFM 1): a sphere on it
// needs some 3,000 frames to settle, far fewer than raw ODE's one joint a point.
constexpr int kFrames = 4000;

enum class Shape
{
    Box,
    Sphere,
};
enum class Ground
{
    Plane,
    StaticBox,
};

// A cube of edge 10 or a sphere of radius 5: both rest with their centre 5 above the surface.
constexpr float kHalfSize = 5.0f;

// The single active actor is named body so the tests can find its ODE body; the material goes on
// the actor.
PHY::ElementDef* BodyDef(Shape shape, PHY::MaterialDef* material)
{
    auto* definition = new PHY::ElementDef;
    PHY::ActorDef* actor = AddActor<PHY::ActiveActorDef>(*definition, "body");
    if (shape == Shape::Box)
        actor->CreateBoxDef("shape")->Size = {2.0f * kHalfSize, 2.0f * kHalfSize, 2.0f * kHalfSize};
    else
        actor->CreateSphereDef("shape")->Radius = kHalfSize;
    actor->SetMaterialDef(material);
    return definition;
}

// The surface y = 0: a plane, or the top of a static box deep enough that a body sinking into
// the soft default material never passes its middle (raw ODE would push it out below).
PHY::ElementDef* SurfaceDef(Ground ground, PHY::MaterialDef* material)
{
    // Starts from the shared plane definition; for a static box it is replaced by a new definition
    // holding a 100 × 40 × 100 slab in actor ground.
    PHY::ElementDef* definition = GroundDef();
    if (ground == Ground::StaticBox)
    {
        definition = new PHY::ElementDef;
        AddActor<PHY::PassiveActorDef>(*definition, "ground")->CreateBoxDef("slab")->Size = {100.0f, 40.0f, 100.0f};
    }
    // Both kinds name their actor ground, so the material is set the same way for either.
    definition->ActorDefMap["ground"]->SetMaterialDef(material);
    return definition;
}

SPM::V3d SurfacePosition(Ground ground)
{
    // The 40-high slab centred at y -20 has its top face at y 0, level with the plane.
    return ground == Ground::StaticBox ? SPM::V3d(0.0f, -20.0f, 0.0f) : SPM::V3d();
}

// Raw ODE on the same bodies: one contact joint per point, attached as dCollide ordered the
// geoms, the surface of the material, the manager's step and iterations. The height the body
// rests at.
class RawOdeDrop
{
public:
    // Mirrors the manager's setup: same gravity, iteration count, starting height and geometry
    // sizes.
    RawOdeDrop(Shape shape, Ground ground, const PHY::MaterialDef& material, float step, int iterations)
        : world_(dWorldCreate()), space_(dSimpleSpaceCreate(nullptr)), contacts_(dJointGroupCreate(0)),
          material_(material), step_(step)
    {
        dWorldSetGravity(world_, 0.0, -900.8, 0.0);
        // Only the iteration count is set, since RestHeight steps with dWorldQuickStep.
        dWorldSetQuickStepNumIterations(world_, iterations);
        body_ = dBodyCreate(world_);
        dBodySetPosition(body_, 0.0, kDropHeight, 0.0);
        const dReal size = 2.0 * kHalfSize;
        const dGeomID geom =
            shape == Shape::Box ? dCreateBox(space_, size, size, size) : dCreateSphere(space_, kHalfSize);
        dGeomSetBody(geom, body_);
        // The surface geoms get no body, so they stay fixed in the world.
        if (ground == Ground::Plane)
            dCreatePlane(space_, 0.0, 1.0, 0.0, 0.0);
        else
            dGeomSetPosition(dCreateBox(space_, 100.0, 40.0, 100.0), 0.0, -20.0, 0.0);
    }
    ~RawOdeDrop()
    {
        // Contact joints go first, then the space with its geoms, then the world with the body.
        dJointGroupDestroy(contacts_);
        dSpaceDestroy(space_);
        dWorldDestroy(world_);
    }

    float RestHeight()
    {
        for (int frame = 0; frame < kFrames; ++frame)
        {
            // Each frame finds contacts and makes joints, takes one quick step, then empties the
            // group so no contact joint carries over to the next frame.
            dSpaceCollide(space_, this, &RawOdeDrop::Near);
            dWorldQuickStep(world_, step_);
            dJointGroupEmpty(contacts_);
        }
        // The y of the body's centre after all frames; a body at rest on the surface gives about
        // 5.
        return float(dBodyGetPosition(body_)[1]);
    }

private:
    static void Near(void* data, dGeomID o1, dGeomID o2)
    {
        auto& self = *static_cast<RawOdeDrop*>(data);
        // Room for up to 64 contact points per geom pair; dCollide writes the geom part of each
        // dContact, stepping by sizeof(dContact).
        dContact contacts[64];
        const int count = dCollide(o1, o2, 64, &contacts[0].geom, sizeof(dContact));
        for (int i = 0; i < count; ++i)
        {
            dSurfaceParameters& surface = contacts[i].surface;
            // Zeroing the surface first leaves every parameter not set below at 0.
            surface = {};
            surface.mode = dContactSoftERP | dContactSoftCFM;
            // Infinite friction, so the body cannot slide on the surface.
            surface.mu = dInfinity;
            surface.soft_cfm = self.material_.CFM;
            surface.soft_erp = self.material_.ERP;
            const dJointID joint = dJointCreateContact(self.world_, self.contacts_, &contacts[i]);
            // Attached in dCollide's order, o1 then o2; the static surface has no body, so its
            // side is null.
            dJointAttach(joint, dGeomGetBody(o1), dGeomGetBody(o2));
        }
    }

    dWorldID world_;
    dSpaceID space_;
    dJointGroupID contacts_;
    dBodyID body_ = nullptr;
    // Held by value, so the drop keeps its own copy of the material's CFM and ERP.
    PHY::MaterialDef material_;
    float step_;
};

float Length(const dReal* v)
{
    // Euclidean length of an ODE three-vector, used for speed and spin.
    return float(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
}

TEST_F(PhysicsTest, DroppedBodiesComeToRestOnTheSurface)
{
    auto* firm = new PHY::MaterialDef;
    firm->CFM = 1e-5f;
    firm->ERP = 0.2f;
    auto* standard = new PHY::MaterialDef;
    struct Case
    {
        const char* name;
        Shape shape;
        Ground ground;
        PHY::MaterialDef* material;
    };
    // Every pairing of shape, surface and material: 2 × 2 × 2 = 8 cases.
    const Case cases[] = {
        {"box on a plane, default material", Shape::Box, Ground::Plane, standard},
        {"box on a plane, firm material", Shape::Box, Ground::Plane, firm},
        {"box on a static box, default material", Shape::Box, Ground::StaticBox, standard},
        {"box on a static box, firm material", Shape::Box, Ground::StaticBox, firm},
        {"sphere on a plane, default material", Shape::Sphere, Ground::Plane, standard},
        {"sphere on a plane, firm material", Shape::Sphere, Ground::Plane, firm},
        {"sphere on a static box, default material", Shape::Sphere, Ground::StaticBox, standard},
        {"sphere on a static box, firm material", Shape::Sphere, Ground::StaticBox, firm},
    };
    manager.SetSolverActive(true);
    for (const Case& c : cases)
    {
        // Fresh elements per case, destroyed at the end of each iteration so the cases do not
        // touch.
        ElementPtr ground = Place(SurfaceDef(c.ground, c.material), SurfacePosition(c.ground));
        ElementPtr body = Place(BodyDef(c.shape, c.material), {0.0f, kDropHeight, 0.0f});
        for (int frame = 0; frame < kFrames; ++frame)
        {
            manager.CollideWorld();
            manager.Compute();
            manager.ClearAllCollisions();
        }
        const SPM::Mtx4 rest = body->GetMatrix();
        // Raw ODE runs with the manager's own step and iterations, so only the contact handling
        // differs.
        const float rawHeight =
            RawOdeDrop(c.shape, c.ground, *c.material, manager.GetStepSize(), manager.GetIterations()).RestHeight();
        // If raw ODE does not settle within 2.5 of 5, the comparison below has no meaning, so the
        // test stops here.
        ASSERT_LT(std::abs(rawHeight - kHalfSize), 2.5f) << c.name << ": raw ODE rests on the surface";
        // Two joints a point hold at least as firmly as raw ODE's one.
        EXPECT_LE(std::abs(rest.pos.y - kHalfSize), std::abs(rawHeight - kHalfSize) + 0.01f)
            << c.name << ": rests at " << rest.pos.y << ", raw ODE at " << rawHeight;
        EXPECT_GT(rest.rot.up.y, 0.999f) << c.name << ": upright";
        EXPECT_LT(std::hypot(rest.pos.x, rest.pos.z), 0.5f) << c.name << ": drift";
        const dBodyID odeBody = body->FindActor("body")->GetBody()->GetOdeBody();
        // Under 1 in speed and 0.1 in spin counts as at rest.
        EXPECT_LT(Length(dBodyGetLinearVel(odeBody)), 1.0f) << c.name << ": speed";
        EXPECT_LT(Length(dBodyGetAngularVel(odeBody)), 0.1f) << c.name << ": spin";
    }
}

TEST_F(PhysicsTest, AContactJointFromTheStaticSideTiesTheBodySecond)
{
    manager.SetSolverActive(true);
    ElementPtr ground = Place(GroundDef(), {});
    // A box of edge 10 centred at 4 reaches down to -1, so its four bottom corners lie 1 below the
    // plane.
    ElementPtr box = Place(BoxElementDef(10.0f), {0.0f, 4.0f, 0.0f});
    manager.CollideWorld();
    const dBodyID body = box->FindActor("body")->GetBody()->GetOdeBody();
    // CollideWorld alone makes the joints, before any Compute.
    ASSERT_EQ(dBodyGetNumJoints(body), 8) << "two joints for each of the four corners in the plane";
    int bodyFirst = 0, bodySecond = 0;
    for (int i = 0; i < dBodyGetNumJoints(body); ++i)
    {
        const dJointID joint = dBodyGetJoint(body, i);
        ASSERT_EQ(dJointGetType(joint), dJointTypeContact);
        // The plane has no body, so each joint ties the box to null on one side; the two orders
        // are counted separately.
        if (dJointGetBody(joint, 0) == body && dJointGetBody(joint, 1) == nullptr)
            ++bodyFirst;
        else if (dJointGetBody(joint, 0) == nullptr && dJointGetBody(joint, 1) == body)
            ++bodySecond;
    }
    EXPECT_EQ(bodyFirst, 4) << "the box's own contacts: (box, none)";
    EXPECT_EQ(bodySecond, 4) << "the plane's contacts: (none, box)";
    // Empties the contact joints that CollideWorld made.
    manager.ClearAllCollisions();
}
} // namespace
