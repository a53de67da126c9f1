/*
 * Tests loading animation files into posture clip definitions and pivot displacement clips. Files
 * come from the test writer, built from an AnimFileContent with a version, header fields and two
 * blocks of displacement keys and tracks, or from hand-written byte fixtures; each is written to
 * the test's folder and loaded by path. Checks cover header flags and their meaning per version,
 * how tracks and durations are read, which versions are refused or warned about, rejection of
 * counts and sizes the file cannot hold, and how displacement keys become a pivot clip. Error,
 * warning and message lines are captured for counting.
 */
#include "AnimFileFixtures.h"
#include "ModelTestSupport.h"
#include "core/FileTestSupport.h"
#include "model/PivotDisplacementClip.h"
#include "support/AnimFileWriter.h"

#include <cstring>
#include <memory>

using ZephTest::AnimFileContent;
using ZephTest::AnimFileWriter;

namespace
{
class AnimFileTest : public ZephTest::FileTest
{
protected:
    // Captures errors, warnings and messages so the tests can count the resulting log lines.
    std::uint32_t LoggedLevels() const override { return SYS::Error | SYS::Warning | SYS::Message; }

    // Writes the bytes to a file in the test folder and returns its full path.
    std::string Write(const std::string& name, const std::string& bytes)
    {
        WriteFile(name, bytes);
        return Path(name);
    }

    int Count(const std::string& text) const { return int(CountLines(text)); }

    // A key at (x, 0, 0) with rotation (0, 0, qz, qw); the defaults give the identity quaternion.
    static AnimFileContent::Key Key(float x, float time, float qz = 0.0f, float qw = 1.0f)
    {
        AnimFileContent::Key key;
        key.position[0] = x;
        key.rotation[2] = qz;
        key.rotation[3] = qw;
        key.time = time;
        return key;
    }

    // Two bones: bone 0 from x 0 to 4 over 2 s, bone 1 still at x 1; a second block to drop.
    static AnimFileContent TwoTracks()
    {
        AnimFileContent content;
        // Bits 0 and 2 are set; the version cases below show that bit 0 allows syncing and bit 2
        // loops.
        content.timeToSwitch = 150;
        content.flags = 1 | 4;
        content.first.displacement = {Key(1, 0), Key(1, 1)};
        content.first.tracks = {{1, {Key(0, 0), Key(4, 2)}}, {0, {Key(1, 0)}}};
        content.second.displacement = {Key(9, 0)};
        content.second.tracks = {{1, {Key(9, 0), Key(9, 5)}}};
        return content;
    }
};

// Evaluates one track at the given time and keeps only the position.
SPM::V3d Sample(const MDL::PostureClipDef& definition, int track, float time)
{
    MDL::AnimKey key;
    definition.Tracks[track].second.Evaluate(key, time, 0);
    return key.Position;
}
} // namespace

TEST_F(AnimFileTest, WrittenFileLoadsItsTracksAndFlags)
{
    MDL::PostureClipDef* definition = MDL::PostureClipDef::Load(Write("walk.anim", AnimFileWriter::Write(TwoTracks())));
    ASSERT_NE(nullptr, definition);
    EXPECT_EQ(150u, definition->TimeToSwitch);
    EXPECT_TRUE(definition->CanSync);
    EXPECT_TRUE(definition->IsLoop);
    // Only the first block's tracks are loaded; the duration is the last key time, 2, the rate is
    // 1/2, and the midpoint is (2, 0, 0).
    ASSERT_EQ(2u, definition->Tracks.size()) << "the second block is dropped";
    EXPECT_FLOAT_EQ(2.0f, definition->Duration);
    EXPECT_FLOAT_EQ(0.5f, definition->Tracks[0].second.Keys[0].InvDeltaTime);
    EXPECT_EQ(SPM::V3d(2, 0, 0), Sample(*definition, 0, 1.0f));
    EXPECT_EQ(0, definition->Tracks[1].second.InterpolationType);
    // A current-version file loads without any log line.
    EXPECT_TRUE(log_->lines.empty());
}

