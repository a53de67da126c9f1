/*
 * Tests for geoms built from definitions. Each definition's CreateGeom makes a geom that the
 * fixture's manager registers, and SetDefinition links the geom back to its definition, from which
 * the material is read. A transform geom holds an inner geom: bits, parent link, material and
 * destruction pass through it, and only the outer geom is put in a space. Actors and elements
 * search through transforms by name, and contacts recorded by CollideWorld drop their pointer to a
 * geom once it is destroyed.
 */
#include "PHY/Actor.h"
#include "PHY/Geoms/Primitives.h"
#include "PHY/Geoms/Transform.h"
#include "PHY/Geoms/TriMesh.h"
#include "PHY/MaterialDef.h"
#include "PHY/Space.h"
#include "PhysicsFixture.h"

#include <functional>

namespace
{
using namespace PhyTest;
using PHY::Geoms::Geom;
using GeomPtr = std::unique_ptr<Geom>;

// A unit square in the xz plane: two triangles.
PHY::Geoms::TriMeshDef* SquareMeshDef()
{
    // The caller receives a fresh heap definition; the table test below hands it to the geom
    // through SetDefinition.
    auto* mesh = new PHY::Geoms::TriMeshDef;
    // Four vertices as flat x, y, z triples, all with y = 0: (0,0,0), (1,0,0), (1,0,1) and
    // (0,0,1).
    mesh->VerticesVector = {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1};
    // Triangles 0-2-1 and 0-3-2 share the diagonal from vertex 0 to vertex 2 and together cover
    // the square.
    mesh->IndicesVector = {0, 2, 1, 0, 3, 2};
    return mesh;
}

// One row of the table-driven test below: a label for failure messages, a factory for a fresh
// definition, and the values the resulting geom must report.
struct GeomKind
{
    const char* name;
    // A factory rather than a shared object, so each loop iteration builds and links its own
    // definition.
    std::function<PHY::Geoms::GeomDef*()> make;
    uint32_t colour;
    // True when SetWorldMatrix is expected to move the geom; the loop also excludes the ray by
    // name.
    bool placeable;
    // ODE's depth of the origin of the geom's own frame.
    float depthAtOrigin;
};

TEST_F(PhysicsTest, GeomKindsHaveTheirColourPlacementAndPointDepth)
{
    // The expected depths at the origin follow from the sizes. Sphere radius 2 gives 2. Box
    // half-sizes 1, 2, 3 give the nearest face, 1. The capsule's axis passes through the origin,
    // giving its radius 1.5. The plane y = 3 lies 3 above the origin, giving 3. Ray, transform and
    // mesh are expected to report -1.
    const GeomKind kinds[] = {
        {"sphere",
         []
         {
             auto* d = new PHY::Geoms::SphereDef;
             d->Radius = 2.0f;
             return d;
         },
         0xFF0000FFu, true, 2.0f},
        {"box",
         []
         {
             auto* d = new PHY::Geoms::BoxDef;
             d->Size = {2.0f, 4.0f, 6.0f};
             return d;
         },
         0xFFFFFFFFu, true, 1.0f},
        {"capsule",
         []
         {
             auto* d = new PHY::Geoms::CapsuleDef;
             d->Rayon_ = 1.5f;
             d->Length_ = 4.0f;
             return d;
         },
         0xFFFFFF57u, true, 1.5f},
        {"plane",
         []
         {
             auto* d = new PHY::Geoms::PlaneDef;
             d->Normal = {0.0f, 1.0f, 0.0f};
             d->Distance = 3.0f;
             return d;
         },
         0xFFFF0000u, false, 3.0f},
        {"ray",
         []
         {
             auto* d = new PHY::Geoms::RayDef;
             d->Length = 5.0f;
             d->Direction = {0, 0, 1};
             return d;
         },
         0xFFFF0000u, false, -1.0f},
        {"transform",
         []
         {
             auto* d = new PHY::Geoms::TransformDef;
             auto* inner = new PHY::Geoms::SphereDef;
             inner->Radius = 1.0f;
             d->GeomDefTransformed = inner;
             return d;
         },
         0xFFFF0000u, true, -1.0f},
        {"mesh", [] { return SquareMeshDef(); }, 0xFFFF57FFu, true, -1.0f},
    };
    const SPM::Mtx4 placement = Placement({1.0f, 2.0f, 3.0f});
    for (const GeomKind& kind : kinds)
    {
        PHY::Geoms::GeomDef* definition = kind.make();
        // GeomPtr deletes the geom at the end of each iteration; ASSERT stops the test if creation
        // fails.
        GeomPtr geom(definition->CreateGeom());
        ASSERT_TRUE(geom) << kind.name;
        geom->SetDefinition(definition);
        EXPECT_EQ(geom->GetColour(), kind.colour) << kind.name;
        // Depth is checked before SetWorldMatrix, while the geom still sits at its initial pose.
        EXPECT_FLOAT_EQ(geom->PointDepth(0.0f, 0.0f, 0.0f), kind.depthAtOrigin) << kind.name;
        geom->SetWorldMatrix(placement);
        // Plane and ray are expected to ignore the matrix and keep the identity; every other kind
        // must report the placement exactly.
        const bool movedByMatrix = kind.placeable && std::string(kind.name) != "ray";
        EXPECT_TRUE(NearlyEqual(geom->GetWorldMatrix(), movedByMatrix ? placement : SPM::Mtx4::GetIdentity()))
            << kind.name;
        // Registration is checked by pointer identity in the manager's geom list.
        EXPECT_TRUE(manager.GetGeoms().end() !=
                    std::find(manager.GetGeoms().begin(), manager.GetGeoms().end(), geom.get()))
            << kind.name << " is registered";
    }
}

TEST_F(PhysicsTest, RayReportsOriginAndDirectionAsItsMatrix)
{
    auto* definition = new PHY::Geoms::RayDef;
    definition->Length = 10.0f;
    definition->Origin = {1.0f, 2.0f, 3.0f};
    definition->Direction = {0.0f, 0.0f, 1.0f};
    GeomPtr geom(definition->CreateGeom());
    geom->SetDefinition(definition);
    auto& ray = static_cast<PHY::Geoms::Ray&>(*geom);
    // The ray's world matrix carries its origin as the position.
    EXPECT_TRUE(NearlyEqual(ray.GetWorldMatrix().pos, {1.0f, 2.0f, 3.0f}));

    // A direction of length 2 along y is expected back as the unit row (0, 1, 0), so it is stored
    // normalised.
    ray.SetDirection(0.0f, 2.0f, 0.0f);
    // Setting the origin after the direction must not reset the direction.
    ray.SetOrigin(4.0f, 5.0f, 6.0f);
    const SPM::Mtx4 m = ray.GetWorldMatrix();
    EXPECT_TRUE(NearlyEqual(m.rot.at, {0.0f, 1.0f, 0.0f})) << "the third row is the direction";
    EXPECT_TRUE(NearlyEqual(m.pos, {4.0f, 5.0f, 6.0f})) << "SetOrigin keeps the direction";
    // The length from the definition survives both setters.
    EXPECT_FLOAT_EQ(float(dGeomRayGetLength(ray.GetOdeGeom())), 10.0f);
}

TEST_F(PhysicsTest, BitsSetOnATransformReachTheGeomItHolds)
{
    auto* definition = new PHY::Geoms::TransformDef;
    auto* inner = new PHY::Geoms::SphereDef;
    inner->Radius = 1.0f;
    inner->Name = "inner";
    definition->GeomDefTransformed = inner;
    GeomPtr geom(definition->CreateGeom());
    auto& transform = static_cast<PHY::Geoms::Transform&>(*geom);
    // 0x5 and 0xA share no bits, so a swapped copy between category and collide would fail.
    transform.SetCategoryBits(0x5u);
    transform.SetCollideBits(0xAu);
    EXPECT_EQ(transform.GetGeom()->GetCategoryBits(), 0x5u);
    EXPECT_EQ(transform.GetGeom()->GetCollideBits(), 0xAu);
    // The held geom takes its name from the inner definition even though SetDefinition was never
    // called here.
    EXPECT_EQ(transform.GetGeom()->GetName(), "inner");
    EXPECT_EQ(transform.GetGeom()->GetParent(), &transform);
}

TEST_F(PhysicsTest, MaterialIsTheDefinitionsAndNullWithout)
{
    auto* sphereDef = new PHY::Geoms::SphereDef;
    sphereDef->Radius = 1.0f;
    GeomPtr sphere(sphereDef->CreateGeom());
    // Before SetDefinition there is no definition to read a material from.
    EXPECT_EQ(sphere->GetMaterialDef(), nullptr) << "no definition";
    sphere->SetDefinition(sphereDef);
    EXPECT_EQ(sphere->GetMaterialDef(), sphereDef->MaterialDef);

    auto* transformDef = new PHY::Geoms::TransformDef;
    transformDef->GeomDefTransformed = sphereDef;
    GeomPtr transform(transformDef->CreateGeom());
    // A transform reports its held geom's material, and the held geom is linked to its definition
    // only when the transform's own definition is set.
    EXPECT_EQ(transform->GetMaterialDef(), nullptr) << "the held geom has no definition yet";
    transform->SetDefinition(transformDef);
    EXPECT_EQ(transform->GetMaterialDef(), sphereDef->MaterialDef) << "the held geom's material";
}

TEST_F(PhysicsTest, MoveToSpaceLeavesHeldGeomsAndSameSpaceAlone)
{
    auto* definition = new PHY::Geoms::TransformDef;
    auto* inner = new PHY::Geoms::SphereDef;
    inner->Radius = 1.0f;
    definition->GeomDefTransformed = inner;
    GeomPtr geom(definition->CreateGeom());
    auto& transform = static_cast<PHY::Geoms::Transform&>(*geom);

    PHY::Space& space = *manager.GetSpace();
    transform.MoveToSpace(space);
    // A second move into the same space must not add the geom twice, hence the count of 1.
    transform.MoveToSpace(space);
    EXPECT_EQ(dGeomGetSpace(transform.GetOdeGeom()), space.GetId());
    EXPECT_EQ(dSpaceGetNumGeoms(space.GetId()), 1);
    // Moving the held geom is refused; only the outer transform lives in a space.
    transform.GetGeom()->MoveToSpace(space);
    EXPECT_EQ(dGeomGetSpace(transform.GetGeom()->GetOdeGeom()), nullptr) << "a held geom is in no space";

    {
        // A hash space nested in the manager's space; it is destroyed at the end of this block.
        PHY::HashSpace own(space);
        transform.MoveToSpace(own);
        EXPECT_EQ(dGeomGetSpace(transform.GetOdeGeom()), own.GetId());
    }
    EXPECT_EQ(dGeomGetSpace(transform.GetOdeGeom()), nullptr) << "a destroyed space leaves its geoms outside";
}

TEST_F(PhysicsTest, ATransformDestroysAndUnregistersTheGeomItHolds)
{
    auto* definition = new PHY::Geoms::TransformDef;
    auto* inner = new PHY::Geoms::SphereDef;
    inner->Radius = 1.0f;
    definition->GeomDefTransformed = inner;
    const size_t before = manager.GetGeoms().size();
    GeomPtr geom(definition->CreateGeom());
    // Creating a transform registers two geoms: the transform and the sphere it holds.
    EXPECT_EQ(manager.GetGeoms().size(), before + 2);
    // Destroying the transform must also destroy and unregister the held sphere.
    geom.reset();
    EXPECT_EQ(manager.GetGeoms().size(), before);
}

TEST_F(PhysicsTest, ActorFindGeomLooksIntoTransforms)
{
    PHY::ElementDef* definition = BoxElementDef(1.0f);
    PHY::ActorDef* actorDef = definition->ActorDefMap["body"];
    // The actor gets a transform "wheelFrame" beside its "box"; the sphere "wheel" sits inside it.
    PHY::Geoms::TransformDef* transformDef = actorDef->CreateTransformDef("wheelFrame");
    auto* wheel = new PHY::Geoms::SphereDef;
    wheel->Radius = 0.5f;
    wheel->Name = "wheel";
    transformDef->GeomDefTransformed = wheel;
    ElementPtr element(definition->CreateElement());
    PHY::Actor& actor = *element->FindActor("body");

    struct Case
    {
        const char* name;
        std::string expected;
    } cases[] = {{"box", "box"}, {"wheelFrame", "wheelFrame"}, {"wheel", "wheel"}, {"none", ""}};
    for (const Case& c : cases)
    {
        Geom* found = actor.FindGeom(c.name);
        EXPECT_EQ(found ? found->GetName() : "", c.expected) << c.name;
        EXPECT_EQ(element->FindGeom(c.name), found) << c.name;
    }
    EXPECT_EQ(actor.FindGeom("wheel")->GetParent()->GetName(), "wheelFrame");
    // The held geom has no actor of its own, so it reports the actor of the transform that holds
    // it.
    EXPECT_EQ(actor.FindGeom("wheel")->GetActor(), &actor) << "the actor of the outermost geom";
    EXPECT_EQ(actor.FindGeom("wheel")->GetElement(), element.get());

    std::vector<Geom*> found;
    // The empty text matches box and wheelFrame but not the held wheel, hence 2.
    element->FindGeoms("", found);
    EXPECT_EQ(found.size(), 2u) << "an empty text finds every top-level geom";
    found.clear();
    // "Frame" matches part of "wheelFrame", so the match is on part of the name.
    element->FindGeoms("Frame", found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->GetName(), "wheelFrame");
}

TEST_F(PhysicsTest, ADestroyedGeomIsClearedFromRecordedContacts)
{
    ElementPtr ground = Place(GroundDef(), {});
    // The box is placed at height 0.5, into the ground plane, so CollideWorld records a contact.
    ElementPtr box = Place(BoxElementDef(2.0f), {0.0f, 0.5f, 0.0f});
    manager.CollideWorld();
    Geom* plane = ground->FindGeom("plane");
    Geom* boxGeom = box->FindGeom("box");
    ASSERT_FALSE(plane->GetContacts().empty());
    EXPECT_EQ(plane->GetContacts().front().GetGeom2(), boxGeom);
    // The box's destruction must null the pointer kept in the plane's contacts, not remove the
    // contact.
    box.reset();
    for (const PHY::ContactInfo& contact : plane->GetContacts())
    {
        EXPECT_EQ(contact.GetGeom1(), plane);
        EXPECT_EQ(contact.GetGeom2(), nullptr) << "the box is gone";
    }
    // Recorded contacts are cleared before the fixture is torn down.
    manager.ClearAllCollisions();
}
} // namespace
