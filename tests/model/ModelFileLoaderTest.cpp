/*
 * Checks how model definitions are found, read and registered through an Indexer and through the
 * ModelManager. ModelFileLoading makes two search paths, First and Second, each with a bin folder,
 * and reads only the error and warning reports a load leaves, since all of its loads are expected
 * to fail. CharacterFiles writes a full character into First/bin: a two-bone body with two meshes,
 * a walk animation, and the model file naming them. Its tests then check archive keys, cached
 * definitions and the reports for failures, and the manager is released after each of them.
 */
#include "model/ModelFileLoader.h"

#include "FakeEffects.h"
#include "ModelFilesFixture.h"
#include "display/Mesh.h"
#include "display/ShaderFixture.h"
#include "model/Geometry.h"
#include "model/Indexer.h"
#include "model/ModelDef.h"
#include "model/ModelManager.h"
#include "support/LogCapture.h"
#include "support/ModelFileWriter.h"

#include <set>
#include <sys/stat.h>

namespace
{
using namespace ZephTest;
using SYS::Symbol;

// A model file listing no body: reading it reports its own path, which tells which file was read.
std::string EmptyModel()
{
    MdmContent content;
    return ModelFileWriter::Mdm(content);
}

class ModelFileLoading : public ModelFiles
{
protected:
    ModelFileLoading()
    {
        // Search paths are added First, then Second; that order decides which bin folder wins when
        // both hold the file, as the end of the second test shows.
        for (const char* folder : {"First", "First/bin", "Second", "Second/bin"})
            ::mkdir(folder, 0755);
        EXPECT_TRUE(indexer.AddSearchPath("First"));
        EXPECT_TRUE(indexer.AddSearchPath("Second"));
    }

    // The reports of loading the name.
    std::vector<std::string> Load(const std::string& name)
    {
        // Every load here is expected to give no definition, so the captured reports are the only
        // sign of which file, if any, was read.
        ZephTest::LogCapture log(SYS::Error | SYS::Warning);
        EXPECT_EQ(nullptr, MDL::LoadModelDef(name, indexer)) << name;
        return log.lines;
    }

    MDL::Indexer indexer;
};
} // namespace

TEST(ModelFileLoader, ArchiveKeyIsTheNameWithItsModelExtension)
{
    const struct
    {
        const char* name;
        const char* key;
    } cases[] = {
        {"hero", "hero.mdm"},
        {"hero.mdm", "hero.mdm"},
        {"hero.MDM", "hero.MDM.mdm"},
        {"hero.mdm.bak", "hero.mdm.bak.mdm"},
        {"units.mdm/hero", "units.mdm/hero.mdm"},
        {"units\\hero.mdm", "units\\hero.mdm"},
        {"", ".mdm"},
    };
    // A name gets ".mdm" appended unless it already ends in exactly ".mdm". "hero.MDM" shows the
    // check is case-sensitive, "units.mdm/hero" shows that only the end counts, and the empty name
    // becomes ".mdm".
    for (const auto& c : cases)
        EXPECT_EQ(Symbol(c.key), MDL::GetArchiveKey(c.name)) << c.name;
}

TEST_F(ModelFileLoading, ModelFilesAreSoughtAsNamedThenInEverySearchPathsBinFolder)
{
    WriteBytes("hero.mdm", EmptyModel());
    WriteBytes("First/bin/hero.mdm", EmptyModel());
    WriteBytes("Second/bin/hero.mdm", EmptyModel());
    WriteBytes("Second/bin/orc.mdm", EmptyModel());
    // The bare name, the name with its extension and "HERO" all report the top-level hero.mdm,
    // which comes before both bin copies; orc exists only in Second/bin.
    const struct
    {
        const char* name;
        const char* read; // the file whose report comes, null for none
    } cases[] = {
        {"hero", "hero.mdm"},          {"hero.mdm", "hero.mdm"}, {"HERO", "hero.mdm"},
        {"orc", "Second/bin/orc.mdm"}, {"nobody", nullptr},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> reports = Load(c.name);
        // A name found nowhere gives a null definition and no report at all.
        if (!c.read)
        {
            EXPECT_TRUE(reports.empty()) << c.name << ": found nowhere is no error";
            continue;
        }
        ASSERT_EQ(1u, reports.size()) << c.name;
        EXPECT_NE(std::string::npos, reports[0].find(std::string("Model ") + c.read + " - Empty model (no part)"))
            << c.name << ": " << reports[0];
    }
    // With the top-level copy gone, First/bin is searched before Second/bin, though both hold
    // hero.mdm.
    std::remove("hero.mdm");
    const std::vector<std::string> reports = Load("hero");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].find("Model First/bin/hero.mdm")) << "the first search path first";
}