TEST_F(AnimFileTest, FlagsAndLoopingFollowTheVersion)
{
    struct Case
    {
        uint16_t minor;
        int32_t flags;
        bool loop, sync;
        const char* what;
    } cases[] = {
        {11, 0, false, false, "3.11 keeps its flags"},
        {11, 4, true, false, "bit 2 loops"},
        {11, 1 | 8, false, true, "bit 0 syncs, bit 3 means nothing"},
        {10, 0, true, false, "3.10 always loops"},
    };
    // From 3.11, looping comes from bit 2 and syncing from bit 0; 3.10 loops whatever its flags
    // say.
    for (const Case& c : cases)
    {
        AnimFileContent content = TwoTracks();
        content.minor = c.minor;
        content.flags = c.flags;
        MDL::PostureClipDef definition;
        // Every round reuses one path, so the file is overwritten before each load.
        ASSERT_TRUE(definition.LoadAnimFile(Write("flags.anim", AnimFileWriter::Write(content)))) << c.what;
        EXPECT_EQ(c.loop, definition.IsLoop) << c.what;
        EXPECT_EQ(c.sync, definition.CanSync) << c.what;
    }
}

TEST_F(AnimFileTest, HandWrittenFilesOfThreeVersions)
{
    // 3.10: the step track holds its first key until the second.
    MDL::PostureClipDef* v310 = MDL::PostureClipDef::Load(Write("v310.anim", ZephTest::AnimFixtures::Version3_10()));
    ASSERT_NE(nullptr, v310);
    ASSERT_EQ(1u, v310->Tracks.size());
    EXPECT_EQ(0, v310->Tracks[0].second.InterpolationType);
    // The step track at 0.5 still gives the first key; the duration is the last key time, 1.
    EXPECT_EQ(SPM::V3d(0, 0, 0), Sample(*v310, 0, 0.5f));
    EXPECT_TRUE(v310->IsLoop) << "before 3.11 every clip loops";
    EXPECT_FALSE(v310->CanSync);
    EXPECT_EQ(250u, v310->TimeToSwitch);
    EXPECT_FLOAT_EQ(1.0f, v310->Duration);

    // 3.9: no interpolation type, so the track stays linear; old enough to be warned about.
    MDL::PostureClipDef* v39 = MDL::PostureClipDef::Load(Write("v39.anim", ZephTest::AnimFixtures::Version3_9()));
    ASSERT_NE(nullptr, v39);
    EXPECT_EQ(1, v39->Tracks[0].second.InterpolationType);
    // Linear halfway between (0, 0, 0) and (2, 0, 0).
    EXPECT_EQ(SPM::V3d(1, 0, 0), Sample(*v39, 0, 0.5f));
    EXPECT_TRUE(v39->CanSync);
    // 3.9 loads without the re-export warning.
    EXPECT_EQ(0, Count("must be reexported"));

    // 3.7: no track count, so no track; its displacement key makes a pivot clip.
    const std::string v37path = Write("v37.anim", ZephTest::AnimFixtures::Version3_7());
    MDL::PostureClipDef* v37 = MDL::PostureClipDef::Load(v37path);
    ASSERT_NE(nullptr, v37);
    EXPECT_TRUE(v37->Tracks.empty());
    EXPECT_EQ(100u, v37->TimeToSwitch);
    // 3.7 logs exactly one re-export warning naming its path.
    EXPECT_EQ(1, Count("[Warning (0)] animation " + v37path + " must be reexported"));
    float duration = 0.0f;
    std::unique_ptr<MDL::PivotDisplacementClip> pivot(MDL::PivotDisplacementClip::LoadFromAnimFile(v37path, duration));
    ASSERT_NE(nullptr, pivot);
    // The duration is the displacement key's time, 0.5; at time 3 that key's (1, 0, 0) is held.
    EXPECT_FLOAT_EQ(0.5f, duration);
    pivot->CurrentTime = 3.0f;
    pivot->Evaluate();
    SPM::Mtx4 displacement;
    pivot->ApplyDisplacement(displacement);
    EXPECT_EQ(SPM::V3d(1, 0, 0), displacement.pos);
}

