/*
 * Tests how an element definition reads a "physicmodel" XML fragment into materials, actors and
 * their geometry definitions. Read wraps a fragment and reads it into a new or given definition,
 * so a second Read on the same definition shows how stored entries are updated; Geom looks a
 * geometry up by actor and name and returns null when either is missing or the stored kind
 * differs. The cases cover defaults, names carried over from the previous element of the same tag,
 * rays wrapped in transforms, material precedence, kind clashes skipped with one warning, and
 * number parsing that ignores the user's locale.
 */
#include "PHY/ActorDef.h"
#include "PHY/ElementDef.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/MaterialDef.h"
#include "support/LogCapture.h"
#include "support/XmlText.h"

#include <clocale>
#include <functional>
#include <gtest/gtest.h>
#include <locale>
#include <string>

namespace
{
using PHY::ActiveActorDef;
using PHY::ElementDef;
using PHY::PassiveActorDef;
namespace Geoms = PHY::Geoms;

// The children given, inside a "physicmodel" element, read into definition.
ElementDef* Read(const std::string& children, ElementDef* definition = new ElementDef)
{
    const ZephTest::XmlText text("<physicmodel>" + children + "</physicmodel>");
    // A null root means the fragment did not parse; the fragment is printed with the failure.
    EXPECT_NE(text.Root(), nullptr) << children;
    // When no definition is passed, the default argument makes a new ElementDef on each call;
    // passing one reads into it again.
    definition->ReadXML(text.Root());
    return definition;
}

template <class T> T* Geom(ElementDef* definition, const std::string& actor, const std::string& name)
{
    PHY::ActorDef* a = definition->ActorDefMap[actor];
    // A missing actor or geometry name gives null, checked with count so no empty entry is added
    // to the geometry map.
    if (!a || !a->GeomDefMap.count(name))
        return nullptr;
    // dynamic_cast gives null when the stored geometry is of another kind than T.
    return dynamic_cast<T*>(a->GeomDefMap[name]);
}

std::string Vector(const char* tag, float x, float y, float z)
{
    // std::to_string writes six decimals, so (1, 2, 3) becomes x 1.000000 and so on; the reader
    // must accept that form.
    return std::string("<") + tag + "><x>" + std::to_string(x) + "</x><y>" + std::to_string(y) + "</y><z>" +
           std::to_string(z) + "</z></" + tag + ">";
}

void ExpectVector(const SPM::V3d& actual, float x, float y, float z, const std::string& what)
{
    // A tolerance of 1e-5 absorbs rounding from the degree-based rotation and the ray
    // normalisation.
    EXPECT_NEAR(actual.x, x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, z, 1e-5f) << what;
}

TEST(PhysicModelReader, ActorsAndGeometriesTakeTheirDefaults)
{
    // Each case reads one fragment into a fresh definition: an unreadable mass gives 0, the type
    // is matched against the exact text 'active' so 'Active' or no type gives a passive actor, a
    // missing size coordinate is 0, and tags other than the known geometries, such as cylinder and
    // joint, are ignored.
    struct Case
    {
        const char* name;
        std::string xml;
        std::function<void(ElementDef*)> check;
    } cases[] = {
        {"active actor without mass", "<actor name='a' type='active'/>",
         [](ElementDef* d)
         {
             // dynamic_cast, so the check fails cleanly if the actor was read as another kind.
             auto* a = dynamic_cast<ActiveActorDef*>(d->ActorDefMap["a"]);
             ASSERT_NE(a, nullptr);
             EXPECT_EQ(a->Mass, 0.0f);
             EXPECT_EQ(a->Name, "a");
             // The reader gives the identity rotation; a new definition has all zeros.
             EXPECT_FALSE(a->LocalMatrix != SPM::Mtx4::GetIdentity());
         }},
        {"mass read", "<actor name='a' type='active'><mass> 2.5 </mass></actor>",
         [](ElementDef* d) { EXPECT_EQ(static_cast<ActiveActorDef*>(d->ActorDefMap["a"])->Mass, 2.5f); }},
        {"unreadable mass", "<actor name='a' type='active'><mass>heavy</mass></actor>",
         [](ElementDef* d) { EXPECT_EQ(static_cast<ActiveActorDef*>(d->ActorDefMap["a"])->Mass, 0.0f); }},
        {"capital Active is passive", "<actor name='a' type='Active'><mass>3</mass></actor>",
         [](ElementDef* d) { EXPECT_NE(dynamic_cast<PassiveActorDef*>(d->ActorDefMap["a"]), nullptr); }},
        {"no type is passive", "<actor name='a'/>",
         [](ElementDef* d) { EXPECT_NE(dynamic_cast<PassiveActorDef*>(d->ActorDefMap["a"]), nullptr); }},
        {"placement", "<actor name='a'>" + Vector("pos", 1, 2, 3) + Vector("rot", 0, 90, 0) + "</actor>",
         [](ElementDef* d)
         {
             // pos goes straight into the local matrix position; rot is taken as pitch, yaw and
             // roll in degrees.
             const SPM::Mtx4& m = d->ActorDefMap["a"]->LocalMatrix;
             ExpectVector(m.pos, 1, 2, 3, "position");
             // Yaw 90 degrees about y turns x onto -z, as SetPitchYawRoll does.
             SPM::Mtx3 yaw;
             // Built with SetPitchYawRoll so the expected right axis comes from the same
             // convention the reader uses.
             yaw.SetPitchYawRoll(0.0f, 90.0f, 0.0f);
             ExpectVector(m.rot.right, yaw.right.x, yaw.right.y, yaw.right.z, "right");
             ExpectVector(m.rot.right, 0, 0, -1, "right by hand");
         }},
        {"box without size", "<actor name='a'><box name='b'/></actor>",
         [](ElementDef* d) { ExpectVector(Geom<Geoms::BoxDef>(d, "a", "b")->Size, 0, 0, 0, "size"); }},
        {"box size, one coordinate missing",
         "<actor name='a'><box name='b'><size><x>1</x><z>3</z></size></box></actor>",
         [](ElementDef* d) { ExpectVector(Geom<Geoms::BoxDef>(d, "a", "b")->Size, 1, 0, 3, "size"); }},
        {"sphere", "<actor name='a'><sphere name='s'><radius>0.5</radius></sphere></actor>",
         [](ElementDef* d) { EXPECT_EQ(Geom<Geoms::SphereDef>(d, "a", "s")->Radius, 0.5f); }},
        {"capsule", "<actor name='a'><capsule name='c'><length>2</length></capsule></actor>",
         [](ElementDef* d)
         {
             // A capsule without a radius gets Rayon_ 0 while its length is still read.
             EXPECT_EQ(Geom<Geoms::CapsuleDef>(d, "a", "c")->Rayon_, 0.0f);
             EXPECT_EQ(Geom<Geoms::CapsuleDef>(d, "a", "c")->Length_, 2.0f);
         }},
        {"plane",
         "<actor name='a'><plane name='p'>" + Vector("normal", 0, 1, 0) + "<distance>-2</distance></plane></actor>",
         [](ElementDef* d)
         {
             ExpectVector(Geom<Geoms::PlaneDef>(d, "a", "p")->Normal, 0, 1, 0, "normal");
             // The plane distance keeps its sign.
             EXPECT_EQ(Geom<Geoms::PlaneDef>(d, "a", "p")->Distance, -2.0f);
         }},
        {"geometries stay at their actor's origin",
         "<actor name='a'><box name='b'>" + Vector("pos", 1, 1, 1) + "</box></actor>",
         [](ElementDef* d)
         { EXPECT_FALSE(Geom<Geoms::BoxDef>(d, "a", "b")->localMatrix != SPM::Mtx4::GetIdentity()); }},
        {"other tags ignored", "<actor name='a'><cylinder name='c'/><box name='b'/></actor><joint name='j'/>",
         [](ElementDef* d)
         {
             // Only the box is stored; the cylinder and the joint add nothing.
             EXPECT_EQ(d->ActorDefMap["a"]->GeomDefMap.size(), 1u);
             EXPECT_TRUE(d->JointDefMap.empty());
         }},
        {"bits all set without category and collide", "<actor name='a'><box name='b'/><sphere name='s'/></actor>",
         [](ElementDef* d)
         {
             // Without category and collide elements every bit is set: 0xFFFFFFFF.
             for (const auto& [name, geom] : d->ActorDefMap["a"]->GeomDefMap)
             {
                 EXPECT_EQ(geom->CategoryBits, 0xFFFFFFFFu) << name;
                 EXPECT_EQ(geom->CollideBits, 0xFFFFFFFFu) << name;
             }
         }},
    };
    for (const Case& c : cases)
    {
        // SCOPED_TRACE attaches the case name to every failure raised inside its check.
        SCOPED_TRACE(c.name);
        c.check(Read(c.xml));
    }
}

TEST(PhysicModelReader, AnAbsentAttributeKeepsThePreviousValue)
{
    // The unnamed material, box, sphere and actor each take the name of the previous element of
    // their tag: the second material updates m, the unnamed box updates b with size (2, 0, 0), the
    // unnamed sphere clashes with box b, and the last actor is a again, keeping its active kind
    // though it has no type attribute.
    ElementDef* d = Read("<material name='m'><cfm>0.1</cfm></material><material><erp>0.2</erp></material>"
                         "<actor name='a' type='active'><box name='b'/><box>" +
                         Vector("size", 2, 0, 0) + "</box><sphere/></actor><actor/>");
    EXPECT_EQ(d->MaterialDefMap.size(), 1u) << "the second material is m again";
    EXPECT_EQ(d->MaterialDefMap["m"]->CFM, 0.1f);
    EXPECT_EQ(d->MaterialDefMap["m"]->ERP, 0.2f);
    EXPECT_EQ(d->ActorDefMap.size(), 1u) << "the second actor is a again";
    ExpectVector(Geom<Geoms::BoxDef>(d, "a", "b")->Size, 2, 0, 0, "the second box is b again");
    // The sphere takes the name b, which holds a box: a kind clash, skipped.
    EXPECT_NE(Geom<Geoms::BoxDef>(d, "a", "b"), nullptr);
    EXPECT_NE(dynamic_cast<ActiveActorDef*>(d->ActorDefMap["a"]), nullptr) << "and active again";

    // With no previous element of the tag, the name is the empty string for the material, the
    // actor and the box alike; an actor read without a type is passive.
    ElementDef* first = Read("<material><cfm>0.5</cfm></material><actor><box/></actor>");
    EXPECT_EQ(first->MaterialDefMap[""]->CFM, 0.5f) << "the first takes the empty name";
    EXPECT_NE(dynamic_cast<PassiveActorDef*>(first->ActorDefMap[""]), nullptr) << "and the passive kind";
    EXPECT_NE(Geom<Geoms::BoxDef>(first, "", ""), nullptr);
}

TEST(PhysicModelReader, StoredDefinitionsAreChangedInPlace)
{
    ElementDef* d = Read("<actor name='a'><box name='b'>" + Vector("size", 1, 1, 1) +
                         "</box><sphere name='s'><radius>4</radius></sphere></actor>");
    Geoms::BoxDef* box = Geom<Geoms::BoxDef>(d, "a", "b");
    // Reading into the same definition again finds b and s by name and updates them in place
    // instead of replacing them.
    Read("<actor name='a'><box name='b'/><sphere name='s'/></actor>", d);
    EXPECT_EQ(Geom<Geoms::BoxDef>(d, "a", "b"), box);
    // An absent size leaves the box's size alone, while an absent radius resets the sphere's: 4
    // becomes 0.
    ExpectVector(box->Size, 1, 1, 1, "a box without size keeps its size");
    EXPECT_EQ(Geom<Geoms::SphereDef>(d, "a", "s")->Radius, 0.0f) << "a sphere without radius gets 0";
}

TEST(PhysicModelReader, RaysSitInTransformsNamedAfterThem)
{
    ElementDef* d = Read("<actor name='a'><material name='m'/><ray name='eye'>" + Vector("origin", 1, 0, 0) +
                         Vector("dir", 0, 0, 5) + Vector("pos", 0, 2, 0) + "<material name='m'/></ray></actor>");
    // A ray named eye is stored as a transform named Transformeye that wraps it, not under its own
    // name.
    auto* transform = Geom<Geoms::TransformDef>(d, "a", "Transformeye");
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(d->ActorDefMap["a"]->GeomDefMap.count("eye"), 0u) << "the ray itself is not in the map";
    auto* ray = dynamic_cast<Geoms::RayDef*>(transform->GeomDefTransformed);
    ASSERT_NE(ray, nullptr);
    EXPECT_EQ(ray->Name, "eye");
    ExpectVector(ray->Origin, 1, 0, 0, "origin");
    // The direction (0, 0, 5) is normalised to (0, 0, 1), and its length, 5, is kept separately.
    ExpectVector(ray->Direction, 0, 0, 1, "direction");
    EXPECT_NEAR(ray->Length, 5.0f, 1e-5f);
    ExpectVector(transform->localMatrix.pos, 0, 2, 0, "the transform takes the placement");
    // The transform gets the actor's material m, while the ray inside keeps the material named
    // Default despite its own material element.
    EXPECT_EQ(transform->MaterialDef, d->MaterialDefMap["m"]) << "the actor's material reaches the transform";
    EXPECT_EQ(ray->MaterialDef->Name, "Default") << "a ray keeps its default material";

    // A second ray named eye reuses the transform; its direction (0, 0, 0.005) has length 0.005,
    // under 0.01, so the direction becomes zero and the length 0.
    Read("<actor name='a'><ray name='eye'>" + Vector("dir", 0, 0, 0.005f) + "</ray></actor>", d);
    EXPECT_EQ(Geom<Geoms::TransformDef>(d, "a", "Transformeye"), transform) << "a second ray reuses the transform";
    auto* second = static_cast<Geoms::RayDef*>(transform->GeomDefTransformed);
    // The wrapped ray is a new object, so a pointer taken to the first ray no longer matches what
    // the transform holds.
    EXPECT_NE(second, ray) << "and replaces its ray";
    ExpectVector(second->Direction, 0, 0, 0, "a direction under 0.01 is none");
    EXPECT_EQ(second->Length, 0.0f);
}

TEST(PhysicModelReader, GeometryMaterialsWinOverTheActorsInEitherOrder)
{
    // Runs once with the actor's material before its geometries and once after, to show that the
    // order does not matter.
    for (const bool actorFirst : {true, false})
    {
        const std::string actorMaterial = "<material name='stone'><cfm>0.3</cfm></material>";
        // The box names its own material, wood; the sphere names none and so takes the actor's.
        const std::string geoms = "<box name='b'><material name='wood'/></box><sphere name='s'/>";
        ElementDef* d = Read("<material name='stone'><cfm>0.9</cfm></material><actor name='a'>" +
                             (actorFirst ? actorMaterial + geoms : geoms + actorMaterial) + "</actor>");
        EXPECT_EQ(Geom<Geoms::BoxDef>(d, "a", "b")->MaterialDef, d->MaterialDefMap["wood"]) << actorFirst;
        EXPECT_EQ(Geom<Geoms::SphereDef>(d, "a", "s")->MaterialDef, d->MaterialDefMap["stone"]) << actorFirst;
        // stone is read twice, first at the top level with CFM 0.9, then inside the actor with
        // 0.3; the later reading overwrites the earlier one.
        EXPECT_EQ(d->MaterialDefMap["stone"]->CFM, 0.3f) << "the last reading wins";
        // Neither reading has an erp, so ERP keeps the new material's starting value of 1.
        EXPECT_EQ(d->MaterialDefMap["stone"]->ERP, 1.0f);
    }
    // An unnamed material inside an actor refers to the material named ""; unlike unnamed
    // top-level elements, it does not take the earlier name x.
    ElementDef* unnamed = Read("<material name='x'/><actor name='a'><material/><box name='b'/></actor>");
    EXPECT_EQ(Geom<Geoms::BoxDef>(unnamed, "a", "b")->MaterialDef, unnamed->MaterialDefMap[""])
        << "an actor's material without name is the one named \"\"";
}

TEST(PhysicModelReader, KindClashesAreSkippedWithAWarning)
{
    struct Case
    {
        const char* name;
        std::string xml;
        const char* reported;
    } cases[] = {
        {"sphere over a box", "<actor name='a'><sphere name='b'><radius>1</radius></sphere></actor>", "\"b\""},
        {"box over a sphere", "<actor name='a'><box name='s'>" + Vector("size", 9, 9, 9) + "</box></actor>", "\"s\""},
        {"ray over a box named Transformeye", "<actor name='a'><ray name='eye'/></actor>", "\"Transformeye\""},
        {"active over a passive actor", "<actor name='a' type='active'><box name='b'/></actor>", "\"a\""},
        {"passive over an active actor", "<actor name='m' type='passive'><box name='b'/></actor>", "\"m\""},
    };
    // Each case starts from a definition set up by hand: passive actor a with box b (size 1),
    // sphere s (radius 2) and a box named Transformeye, plus active actor m of mass 7.
    for (const Case& c : cases)
    {
        auto* d = new ElementDef;
        auto* passive = new PassiveActorDef;
        d->ActorDefMap["a"] = passive;
        auto* box = passive->CreateBoxDef("b");
        box->Size = {1, 1, 1};
        auto* sphere = passive->CreateSphereDef("s");
        sphere->Radius = 2;
        // A box holding the name that a ray named eye would need for its transform.
        auto* eye = passive->CreateBoxDef("Transformeye");
        auto* moving = new ActiveActorDef;
        moving->Mass = 7;
        d->ActorDefMap["m"] = moving;

        // Warnings are captured; each clash must log exactly one, quoting the clashed name.
        ZephTest::LogCapture log(SYS::Warning);
        Read(c.xml, d);
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find(c.reported), std::string::npos) << c.name << ": " << log.lines[0];
        EXPECT_EQ(d->ActorDefMap["a"], passive) << c.name;
        EXPECT_EQ(d->ActorDefMap["m"], moving) << c.name;
        EXPECT_EQ(moving->Mass, 7.0f) << c.name;
        // After the read, every stored actor and geometry is the same object with the same values,
        // and a still has exactly three geometries.
        EXPECT_EQ(passive->GeomDefMap["b"], box) << c.name;
        ExpectVector(box->Size, 1, 1, 1, c.name);
        EXPECT_EQ(passive->GeomDefMap["s"], sphere) << c.name;
        EXPECT_EQ(sphere->Radius, 2.0f) << c.name;
        EXPECT_EQ(passive->GeomDefMap["Transformeye"], eye) << c.name;
        EXPECT_EQ(passive->GeomDefMap.size(), 3u) << c.name;
    }
}

