// The sample game's models in data/Models, made by tools/modelgen from tools/models/*.model:
// the expected values are those sources' numbers, worked by hand.
#include "core/SYS/DiskFileSystem.h"
#include "display/Image.h"
#include "display/IndexBuffer.h"
#include "display/Mesh.h"
#include "display/ShaderFixture.h"
#include "display/VertexBuffer.h"
#include "model/CompositeClip.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/Indexer.h"
#include "model/ModelFile.h"
#include "model/ModelFileLoader.h"
#include "model/ModelManager.h"
#include "model/PivotDisplacementClip.h"
#include "model/PostureClip.h"
#include "model/ShaderConstantsModifier.h"
#include "model/Shading.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
using SYS::Symbol;

// Fixture for tests that read the sample files by relative path such as "Models/bin/Hero.mdm":
// each test runs with the working directory moved to ZEPH_DATA and moved back afterwards.
class SampleModelTest : public ::testing::Test
{
protected:
    // The old directory is saved before the change so TearDown can restore it, and the file system
    // is initialised only after the directory has moved.
    void SetUp() override
    {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
    }

    // Reverses SetUp in the opposite order: the disk file system is released first, then the
    // directory goes back, so later tests in the same process start from where this one began.
    void TearDown() override
    {
        SYS_DiskFileSystem::Release();
        std::filesystem::current_path(saved_);
    }

private:
    // The working directory as it was when SetUp ran.
    std::filesystem::path saved_;
};

// A model file lists its bodies and its animations in order, and animation i's file is "Hero_"
// plus its name plus ".anim", so "Walk_Start" pairs with "Hero_Walk_Start.anim".
TEST_F(SampleModelTest, ModelFilesListTheirBodyAndAnimations)
{
    MDL::ModelFile hero;
    ASSERT_TRUE(hero.Read("Models/bin/Hero.mdm"));
    EXPECT_EQ(hero.Bodies, std::vector<std::string>{"Hero.mdb"});
    const char* clips[] = {"Stand", "Walk", "Walk_Start", "Walk_End", "Run"};
    // The count is asserted first so the loop's indexing of Animations stays in bounds.
    ASSERT_EQ(hero.Animations.size(), std::size(clips));
    for (size_t i = 0; i < std::size(clips); ++i)
    {
        EXPECT_EQ(hero.Animations[i].File, std::string("Hero_") + clips[i] + ".anim");
        EXPECT_EQ(hero.Animations[i].Name, clips[i]);
    }

    MDL::ModelFile spark;
    ASSERT_TRUE(spark.Read("Models/Effects/bin/Spark.mdm"));
    EXPECT_EQ(spark.Bodies, std::vector<std::string>{"Spark.mdb"});
    ASSERT_EQ(spark.Animations.size(), 1u);
    EXPECT_EQ(spark.Animations[0].Name, "Stand");
}