TEST_F(AnimFileTest, VersionsAndChunksDecideWhatIsReported)
{
    AnimFileContent tooNew = TwoTracks();
    tooNew.minor = 12;
    const std::string newPath = Write("new.anim", AnimFileWriter::Write(tooNew));
    MDL::PostureClipDef definition;
    // 3.12, 4.0 and a missing file all fail silently through LoadAnimFile.
    EXPECT_FALSE(definition.LoadAnimFile(newPath));
    EXPECT_TRUE(log_->lines.empty()) << "3.12 is refused silently";
    tooNew.major = 4;
    tooNew.minor = 0;
    EXPECT_FALSE(definition.LoadAnimFile(Write("newer.anim", AnimFileWriter::Write(tooNew))));
    EXPECT_FALSE(definition.LoadAnimFile(Path("absent.anim")));
    EXPECT_TRUE(log_->lines.empty());

    AnimFileContent old = TwoTracks();
    old.minor = 8;
    const std::string oldPath = Write("old.anim", AnimFileWriter::Write(old));
    // 3.8 still loads, but logs one re-export warning.
    EXPECT_TRUE(definition.LoadAnimFile(oldPath));
    EXPECT_EQ(1, Count("[Warning (0)] animation " + oldPath + " must be reexported"));

    // A version chunk alone.
    const std::string full = AnimFileWriter::Write(TwoTracks());
    // The first 24 bytes are the version chunk alone; Load logs both the missing-file error and
    // the load failure.
    std::string versionOnly = full.substr(0, 24);
    const std::string lonely = Write("lonely.anim", versionOnly);
    EXPECT_EQ(nullptr, MDL::PostureClipDef::Load(lonely));
    EXPECT_EQ(1, Count("[Error (0)] Missing anim file " + lonely));
    EXPECT_EQ(1, Count("[Error (0)] Cannot load anim file " + lonely));
    // A version whose text would have to come from the next chunk.
    const std::string spilling =
        Write("spill.anim", AnimFileWriter::Chunk("VERS", std::string("\x03\x00\x0b\x00\x02\x00\x00\x00", 8)) + full.substr(24));
    // Refused without the missing-file error.
    EXPECT_FALSE(definition.LoadAnimFile(spilling));
    EXPECT_EQ(0, Count("Missing anim file " + spilling));
    // Load logs a failure for the same file that LoadAnimFile refused silently.
    EXPECT_EQ(nullptr, MDL::PostureClipDef::Load(newPath));
    EXPECT_EQ(1, Count("Cannot load anim file " + newPath));
}

TEST_F(AnimFileTest, CountsBeyondTheChunkAreRefusedBeforeAnythingIsAllocated)
{
    const std::string full = AnimFileWriter::Write(TwoTracks());
    // Offsets inside the data chunk (after 24 bytes of version chunk and 8 of header): the
    // displacement count at 46, the track count at 46 + 4 + 72, the first key count after it, the
    // key count of the second block's track at 282.
    const std::size_t data = 24 + 8;
    struct Case
    {
        std::size_t offset;
        int32_t value;
        const char* what;
    } cases[] = {
        {data + 46, 0x7fffffff, "displacement count"},
        {data + 46, -1, "negative displacement count"},
        {data + 122, 1 << 28, "track count"},
        {data + 126, 1 << 26, "key count"},
        {data + 282, 3, "one key more than the chunk holds"},
    };
    for (const Case& c : cases)
    {
        std::string bytes = full;
        // Overwrites one 32-bit count in a copy of a valid file; every case must be refused.
        std::memcpy(&bytes[c.offset], &c.value, 4);
        EXPECT_EQ(nullptr, MDL::PostureClipDef::Load(Write("count.anim", bytes))) << c.what;
    }
    // A data chunk cut short, its size field telling the truth.
    std::string cut = full.substr(0, data + 100);
    const uint32_t size = 100;
    // The data chunk's size is set to the 100 bytes kept, so only the counts inside it show that
    // it was cut.
    std::memcpy(&cut[data - 4], &size, 4);
    EXPECT_EQ(nullptr, MDL::PostureClipDef::Load(Write("cut.anim", cut)));
    // A size field promising more than the file holds.
    std::string lying = full.substr(0, full.size() - 8);
    // Dropping the last 8 bytes leaves a size field larger than the file.
    EXPECT_EQ(nullptr, MDL::PostureClipDef::Load(Write("lying.anim", lying)));
    // Five patched counts plus the two cut files make seven load failures.
    EXPECT_EQ(7, Count("Cannot load anim file"));
}