// A decimal comma in the user's locale changes nothing: numbers are read in the C locale.
struct CommaDecimal : std::numpunct<char>
{
    // Makes ',' the decimal point of the locale installed below as the global C++ locale.
    char do_decimal_point() const override { return ','; }
};

TEST(PhysicModelReader, NumbersReadInTheCLocaleAndNonFiniteOnesAreUnreadable)
{
    // std::locale::global returns the previous global locale, kept for restoring at the end.
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // Sets the C locale as well, to one with a decimal comma where it is installed; if it is not,
    // setlocale returns null and leaves the C locale as it was.
    std::setlocale(LC_ALL, "de_DE.UTF-8");

    // Each text is read as m's CFM after it was set to 7, so 7 means the text was unreadable and
    // the old value kept: '1,5' is no number in the C locale, 1e39 overflows a float, inf, nan and
    // the empty text are refused, and -0.25e1 reads as -2.5.
    struct Case
    {
        const char* text;
        float expected;
    } cases[] = {
        {"1.5", 1.5f}, {"1,5", 7.0f}, {"1e39", 7.0f}, {"inf", 7.0f}, {"nan", 7.0f}, {"", 7.0f}, {"-0.25e1", -2.5f},
    };
    for (const Case& c : cases)
    {
        auto* d = new ElementDef;
        // GetMaterialDef makes m beforehand, so the read updates an existing material whose CFM is
        // known.
        d->GetMaterialDef("m")->CFM = 7.0f;
        Read(std::string("<material name='m'><cfm>") + c.text + "</cfm></material>", d);
        EXPECT_EQ(d->MaterialDefMap["m"]->CFM, c.expected) << c.text;
    }

    // Both locales are restored in reverse order of setting, so later tests parse with the
    // original ones.
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(saved);
}
} // namespace
