/*
 * Tests reading and writing element definition descriptions in both XML and binary form. Each
 * DescriptionFiles test runs in a fresh temporary folder. Save writes a definition through
 * PhysicsSource::Write and returns the bytes. LoadBytes writes bytes to loaded.phy and reads them
 * back through ElementDefSerializer::Load, which the tests expect to return null with one logged
 * error on bad input. EveryKind covers every definition kind and shared pointer. The committed
 * sample.phy serves for binary content, truncation and patched lengths, and SampleModels combines
 * archived descriptions with element XML from the sample data folder.
 */
#include "PHY/Actor.h"
#include "PHY/ElementDefSerializer.h"
#include "PHY/Joints/JointDef.h"
#include "PHY/MaterialDef.h"
#include "PhysicsFixture.h"
#include "PhysicsSource.h"
#include "core/XML/Dom.h"
#include "support/XmlText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

namespace
{
using namespace PhyTest;
using PHY::ElementDef;
namespace Geoms = PHY::Geoms;

// Reads a whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream is flushed and closed at the end of the statement, before any later
    // Load opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Each test works in a folder of its own, the data folder that Load resolves paths in.
class DescriptionFiles : public PhysicsTest
{
protected:
    // mkdtemp replaces XXXXXX with a unique suffix and creates the folder. getcwd(nullptr, 0)
    // allocates a buffer holding the current directory. After the switch, relative paths land in
    // the new folder.
    DescriptionFiles()
    {
        char pattern[] = "/tmp/zeph-phy-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        saved_ = ::getcwd(nullptr, 0);
        EXPECT_EQ(::chdir(folder_.c_str()), 0);
    }
    ~DescriptionFiles() override
    {
        // Leaves the folder before deleting it, and releases the getcwd buffer with free.
        EXPECT_EQ(::chdir(saved_), 0);
        std::free(saved_);
        std::system(("rm -rf " + folder_).c_str());
    }

    // A new serializer per call, so nothing carries between loads.
    ElementDef* Load(const std::string& path) { return PHY::ElementDefSerializer().Load(path); }

    // EXPECT rather than ASSERT, so a failed write still returns whatever bytes the file holds.
    std::string Save(const ElementDef& definition, bool xml, const std::string& path = "saved.phy")
    {
        EXPECT_TRUE(PhysicsSource::Write(definition, path, xml));
        return ReadBytes(path);
    }

