/*
 * Checks the animation key type: its identity and zero values, interpolation between two keys,
 * composition of a parent key with a child key, its use as the value of a linear track, and its
 * round trip through binary and XML archives. Rotations are built with the AboutY helper and
 * compared with ExpectKeyNear, so angles are matched within a tolerance rather than component by
 * component.
 */
#include "ModelTestSupport.h"
#include "model/AnimKeyArchive.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <sstream>

using MDL::AnimKey;
using SPM::Quat;
using SPM::V3d;
using ZephTest::AboutY;
using ZephTest::ExpectKeyNear;

TEST(AnimKey, DefaultAndZeroKeys)
{
    EXPECT_EQ(Quat(0, 0, 0, 1), AnimKey().Rotation);
    EXPECT_EQ(V3d(), AnimKey().Position);
    EXPECT_EQ(Quat(0, 0, 0, 1), AnimKey::GetDefault().Rotation);
    // The zero key differs from the default only in its rotation, which is the all-zero quaternion
    // rather than the identity.
    EXPECT_EQ(Quat(0, 0, 0, 0), AnimKey::GetZero().Rotation);
    EXPECT_EQ(V3d(), AnimKey::GetZero().Position);
}

TEST(AnimKey, InterpolateGivesItsEndsExactlyAndSlerpsBetween)
{
    const AnimKey a{{1, 2, 3}, AboutY(10)};
    const AnimKey b{{5, 6, 7}, AboutY(90)};
    AnimKey out;
    // A parameter within 0.00005 of either end must give that end's position exactly, not a value
    // merely close to it.
    AnimKey::Interpolate(a, b, 0.00005f, out);
    EXPECT_EQ(a.Position, out.Position);
    AnimKey::Interpolate(a, b, 0.99995f, out);
    EXPECT_EQ(b.Position, out.Position);
    // Positions (1, 2, 3) and (5, 6, 7) average to (3, 4, 5), and half way from 10 to 90 degrees
    // about y is 50.
    AnimKey::Interpolate(a, b, 0.5f, out);
    // Halfway in angle, not in components.
    ExpectKeyNear({{3, 4, 5}, AboutY(50)}, out, "midpoint");
}

TEST(AnimKey, ComposeAppliesTheChildFirstThenTheParent)
{
    // Worked by hand: a parent at (1, 0, 0) turned 90 degrees about y maps the child's offset
    // (0, 0, 1) to (1, 0, 0), so the child lands at (2, 0, 0), turned 90 + 90 degrees.
    const AnimKey parent{{1, 0, 0}, AboutY(90)};
    const AnimKey child{{0, 0, 1}, AboutY(90)};
    ExpectKeyNear({{2, 0, 0}, AboutY(180)}, AnimKey::Compose(parent, child), "chain");
    ExpectKeyNear(child, AnimKey::Compose(AnimKey(), child), "identity parent");
}

TEST(AnimKey, TracksOfKeysBlendPositionAndRotation)
{
    SPM::TrackLinear<AnimKey> track;
    track.Keys = {ZephTest::TrackKey(0.0f, {0, 0, 0}), ZephTest::TrackKey(1.0f, {2, 0, 0}, AboutY(90))};
    // UpdateKeys fills per-key data derived from the key times, such as InvDeltaTime, so it runs
    // after Keys is set and before Evaluate.
    track.UpdateKeys();
    AnimKey out;
    EXPECT_EQ(0, track.Evaluate(out, 0.5f, 0));
    // Half way from (0, 0, 0) to (2, 0, 0) is (1, 0, 0), and half of the 90 degree turn is 45.
    ExpectKeyNear({{1, 0, 0}, AboutY(45)}, out, "half way");
}

TEST(AnimKey, ArchiveFormNestsInTrackKeys)
{
    SPM::TrackLinear<AnimKey> track;
    track.Keys.resize(2);
    track.Keys[1].Time = 4.0f;
    track.Keys[1].Value = {{1, 2, 3}, AboutY(30)};
    std::stringstream buffer;
    {
        boost::archive::binary_oarchive out(buffer);
        out << track;
    }
    SPM::TrackLinear<AnimKey> back;
    {
        boost::archive::binary_iarchive in(buffer);
        in >> back;
    }
    ASSERT_EQ(2u, back.Keys.size());
    // The source track never called UpdateKeys, yet the loaded first key holds 1 / (4 - 0) = 0.25,
    // the inverse of the gap to the next key.
    EXPECT_FLOAT_EQ(0.25f, back.Keys[0].InvDeltaTime);
    EXPECT_EQ(track.Keys[1].Value.Rotation, back.Keys[1].Value.Rotation);
    EXPECT_EQ(track.Keys[1].Value.Position, back.Keys[1].Value.Position);

    std::ostringstream xml;
    {
        boost::archive::xml_oarchive out(xml);
        out << boost::serialization::make_nvp("track", track);
    }
    const std::string text = xml.str();
    // Only the order of first occurrences is checked: the Value tag, then Position, then Rotation
    // inside it.
    const auto value = text.find("<Value>");
    ASSERT_NE(std::string::npos, value);
    EXPECT_LT(value, text.find("<Position>"));
    EXPECT_LT(text.find("<Position>"), text.find("<Rotation>"));
}
