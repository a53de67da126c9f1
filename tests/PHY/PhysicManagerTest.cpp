/*
 * Tests the physics manager's fixed start-up settings, its step-size control and solver switch,
 * its refusal of values ODE cannot take, the switch to a quadtree space, the per-geom pre-step
 * hook and the Lua "PHY" table. Each test runs on the fixture's freshly initialised manager, so
 * each one starts from gravity (0, -900.8, 0), step 0.0025, ten iterations and the solver off.
 * Refusals are checked through an error log capture: each bad call must log exactly one line and
 * leave the world, the body and the space as they were. The Lua tests drive the same manager
 * through scripts on a fresh state and check the result on the C++ side.
 */
#include "PHY/Actor.h"
#include "PHY/Body.h"
#include "PHY/DebugDrawing.h"
#include "PHY/Geoms/Primitives.h"
#include "PHY/MaterialDef.h"
#include "PHY/Space.h"
#include "PhysicsFixture.h"
#include "support/LuaStateFixture.h"

#include <cmath>
#include <functional>
#include <limits>

namespace
{
using namespace PhyTest;
// Not-a-number and infinity serve as the non-finite inputs; NaN never compares equal, so the tests
// check it with std::isnan.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Reads ODE's world gravity back as floats so it can be compared with an SPM::V3d;
// dWorldGetGravity fills a dVector3 of dReal.
SPM::V3d Gravity(dWorldID world)
{
    dVector3 g;
    dWorldGetGravity(world, g);
    return {float(g[0]), float(g[1]), float(g[2])};
}

TEST_F(PhysicsTest, StartsWithTheFixedSettings)
{
    EXPECT_EQ(Gravity(manager.GetWorld()), SPM::V3d(0.0f, -900.8f, 0.0f));
    EXPECT_EQ(manager.GetStepSize(), 0.0025f);
    EXPECT_EQ(manager.GetIterations(), 10);
    EXPECT_FALSE(manager.IsSolverActive());
    EXPECT_EQ(manager.GetSpace()->GetCollisionData(), manager.GetContactGroup());
    EXPECT_EQ(dSpaceGetClass(manager.GetSpace()->GetId()), dSimpleSpaceClass);
    // The fixture has already called Initialize once; a second call must keep the same ODE world
    // rather than make another.
    const dWorldID world = manager.GetWorld();
    manager.Initialize();
    EXPECT_EQ(manager.GetWorld(), world) << "a second start-up changes nothing";
}

TEST_F(PhysicsTest, TimeStepsScaleByOnePointTwoWithoutBounds)
{
    // Each increase multiplies the step by 1.2 with no upper bound: 0.0025 × 1.2³ = 0.0025 × 1.728
    // = 0.00432.
    manager.IncTimeStep();
    manager.IncTimeStep();
    manager.IncTimeStep();
    EXPECT_NEAR(manager.GetStepSize(), 0.00432f, 1e-7f);
    // Three decreases divide by 1.2 each time and bring the step back to 0.0025, within float
    // rounding.
    manager.DecTimeStep();
    manager.DecTimeStep();
    manager.DecTimeStep();
    EXPECT_NEAR(manager.GetStepSize(), 0.0025f, 1e-8f);
    // SetStepInSeconds applies no range check: zero, negative and NaN are all stored as given, and
    // refusal happens later, in Compute.
    for (const float step : {0.0f, -1.0f, kNaN})
    {
        manager.SetStepInSeconds(step);
        EXPECT_TRUE(std::isnan(step) ? std::isnan(manager.GetStepSize()) : manager.GetStepSize() == step)
            << "stored as given: " << step;
    }
}

TEST_F(PhysicsTest, ComputeStepsOnlyWhileTheSolverIsActive)
{
    ElementPtr box = Place(BoxElementDef(1.0f), {0.0f, 10.0f, 0.0f});
    // With the solver off, Compute takes no step, so the box keeps zero velocity.
    manager.Compute();
    EXPECT_EQ(box->GetLinearVelocity(), SPM::V3d()) << "the solver is off at start";
    manager.SetSolverActive(true);
    manager.Compute();
    // One step of 0.0025 under gravity -900.8 gives a y velocity of -900.8 × 0.0025 = -2.252.
    EXPECT_NEAR(box->GetLinearVelocity().y, -900.8f * 0.0025f, 1e-3f) << "one fixed step";
}

TEST_F(PhysicsTest, ComputeRefusesAStepOdeCannotTakeOncePerStoredValue)
{
    ZephTest::LogCapture log(SYS::Error);
    ElementPtr box = Place(BoxElementDef(1.0f), {0.0f, 10.0f, 0.0f});
    manager.SetSolverActive(true);
    // Zero, negative, NaN and infinite steps are each refused; Compute runs twice per value to
    // show that a stored value is reported once, not once per call.
    for (const float step : {0.0f, -0.01f, kNaN, kInfinity})
    {
        log.lines.clear();
        manager.SetStepInSeconds(step);
        manager.Compute();
        manager.Compute();
        EXPECT_EQ(box->GetLinearVelocity(), SPM::V3d()) << step;
        EXPECT_EQ(log.lines.size(), 1u) << step;
        EXPECT_TRUE(HasLine(log, "no step")) << step;
    }
    // Infinity divided by 1.2 is still infinity, so the step stays refused, but storing it counts
    // as a new value: the log cleared at the start of the infinity round now holds that round's
    // line plus this one, 2 in all.
    manager.DecTimeStep();
    manager.Compute();
    EXPECT_EQ(log.lines.size(), 2u) << "a newly stored value is reported again";
}

TEST_F(PhysicsTest, ValuesOdeCannotTakeAreRefusedAndChangeNothing)
{
    ElementPtr box = Place(BoxElementDef(1.0f), {0.0f, 10.0f, 0.0f});
    box->SetLinearVelocity({1.0f, 2.0f, 3.0f});
    // An identity matrix with one NaN entry, used for both the element matrix setter and the actor
    // world matrix setter.
    SPM::Mtx4 notFinite = SPM::Mtx4::GetIdentity();
    notFinite.rot.up.y = kNaN;
    // Each case names a call that must be refused and the text its single error line must contain.
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* report;
    } cases[] = {
        {"gravity", [&] { manager.SetGravity(0.0f, kNaN, 0.0f); }, "SetGravity"},
        {"CFM", [&] { manager.SetCFM(kInfinity); }, "SetCFM"},
        {"ERP", [&] { manager.SetERP(kNaN); }, "SetERP"},
        {"linear velocity",
         [&] {
             box->SetLinearVelocity({kNaN, 0.0f, 0.0f});
         },
         "linear velocity"},
        {"angular velocity",
         [&] {
             box->SetAngularVelocity({0.0f, kInfinity, 0.0f});
         },
         "angular velocity"},
        {"element matrix", [&] { box->SetMatrix(notFinite); }, "element refuses"},
        {"element position",
         [&] {
             box->SetPosition({kNaN, 0.0f, 0.0f});
         },
         "element refuses"},
        {"actor matrix", [&] { box->GetRootActor()->SetWorldMatrix(notFinite); }, "world matrix"},
        {"quadtree depth 0", [&] { manager.CreateQuadtreeSpace(0, 0, 0, 10, 10, 10, 0.0); }, "depth 0"},
        {"quadtree depth 9", [&] { manager.CreateQuadtreeSpace(0, 0, 0, 10, 10, 10, 9.0); }, "depth 9"},
        {"quadtree depth NaN", [&] { manager.CreateQuadtreeSpace(0, 0, 0, 10, 10, 10, kNaN); }, "depth nan"},
        {"quadtree extent 0", [&] { manager.CreateQuadtreeSpace(0, 0, 0, 10, 0, 10, 4.0); }, "extents positive"},
        {"quadtree extent NaN", [&] { manager.CreateQuadtreeSpace(0, 0, 0, 10, kNaN, 10, 4.0); }, "extents positive"},
        {"quadtree centre", [&] { manager.CreateQuadtreeSpace(kInfinity, 0, 0, 10, 10, 10, 4.0); }, "extents positive"},
    };
    // Recorded before the cases, so the checks after the loop prove that no refused call replaced
    // the space or changed CFM or ERP.
    const PHY::Space* space = manager.GetSpace();
    const dReal cfm = dWorldGetCFM(manager.GetWorld()), erp = dWorldGetERP(manager.GetWorld());
    for (const Case& c : cases)
    {
        // A capture per case, so each refused call is shown to log exactly one error.
        ZephTest::LogCapture log(SYS::Error);
        c.call();
        EXPECT_TRUE(HasLine(log, c.report)) << c.name;
        EXPECT_EQ(log.lines.size(), 1u) << c.name;
    }
    EXPECT_EQ(Gravity(manager.GetWorld()), SPM::V3d(0.0f, -900.8f, 0.0f));
    EXPECT_EQ(dWorldGetCFM(manager.GetWorld()), cfm);
    EXPECT_EQ(dWorldGetERP(manager.GetWorld()), erp);
    // The velocity set before the cases survives both refused velocity setters, and the angular
    // velocity stays zero.
    EXPECT_EQ(box->GetLinearVelocity(), SPM::V3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(box->GetAngularVelocity(), SPM::V3d());
    // The box still sits unrotated at height 10, so neither the element setters nor the actor
    // setter moved it.
    EXPECT_TRUE(NearlyEqual(box->GetMatrix(), SPM::Mtx4(SPM::Mtx3::GetIdentity(), {0.0f, 10.0f, 0.0f})));
    EXPECT_EQ(manager.GetSpace(), space);
}

TEST_F(PhysicsTest, QuadtreeSpaceTakesTheGeomsAndCollidesThem)
{
    ElementPtr ground = Place(GroundDef(), {});
    PHY::ElementDef* withOwnSpace = BoxElementDef(2.0f);
    // This box's element gets its own space, to show that the quadtree switch also pulls geoms out
    // of element spaces.
    withOwnSpace->OwnSpace = true;
    // A box of edge 2 centred at 0.5 reaches down to -0.5, so it overlaps the plane and must
    // collide.
    ElementPtr box = Place(withOwnSpace, {0.0f, 0.5f, 0.0f});
    // Replaces the manager's space with a quadtree of depth 8 centred on the origin and moves the
    // existing geoms into it.
    manager.CreateQuadtreeSpace(0.0f, 0.0f, 0.0f, 1000.0f, 1000.0f, 1000.0f, 8.0);
    const dSpaceID quadtree = manager.GetSpace()->GetId();
    EXPECT_EQ(dSpaceGetClass(quadtree), dQuadTreeSpaceClass);
    EXPECT_EQ(dGeomGetSpace(ground->FindGeom("plane")->GetOdeGeom()), quadtree);
    EXPECT_EQ(dGeomGetSpace(box->FindGeom("box")->GetOdeGeom()), quadtree);
    EXPECT_EQ(dSpaceGetNumGeoms(box->GetOwnSpace()->GetId()), 0) << "the element's space is left empty";
    // Colliding in the new space gives the box contacts; ClearAllCollisions then empties them.
    manager.CollideWorld();
    EXPECT_FALSE(box->FindGeom("box")->GetContacts().empty());
    manager.ClearAllCollisions();
}

// ODE 0.16 keeps no last transform it would give back, so the hook is counted instead.
class CountingSphere : public PHY::Geoms::Sphere
{
public:
    // A plain sphere of radius 1 whose only job is to count PreStep calls.
    CountingSphere() : PHY::Geoms::Sphere(1.0f) {}
    void PreStep() override { ++preSteps; }
    int preSteps = 0;
};

TEST_F(PhysicsTest, ComputeRunsEveryGeomsPreStepEvenWithTheSolverOff)
{
    // Made outside any element, yet Compute still reaches its PreStep hook.
    CountingSphere sphere;
    // The count rises by one on each Compute, first with the solver off and then with it on.
    manager.Compute();
    EXPECT_EQ(sphere.preSteps, 1);
    manager.SetSolverActive(true);
    manager.Compute();
    EXPECT_EQ(sphere.preSteps, 2);
}

// The "PHY" table on a fresh Lua state.
class PhysicsLuaTest : public PhysicsTest
{
protected:
    // Each test gets its own Lua state, destroyed with the fixture, so globals set by one script
    // do not reach the next test.
    PhysicsLuaTest() : state_(LuaPlus::LuaState::Create()) {}
    ~PhysicsLuaTest() override { LuaPlus::LuaState::Destroy(state_); }

