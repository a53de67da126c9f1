/*
 * Tests how texture animation records in model body files become UV shift clips grouped by
 * animation name. Each test writes a body with the test writer, reads it into a TextureAnimsInfo
 * and asks GetClips for an animation name and a length. Key times in milliseconds become seconds,
 * keys whose time is negative or does not increase are dropped, and each key's offset index picks
 * a (u, v) pair from the record's table. Reading several bodies adds up their clips, and a chunk
 * that does not fit adds nothing and logs one error.
 */
#include "model/TextureAnimsInfo.h"

#include "ModelFilesFixture.h"
#include "model/ShaderConstantsModifier.h"
#include "support/LogCapture.h"
#include "support/ModelFileWriter.h"

namespace
{
using namespace ZephTest;
using Record = MdbContent::TextureAnimation;
using SYS::Symbol;

// One expected clip key: time in seconds, then the u and v shift.
struct ExpectedKey
{
    float time, u, v;
};

// Record for sub-geometry 3, named SG3 in its clip, with a three-entry offset table; each key is a
// time in milliseconds and an index into that table.
Record Scroll(const std::string& animation, std::vector<Record::Key> keys)
{
    Record record;
    record.subGeometry = 3;
    record.offsets = {{0.125f, 0.0f}, {0.25f, 0.5f}, {0.75f, 1.0f}};
    record.keys = std::move(keys);
    record.animation = animation;
    return record;
}

// Named records go in the current chunk and old ones in the older chunk, which the second test
// shows reading does not keep.
void WriteBody(const std::string& path, const std::vector<Record>& named, const std::vector<Record>& old = {})
{
    MdbContent body;
    body.textureAnimations = named;
    body.textureAnimationsOld = old;
    WriteBytes(path, ModelFileWriter::Mdb(body));
}

// Counts are compared first with ASSERT so that a short clip stops the check before any key is
// indexed.
void ExpectKeys(const MDL::UVShiftClip& clip, const std::vector<ExpectedKey>& expected, const char* why)
{
    ASSERT_EQ(expected.size(), clip.Track.Keys.size()) << why;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_FLOAT_EQ(expected[i].time, clip.Track.Keys[i].Time) << why << ", key " << i;
        EXPECT_FLOAT_EQ(expected[i].u, clip.Track.Keys[i].Value.x) << why << ", key " << i;
        EXPECT_FLOAT_EQ(expected[i].v, clip.Track.Keys[i].Value.y) << why << ", key " << i;
    }
}
} // namespace

TEST_F(ModelFiles, TextureAnimationKeys)
{
    // Case one: at 0, 40, 40, 30 and 80 ms, the second 40 and the 30 do not rise past 40, leaving
    // 0, 0.04 and 0.08 s with offsets 1, 2 and 1; a clip made only of a zero shift gives no clip
    // at all.
    const struct
    {
        std::vector<Record::Key> keys;
        std::pair<float, float> firstOffset;
        std::vector<ExpectedKey> expected; // empty: no clip
        const char* why;
    } cases[] = {
        {{{0, 1}, {40, 2}, {40, 0}, {30, 1}, {80, 1}},
         {0, 0},
         {{0.0f, 0.25f, 0.5f}, {0.04f, 0.75f, 1.0f}, {0.08f, 0.25f, 0.5f}},
         "times 0, 40, 40, 30, 80 ms: keys whose time does not increase are dropped"},
        {{{100, 2}}, {0.125f, 0}, {{0.0f, 0.0f, 0.0f}, {0.1f, 0.75f, 1.0f}}, "a first key at 100 ms starts at rest"},
        {{{0, 0}}, {0, 0}, {}, "one key on a table starting with (0, 0) moves nothing"},
        {{{0, 0}}, {0, 0.5f}, {{0.0f, 0.0f, 0.5f}}, "one key on a table starting with (0, 0.5)"},
        {{{-20, 1}, {10, 2}}, {0, 0}, {{0.0f, 0.0f, 0.0f}, {0.01f, 0.75f, 1.0f}}, "negative times are dropped"},
    };
    for (const auto& c : cases)
    {
        Record record = Scroll("Walk", c.keys);
        // Only offset 0 changes from case to case; the single-key cases read it.
        record.offsets[0] = c.firstOffset;
        WriteBody("body.mdb", {record});
        MDL::TextureAnimsInfo info;
        info.Read("body.mdb");
        // Length 0 asks for the clips exactly as read, with no key added at the end.
        const std::vector<MDL::UVShiftClip*> clips = info.GetClips(Symbol("Walk"), 0.0f);
        if (c.expected.empty())
        {
            EXPECT_TRUE(clips.empty()) << c.why;
            continue;
        }
        ASSERT_EQ(1u, clips.size()) << c.why;
        ExpectKeys(*clips[0], c.expected, c.why);
        // The clip's duration is its last key's time.
        EXPECT_FLOAT_EQ(c.expected.back().time, clips[0]->GetDuration()) << c.why;
    }
}

