/*
 * Checks the definition types that physics elements are built from. It covers MaterialDef scaling,
 * summing and blending, and the defaults of material, actor and geom definitions. It also covers
 * how bits and matrices pass from definitions into created geoms, and how invalid sizes and meshes
 * are refused. Plain tests build definitions directly, while fixture tests create elements through
 * the shared PhysicsTest manager. A LogCapture checks that each refusal logs exactly one error
 * line.
 */
#include "PHY/Actor.h"
#include "PHY/Geoms/Geom.h"
#include "PHY/MaterialDef.h"
#include "PhysicsFixture.h"

#include <functional>
#include <limits>

namespace
{
using namespace PhyTest;
using PHY::MaterialDef;

// minimumBounceRatio is always twice the ratio, so ratio 0.5 gives 1.0.
MaterialDef Material(float staticFront, float dynamicFront, bool bounce = false, float ratio = 0.0f)
{
    MaterialDef m;
    m.StaticFrictionFront = staticFront;
    m.DynamicFrictionFront = dynamicFront;
    m.IsBounce = bounce;
    m.BounceRatio = ratio;
    m.minimumBounceRatio = ratio * 2.0f;
    return m;
}

// Scaling multiplies frictions, and multiplies bounce values only when the material bounces.
// Summing adds frictions and takes bounce from the first operand's flag. When the other operand is
// anisotropic, an isotropic material counts its front values as its side values.
TEST(MaterialArithmetic, WorksAsTheFormulasSay)
{
    MaterialDef anisotropic = Material(1.0f, 2.0f);
    anisotropic.IsAnistropicFriction = true;
    anisotropic.StaticFrictionSide = 10.0f;
    anisotropic.DynamicFrictionSide = 20.0f;
    anisotropic.FrontDirFriction = {1.0f, 0.0f, 0.0f};
    MaterialDef isotropic = Material(3.0f, 4.0f);
    isotropic.FrontDirFriction = {0.0f, 1.0f, 0.0f};

    // Example rows: "sum with an anisotropic one" gives sides 10 + 3 = 13 and 20 + 4 = 24, the
    // isotropic partner supplying its front values 3 and 4. "scaled, no bounce" leaves 0.5 and 1.0
    // untouched.
    struct Case
    {
        const char* name;
        MaterialDef result;
        float staticFront, dynamicFront, staticSide, dynamicSide, bounce, minimumBounce;
        bool anisotropic;
    } cases[] = {
        {"scaled", Material(1.0f, 2.0f, true, 0.5f) * 2.0f, 2.0f, 4.0f, 0.0f, 0.0f, 1.0f, 2.0f, false},
        {"scaled, no bounce", Material(1.0f, 2.0f, false, 0.5f) * 2.0f, 2.0f, 4.0f, 0.0f, 0.0f, 0.5f, 1.0f, false},
        {"scaled sides", anisotropic * 0.5f, 0.5f, 1.0f, 5.0f, 10.0f, 0.0f, 0.0f, true},
        {"sum", Material(1.0f, 2.0f, true, 0.5f) + Material(3.0f, 4.0f, false, 1.0f), 4.0f, 6.0f, 0.0f, 0.0f, 1.5f,
         3.0f, false},
        {"sum, first not bouncing", Material(1.0f, 2.0f) + Material(3.0f, 4.0f, true, 1.0f), 4.0f, 6.0f, 0.0f, 0.0f,
         0.0f, 0.0f, false},
        {"sum with an anisotropic one", anisotropic + isotropic, 4.0f, 6.0f, 13.0f, 24.0f, 0.0f, 0.0f, true},
        {"sum the other way", isotropic + anisotropic, 4.0f, 6.0f, 13.0f, 24.0f, 0.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.result.StaticFrictionFront, c.staticFront) << c.name;
        EXPECT_EQ(c.result.DynamicFrictionFront, c.dynamicFront) << c.name;
        EXPECT_EQ(c.result.StaticFrictionSide, c.staticSide) << c.name;
        EXPECT_EQ(c.result.DynamicFrictionSide, c.dynamicSide) << c.name;
        EXPECT_EQ(c.result.BounceRatio, c.bounce) << c.name;
        EXPECT_EQ(c.result.minimumBounceRatio, c.minimumBounce) << c.name;
        EXPECT_EQ(c.result.IsAnistropicFriction, c.anisotropic) << c.name;
    }
    // The directions (1, 0, 0) and (0, 1, 0) sum and come out normalized, about 0.7071 on each
    // axis.
    const SPM::V3d direction = (anisotropic + isotropic).FrontDirFriction;
    EXPECT_NEAR(direction.x, 0.70710678f, 1e-5f);
    EXPECT_NEAR(direction.y, 0.70710678f, 1e-5f);
}

// Unless BlendEnabled is set, Blend leaves the material as it was for any weight but 1. Weight 1
// copies the other's values but keeps the receiver's name.
TEST(MaterialArithmetic, BlendKeepsTheFirstUnlessTheWeightIsOne)
{
    MaterialDef first = Material(1.0f, 2.0f);
    first.Name = "first";
    first.CFM = 0.5f;
    MaterialDef second = Material(3.0f, 4.0f, true, 1.0f);
    second.Name = "second";
    second.CFM = 0.25f;

    for (const float weight : {0.0f, 0.5f, 0.25f})
    {
        MaterialDef m(first);
        m.Blend(second, weight);
        EXPECT_EQ(m.StaticFrictionFront, 1.0f) << weight;
        EXPECT_EQ(m.CFM, 0.5f) << weight;
        EXPECT_FALSE(m.IsBounce) << weight;
    }
    MaterialDef m(first);
    m.Blend(second, 1.0f);
    EXPECT_EQ(m.StaticFrictionFront, 3.0f);
    EXPECT_EQ(m.CFM, 0.25f);
    EXPECT_TRUE(m.IsBounce);
    EXPECT_EQ(m.Name, "first") << "assignment keeps the name";

    MaterialDef blending(first);
    blending.BlendEnabled = true;
    blending.Blend(second, 0.5f);
    // Half of 1 plus half of 3 is 2.
    EXPECT_EQ(blending.StaticFrictionFront, 2.0f) << "half of each when enabled";
    EXPECT_EQ(MaterialDef(second).Name, "second") << "a copy takes the name";
}

// A default material has CFM and ERP of 1 and the name "Default", and a new actor's local matrix
// is all zeros. A new geom definition starts with all bits set, an identity rotation and its own
// copy of the default material.
TEST(Definitions, StartWithTheirDefaults)
{
    const MaterialDef material;
    EXPECT_EQ(material.CFM, 1.0f);
    EXPECT_EQ(material.ERP, 1.0f);
    EXPECT_EQ(material.Name, "Default");

    PHY::PassiveActorDef actor;
    EXPECT_EQ(actor.LocalMatrix.rot.right, SPM::V3d()) << "all zeros, not the identity";
    EXPECT_EQ(actor.LocalMatrix.pos, SPM::V3d());
    PHY::Geoms::BoxDef* box = actor.CreateBoxDef("box");
    EXPECT_EQ(box->Name, "box");
    EXPECT_EQ(box->CategoryBits, 0xFFFFFFFFu);
    EXPECT_EQ(box->CollideBits, 0xFFFFFFFFu);
    EXPECT_EQ(box->localMatrix.rot.right, SPM::V3d(1.0f, 0.0f, 0.0f));
    ASSERT_NE(box->MaterialDef, nullptr);
    EXPECT_NE(box->MaterialDef, &MaterialDef::GetDefault()) << "a copy of its own";
    EXPECT_EQ(box->MaterialDef->Name, "Default");

    // GetOrCreateBoxDef returns any existing definition under that name, box or not, and creates a
    // BoxDef only for an unknown name. The map therefore ends with box, ball and new.
    EXPECT_EQ(actor.GetOrCreateBoxDef("box"), box);
    PHY::Geoms::SphereDef* sphere = actor.CreateSphereDef("ball");
    EXPECT_EQ(actor.GetOrCreateBoxDef("ball"), sphere) << "whatever its kind";
    EXPECT_NE(dynamic_cast<PHY::Geoms::BoxDef*>(actor.GetOrCreateBoxDef("new")), nullptr);
    EXPECT_EQ(actor.GeomDefMap.size(), 3u);

    // Setting bits on the actor pushes them into its existing geom definitions.
    actor.SetCategoryBits(0x3u);
    actor.SetCollideBits(0x4u);
    EXPECT_EQ(sphere->CategoryBits, 0x3u);
    EXPECT_EQ(sphere->CollideBits, 0x4u);

    PHY::ElementDef element;
    // GetMaterialDef creates a material named after the key on first use and returns the same one
    // later; FindMaterialDef never creates.
    MaterialDef* ice = element.GetMaterialDef("ice");
    EXPECT_EQ(ice->Name, "ice");
    EXPECT_EQ(element.GetMaterialDef("ice"), ice);
    EXPECT_EQ(element.FindMaterialDef("snow"), nullptr);
    element.AddMaterialDef("alias", ice);
    EXPECT_EQ(element.FindMaterialDef("alias")->Name, "ice") << "not renamed";
}

// Bits set on the element definition reach the geoms created from it.
TEST_F(PhysicsTest, NewGeomsCarryTheirDefinitionsBits)
{
    PHY::ElementDef* definition = BoxElementDef(1.0f);
    definition->SetCategoryBits(0x10u);
    definition->SetCollideBits(0x20u);
    ElementPtr element(definition->CreateElement());
    EXPECT_EQ(element->FindGeom("box")->GetCategoryBits(), 0x10u);
    EXPECT_EQ(element->FindGeom("box")->GetCollideBits(), 0x20u);
}

// The geom ends at the actor's placement, x = 1, not at 1 + 5: the definition's local offset is
// ignored.
TEST_F(PhysicsTest, AGeomDefinitionsLocalMatrixIsNotApplied)
{
    PHY::ElementDef* definition = BoxElementDef(1.0f);
    definition->ActorDefMap["body"]->GeomDefMap["box"]->localMatrix.pos = {5.0f, 0.0f, 0.0f};
    ElementPtr element = Place(definition, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(NearlyEqual(element->FindGeom("box")->GetWorldMatrix().pos, {1.0f, 0.0f, 0.0f}));
}

// Adds a mesh definition "g" of these arrays to an actor definition.
std::function<void(PHY::ActorDef&)> AddMesh(std::vector<double> vertices, std::vector<int> indices,
                                            std::vector<double> normals = {})
{
    // The arrays are captured by value, so the adder keeps its own copies after AddMesh returns.
    return [=](PHY::ActorDef& actor)
    {
        auto* mesh = new PHY::Geoms::TriMeshDef;
        mesh->VerticesVector = vertices;
        mesh->IndicesVector = indices;
        mesh->NormalsVector = normals;
        actor.AddGeomDef("g", mesh);
    };
}

// Each invalid geom definition is dropped when the element is created. The actor gets no geom, the
// manager's geom count stays the same, and exactly one error line names the problem.
TEST_F(PhysicsTest, BadSizesAndMeshesMakeNoGeomWithAReport)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    // The mesh rows hold 8 coordinates (not a multiple of 3), an index of 3 with only three
    // vertices, a negative index, and only two normal values.
    struct Case
    {
        const char* name;
        std::function<void(PHY::ActorDef&)> add;
        const char* report;
    } cases[] = {
        {"negative sphere", [](PHY::ActorDef& a) { a.CreateSphereDef("g")->Radius = -1.0f; }, "radius -1"},
        {"negative box",
         [](PHY::ActorDef& a) {
             // One negative extent is enough; the report prints all three.
             a.CreateBoxDef("g")->Size = {1.0f, -2.0f, 1.0f};
         },
         "size (1, -2, 1)"},
        {"not finite box",
         [nan](PHY::ActorDef& a) {
             // NaN is refused although it is not negative, with a report of its own.
             a.CreateBoxDef("g")->Size = {nan, 1.0f, 1.0f};
         },
         "no geom"},
        {"negative capsule", [](PHY::ActorDef& a) { a.CreateCapsuleDef("g")->Length_ = -3.0f; }, "length -3"},
        {"not finite plane", [nan](PHY::ActorDef& a) { a.CreatePlaneDef("g")->Distance = nan; }, "not finite"},
        {"negative ray",
         [](PHY::ActorDef& a)
         {
             auto* ray = new PHY::Geoms::RayDef;
             ray->Length = -1.0f;
             a.AddGeomDef("g", ray);
         },
         "length -1"},
        {"empty transform", [](PHY::ActorDef& a) { a.CreateTransformDef("g"); }, "holds no geom definition"},
        {"transform of a bad sphere",
         [](PHY::ActorDef& a)
         {
             // A bad inner geom is reported through the transform that holds it.
             auto* inner = new PHY::Geoms::SphereDef;
             inner->Radius = -1.0f;
             a.CreateTransformDef("g")->GeomDefTransformed = inner;
         },
         "radius -1"},
        {"mesh with a partial vertex", AddMesh({0, 0, 0, 1, 0, 0, 1, 1}, {0, 1, 2}), "do not make a mesh"},
        {"mesh with an index outside", AddMesh({0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 3}), "do not make a mesh"},
        {"mesh with a negative index", AddMesh({0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, -1, 2}), "do not make a mesh"},
        {"mesh with too few normals", AddMesh({0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 1, 2}, {0, 0}), "do not make a mesh"},
    };
    for (const Case& c : cases)
    {
        ZephTest::LogCapture log(SYS::Error);
        auto* definition = new PHY::ElementDef;
        c.add(*AddActor<PHY::ActiveActorDef>(*definition, "body"));
        // Counted before CreateElement so the check catches geoms registered with the manager even
        // when the actor holds none.
        const size_t geoms = manager.GetGeoms().size();
        ElementPtr element(definition->CreateElement());
        EXPECT_TRUE(element->FindActor("body")->GetGeoms().empty()) << c.name;
        EXPECT_EQ(manager.GetGeoms().size(), geoms) << c.name;
        EXPECT_TRUE(HasLine(log, c.report)) << c.name;
        EXPECT_EQ(log.lines.size(), 1u) << c.name;
    }
}
} // namespace