TEST_F(ModelFileLoading, RequestedNamesStayInTheDataAndHomeFolders)
{
    // An absolute path outside those folders gets exactly one report.
    const std::vector<std::string> reports = Load("/etc/passwd");
    ASSERT_EQ(1u, reports.size()) << "refused as named; not in any \"bin\" folder either";
    EXPECT_NE(std::string::npos, reports[0].find("leaves the data and home folders"));
}

namespace
{
// Three rising floats per vertex: vertex 1 of Positions(2) holds 3, 4 and 5.
std::string Positions(int count)
{
    std::string bytes;
    for (int i = 0; i < count * 3; ++i)
        AnimFileWriter::Put(bytes, float(i));
    return bytes;
}

// Two bones, a hot point, two meshes (the first with two draw calls, the second skinned), one
// shading, an effect and a texture animation of "Walk".
MdbContent Character()
{
    MdbContent body;
    body.boneNames = {"root", "arm"};
    body.boneCount = 2;
    body.hierarchy = {{-1, 0}, {0, 0}};
    body.hotPointNames = {"hand"};
    body.hotPoints = {{1, MdbContent::kIdentity}};
    MdbContent::Mesh plain;
    plain.vertexCount = 4;
    plain.vertices = Positions(4);
    plain.indices = {0, 1, 2, 0, 2, 3};
    plain.drawCalls = {{0, 4, 0, 1, ""}, {0, 4, 3, 1, ""}};
    MdbContent::Mesh skinned;
    skinned.vertexCount = 3;
    skinned.vertices = Positions(3);
    skinned.indices = {0, 1, 2};
    skinned.drawCalls = {{0, 3, 0, 1, ""}};
    skinned.skinned = true;
    // One influence entry per vertex (3) and one bind transform per bone (2).
    skinned.influences.resize(3);
    skinned.bindTransforms = {MdbContent::kIdentity, MdbContent::kIdentity};
    body.meshes = {plain, skinned};
    body.shadings = {{"Skin", 0, {"", "", ""}}};
    body.effects = {{"smoke", 0}};
    MdbContent::TextureAnimation scroll;
    scroll.offsets = {{0.0f, 0.0f}, {0.5f, 0.0f}};
    scroll.keys = {{0, 0}, {200, 1}};
    scroll.animation = "Walk";
    body.textureAnimations = {scroll};
    return body;
}

// A looping walk of two bone tracks lasting 0.5 s that starts the body's effect at 0.1 s.
std::string Walk()
{
    AnimFileContent walk;
    walk.flags = 4;
    walk.first.tracks.resize(2);
    for (AnimFileContent::Track& track : walk.first.tracks)
    {
        track.keys.resize(2);
        track.keys[1].time = 0.5f;
    }
    walk.triggers[0] = {0, 0, 100};
    return AnimFileWriter::Write(walk);
}

MdmContent Hero()
{
    MdmContent hero;
    hero.lists[0] = {"body.mdb"};
    hero.lists[1] = {"walk.anm"};
    hero.lists[3] = {"Walk", "Run"};
    hero.bodyIndices = {0};
    // File index 5 lies outside the one-entry animation file list, so "Run" names no file and only
    // "Walk" loads.
    hero.animationFileIndices = {0, 5};
    hero.animationNameIndices = {0, 1};
    return hero;
}

// Over the null display, which the bodies' meshes need.
class CharacterFiles : public ShaderDisplayTest
{
protected:
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        for (const char* folder : {"First", "First/bin"})
            ::mkdir(folder, 0755);
        ASSERT_TRUE(indexer.AddSearchPath("First"));
        // The body names the effect "smoke", so it is defined before any model is read.
        effects.Define("smoke");
        WriteBytes("First/bin/body.mdb", ModelFileWriter::Mdb(Character()));
        WriteBytes("First/bin/walk.anm", Walk());
        WriteBytes("First/bin/hero.mdm", ModelFileWriter::Mdm(Hero()));
    }