    // Runs a chunk and returns its error text; the tests treat an empty string as success.
    std::string Run(const std::string& code) { return ZephTest::RunLua(state_, code); }

    LuaPlus::LuaState* state_;
};

TEST_F(PhysicsLuaTest, TheTwelveFunctionsReachTheManager)
{
    // RegisterLuaTable must come before any script uses PHY.
    manager.RegisterLuaTable(state_);
    // Two increases and one decrease leave one net factor: 0.0025 × 1.2 = 0.003.
    EXPECT_EQ(Run("PHY:IncTimeStep() PHY:IncTimeStep() PHY:DecTimeStep()"), "");
    EXPECT_NEAR(manager.GetStepSize(), 0.0025f * 1.2f, 1e-7f);
    EXPECT_EQ(Run("PHY:SetStepInSeconds(0.01)"), "");
    EXPECT_EQ(manager.GetStepSize(), 0.01f);
    EXPECT_EQ(Run("PHY:SetGravity(1, 2, 3)"), "");
    EXPECT_EQ(Gravity(manager.GetWorld()), SPM::V3d(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Run("PHY:SetCFM(0.5) PHY:SetERP(0.25)"), "");
    EXPECT_EQ(dWorldGetCFM(manager.GetWorld()), 0.5);
    EXPECT_EQ(dWorldGetERP(manager.GetWorld()), 0.25);
    EXPECT_EQ(Run("PHY:SetSolverActive(true)"), "");
    EXPECT_TRUE(manager.IsSolverActive());
    // SwitchRender toggles line rendering: the first call turns it on and the second turns it back
    // off.
    EXPECT_EQ(Run("PHY:SwitchRender()"), "");
    EXPECT_TRUE(PHY::IsLineRenderOn());
    EXPECT_EQ(Run("PHY:SwitchRender()"), "");
    EXPECT_EQ(Run("PHY:CreateQuadtreeSpace(0, 0, 0, 100, 100, 100, 4.9)"), "");
    EXPECT_EQ(dSpaceGetClass(manager.GetSpace()->GetId()), dQuadTreeSpaceClass);
    EXPECT_EQ(Run("PHY:CollideWorld() PHY:Compute() PHY:ClearAllCollisions()"), "");
}

TEST_F(PhysicsLuaTest, AWrongArgumentTypeIsABadArgumentAndChangesNothing)
{
    manager.RegisterLuaTable(state_);
    // A string for a number, a boolean for a number, a number for a boolean, a missing argument, a
    // missing depth, and a dot call that passes no self table: each must raise a Lua error
    // mentioning a bad argument.
    const char* calls[] = {"PHY:SetGravity(1, 'x', 3)",
                           "PHY:SetStepInSeconds(true)",
                           "PHY:SetSolverActive(1)",
                           "PHY:SetCFM()",
                           "PHY:CreateQuadtreeSpace(0, 0, 0, 1, 1, 1)",
                           "PHY.Compute()"};
    for (const char* call : calls)
        EXPECT_NE(Run(call).find("bad argument"), std::string::npos) << call;
    // None of the failed calls reached the manager, so its step, solver switch and gravity keep
    // their start values.
    EXPECT_EQ(manager.GetStepSize(), 0.0025f);
    EXPECT_FALSE(manager.IsSolverActive());
    EXPECT_EQ(Gravity(manager.GetWorld()), SPM::V3d(0.0f, -900.8f, 0.0f));
}

TEST_F(PhysicsLuaTest, AnExistingPhyIsLeftAlone)
{
    // A script-made PHY global with a marker field.
    ASSERT_EQ(Run("PHY = { mine = true }"), "");
    manager.RegisterLuaTable(state_);
    // Registration found PHY already set and added nothing to it, not even Compute.
    EXPECT_EQ(Run("assert(PHY.mine and PHY.Compute == nil)"), "");
    // A second registration must also leave it alone and not fail.
    manager.RegisterLuaTable(state_);
}

TEST_F(PhysicsLuaTest, AScriptDropsABoxOntoAPlane)
{
    manager.RegisterLuaTable(state_);
    // A stiffer material than the default, given to both the ground and the box.
    auto* firm = new PHY::MaterialDef;
    firm->CFM = 1e-5f;
    firm->ERP = 0.2f;
    PHY::ElementDef* groundDef = GroundDef();
    PHY::ElementDef* boxDef = BoxElementDef(10.0f);
    groundDef->ActorDefMap["ground"]->SetMaterialDef(firm);
    boxDef->ActorDefMap["body"]->SetMaterialDef(firm);
    ElementPtr ground = Place(groundDef, {});
    ElementPtr box = Place(boxDef, {0.0f, 20.0f, 0.0f});
    ASSERT_EQ(Run("PHY:SetSolverActive(true) PHY:SetCFM(1e-5) PHY:SetERP(0.2) "
                  "for i = 1, 2000 do PHY:CollideWorld() PHY:Compute() PHY:ClearAllCollisions() end"),
              "");
    // A box of edge 10 rests with its centre at half its size, 5, above the plane y = 0.
    EXPECT_NEAR(box->GetMatrix().pos.y, 5.0f, 0.5f) << "resting on the plane, half its size above it";
    ASSERT_EQ(Run("for i = 1, 1000 do PHY:CollideWorld() PHY:Compute() PHY:ClearAllCollisions() end"), "");
    const SPM::Mtx4 rest = box->GetMatrix();
    EXPECT_NEAR(rest.pos.y, 5.0f, 0.5f) << "and staying there";
    // An up axis still pointing along y means the box did not tip over.
    EXPECT_GT(rest.rot.up.y, 0.999f) << "upright, not tipped onto a side";
    EXPECT_LT(std::hypot(rest.pos.x, rest.pos.z), 0.5f) << "where it fell";
}
} // namespace