    // The bytes loaded back, or null; log holds the reports.
    ElementDef* LoadBytes(const std::string& bytes)
    {
        // Always the same name, overwritten by each call.
        WriteBytes("loaded.phy", bytes);
        return Load("loaded.phy");
    }

private:
    std::string folder_;
    char* saved_ = nullptr;
};

// Every kind of definition, with objects shared as a reader shares them: the root actor is
// in the actor map, the wood is in the material map and on two geoms and a mesh triangle,
// a joint names an actor that is not in the map.
ElementDef* EveryKind()
{
    auto* d = new ElementDef;
    PHY::MaterialDef* wood = d->GetMaterialDef("wood");
    // Each value differs from its default, so an archived member that is lost would change the
    // resaved XML.
    wood->IsBounce = true;
    wood->BounceRatio = 0.25f;
    wood->minimumBounceRatio = 0.5f;
    wood->IsAnistropicFriction = true;
    wood->StaticFrictionFront = 1;
    wood->DynamicFrictionFront = 2;
    wood->StaticFrictionSide = 3;
    wood->DynamicFrictionSide = 4;
    wood->FrontDirFriction = {0, 0, 1};
    wood->CFM = 0.3f;
    wood->ERP = 0.4f;

    auto* body = AddActor<PHY::ActiveActorDef>(*d, "body");
    body->Mass = 3;
    body->CenterOfGravity = {0, -1, 0};
    body->InertiaMatrix.SetPitchYawRoll(10, 20, 30);
    body->LocalMatrix.pos = {1, 2, 3};
    // The root actor is the same object as the map entry; the round trip checks that loading keeps
    // it one object.
    d->RootActor = body;
    Geoms::BoxDef* box = body->CreateBoxDef("box");
    box->Size = {1, 2, 3};
    box->MaterialDef = wood;
    // Bits 4 and 8 are not expected back; loading gives all bits set.
    box->CategoryBits = 4;
    box->CollideBits = 8;
    body->CreateSphereDef("sphere")->Radius = 0.5f;
    Geoms::CapsuleDef* capsule = body->CreateCapsuleDef("capsule");
    capsule->Rayon_ = 0.25f;
    capsule->Length_ = 2;
    capsule->MaterialDef = wood;
    capsule->localMatrix.pos = {0, 0, 1};
    auto* ray = new Geoms::RayDef;
    ray->Origin = {1, 0, 0};
    ray->Direction = {0, 1, 0};
    ray->Length = 4;
    body->CreateTransformDef("Transformeye")->GeomDefTransformed = ray;
    // A transform with no inner geom, kept to check that a null inner pointer survives.
    body->CreateTransformDef("empty");
    auto* mesh = new Geoms::TriMeshDef;
    // 1234.5 is a marker: the huge-count test searches the binary bytes for it to find the vertex
    // count stored just before.
    mesh->VerticesVector = {1234.5, 0, 0, 1, 0, 0, 0, 1, 0};
    mesh->IndicesVector = {0, 1, 2};
    mesh->NormalsVector = {0, 0, 1};
    mesh->MaterialsVector = {wood};
    body->AddGeomDef("mesh", mesh);

    auto* ground = AddActor<PHY::PassiveActorDef>(*d, "ground");
    ground->CreatePlaneDef("plane")->Normal = {0, 1, 0};

    auto* hinge = new PHY::Joints::JointDef;
    hinge->ActorDef1 = ground;
    hinge->ActorDef2 = body;
    hinge->RotDOFTypeY = PHY::Joints::Free;
    hinge->AnchorPosition = {1, 0, 0};
    hinge->AnchorDirection = {0, 1, 0};
    hinge->AnchorDirection2 = {1, 0, 0};
    hinge->Restitution = 0.1f;
    hinge->CFM = 0.2f;
    hinge->ERP = 0.3f;
    d->JointDefMap["hinge"] = hinge;
    auto* loose = new PHY::Joints::JointDef;
    // An actor definition outside ActorDefMap, reachable only through this joint; ActorDef2 stays
    // null.
    loose->ActorDef1 = new PHY::PassiveActorDef;
    loose->ActorDef1->Name = "elsewhere";
    d->JointDefMap["loose"] = loose;
    return d;
}

// Both forms must load without errors or warnings and resave to the same XML as the original.
// Objects shared before saving must come back shared.
TEST_F(DescriptionFiles, BothFormsRoundTripEveryMemberAndSharedObject)
{
    ElementDef* original = EveryKind();
    const std::string originalXml = Save(*original, true, "original.xml");
    for (const bool xml : {true, false})
    {
        SCOPED_TRACE(xml ? "xml" : "binary");
        ZephTest::LogCapture log(SYS::Error | SYS::Warning);
        ElementDef* d = LoadBytes(Save(*original, xml));
        ASSERT_TRUE(log.lines.empty()) << log.lines[0];
        ASSERT_NE(d, nullptr);
        // Comparing resaved XML checks every member the archive holds at once.
        EXPECT_EQ(Save(*d, true, "again.xml"), originalXml) << "every archived member came back";

        PHY::ActorDef* body = d->ActorDefMap["body"];
        EXPECT_NE(dynamic_cast<PHY::ActiveActorDef*>(body), nullptr);
        EXPECT_EQ(d->RootActor, body);
        PHY::MaterialDef* wood = d->MaterialDefMap["wood"];
        EXPECT_EQ(body->GeomDefMap["box"]->MaterialDef, wood);
        EXPECT_EQ(body->GeomDefMap["capsule"]->MaterialDef, wood);
        EXPECT_EQ(static_cast<Geoms::TriMeshDef*>(body->GeomDefMap["mesh"])->MaterialsVector.at(0), wood);
        EXPECT_NE(body->GeomDefMap["sphere"]->MaterialDef, wood);
        EXPECT_EQ(d->JointDefMap["hinge"]->ActorDef1, d->ActorDefMap["ground"]);
        EXPECT_EQ(d->JointDefMap["hinge"]->ActorDef2, body);
        EXPECT_EQ(d->JointDefMap["loose"]->ActorDef1->Name, "elsewhere");
        EXPECT_EQ(d->JointDefMap["loose"]->ActorDef2, nullptr);
        EXPECT_NE(dynamic_cast<Geoms::RayDef*>(body->GeomDefMap["Transformeye"]->GetTransformedGeomDef()), nullptr);
        EXPECT_EQ(body->GeomDefMap["empty"]->GetTransformedGeomDef(), nullptr);

        // What the archive does not hold is at its default.
        EXPECT_EQ(wood->CFM, 1.0f);
        EXPECT_EQ(wood->ERP, 1.0f);
        EXPECT_EQ(wood->Name, "Default");
        EXPECT_FALSE(d->OwnSpace);
        for (const auto& [name, geom] : body->GeomDefMap)
        {
            // Geom definition names are not archived, so each loaded one is empty whatever its map
            // key.
            EXPECT_EQ(geom->Name, "") << name;
            EXPECT_EQ(geom->CategoryBits, 0xFFFFFFFFu) << name;
            EXPECT_EQ(geom->CollideBits, 0xFFFFFFFFu) << name;
        }
    }
}

// A loaded definition whose joint names an actor outside the map still builds both joints, and the
// root actor keeps its definition.
TEST_F(DescriptionFiles, JointsNamingAbsentActorsHoldToTheWorld)
{
    ElementDef* d = LoadBytes(Save(*EveryKind(), false));
    ASSERT_NE(d, nullptr);
    // Removed first because creating an element from an empty transform logs that it holds no geom
    // definition.
    d->ActorDefMap["body"]->GeomDefMap.erase("empty");
    ElementPtr element(d->CreateElement());
    EXPECT_EQ(element->GetJoints().size(), 2u);
    EXPECT_EQ(element->GetRootActor()->GetDefinition(), d->ActorDefMap["body"]);
}

// Looks for each part after the end of the previous match, so the parts must appear in this order
// without overlap. An ASSERT inside ends only this helper, not the calling test.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& parts)
{
    size_t at = 0;
    for (const std::string& part : parts)
    {
        const size_t found = text.find(part, at);
        ASSERT_NE(found, std::string::npos) << part << " after " << at << " in\n" << text;
        at = found + part.size();
    }
}

// Checks the XML member names and class export keys in their written order: materials, actors with
// their geom maps, joints and then the root actor.
TEST_F(DescriptionFiles, XmlElementNamesAndExportKeys)
{
    const std::string xml = Save(*EveryKind(), true);
    ExpectInOrder(xml, {"<?xml",
                        "<ElementDef",
                        "<MaterialDefMap",
                        "<count>1</count>",
                        "<item",
                        "<first>wood</first>",
                        "<second",
                        "<BounceRatio>",
                        "<IsBounce>",
                        "<minimumBounceRatio>",
                        "<IsAnistropicFriction>",
                        "<StaticFrictionFront>",
                        "<DynamicFrictionFront>",
                        "<StaticFrictionSide>",
                        "<DynamicFrictionSide>",
                        "<FrontDirFriction",
                        "<x>",
                        "</MaterialDefMap>",
                        "<ActorDefMap",
                        "<first>body</first>",
                        "class_name=\"PHY::ActiveActorDef\"",
                        "<PhysicEltDefClass",
                        "<Name>body</Name>",
                        "<GeomDefMap",
                        "<first>Transformeye</first>",
                        "class_name=\"PHY::Geoms::TransformDef\"",
                        "<GeomDefClass",
                        "<localMatrix",
                        "<rot",
                        "<right",
                        "<pos",
                        "<MaterialDef",
                        "<GeomDefTransformed",
                        "class_name=\"PHY::Geoms::RayDef\"",
                        "<Origin",
                        "<Direction",
                        "<Length>"});
    // Each shorter call checks one kind's members after its export key.
    ExpectInOrder(xml, {"class_name=\"PHY::Geoms::BoxDef\"", "<Size"});
    ExpectInOrder(xml, {"class_name=\"PHY::Geoms::CapsuleDef\"", "<Rayon_>", "<Length_>"});
    ExpectInOrder(xml, {"class_name=\"PHY::Geoms::TriMeshDef\"", "<VerticesVector", "<IndicesVector",
                        "<MaterialsVector", "<NormalsVector"});
    ExpectInOrder(xml, {"class_name=\"PHY::Geoms::SphereDef\"", "<Radius>", "</GeomDefMap>", "<LocalMatrix", "<Mass>",
                        "<CenterOfGravity", "<InertiaMatrix", "<up", "<at"});
    ExpectInOrder(xml, {"class_name=\"PHY::PassiveActorDef\"",
                        "class_name=\"PHY::Geoms::PlaneDef\"",
                        "<Normal",
                        "<Distance>",
                        "</ActorDefMap>",
                        "<JointDefMap",
                        "<ActorDef1",
                        "<ActorDef2",
                        "<TransDOFTypeX>",
                        "<TransDOFTypeY>",
                        "<TransDOFTypeZ>",
                        "<RotDOFTypeX>",
                        "<RotDOFTypeY>",
                        "<RotDOFTypeZ>",
                        "<AnchorPosition",
                        "<AnchorDirection",
                        "<AnchorDirection2",
                        "<Restitution>",
                        "<CFM>",
                        "<ERP>",
                        "</JointDefMap>",
                        "<RootActor",
                        "</ElementDef>"});
}

// The committed binary sample, read from the folder ZEPH_FIXTURES names.
std::string Fixture()
{
    return ReadBytes(ZEPH_FIXTURES "/PHY/sample.phy");
}

void PatchLength(std::string& bytes, size_t at, uint64_t value)
{
    // Overwrites eight bytes at the offset in host byte order; the caller must keep at + 8 within
    // the string.
    std::memcpy(&bytes[at], &value, sizeof value);
}

// Checks the loaded sample against its known content. It holds two materials, an active body with
// a box, a sphere and a transformed ray, a passive base with a capsule, and a hinge from base to
// body.
TEST_F(DescriptionFiles, TheCommittedBinaryFixtureReadsAsItsSourceSays)
{
    const std::string bytes = Fixture();
    ASSERT_FALSE(bytes.empty());
    ZephTest::LogCapture log(SYS::Error);
    ElementDef* d = LoadBytes(bytes);
    ASSERT_TRUE(log.lines.empty()) << log.lines[0];
    ASSERT_NE(d, nullptr);

    ASSERT_EQ(d->MaterialDefMap.size(), 2u);
    PHY::MaterialDef* wood = d->MaterialDefMap["wood"];
    PHY::MaterialDef* steel = d->MaterialDefMap["steel"];
    EXPECT_EQ(wood->StaticFrictionFront, 0.5f);
    EXPECT_EQ(wood->DynamicFrictionFront, 0.5f);
    EXPECT_TRUE(wood->IsBounce);
    EXPECT_EQ(wood->BounceRatio, 0.25f);
    EXPECT_FALSE(steel->IsBounce);

    auto* body = dynamic_cast<PHY::ActiveActorDef*>(d->ActorDefMap["body"]);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(d->RootActor, body);
    EXPECT_EQ(body->Name, "body");
    EXPECT_EQ(body->Mass, 2.0f);
    EXPECT_EQ(body->LocalMatrix.pos, SPM::V3d(1, 0, 0));
    EXPECT_EQ(body->LocalMatrix.rot.right, SPM::V3d(1, 0, 0));
    auto* hull = dynamic_cast<Geoms::BoxDef*>(body->GeomDefMap["hull"]);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->Size, SPM::V3d(1, 2, 3));
    EXPECT_EQ(hull->MaterialDef, wood);
    auto* head = dynamic_cast<Geoms::SphereDef*>(body->GeomDefMap["head"]);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Radius, 0.5f);
    EXPECT_EQ(head->MaterialDef, steel);
    auto* eye = dynamic_cast<Geoms::RayDef*>(body->GeomDefMap["Transformeye"]->GetTransformedGeomDef());
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->Direction, SPM::V3d(0, 0, 1));
    EXPECT_NEAR(eye->Length, 2.0f, 1e-5f);
    EXPECT_EQ(body->GeomDefMap["Transformeye"]->MaterialDef, wood);

    auto* base = dynamic_cast<PHY::PassiveActorDef*>(d->ActorDefMap["base"]);
    ASSERT_NE(base, nullptr);
    auto* leg = dynamic_cast<Geoms::CapsuleDef*>(base->GeomDefMap["leg"]);
    ASSERT_NE(leg, nullptr);
    EXPECT_EQ(leg->Rayon_, 0.25f);
    EXPECT_EQ(leg->Length_, 1.5f);

    PHY::Joints::JointDef* hinge = d->JointDefMap["hinge"];
    ASSERT_NE(hinge, nullptr);
    EXPECT_EQ(hinge->ActorDef1, base);
    EXPECT_EQ(hinge->ActorDef2, body);
    EXPECT_EQ(hinge->GetKind(), PHY::Joints::JointDef::Kind::Hinge);
    EXPECT_EQ(hinge->AnchorPosition, SPM::V3d(1, 0, 0));
    EXPECT_EQ(hinge->AnchorDirection, SPM::V3d(0, 1, 0));
}