TEST_F(ModelFiles, TextureAnimationRecordsOfEveryBodyByAnimation)
{
    Record looping = Scroll("Walk", {{0, 1}, {50, 2}});
    looping.looping = true;
    looping.linear = true;
    Record other = Scroll("Run", {{0, 2}});
    other.subGeometry = 0;
    // a.mdb holds a looping, linear Walk on sub-geometry 3, a Run on sub-geometry 0 and an old
    // Walk record; b.mdb holds one more Walk.
    WriteBody("a.mdb", {looping, other}, {Scroll("Walk", {{0, 1}})});
    WriteBody("b.mdb", {Scroll("Walk", {{0, 2}})});
    MDL::TextureAnimsInfo info;
    info.Read("a.mdb");
    info.Read("b.mdb");
    // A file that does not exist leaves the clips already read in place.
    info.Read("missing.mdb");

    const std::vector<MDL::UVShiftClip*> walk = info.GetClips(Symbol("Walk"), 0.0f);
    ASSERT_EQ(2u, walk.size()) << "\"TXAN\" records are not kept; bodies accumulate";
    // Clips come back in read order, a.mdb's first.
    EXPECT_EQ(Symbol("SG3"), walk[0]->AssociatedMesh);
    EXPECT_TRUE(walk[0]->IsLoop());
    EXPECT_EQ(1, walk[0]->Track.InterpolationType) << "linear";
    EXPECT_FALSE(walk[1]->IsLoop());
    EXPECT_EQ(0, walk[1]->Track.InterpolationType) << "step";
    // b.mdb's key picks offset 2, which gives (0.75, 1.0) at time 0.
    ExpectKeys(*walk[1], {{0.0f, 0.75f, 1.0f}}, "the second body's clip");
    const std::vector<MDL::UVShiftClip*> run = info.GetClips(Symbol("Run"), 0.0f);
    ASSERT_EQ(1u, run.size());
    EXPECT_EQ(Symbol("SG0"), run[0]->AssociatedMesh);
    EXPECT_TRUE(info.GetClips(Symbol("Stand"), 1.0f).empty());
}

TEST_F(ModelFiles, TextureAnimationsLastingTheirAnimation)
{
    WriteBody("body.mdb", {Scroll("Walk", {{0, 1}, {80, 2}})});
    MDL::TextureAnimsInfo info;
    info.Read("body.mdb");
    const std::vector<ExpectedKey> read = {{0.0f, 0.25f, 0.5f}, {0.08f, 0.75f, 1.0f}};
    // 0.0805 s is within a millisecond of the clip's 0.08 s, so no key is added.
    ExpectKeys(*info.GetClips(Symbol("Walk"), 0.0805f)[0], read, "within a millisecond of the duration");
    ExpectKeys(*info.GetClips(Symbol("Walk"), 0.5f)[0], {read[0], read[1], {0.5f, 0.25f, 0.5f}},
               "a shorter clip goes back to its first value at the animation's end");
    // The key added for the 0.5 s request stays in the clip, so a later request with length 0
    // still gets three keys.
    ExpectKeys(*info.GetClips(Symbol("Walk"), 0.0f)[0], {read[0], read[1], {0.5f, 0.25f, 0.5f}},
               "the padding stays in the shared clip");
    EXPECT_FLOAT_EQ(0.5f, info.GetClips(Symbol("Walk"), 0.0f)[0]->GetDuration());
}

TEST_F(ModelFiles, TextureAnimationsThatDoNotFitTheirChunkAddNothing)
{
    // The offset table has three entries, so index 3 lies outside it.
    Record outside = Scroll("Walk", {{0, 1}, {10, 3}});
    std::string manyKeys = ModelFileWriter::TextureAnimations({Scroll("Walk", {{0, 1}})}, true);
    manyKeys[12] = char(0xff); // the key count's low byte
    std::string hugeCount = ModelFileWriter::TextureAnimations({}, true);
    // Byte 3 of an empty chunk is set high; as its label says, the record count then claims more
    // records than the chunk holds.
    hugeCount[3] = 0x7f;
    const struct
    {
        std::string chunk;
        const char* why;
    } cases[] = {
        {ModelFileWriter::TextureAnimations({Scroll("Walk", {{0, 1}}), outside}, true),
         "an offset index outside its table"},
        {ModelFileWriter::TextureAnimations({Scroll("Walk", {{0, -1}})}, true), "a negative offset index"},
        {manyKeys, "more keys than the chunk holds"},
        {hugeCount, "more records than the chunk holds"},
        {ModelFileWriter::TextureAnimations({Scroll("Walk", {{0, 1}})}, true).substr(0, 60), "a record cut short"},
    };
    for (const auto& c : cases)
    {
        // Each bad chunk is written as a TAN2 chunk after a version header.
        WriteBytes("bad.mdb", ModelFileWriter::Version(1, 7) + AnimFileWriter::Chunk("TAN2", c.chunk));
        MDL::TextureAnimsInfo info;
        // A good body is read first, so the check shows that the bad one adds no clip and removes
        // none.
        WriteBody("good.mdb", {Scroll("Walk", {{0, 2}})});
        info.Read("good.mdb");
        // The capture starts after the good read, so only errors from the bad body are counted.
        ZephTest::LogCapture log(SYS::Error);
        info.Read("bad.mdb");
        ASSERT_EQ(1u, info.GetClips(Symbol("Walk"), 0.0f).size()) << c.why << ": the earlier body's clip only";
        ASSERT_EQ(1u, log.lines.size()) << c.why;
        EXPECT_NE(std::string::npos, log.lines[0].find("Body bad.mdb - texture animations cannot be read")) << c.why;
    }
}