TEST_F(SampleModelTest, AnimationFilesHoldATrackPerBoneWithTheSourcesKeys)
{
    // One key to check: bone picks the track, and key indexes that track's key list.
    struct Sampled
    {
        size_t bone;
        size_t key;
        float time;
        SPM::V3d position;
        SPM::Quat rotation;
    };
    // Each case gives the file, its expected duration, time to switch, track count and a few keys;
    // the Spark case has no tracks, so only its header values are checked.
    const struct
    {
        const char* file;
        float duration;
        uint32_t timeToSwitch;
        size_t tracks;
        std::vector<Sampled> keys;
    } cases[] = {
        // Eight bones; Spine (1) sways, the rest hold their offsets.
        {"Models/bin/Hero_Stand.anim",
         2.0f,
         200,
         8,
         {{1, 1, 1.0f, {0, 0.3f, 0}, {0.0348995f, 0, 0, 0.9993908f}},
          {5, 0, 0.0f, {0, -0.9f, 0}, {0, 0, 0, 1}},
          {6, 0, 0.0f, {0.12f, 0, 0}, {0, 0, 0, 1}}}},
        // The legs (4 and 6) swing against each other.
        {"Models/bin/Hero_Walk.anim",
         1.0f,
         150,
         8,
         {{4, 1, 0.5f, {-0.12f, 0, 0}, {-0.258819f, 0, 0, 0.9659258f}},
          {6, 2, 1.0f, {0.12f, 0, 0}, {-0.258819f, 0, 0, 0.9659258f}},
          {0, 0, 0.0f, {0, 1, 0}, {0, 0, 0, 1}}}},
        {"Models/Effects/bin/Spark_Stand.anim", 0.0f, 0, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        MDL::PostureClipDef definition;
        ASSERT_TRUE(definition.LoadAnimFile(c.file));
        EXPECT_FLOAT_EQ(definition.Duration, c.duration);
        EXPECT_EQ(definition.TimeToSwitch, c.timeToSwitch);
        // Every case expects a looping clip that cannot sync.
        EXPECT_TRUE(definition.IsLoop);
        EXPECT_FALSE(definition.CanSync);
        // Asserted, not expected, because Tracks[sampled.bone] below relies on the count.
        ASSERT_EQ(definition.Tracks.size(), c.tracks);
        for (const Sampled& sampled : c.keys)
        {
            SCOPED_TRACE("bone " + std::to_string(sampled.bone) + " key " + std::to_string(sampled.key));
            const auto& keys = definition.Tracks[sampled.bone].second.Keys;
            // Guards keys[sampled.key], so a short track fails here and does not read past the
            // end.
            ASSERT_LT(sampled.key, keys.size());
            const auto& key = keys[sampled.key];
            EXPECT_FLOAT_EQ(key.Time, sampled.time);
            EXPECT_FLOAT_EQ(key.Value.Position.x, sampled.position.x);
            EXPECT_FLOAT_EQ(key.Value.Position.y, sampled.position.y);
            EXPECT_FLOAT_EQ(key.Value.Position.z, sampled.position.z);
            // Only the rotation's x and real parts are compared; every rotation in the table has
            // zero y and z.
            EXPECT_FLOAT_EQ(key.Value.Rotation.ImaginaryPart.x, sampled.rotation.ImaginaryPart.x);
            EXPECT_FLOAT_EQ(key.Value.Rotation.RealPart, sampled.rotation.RealPart);
        }
    }
}

// LoadFromAnimFile returns the pivot clip and writes the clip's duration through its second
// argument; a file that gives no pivot clip, here Stand, yields null.
TEST_F(SampleModelTest, WalkingMovesThePivotForwardByItsStepsWhileStandingDoesNot)
{
    // Starting at -1 means the later check against 1.0 shows the call really wrote the duration.
    float duration = -1;
    std::unique_ptr<MDL::PivotDisplacementClip> walk(
        MDL::PivotDisplacementClip::LoadFromAnimFile("Models/bin/Hero_Walk.anim", duration));
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(duration, 1.0f);
    // Steps of 0, 0.4 and 0.4 along z become the absolute 0, 0.4 and 0.8.
    const auto& keys = walk->Definition->Track.Keys;
    ASSERT_EQ(keys.size(), 3u);
    // The expected absolute keys: times 0, 0.5 and 1 with z as the running sum of the steps, 0, 0
    // + 0.4 and 0.4 + 0.4.
    const float times[] = {0.0f, 0.5f, 1.0f}, z[] = {0.0f, 0.4f, 0.8f};
    for (size_t k = 0; k < keys.size(); ++k)
    {
        EXPECT_FLOAT_EQ(keys[k].Time, times[k]) << k;
        EXPECT_FLOAT_EQ(keys[k].Value.Position.z, z[k]) << k;
        EXPECT_FLOAT_EQ(keys[k].Value.Position.x, 0.0f) << k;
    }

    // The duration variable is reused, and its value after this call is not checked.
    std::unique_ptr<MDL::PivotDisplacementClip> stand(
        MDL::PivotDisplacementClip::LoadFromAnimFile("Models/bin/Hero_Stand.anim", duration));
    EXPECT_EQ(stand, nullptr);
}

// Each case loads a PNG, checks that it is square at the given size and compares one pixel's
// packed colour word. With 128 rows in eight stripes, each stripe is 16 rows, so y 15 is the first
// stripe's last row, y 16 the second's first and y 127 the last stripe's last; on the legs
// texture, x 8 lands on the neighbouring check.
TEST_F(SampleModelTest, TexturesShowTheirPatternsInTheSourcesColours)
{
    const struct
    {
        const char* file;
        uint32_t size;
        uint32_t x, y;
        uint32_t argb;
    } cases[] = {
        {"Models/Textures/HeroCloth.png", 128, 5, 15, 0xFF2846A0},      // first of eight stripes
        {"Models/Textures/HeroCloth.png", 128, 5, 16, 0xFFC8C8DC},      // second stripe
        {"Models/Textures/HeroClothDusk.png", 128, 0, 127, 0xFFE6AA78}, // last stripe
        {"Models/Textures/HeroLegs.png", 64, 0, 0, 0xFF3C3228},         // first check
        {"Models/Textures/HeroLegs.png", 64, 8, 0, 0xFF6E5A46},         // its neighbour
        {"Models/Textures/HeroFace.png", 64, 9, 9, 0xFFE6BE96},         // diagonal check
        {"Models/Textures/SparkGlow.png", 64, 0, 0, 0x00FF7814},        // the edge colour in a corner
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(c.x) + ", " + std::to_string(c.y));
        DPY::Image image;
        ASSERT_TRUE(image.LoadFromFile(c.file));
        EXPECT_EQ(image.width, c.size);
        EXPECT_EQ(image.height, c.size);
        EXPECT_EQ(image.GetPixel(c.x, c.y), c.argb);
    }
}