// Every truncation, from an empty file up to one byte short, must be refused with exactly one
// report, so no partial read is accepted.
TEST_F(DescriptionFiles, EveryPrefixOfTheFixtureIsRefusedWithAReport)
{
    const std::string bytes = Fixture();
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        ZephTest::LogCapture log(SYS::Error);
        EXPECT_EQ(LoadBytes(bytes.substr(0, size)), nullptr) << size;
        EXPECT_EQ(log.lines.size(), 1u) << size;
    }
}

TEST_F(DescriptionFiles, HugeCountsAndLengthsAreRefusedBeforeAllocating)
{
    // 2^31, far more than any of the edited files holds.
    const uint64_t huge = uint64_t(1) << 31;
    std::string mesh = Save(*EveryKind(), false);
    const double firstVertex = 1234.5;
    // The marker vertex 1234.5 as raw bytes in host order locates the vertex data in the binary
    // save.
    const size_t vertices = mesh.find(std::string(reinterpret_cast<const char*>(&firstVertex), sizeof firstVertex));
    ASSERT_NE(vertices, std::string::npos);
    uint64_t count = 0;
    std::memcpy(&count, &mesh[vertices - 8], sizeof count);
    ASSERT_EQ(count, 9u) << "the vertex count sits before the vertices";
    PatchLength(mesh, vertices - 8, huge);

    std::string name = Fixture();
    // The class name string follows an 8-byte length, which is overwritten here.
    const size_t key = name.find("PHY::Geoms::BoxDef");
    ASSERT_NE(key, std::string::npos);
    PatchLength(name, key - 8, huge);

    std::string xml = Save(*EveryKind(), true);
    const size_t countElement = xml.find("<count>1</count>");
    ASSERT_NE(countElement, std::string::npos);
    // 16 is the length of "<count>1</count>"; the new text claims 2147483648, that is 2^31, map
    // items.
    xml.replace(countElement, 16, "<count>2147483648</count>");

    for (const auto& [what, bytes] :
         {std::pair<const char*, std::string>{"vertex count", mesh}, {"class name length", name}, {"xml count", xml}})
    {
        ZephTest::LogCapture log(SYS::Error);
        EXPECT_EQ(LoadBytes(bytes), nullptr) << what;
        ASSERT_EQ(log.lines.size(), 1u) << what;
        // For each of the three edits, the single report must mention the bytes left in the file.
        EXPECT_NE(log.lines[0].find("bytes left in the file"), std::string::npos) << log.lines[0];
    }
}

