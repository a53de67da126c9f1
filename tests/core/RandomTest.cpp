/*
 * Checks SYS::Random draw for draw against a std::mt19937 whose state is built the way the helper
 * below describes, both before any seeding and after SeedRandom. It also checks how RandomFloat
 * and RandomInRange derive their values from draws.
 */
#include "core/SYS/Random.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sstream>

namespace
{
// The standard library's engine in the state that the 1998 seeding gives.
std::mt19937 EngineSeededAs1998(uint32_t seed)
{
    std::stringstream state;
    uint32_t word = seed;
    // Each state word is the previous one times 69069, wrapping at 32 bits because word is a
    // uint32_t.
    for (int i = 0; i < 624; ++i)
    {
        state << word << ' ';
        word *= 69069u;
    }
    state << 624;
    std::mt19937 engine;
    state >> engine;
    return engine;
}

// Runs first in this program: nothing has seeded the generator yet.
TEST(Random, UnseededDrawsFollowSeed4357)
{
    std::mt19937 reference = EngineSeededAs1998(4357);
    // 1300 draws exceed 2 × 624 = 1248, so the generator's state is regenerated more than once.
    for (int i = 0; i < 1300; ++i)
        ASSERT_EQ(SYS::Random(), reference()) << i;
}

TEST(Random, SeededSequenceSpansSeveralRegenerations)
{
    for (uint32_t seed : {0u, 1u, 5489u, 0xffffffffu})
    {
        SYS::SeedRandom(seed);
        std::mt19937 reference = EngineSeededAs1998(seed);
        for (int i = 0; i < 1300; ++i)
            ASSERT_EQ(SYS::Random(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(Random, FloatIsTheDrawModuloMax)
{
    SYS::SeedRandom(77);
    std::mt19937 reference = EngineSeededAs1998(77);
    const float small = SYS::RandomFloat(10.0f);
    // For a max of 10 the draw is first divided by 1000000; for a max of 1000 it is used whole. In
    // both cases fmod then takes the remainder.
    EXPECT_EQ(small, std::fmod(static_cast<float>(reference()) / 1000000.0f, 10.0f));
    const float large = SYS::RandomFloat(1000.0f);
    EXPECT_EQ(large, std::fmod(static_cast<float>(reference()), 1000.0f));
    // Every result stays within [0, max).
    for (int i = 0; i < 1000; ++i)
    {
        const float value = SYS::RandomFloat(0.5f);
        ASSERT_GE(value, 0.0f);
        ASSERT_LT(value, 0.5f);
    }
}

TEST(Random, InRangeGivesEvenlySpacedValues)
{
    std::set<float> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(SYS::RandomInRange(4, 0.0f, 1.0f));
    // With 4 steps over [0, 1] only 0, 0.25, 0.5 and 0.75 ever appear, and 1 itself never does.
    EXPECT_EQ(seen, (std::set<float>{0.0f, 0.25f, 0.5f, 0.75f}));
}
} // namespace