// The character as the game loads it, from its files and from its archive through the index,
// on the null device with the game's texture folder.
class SampleModelLoadTest : public ShaderDisplayTest
{
protected:
    // The base set-up comes first, then the directory, the file system and the texture folder, so
    // the textures that the shadings name can be found by name.
    void SetUp() override
    {
        ShaderDisplayTest::SetUp();
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
        DPY::TextureHandler::Instance().AddDirectory("Models/Textures");
    }

    // The model manager is released before the base tear-down, the reverse of the order of SetUp.
    void TearDown() override
    {
        MDL::ModelManager::Release();
        ShaderDisplayTest::TearDown();
    }

    // The model files alone: an indexer of the folder that has not read its index.
    MDL::ModelDef* FromFiles()
    {
        // Held in a member, so the indexer lives until the fixture is destroyed rather than ending
        // with this call.
        files_ = std::make_unique<MDL::Indexer>();
        EXPECT_TRUE(files_->AddSearchPath("Models"));
        // Returns whatever LoadModelDef gives, null included; callers assert on it.
        return MDL::LoadModelDef("Hero", *files_);
    }

    // As the game's models step finds it: through "index.xml" and the archive it names.
    MDL::ModelDef* FromArchive()
    {
        // The index must map "Hero" to the archive "Hero.bin" before the definition is asked for,
        // so a wrong index fails here rather than later.
        MDL::ModelManager& manager = MDL::ModelManager::Instance();
        manager.AddIndexer("Models");
        EXPECT_EQ(manager.GetCurrentIndexer()->FindArchive(Symbol("Hero")), Symbol("Hero.bin"));
        return manager.GetModelDef("Hero");
    }

private:
    std::unique_ptr<MDL::Indexer> files_;
};

// The bytes of a mesh's vertices and indices.
std::string MeshBytes(DPY_Mesh& mesh)
{
    // Concatenates the vertex bytes (vertex count times vertex size) with the index bytes at two
    // bytes per index; a lock that returns null adds nothing.
    std::string bytes;
    DPY_VertexBuffer& vertices = mesh.VertexBuffer();
    if (const void* locked = vertices.Lock(0, 0))
    {
        bytes.assign(static_cast<const char*>(locked), vertices.VertexCount() * vertices.VertexSize());
        vertices.Unlock();
    }
    // A mesh without an index buffer contributes its vertices alone.
    if (DPY_IndexBuffer* indices = mesh.IndexBuffer())
        if (const void* locked = indices->Lock(0, 0, 0))
        {
            bytes.append(static_cast<const char*>(locked), indices->IndexCount() * 2);
            indices->Unlock();
        }
    return bytes;
}

// Which path loaded the model; ExpectHero uses it only for the pivot clip's keys at its end.
enum class Loaded
{
    FromFiles,
    FromArchive
};