// Boost would hand out whatever object or class a file names; these would crash it.
TEST_F(DescriptionFiles, ForgedClassAndObjectIdsAreRefused)
{
    const std::string xml = Save(*EveryKind(), true);
    // The reference as Save writes it for EveryKind, asserted present before each case replaces
    // it.
    const std::string root = "<RootActor class_id_reference=\"7\" object_id_reference=\"_2\">";
    ASSERT_NE(xml.find(root), std::string::npos) << xml;
    struct Case
    {
        const char* name;
        std::string forged;
        const char* reported;
    } cases[] = {
        {"the root actor is the material", "<RootActor class_id_reference=\"7\" object_id_reference=\"_1\">",
         "of another class"},
        {"an object id from the future", "<RootActor class_id_reference=\"7\" object_id_reference=\"_99\">",
         "skips ahead"},
        {"a class id from the future", "<RootActor class_id_reference=\"99\" object_id_reference=\"_2\">",
         "names the class 99"},
        {"a negative class id", "<RootActor class_id_reference=\"-5\" object_id_reference=\"_2\">",
         "names the class -5"},
    };
    for (const Case& c : cases)
    {
        std::string bytes = xml;
        bytes.replace(bytes.find(root), root.size(), c.forged);
        ZephTest::LogCapture log(SYS::Error);
        EXPECT_EQ(LoadBytes(bytes), nullptr) << c.name;
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        EXPECT_NE(log.lines[0].find(c.reported), std::string::npos) << c.name << ": " << log.lines[0];
    }
}

