/*
 * Tests keyed tracks: linear or step tracks of floats, 2D and 3D vectors, and TCB spline tracks of
 * 3D vectors. Keys are pushed straight into Keys, and UpdateKeys must then run to fill each key's
 * InvDeltaTime and, for TCB tracks, its in and out tangents. Evaluate searches for the segment
 * holding a time, starting from an index hint, writes the value and returns the segment index.
 * Cases cover the search rules, repeated key times, step and linear values, and TCB tangents
 * checked against Catmull-Rom and hand-worked numbers, with and without looping.
 */
#include "MathTestSupport.h"
#include "math/SPM/TrackTCB.h"

#include <cmath>

using namespace SPM;

namespace
{
// Appends keys built from the track's own key type, then calls UpdateKeys, which the derived
// fields need; a second call after adding more keys is used below.
template <class T, class Track> void AddKeys(Track& track, std::initializer_list<std::pair<float, T>> keys)
{
    for (const auto& [time, value] : keys)
    {
        typename decltype(track.Keys)::value_type key;
        key.Time = time;
        key.Value = value;
        track.Keys.push_back(key);
    }
    track.UpdateKeys();
}
} // namespace

TEST(Track, KeySearchUsesHintToleranceAndTheLastSegment)
{
    TrackLinear<float> track;
    // A new linear track defaults to type 1, linear; type 0, used further down, is step.
    EXPECT_EQ(1, track.InterpolationType);
    AddKeys<float>(track, {{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 20.0f}});

    struct Case
    {
        float time;
        int hint;
        int index;
    };
    // 1.5 is in segment 1; 1.00005 stays in hinted segment 0 within a small tolerance past the
    // key, but gives 1 with hint 1; hint 1 at 0.5 searches back to 0; past the end gives the last
    // segment, 1; before the first key gives -1 and leaves out untouched.
    for (const Case& c : {Case{1.5f, 0, 1}, Case{1.00005f, 0, 0}, Case{1.00005f, 1, 1}, Case{0.5f, 1, 0},
                          Case{5.0f, 0, 1}, Case{-0.1f, 0, -1}, Case{-0.1f, -1, -1}})
    {
        float out = -99.0f;
        EXPECT_EQ(c.index, track.Evaluate(out, c.time, c.hint)) << c.time << " hint " << c.hint;
        if (c.index < 0)
        {
            EXPECT_EQ(-99.0f, out);
        }
    }

    // An empty track returns 0 and writes nothing.
    TrackLinear<float> empty;
    float out = 3.0f;
    EXPECT_EQ(0, empty.Evaluate(out, 1.0f, 0));
    EXPECT_EQ(3.0f, out);
}

TEST(Track, UpdateKeysSetsRatesAndSurvivesKeysAtOneTime)
{
    TrackLinear<V3d> track;
    AddKeys<V3d>(track, {{0.0f, {}}, {0.5f, {}}, {2.0f, {}}});
    // The rate is 1 over the gap to the next key: 1 / 0.5 = 2 and 1 / 1.5 = 0.6667; the last key
    // has no next key and keeps 0.
    EXPECT_FLOAT_EQ(2.0f, track.Keys[0].InvDeltaTime);
    EXPECT_FLOAT_EQ(0.6666667f, track.Keys[1].InvDeltaTime);
    EXPECT_EQ(0.0f, track.Keys[2].InvDeltaTime);

    TrackLinear<float> same;
    AddKeys<float>(same, {{1.0f, 4.0f}, {1.0f, 8.0f}, {2.0f, 9.0f}});
    // Two keys at one time give a zero gap; the rate stays 0 rather than infinite, and that time
    // evaluates to the first key's value.
    EXPECT_EQ(0.0f, same.Keys[0].InvDeltaTime);
    float out = 0.0f;
    same.Evaluate(out, 1.0f, 0);
    EXPECT_EQ(4.0f, out);

    TrackTCB<V3d> spline;
    // A looped spline whose keys all share time 1, built across two UpdateKeys calls; its tangents
    // and a value just past the key must stay finite.
    spline.Loop = true;
    AddKeys<V3d>(spline, {{1.0f, {0, 0, 0}}, {1.0f, {1, 2, 3}}});
    AddKeys<V3d>(spline, {{1.0f, {4, 0, 0}}});
    for (const auto& key : spline.Keys)
        EXPECT_TRUE(std::isfinite(key.InTangent.x) && std::isfinite(key.OutTangent.x));
    V3d v;
    spline.Evaluate(v, 1.00001f, 0);
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
}

TEST(Track, StepAndLinearValues)
{
    TrackLinear<V3d> track;
    const V3d a(1, 0, 0), b(0, 2, 0), c(0, 0, 3);
    AddKeys<V3d>(track, {{0.0f, a}, {1.0f, b}, {2.0f, c}});
    V3d out;
    // Past the last key the last value is held; 1.5 is halfway from b to c, which gives (0, 1,
    // 1.5).
    track.Evaluate(out, 2.5f, 0);
    EXPECT_EQ(c, out);
    track.Evaluate(out, 1.5f, 0);
    ExpectNear(V3d(0, 1, 1.5f), out);

    track.InterpolationType = 0;
    struct Case
    {
        float time;
        V3d value;
    };
    // Step mode holds the earlier key across each segment, and at 2.0 and past the end it still
    // gives b.
    for (const Case& step : {Case{0.5f, a}, Case{1.5f, b}, Case{2.0f, b}, Case{3.0f, b}})
    {
        track.Evaluate(out, step.time, 0);
        EXPECT_EQ(step.value, out) << step.time;
    }

    TrackLinear<float> scalar;
    AddKeys<float>(scalar, {{0.0f, 10.0f}, {1.0f, 0.0f}});
    float f = 0.0f;
    // Halfway from 10 to 0 is 5; past the end the last value, 0, is held.
    scalar.Evaluate(f, 0.5f, 0);
    EXPECT_FLOAT_EQ(5.0f, f);
    scalar.Evaluate(f, 3.0f, 0);
    EXPECT_EQ(0.0f, f);

    TrackLinear<V2d> flat;
    AddKeys<V2d>(flat, {{0.0f, {0, 0}}, {2.0f, {4, 2}}});
    V2d uv;
    // V2d uses the same template: the midpoint of (0, 0) and (4, 2).
    flat.Evaluate(uv, 1.0f, 0);
    EXPECT_EQ(V2d(2, 1), uv);
}