TEST_F(AnimFileTest, PivotKeysAreSummedAndNonIncreasingTimesSkipped)
{
    AnimFileContent content = TwoTracks();
    // Steps: +1 in x at 0, 0.5, (0.5 again: skipped), (0.25: skipped), then a quarter turn at 1.
    const float s = 0.70710677f;
    content.first.displacement = {Key(1, 0), Key(1, 0.5f), Key(7, 0.5f), Key(7, 0.25f), Key(0, 1.0f, s, s)};
    float duration = 0.0f;
    std::unique_ptr<MDL::PivotDisplacementClip> clip(
        MDL::PivotDisplacementClip::LoadFromAnimFile(Write("pivot.anim", AnimFileWriter::Write(content)), duration));
    ASSERT_NE(nullptr, clip);
    EXPECT_FLOAT_EQ(1.0f, duration);
    EXPECT_FLOAT_EQ(1.0f, clip->GetDuration());
    const auto& keys = clip->Definition->Track.Keys;
    // Positions build as running totals, 1 then 2; the repeated and earlier times are skipped, and
    // the turn at 1 adds only its rotation.
    ASSERT_EQ(3u, keys.size());
    EXPECT_EQ(SPM::V3d(1, 0, 0), keys[0].Value.Position);
    EXPECT_EQ(SPM::V3d(2, 0, 0), keys[1].Value.Position);
    EXPECT_EQ(SPM::V3d(2, 0, 0), keys[2].Value.Position);
    ZephTest::ExpectKeyNear({{2, 0, 0}, {0, 0, s, s}}, keys[2].Value, "turned");
    EXPECT_FALSE(clip->IsPostureClip());

    // Evaluated at the current time as it stands: past the last key it holds the last one.
    clip->CurrentTime = 0.75f;
    clip->Evaluate();
    SPM::Mtx4 m = SPM::Mtx4::GetZero();
    clip->ApplyDisplacement(m);
    // 0.75 lies between two keys at x = 2, so x stays 2.
    EXPECT_NEAR(2.0f, m.pos.x, 1e-5f);
    clip->CurrentTime = 9.0f;
    clip->Evaluate();
    clip->ApplyDisplacement(m);
    // Past the end the held quarter turn about Z makes the right vector's x 0.
    EXPECT_NEAR(0.0f, m.rot.right.x, 1e-5f);
}

TEST_F(AnimFileTest, IdentityDisplacementsGiveNoPivotClipButTheirDuration)
{
    AnimFileContent content = TwoTracks();
    // All displacements are identity, so no clip is made, yet the duration is the largest key
    // time, 1.5, not the last, 0.7.
    content.first.displacement = {Key(0, 0), Key(0, 1.5f), Key(0, 0.7f)};
    float duration = 0.0f;
    EXPECT_EQ(nullptr, MDL::PivotDisplacementClip::LoadFromAnimFile(Write("still.anim", AnimFileWriter::Write(content)),
                                                                    duration));
    EXPECT_FLOAT_EQ(1.5f, duration);
    content.first.displacement.clear();
    duration = 7.0f;
    EXPECT_EQ(nullptr, MDL::PivotDisplacementClip::LoadFromAnimFile(Write("none.anim", AnimFileWriter::Write(content)),
                                                                    duration));
    // With no keys the duration is reset to 0 and nothing is logged.
    EXPECT_EQ(0.0f, duration);
    EXPECT_TRUE(log_->lines.empty());
}