// Saving a mesh with index 9 over three vertices, or a transform that holds itself, still writes a
// file. Loading either form back must fail with one report.
TEST_F(DescriptionFiles, InconsistentMeshesAndTransformCyclesAreRefused)
{
    ElementDef* badMesh = EveryKind();
    static_cast<Geoms::TriMeshDef*>(badMesh->ActorDefMap["body"]->GeomDefMap["mesh"])->IndicesVector = {0, 1, 9};
    ElementDef* cycle = EveryKind();
    auto* loop = static_cast<Geoms::TransformDef*>(cycle->ActorDefMap["body"]->GeomDefMap["empty"]);
    // The transform now contains itself, a cycle of length one.
    loop->GeomDefTransformed = loop;
    for (ElementDef* d : {badMesh, cycle})
        for (const bool xml : {true, false})
        {
            ZephTest::LogCapture log(SYS::Error);
            EXPECT_EQ(LoadBytes(Save(*d, xml)), nullptr) << xml;
            EXPECT_EQ(log.lines.size(), 1u) << xml;
        }
}

// Empty and missing paths return null without a report. A path leaving the folder, or an absolute
// path elsewhere, returns null with one.
TEST_F(DescriptionFiles, PathsAreCheckedAndMissingFilesAreSilent)
{
    struct Case
    {
        const char* path;
        size_t reports;
    } cases[] = {{"", 0}, {"missing.phy", 0}, {"../outside.phy", 1}, {"/etc/hostname", 1}};
    for (const Case& c : cases)
    {
        ZephTest::LogCapture log(SYS::Error);
        EXPECT_EQ(Load(c.path), nullptr) << c.path;
        EXPECT_EQ(log.lines.size(), c.reports) << c.path;
    }
    WriteBytes("Model.phy", Fixture());
    // Backslashes count as separators and names match regardless of case, so this resolves to
    // Model.phy in the current folder.
    EXPECT_NE(Load("models\\..\\MODEL.PHY"), nullptr) << "Windows separators and letter case";
}
} // namespace