    void TearDown() override
    {
        // Releasing until no instance is left keeps the manager's cached definitions out of the
        // next test.
        while (MDL::ModelManager::InstancePointer())
            MDL::ModelManager::Release();
        ShaderDisplayTest::TearDown();
    }

    MDL::Indexer indexer;
    FakeEffects effects;
};
} // namespace

TEST_F(CharacterFiles, EveryResourceIsRegisteredUnderItsKey)
{
    MDL::ModelDef* hero = MDL::LoadModelDef("hero", indexer);
    ASSERT_NE(nullptr, hero);
    std::set<std::string> keys;
    // Visit reaches every archive item under the definition. The three sub-geometry keys match the
    // plain mesh's two draw calls plus the skinned mesh's one, as the last test checks.
    hero->Visit([&](MDL::ArchiveItem* item) { keys.insert(item->Key.GetString()); }, {});
    const std::set<std::string> expected = {
        "hero",
        "hero/Body/body",
        "hero/Body/body/Skeleton",
        "hero/Body/body/SGGeometry/SG0",
        "hero/Body/body/SGGeometry/SG1",
        "hero/Body/body/SGGeometry/SG2",
        "hero/Body/body/SGGeometry/Buffers",
        "hero/Body/body/SGGeometry/Buffers1",
        "hero/Body/body/Skin1",
        "hero/HotPoints",
        "hero/Shading/Skin",
        "hero/Animation/Walk",
        "hero/Animation/Walk/Textures0",
        "hero/Animation/Walk/Skeletal",
        "hero/Animation/Walk/SkeletalDef",
        "hero/Animation/Walk/FX",
    };
    EXPECT_EQ(expected, keys);
    for (const std::string& key : expected)
    {
        // Each key is registered as coming from the archive hero.mdm and can be fetched back from
        // the indexer.
        EXPECT_EQ(Symbol("hero.mdm"), indexer.FindArchive(Symbol(key))) << key;
        EXPECT_NE(nullptr, indexer.Get(Symbol(key))) << key;
    }
    // Skin is the only shading, so the default shading resolves to it.
    EXPECT_EQ(hero->GetDefaultShading(), hero->Shading[Symbol("Skin")]) << "defaults resolved";
    EXPECT_EQ(1u, hero->Animation.size()) << "\"Run\" names no file";
}

TEST_F(CharacterFiles, NamesWithAndWithoutTheExtensionReadOneFileIntoOneArchive)
{
    MDL::ModelDef* bare = MDL::LoadModelDef("hero", indexer);
    MDL::ModelDef* named = MDL::LoadModelDef("hero.mdm", indexer);
    ASSERT_TRUE(bare && named);
    // The same file is read under two names. The definition asked for as "hero.mdm" carries keys
    // under that name, and both names lead to the one archive hero.mdm.
    EXPECT_EQ(Symbol("hero.mdm/Body/body"), named->Geometry.begin()->second->Key) << "keys follow the name asked";
    EXPECT_EQ(Symbol("hero.mdm"), indexer.FindArchive(Symbol("hero")));
    EXPECT_EQ(Symbol("hero.mdm"), indexer.FindArchive(Symbol("hero.mdm")));
    EXPECT_EQ(named, indexer.Get(Symbol("hero.mdm")));
}

