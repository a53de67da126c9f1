/*
 * Tests reading effect lists from body files and building a trigger clip from the trigger slots of
 * an animation file. BodyEffects.Read is called once per file: hot point names are appended across
 * files while only the last file's effects are kept, and counts that run past a chunk stop the
 * read of that chunk alone. TriggerClip.LoadFromAnimFile turns each filled slot into a visual
 * effect element by effect index and hot point index, and FakeEffects defines the effect names a
 * trigger may use.
 */
#include "model/BodyEffects.h"

#include "FakeEffects.h"
#include "ModelFilesFixture.h"
#include "model/TriggerClip.h"
#include "support/ModelFileWriter.h"

namespace
{
using namespace ZephTest;
using Writer = ModelFileWriter;

std::string Body(const std::vector<std::string>& hotPoints, const std::vector<std::pair<std::string, int32_t>>& effects)
{
    // A BONN chunk sits between the two chunks the reader uses; the test expects it to be skipped.
    return Writer::Version(1, 7) + AnimFileWriter::Chunk("HOTN", Writer::StringList(hotPoints)) +
           AnimFileWriter::Chunk("BONN", Writer::StringList({"ignored"})) +
           AnimFileWriter::Chunk("MBFX", Writer::Effects(effects));
}
} // namespace

TEST_F(ModelFiles, BodyEffectsAccumulateHotPointsAndKeepTheLastEffects)
{
    WriteBytes("a.mdb", Body({"hand", "head"}, {{"dust", 1}, {"spark", 2}}));
    WriteBytes("b.mdb", Body({"foot"}, {{"smoke", 3}}));
    MDL::BodyEffects effects;
    effects.Read("a.mdb");
    effects.Read("b.mdb");
    // A missing file adds nothing and leaves the earlier results as they were.
    effects.Read("missing.mdb");
    EXPECT_EQ((std::vector<std::string>{"hand", "head", "foot"}), effects.HotPointNames);
    ASSERT_EQ(1u, effects.Effects.size());
    EXPECT_EQ("smoke", effects.GetEffectName(0));
    EXPECT_EQ(3, effects.Effects[0].second);
    // Indices out of range, negative ones included, give an empty name.
    EXPECT_EQ("", effects.GetEffectName(1));
    EXPECT_EQ("", effects.GetEffectName(-1));
    EXPECT_EQ("foot", effects.GetHotPointName(2));
    EXPECT_EQ("", effects.GetHotPointName(3));
}

TEST_F(ModelFiles, BodyEffectsReadNothingPastTheirChunks)
{
    const std::string hotPoints = Writer::StringList({"hand", "head"});
    const std::string effects = Writer::Effects({{"dust", 1}});
    std::string hugeCount;
    // A count of 0x7fffffff is far more entries than any chunk here holds.
    AnimFileWriter::Put(hugeCount, int32_t(0x7fffffff));
    const struct
    {
        std::string hotPoints;
        std::string effects;
        std::vector<std::string> expectedHotPoints;
        size_t expectedEffects;
        const char* why;
    } cases[] = {
        {hotPoints.substr(0, hotPoints.size() - 5), effects, {"hand"}, 1, "a list cut short keeps its whole entries"},
        {hugeCount, effects.substr(0, effects.size() - 1), {}, 0, "counts beyond the chunk"},
        {hotPoints, hugeCount, {"hand", "head"}, 0, "an effect count beyond the chunk"},
    };
    for (const auto& c : cases)
    {
        // A HOTN chunk follows the bad ones, so each case also shows the reader starts every chunk
        // afresh.
        WriteBytes("cut.mdb", Writer::Version(1, 7) + AnimFileWriter::Chunk("HOTN", c.hotPoints) +
                                  AnimFileWriter::Chunk("MBFX", c.effects) +
                                  AnimFileWriter::Chunk("HOTN", Writer::StringList({"after"})));
        MDL::BodyEffects read;
        read.Read("cut.mdb");
        std::vector<std::string> expected = c.expectedHotPoints;
        expected.push_back("after");
        EXPECT_EQ(expected, read.HotPointNames) << c.why << ": the next chunk is read from its start";
        EXPECT_EQ(c.expectedEffects, read.Effects.size()) << c.why;
    }
}

TEST_F(ModelFiles, TriggerClipFromTheSlotsOfAnAnimationFile)
{
    FakeEffects fx;
    fx.Define("dust");
    fx.Define("spark");
    MDL::BodyEffects effects;
    effects.Effects = {{"dust", 0}, {"unknown", 0}, {"spark", 0}};
    effects.HotPointNames = {"hand", "head"};

    AnimFileContent content;
    content.triggers[0] = {0, 0x81, 250};  // dust on head: bit 7 is not part of the index
    content.triggers[3] = {1, 0, 100};     // an effect the effects do not know: dropped
    content.triggers[5] = {2, 0, 1500};    // spark on hand
    content.triggers[6] = {-1, 1, 900};    // an empty slot
    WriteBytes("walk.anm", AnimFileWriter::Write(content));
    MDL::TriggerClip* clip = MDL::TriggerClip::LoadFromAnimFile("walk.anm", effects);
    ASSERT_NE(nullptr, clip);
    ASSERT_EQ(2u, clip->Triggers.size());
    auto* first = dynamic_cast<MDL::TriggerVisualEffectElt*>(clip->Triggers[0]);
    auto* second = dynamic_cast<MDL::TriggerVisualEffectElt*>(clip->Triggers[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(SYS::Symbol("dust"), first->FX);
    EXPECT_EQ(SYS::Symbol("head"), first->HookName);
    // Slot delays are in milliseconds: 250 gives 0.25 s.
    EXPECT_FLOAT_EQ(0.25f, first->Delay);
    EXPECT_EQ(SYS::Symbol("spark"), second->FX);
    EXPECT_EQ(SYS::Symbol("hand"), second->HookName);
    // The duration matches the latest kept trigger, 1500 ms; the dropped slot and the empty slot
    // at 900 do not add triggers.
    EXPECT_FLOAT_EQ(1.5f, clip->Duration);
    delete clip;

    AnimFileContent none;
    none.triggers[2] = {1, 0, 10};
    WriteBytes("none.anm", AnimFileWriter::Write(none));
    // A file whose only slot names an effect that FakeEffects does not define gives no clip.
    EXPECT_EQ(nullptr, MDL::TriggerClip::LoadFromAnimFile("none.anm", effects)) << "no trigger, no clip";
    EXPECT_EQ(nullptr, MDL::TriggerClip::LoadFromAnimFile("missing.anm", effects));
}