namespace
{
// The sample game's descriptions, read from its data folder.
class SampleModels : public PhysicsTest
{
protected:
    // Switches to the sample data folder so the relative Models/bin paths resolve; the destructor
    // restores the old directory.
    SampleModels() : saved_(::getcwd(nullptr, 0)) { EXPECT_EQ(::chdir(ZEPH_DATA), 0); }
    ~SampleModels() override
    {
        EXPECT_EQ(::chdir(saved_), 0);
        std::free(saved_);
    }

    // As the simulation's physics model reader composes a definition: the description the
    // "model" attribute names, else an empty one, then the element's XML, its own space
    // and its bits.
    ElementDef* ReadPhysicModel(const std::string& xml)
    {
        const ZephTest::XmlText text(xml);
        const xercesc::DOMElement* element = text.Root();
        std::string model;
        ElementDef* d = nullptr;
        // The archived description is loaded first, so the XML read below can add to it and
        // override it.
        if (XML::GetAttribute(element, "model", model))
            d = PHY::ElementDefSerializer().Load("Models/bin/" + model + ".phy");
        // Used both when no model attribute is given and when its file does not load.
        if (!d)
            d = new ElementDef;
        // ReadXML runs over the loaded definition, setting values the archive does not hold, such
        // as a material's CFM.
        d->ReadXML(element);
        int isSpace = 0;
        if (XML::GetAttributeAsInt(element, "isSpace", isSpace))
            d->OwnSpace = isSpace != 0;
        unsigned int bits = 0;
        // Bits are applied after ReadXML, so these attributes override the geoms' bits. bits is
        // reused, but each setter runs only when its own attribute is present.
        if (XML::GetAttributeAsUnsigned(element, "category", bits))
            d->SetCategoryBits(bits);
        if (XML::GetAttributeAsUnsigned(element, "collide", bits))
            d->SetCollideBits(bits);
        return d;
    }

private:
    char* saved_;
};

// Composes three sample descriptions and one missing one. The crate combines archive and XML with
// its own space and bits, the door has two actors and a hinge, and the ground has a plane. A
// missing model leaves only what the XML declares.
TEST_F(SampleModels, CrateDoorAndGroundBuildTheirElements)
{
    ElementDef* crate = ReadPhysicModel("<physicmodel model='crate' isSpace='1' category='2' collide='5'>"
                                        "<material name='wood'><cfm>0.5</cfm></material></physicmodel>");
    ASSERT_EQ(crate->ActorDefMap.size(), 1u);
    EXPECT_NE(dynamic_cast<PHY::ActiveActorDef*>(crate->ActorDefMap["crate"]), nullptr);
    PHY::Geoms::GeomDef* hull = crate->ActorDefMap["crate"]->GeomDefMap["hull"];
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->MaterialDef, crate->MaterialDefMap["wood"]);
    EXPECT_EQ(hull->MaterialDef->CFM, 0.5f) << "the element's XML sets what the archive does not hold";
    // 0.8 comes from the archived crate description; the XML does not touch it.
    EXPECT_EQ(hull->MaterialDef->StaticFrictionFront, 0.8f);
    EXPECT_EQ(hull->CategoryBits, 2u);
    EXPECT_EQ(hull->CollideBits, 5u);
    ElementPtr crateElement(crate->CreateElement());
    // isSpace='1' gives the created element its own space.
    EXPECT_NE(crateElement->GetOwnSpace(), nullptr);
    EXPECT_EQ(crateElement->GetRootActor()->GetGeoms().size(), 1u);