TEST(TrackTCB, ZeroParametersGiveCatmullRom)
{
    TrackTCB<V3d> track;
    const V3d p0(0, 0, 0), p1(1, 2, 0), p2(3, 3, 1), p3(4, 1, 2), p4(6, 0, 0);
    AddKeys<V3d>(track, {{0.0f, p0}, {1.0f, p1}, {2.0f, p2}, {3.0f, p3}, {4.0f, p4}});
    for (int k = 1; k <= 3; ++k)
    {
        // With tension, continuity and bias all zero, each inner key's in and out tangents are
        // half the difference of its neighbours' values.
        const V3d catmullRom = (track.Keys[k + 1].Value - track.Keys[k - 1].Value) * 0.5f;
        ExpectNear(catmullRom, track.Keys[k].InTangent);
        ExpectNear(catmullRom, track.Keys[k].OutTangent);
    }
    V3d out;
    for (int k = 0; k < 5; ++k)
    {
        // The curve passes through each key at its time; the hint is the preceding segment.
        track.Evaluate(out, float(k), k > 0 ? k - 1 : 0);
        ExpectNear(track.Keys[k].Value, out);
    }
    // The middle segment is the Catmull-Rom curve through its neighbours.
    track.Evaluate(out, 2.5f, 0);
    // Catmull-Rom at t = 0.5 weights the four points -1/16, 9/16, 9/16, -1/16.
    const V3d expected = (p1 * -0.0625f) + (p2 * 0.5625f) + (p3 * 0.5625f) + (p4 * -0.0625f);
    ExpectNear(expected, out);
}

TEST(TrackTCB, TwoKeysOneKeyAndModes)
{
    TrackTCB<V3d> track;
    const V3d a(0, 0, 0), b(3, 6, 0);
    AddKeys<V3d>(track, {{0.0f, a}, {1.0f, b}});
    // With only two keys, both end tangents become b - a.
    ExpectNear(b - a, track.Keys[0].OutTangent);
    ExpectNear(b - a, track.Keys[1].InTangent);
    V3d out;
    track.Evaluate(out, 0.25f, 0);
    // The cubic with end tangents b - a is the straight line.
    ExpectNear(V3d(0.75f, 1.5f, 0), out);

    track.InterpolationType = 0;
    track.Evaluate(out, 0.5f, 0);
    // Step mode holds a until the next key.
    EXPECT_EQ(a, out);

    TrackTCB<V3d> single;
    AddKeys<V3d>(single, {{3.0f, b}});
    out = {};
    // A single key returns segment 0 and writes its value for any time, even one before it.
    EXPECT_EQ(0, single.Evaluate(out, -7.0f, 0));
    EXPECT_EQ(b, out);
}

// Values on the x axis; the tangents worked out by hand from tension, continuity and bias.
TEST(TrackTCB, ParametersScaleTheTangentsAndLoopingWrapsTheEnds)
{
    struct KeyRow
    {
        float time, value, tension, continuity, bias;
        float in, out;
    };
    struct Case
    {
        const char* name;
        bool loop;
        std::vector<KeyRow> keys;
    };
    // Without looping the neighbours of the end keys take time factors 1 and the ends follow their
    // neighbour's tangent; with looping the ends wrap round (times as stored) and the neighbours of
    // the ends take the factors C and 2 - C. Unused end tangents are marked NaN.
    const float unused = NAN;
    const std::vector<Case> cases = {
        {"open",
         false,
         {{0, 0, 0, 0, 0, unused, 0.81f}, {1, 1, 0.5f, 0.2f, -0.4f, 1.38f, 1.02f}, {3, 4, 0, 0, 0, 3.99f, unused}}},
        {"looped",
         true,
         {{0, 0, 0, 0.5f, 0, 0.4583333f, -0.2083333f},
          {1, 1, 0, 0.5f, 0, 0.875f, 1.875f},
          {2, 3, 0, 0, 0, 0.0f, 1.0f},
          {4, 2, 0, 0, 0, 3.0f, -6.0f}}},
    };
    // Parameters are set on each key before a single UpdateKeys; only tangents given in the table
    // are checked, to within 1e-5.
    for (const Case& c : cases)
    {
        TrackTCB<V3d> track;
        track.Loop = c.loop;
        for (const KeyRow& row : c.keys)
        {
            KeyTCB<V3d> key;
            key.Time = row.time;
            key.Value = {row.value, 0, 0};
            key.Tension = row.tension;
            key.Continuity = row.continuity;
            key.Bias = row.bias;
            track.Keys.push_back(key);
        }
        track.UpdateKeys();
        for (std::size_t k = 0; k < c.keys.size(); ++k)
        {
            if (!std::isnan(c.keys[k].in))
            {
                EXPECT_NEAR(c.keys[k].in, track.Keys[k].InTangent.x, 1e-5f) << c.name << " key " << k;
            }
            if (!std::isnan(c.keys[k].out))
            {
                EXPECT_NEAR(c.keys[k].out, track.Keys[k].OutTangent.x, 1e-5f) << c.name << " key " << k;
            }
        }
    }
}