// Every value worked by hand from tools/models/Hero.model.
void ExpectHero(MDL::ModelDef& hero, Loaded loaded)
{
    // Checks the whole loaded character against numbers worked by hand, and is shared by both load
    // paths.
    EXPECT_EQ(hero.Key, Symbol("Hero"));
    ASSERT_EQ(hero.Geometry.size(), 1u);
    // The single geometry entry, whose symbol and key are checked next.
    MDL::Geometry* body = hero.Geometry.begin()->second;
    EXPECT_EQ(hero.Geometry.begin()->first, Symbol("Hero"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->Key, Symbol("Hero/Body/Hero"));

    // Bones: parents, and bind transforms back from each bone's rest position.
    ASSERT_NE(body->Skeleton, nullptr);
    EXPECT_EQ(body->Skeleton->Key, Symbol("Hero/Body/Hero/Skeleton"));
    const struct
    {
        const char* name;
        int parent;
        float x, y;
    } bones[] = {{"Hips", -1, 0, 1.0f},    {"Spine", 0, 0, 1.3f},     {"Neck", 1, 0, 1.6f},
                 {"Crown", 2, 0, 1.9f},    {"LegL", 0, -0.12f, 1.0f}, {"FootL", 4, -0.12f, 0.1f},
                 {"LegR", 0, 0.12f, 1.0f}, {"FootR", 6, 0.12f, 0.1f}};
    // The count is asserted because the loop indexes eight bones by position.
    ASSERT_EQ(body->Skeleton->Bones.size(), 8u);
    for (size_t b = 0; b < 8; ++b)
    {
        SCOPED_TRACE(bones[b].name);
        const MDL::BoneSkel& bone = body->Skeleton->Bones[b];
        EXPECT_EQ(bone.Name, Symbol(bones[b].name));
        EXPECT_EQ(bone.ParentIndex, bones[b].parent);
        // A root attaches to "none" and any other bone to its parent's name; FootL's parent 4, for
        // example, gives "LegL".
        EXPECT_EQ(bone.AttachTo, Symbol(bones[b].parent < 0 ? "none" : bones[bones[b].parent].name));
        // The bind translation is the negated rest position, so Spine at y 1.3 gives -1.3; only
        // the rotation's right.x is checked.
        EXPECT_NEAR(bone.ObjectToBoneMatrix.pos.x, -bones[b].x, 1e-6f);
        EXPECT_NEAR(bone.ObjectToBoneMatrix.pos.y, -bones[b].y, 1e-6f);
        EXPECT_FLOAT_EQ(bone.ObjectToBoneMatrix.rot.right.x, 1.0f);
    }

    // Four draw calls: the torso and legs share the first mesh, the head has the second.
    const struct
    {
        uint32_t vertices;
        int32_t startIndex;
        int32_t primitives;
        const char* skin;
    } parts[] = {{1416, 0, 2 * 23 * 24, "Hero/Body/Hero/Skin"},
                 {1416, 3 * 2 * 23 * 24, 2 * 23 * 16, "Hero/Body/Hero/Skin"},
                 {1416, 3 * 2 * 23 * (24 + 16), 2 * 23 * 16, "Hero/Body/Hero/Skin"},
                 {300, 0, 2 * 11 * 24, "Hero/Body/Hero/Skin1"}};
    // The expected values per part: the torso draws 2*23*24 = 1104 triangles from index 0, the
    // first leg starts after them at 3*1104 = 3312, the second leg starts at 3*2*23*40 = 5520, and
    // the head draws 2*11*24 = 528 from its own mesh.
    ASSERT_EQ(body->SubGeometries.size(), 4u);
    for (size_t s = 0; s < 4; ++s)
    {
        const std::string name = "SG" + std::to_string(s);
        SCOPED_TRACE(name);
        const auto& [symbol, part] = body->SubGeometries[s];
        EXPECT_EQ(symbol, Symbol(name));
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->Key, Symbol("Hero/Body/Hero/SGGeometry/" + name));
        ASSERT_NE(part->GetMesh(), nullptr);
        // The whole mesh's vertex count, so the three parts that share one mesh all expect 1416,
        // and each skin has one influence per mesh vertex.
        EXPECT_EQ(part->GetMesh()->VertexBuffer().VertexCount(), parts[s].vertices);
        ASSERT_EQ(part->DrawCalls.size(), 1u);
        EXPECT_EQ(part->DrawCalls[0].Ranges.at(0).StartIndex, parts[s].startIndex);
        EXPECT_EQ(part->DrawCalls[0].Ranges.at(0).PrimitiveCount, parts[s].primitives);
        ASSERT_NE(part->Skin, nullptr);
        EXPECT_EQ(part->Skin->Key, Symbol(parts[s].skin));
        EXPECT_EQ(part->Skin->VertexBoneInfluence.size(), parts[s].vertices);
    }
    // Pointer comparisons: SG1 uses SG0's buffers, while SG3 has buffers of its own.
    EXPECT_EQ(body->SubGeometries[1].second->Buffers, body->SubGeometries[0].second->Buffers);
    EXPECT_NE(body->SubGeometries[3].second->Buffers, body->SubGeometries[0].second->Buffers);

    // The torso's first vertex sits on the hips at radius 0.2; its top ring hangs on the neck.
    DPY_VertexBuffer& torso = body->SubGeometries[0].second->GetMesh()->VertexBuffer();
    // Locks only the first vertex, whose first three floats are its position; if the lock fails
    // these checks are skipped.
    if (const auto* first = static_cast<const float*>(torso.Lock(0, 1)))
    {
        EXPECT_FLOAT_EQ(first[0], 0.2f);
        EXPECT_FLOAT_EQ(first[1], 1.0f);
        EXPECT_FLOAT_EQ(first[2], 0.0f);
        torso.Unlock();
    }
    const auto& influences = body->SubGeometries[0].second->Skin->VertexBoneInfluence;
    EXPECT_FLOAT_EQ(influences[0].BoneWeight[0], 1.0f);
    EXPECT_EQ(influences[0].BoneIndex[0], 0);
    // Vertex 23*25 = 575 puts its full second weight on bone 2, which is Neck in the bone table
    // above.
    EXPECT_FLOAT_EQ(influences[23 * 25].BoneWeight[1], 1.0f);
    EXPECT_EQ(influences[23 * 25].BoneIndex[1], 2);

    // The crown's hot point, 5 cm above its bone.
    ASSERT_NE(hero.HotPoints, nullptr);
    EXPECT_EQ(hero.HotPoints->Key, Symbol("Hero/HotPoints"));
    ASSERT_EQ(hero.HotPoints->hotPoints.size(), 1u);
    EXPECT_EQ(hero.HotPoints->hotPoints[0].Name, Symbol("Crown"));
    EXPECT_EQ(hero.HotPoints->hotPoints[0].AttachTo, Symbol("Crown"));
    EXPECT_FLOAT_EQ(hero.HotPoints->hotPoints[0].Matrix.pos.y, 0.05f);

    // Two shadings, a texture per sub-geometry; the first is the default.
    const struct
    {
        const char* name;
        const char* textures[4];
    } shadings[] = {{"Day", {"HeroCloth", "HeroLegs", "HeroLegs", "HeroFace"}},
                    {"Dusk", {"HeroClothDusk", "HeroLegs", "HeroLegs", "HeroFace"}},
                    {"Sad", {"HeroClothDusk", "HeroLegs", "HeroLegs", "HeroClothDusk"}}};
    // The table has three shadings, each naming the texture of its single sampler for SG0 to SG3
    // in order.
    ASSERT_EQ(hero.Shading.size(), 3u);
    for (const auto& expected : shadings)
    {
        SCOPED_TRACE(expected.name);
        // Asserted non-null below, so a missing shading stops this case before it is dereferenced.
        MDL::Shading* shading = hero.Shading[Symbol(expected.name)];
        ASSERT_NE(shading, nullptr);
        EXPECT_EQ(shading->Key, Symbol(std::string("Hero/Shading/") + expected.name));
        ASSERT_EQ(shading->Materials.size(), 4u);
        for (size_t s = 0; s < 4; ++s)
        {
            const DPY::ShaderConstants* constants =
                shading->Materials[Symbol("SG" + std::to_string(s))].FindConstants();
            ASSERT_NE(constants, nullptr) << s;
            // Each material must have exactly one sampler, and that sampler's texture name is
            // compared.
            ASSERT_EQ(constants->Samplers().size(), 1u) << s;
            ASSERT_NE(constants->Samplers()[0].texture, nullptr) << s;
            EXPECT_EQ(constants->Samplers()[0].texture->Name(), expected.textures[s]) << s;
        }
    }
    EXPECT_EQ(hero.DefaultShading, Symbol("Day"));
    EXPECT_EQ(hero.DefaultClip, Symbol("Stand"));

    // Standing sways for 2 s; walking is the cloth's scroll with the legs' swing and the pivot's steps.
    ASSERT_EQ(hero.Animation.size(), 5u);
    // A dynamic_cast gives null when the clip has another type, so the assert checks the clip's
    // kind as well as its presence.
    auto* stand = dynamic_cast<MDL::PostureClip*>(hero.Animation[Symbol("Stand")]);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(stand->Key, Symbol("Hero/Animation/Stand"));
    EXPECT_EQ(stand->Definition->Key, Symbol("Hero/Animation/Stand/SkeletalDef"));
    EXPECT_FLOAT_EQ(stand->GetDuration(), 2.0f);
    EXPECT_TRUE(stand->IsLoop());
    EXPECT_EQ(stand->GetTimeToSwitch(), 200u);
    EXPECT_EQ(stand->Definition->Tracks.at(1).first, Symbol("Spine"));

    auto* walk = dynamic_cast<MDL::CompositeClip*>(hero.Animation[Symbol("Walk")]);
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->Key, Symbol("Hero/Animation/Walk"));
    EXPECT_FLOAT_EQ(walk->GetDuration(), 1.0f);
    EXPECT_EQ(walk->GetTimeToSwitch(), 150u);
    // The walk's children come in a fixed order: the UV shift at 0, the skeletal clip at 1 and the
    // pivot clip at 2, as the two stored indices confirm.
    ASSERT_EQ(walk->Children.size(), 3u);
    auto* cloth = dynamic_cast<MDL::UVShiftClip*>(walk->Children[0]);
    ASSERT_NE(cloth, nullptr);
    EXPECT_EQ(cloth->Key, Symbol("Hero/Animation/Walk/Textures0"));
    EXPECT_EQ(cloth->AssociatedMesh, Symbol("SG0"));
    EXPECT_TRUE(cloth->Loop);
    // The cloth scrolls its v offset from 0 through 0.5 to 1 over the one-second walk.
    const float clothTimes[] = {0.0f, 0.5f, 1.0f}, clothV[] = {0.0f, 0.5f, 1.0f};
    ASSERT_EQ(cloth->Track.Keys.size(), 3u);
    for (size_t k = 0; k < 3; ++k)
    {
        EXPECT_FLOAT_EQ(cloth->Track.Keys[k].Time, clothTimes[k]) << k;
        EXPECT_FLOAT_EQ(cloth->Track.Keys[k].Value.y, clothV[k]) << k;
    }
    ASSERT_EQ(walk->PostureClipIndex, 1);
    EXPECT_EQ(walk->Children[1]->Key, Symbol("Hero/Animation/Walk/Skeletal"));
    ASSERT_EQ(walk->PivotDisplacementClipIndex, 2);
    auto* steps = dynamic_cast<MDL::PivotDisplacementClip*>(walk->Children[2]);
    ASSERT_NE(steps, nullptr);
    EXPECT_EQ(steps->Key, Symbol("Hero/Animation/Walk/Node"));
    // The archive form of a pivot clip is its key alone: its steps stay in the animation file.
    if (loaded == Loaded::FromArchive)
    {
        EXPECT_TRUE(steps->Definition->Track.Keys.empty());
        return;
    }
    // Loaded from files, the pivot keeps its three accumulated steps, the last at z 0.8 as in the
    // pivot test above.
    ASSERT_EQ(steps->Definition->Track.Keys.size(), 3u);
    EXPECT_FLOAT_EQ(steps->Definition->Track.Keys[2].Value.Position.z, 0.8f);
}