    ElementDef* door = ReadPhysicModel("<physicmodel model='door'/>");
    ASSERT_EQ(door->ActorDefMap.size(), 2u);
    EXPECT_EQ(door->RootActor, door->ActorDefMap["frame"]);
    ASSERT_EQ(door->JointDefMap.size(), 1u);
    EXPECT_EQ(door->JointDefMap["hinge"]->GetKind(), PHY::Joints::JointDef::Kind::Hinge);
    ElementPtr doorElement(door->CreateElement());
    EXPECT_EQ(doorElement->GetActors().size(), 2u);
    EXPECT_EQ(doorElement->GetJoints().size(), 1u);

    ElementDef* ground = ReadPhysicModel("<physicmodel model='ground'/>");
    auto* floor = dynamic_cast<PHY::Geoms::PlaneDef*>(ground->ActorDefMap["ground"]->GeomDefMap["floor"]);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->Normal, SPM::V3d(0, 1, 0));
    ElementPtr groundElement(ground->CreateElement());
    EXPECT_EQ(groundElement->GetActors().size(), 1u);

    ElementDef* none = ReadPhysicModel("<physicmodel model='nothing'><actor name='a'/></physicmodel>");
    EXPECT_EQ(none->ActorDefMap.size(), 1u) << "a missing description gives an empty definition";
}
} // namespace