TEST_F(CharacterFiles, ModelFileFailures)
{
    MdmContent noAnimation = Hero();
    noAnimation.animationFileIndices.clear();
    noAnimation.animationNameIndices.clear();
    MdmContent unnamedAnimations = Hero();
    unnamedAnimations.animationFileIndices = {3, -1};
    MdmContent missingAnimation = Hero();
    missingAnimation.lists[1] = {"missing.anm"};
    MdmContent missingBodies = Hero();
    missingBodies.lists[0] = {"missing.mdb", "body.txt"};
    missingBodies.bodyIndices = {0, 1};
    MdmContent noBody = Hero();
    noBody.bodyIndices.clear();
    // Effects without animations and an unreadable animation file still load, each with one
    // report. Two failing bodies load nothing and report nothing, and a 1.2 version header spliced
    // onto the rest is refused silently, as is an empty file.
    const struct
    {
        std::string file;
        bool loads;
        size_t animations;
        const char* report;
        const char* why;
    } cases[] = {
        {ModelFileWriter::Mdm(Hero()), true, 1, nullptr, "the whole model"},
        {ModelFileWriter::Mdm(noAnimation), true, 0,
         "Effect on a model with no anims not supported yet [First/bin/hero.mdm]", "effects without animations"},
        {ModelFileWriter::Mdm(unnamedAnimations), true, 0, nullptr, "no animation names a file"},
        {ModelFileWriter::Mdm(missingAnimation), true, 0, "Cannot load anim file First/bin/missing.anm",
         "an animation file that cannot be loaded"},
        {ModelFileWriter::Mdm(missingBodies), false, 0, nullptr, "every body failed"},
        {ModelFileWriter::Mdm(noBody), false, 0, "Model First/bin/hero.mdm - Empty model (no part)", "no body"},
        {ModelFileWriter::Version(1, 1), false, 0, "Model First/bin/hero.mdm - chunk not found",
         "nothing after the version"},
        {ModelFileWriter::Version(1, 2) + ModelFileWriter::Mdm(Hero()).substr(ModelFileWriter::Version(1, 1).size()),
         false, 0, nullptr, "version 1.2"},
        {"", false, 0, nullptr, "an empty file"},
    };
    for (const auto& c : cases)
    {
        // A fresh indexer per case keeps an archive registered by an earlier case from answering
        // this one.
        MDL::Indexer fresh;
        fresh.AddSearchPath("First");
        WriteBytes("First/bin/hero.mdm", c.file);
        ZephTest::LogCapture log(SYS::Error | SYS::Warning);
        MDL::ModelDef* hero = MDL::LoadModelDef("hero", fresh);
        EXPECT_EQ(c.loads, hero != nullptr) << c.why;
        // A failed load must leave no archive registered for "hero".
        if (hero)
            EXPECT_EQ(c.animations, hero->Animation.size()) << c.why;
        else
            EXPECT_EQ(Symbol(), fresh.FindArchive(Symbol("hero"))) << c.why << ": nothing registered";
        if (!c.report)
        {
            EXPECT_TRUE(log.lines.empty()) << c.why << ": " << (log.lines.empty() ? "" : log.lines[0]);
            continue;
        }
        ASSERT_EQ(1u, log.lines.size()) << c.why;
        EXPECT_NE(std::string::npos, log.lines[0].find(c.report)) << c.why << ": " << log.lines[0];
    }
}

TEST_F(CharacterFiles, TheManagerFindsModelFilesOnceAndNoGeometryAsAModel)
{
    // Once read, "hero" comes back even after its file is removed and the indexer caches are
    // cleared, with no report, while a geometry's key never yields a model.
    MDL::ModelManager& manager = MDL::ModelManager::Instance();
    manager.AddIndexer("First");
    MDL::ModelDef* hero = manager.GetModelDef("hero");
    ASSERT_NE(nullptr, hero);
    std::remove("First/bin/hero.mdm");
    EXPECT_EQ(hero, manager.GetModelDef("hero"));
    EXPECT_EQ(nullptr, manager.GetModelDef("hero/Body/body")) << "a geometry's key asked as a model";
    ZephTest::LogCapture log(SYS::Error | SYS::Warning);
    manager.ClearIndexerCaches();
    EXPECT_EQ(Symbol(), manager.GetCurrentIndexer()->FindArchive(Symbol("hero"))) << "no archive file to read again";
    EXPECT_EQ(hero, manager.GetModelDef("hero")) << "the living definition";
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(CharacterFiles, ReadMeshesMoveToHardwareAndLoadWithoutAnOptimizationFile)
{
    MDL::ModelManager& manager = MDL::ModelManager::Instance();
    // Optimization loading is on, yet no optimization file exists, and the model still loads.
    manager.LoadOptimization = true;
    MDL::ModelDef* hero = MDL::LoadModelDef("hero", indexer);
    ASSERT_NE(nullptr, hero);
    const MDL::Geometry* body = hero->Geometry[Symbol("body")];
    ASSERT_EQ(3u, body->SubGeometries.size());
    for (const auto& [name, subGeometry] : body->SubGeometries)
    {
        EXPECT_EQ(0u, subGeometry->GetMesh()->VertexBuffer().CapabilityWord() & 0x10) << name.GetString();
        ASSERT_EQ(1u, subGeometry->DrawCalls.size());
    }
    EXPECT_EQ(3, body->SubGeometries[1].second->DrawCalls[0].RangeOfPass(0)->StartIndex) << "the draw calls as read";
}