// Loading from the files must produce the expected character and log no warning, error or fatal
// error.
TEST_F(SampleModelLoadTest, TheCharacterLoadsFromItsFilesAsItsSourceDescribesIt)
{
    ZephTest::LogCapture log(SYS::FatalError | SYS::Error | SYS::Warning);
    MDL::ModelDef* hero = FromFiles();
    ASSERT_NE(hero, nullptr);
    ExpectHero(*hero, Loaded::FromFiles);
    // gtest builds the streamed message only when the expectation fails, that is when there is a
    // line, so front() is only called on a non-empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}

// Both paths are loaded in one test and compared, and each must log nothing.
TEST_F(SampleModelLoadTest, TheArchiveTheIndexNamesHoldsTheSameCharacter)
{
    ZephTest::LogCapture log(SYS::FatalError | SYS::Error | SYS::Warning);
    MDL::ModelDef* files = FromFiles();
    MDL::ModelDef* archived = FromArchive();
    ASSERT_NE(archived, nullptr);
    ASSERT_NE(files, nullptr);
    // The two loads must be separate objects, so the comparison below is not of a model with
    // itself.
    EXPECT_NE(archived, files);
    ExpectHero(*archived, Loaded::FromArchive);
    // Every vertex and index, not only those looked at above.
    MDL::Geometry* fromFiles = files->Geometry.begin()->second;
    MDL::Geometry* fromArchive = archived->Geometry.begin()->second;
    // SG0's mesh is also used by SG1 and SG2, so comparing SG0 and SG3 covers both of the body's
    // meshes byte for byte.
    for (size_t s : {0u, 3u})
        EXPECT_EQ(MeshBytes(*fromArchive->SubGeometries[s].second->GetMesh()),
                  MeshBytes(*fromFiles->SubGeometries[s].second->GetMesh()))
            << s;
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
}
} // namespace
