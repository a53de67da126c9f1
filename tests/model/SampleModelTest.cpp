// The sample game's models in data/Models, made by tools/modelgen from tools/models/*.model:
// the expected values are those sources' numbers, worked by hand.
#include "core/SYS/DiskFileSystem.h"
#include "display/Image.h"
#include "model/ModelFile.h"
#include "model/PivotDisplacementClip.h"
#include "model/PostureClip.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
class SampleModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        saved_ = std::filesystem::current_path();
        std::filesystem::current_path(ZEPH_DATA);
        SYS::InitializeFileSystem();
    }

    void TearDown() override
    {
        SYS_DiskFileSystem::Release();
        std::filesystem::current_path(saved_);
    }

private:
    std::filesystem::path saved_;
};

TEST_F(SampleModelTest, ModelFilesListTheirBodyAndAnimations)
{
    MDL::ModelFile hero;
    ASSERT_TRUE(hero.Read("Models/bin/Hero.mdm"));
    EXPECT_EQ(hero.Bodies, std::vector<std::string>{"Hero.mdb"});
    ASSERT_EQ(hero.Animations.size(), 2u);
    EXPECT_EQ(hero.Animations[0].File, "Hero_Stand.anim");
    EXPECT_EQ(hero.Animations[0].Name, "Stand");
    EXPECT_EQ(hero.Animations[1].File, "Hero_Walk.anim");
    EXPECT_EQ(hero.Animations[1].Name, "Walk");

    MDL::ModelFile spark;
    ASSERT_TRUE(spark.Read("Models/Effects/bin/Spark.mdm"));
    EXPECT_EQ(spark.Bodies, std::vector<std::string>{"Spark.mdb"});
    ASSERT_EQ(spark.Animations.size(), 1u);
    EXPECT_EQ(spark.Animations[0].Name, "Stand");
}

TEST_F(SampleModelTest, AnimationFilesHoldATrackPerBoneWithTheSourcesKeys)
{
    struct Sampled
    {
        size_t bone;
        size_t key;
        float time;
        SPM::V3d position;
        SPM::Quat rotation;
    };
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
        EXPECT_TRUE(definition.IsLoop);
        EXPECT_FALSE(definition.CanSync);
        ASSERT_EQ(definition.Tracks.size(), c.tracks);
        for (const Sampled& sampled : c.keys)
        {
            SCOPED_TRACE("bone " + std::to_string(sampled.bone) + " key " + std::to_string(sampled.key));
            const auto& keys = definition.Tracks[sampled.bone].second.Keys;
            ASSERT_LT(sampled.key, keys.size());
            const auto& key = keys[sampled.key];
            EXPECT_FLOAT_EQ(key.Time, sampled.time);
            EXPECT_FLOAT_EQ(key.Value.Position.x, sampled.position.x);
            EXPECT_FLOAT_EQ(key.Value.Position.y, sampled.position.y);
            EXPECT_FLOAT_EQ(key.Value.Position.z, sampled.position.z);
            EXPECT_FLOAT_EQ(key.Value.Rotation.ImaginaryPart.x, sampled.rotation.ImaginaryPart.x);
            EXPECT_FLOAT_EQ(key.Value.Rotation.RealPart, sampled.rotation.RealPart);
        }
    }
}

TEST_F(SampleModelTest, WalkingMovesThePivotForwardByItsStepsWhileStandingDoesNot)
{
    float duration = -1;
    std::unique_ptr<MDL::PivotDisplacementClip> walk(
        MDL::PivotDisplacementClip::LoadFromAnimFile("Models/bin/Hero_Walk.anim", duration));
    ASSERT_NE(walk, nullptr);
    EXPECT_FLOAT_EQ(duration, 1.0f);
    // Steps of 0, 0.4 and 0.4 along z become the absolute 0, 0.4 and 0.8.
    const auto& keys = walk->Definition->Track.Keys;
    ASSERT_EQ(keys.size(), 3u);
    const float times[] = {0.0f, 0.5f, 1.0f}, z[] = {0.0f, 0.4f, 0.8f};
    for (size_t k = 0; k < keys.size(); ++k)
    {
        EXPECT_FLOAT_EQ(keys[k].Time, times[k]) << k;
        EXPECT_FLOAT_EQ(keys[k].Value.Position.z, z[k]) << k;
        EXPECT_FLOAT_EQ(keys[k].Value.Position.x, 0.0f) << k;
    }

    std::unique_ptr<MDL::PivotDisplacementClip> stand(
        MDL::PivotDisplacementClip::LoadFromAnimFile("Models/bin/Hero_Stand.anim", duration));
    EXPECT_EQ(stand, nullptr);
}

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
} // namespace
