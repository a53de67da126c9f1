/*
 * Produces pseudo-random numbers from one shared table of 624 words and a read position. The first
 * Random call seeds the table with kDefaultSeed unless SeedRandom ran earlier. Each time the
 * position passes the table's end, the whole table is regenerated, and every returned word is
 * scrambled by shifts and masks.
 */
#include "core/SYS/Random.h"

#include <cmath>

namespace SYS
{
namespace
{
constexpr int kWords = 624;
constexpr int kOffset = 397;
// No real position can take this value, so it tells the first Random call to seed first.
constexpr int kNeverSeeded = kWords + 1;
constexpr uint32_t kDefaultSeed = 4357;

uint32_t words[kWords];
int wordIndex = kNeverSeeded;

void Regenerate()
{
    constexpr uint32_t kMatrixA = 0x9908b0df;
    constexpr uint32_t kUpper = 0x80000000;
    constexpr uint32_t kLower = 0x7fffffff;
    for (int i = 0; i < kWords; ++i)
    {
        // Each word mixes its own top bit with the next word's lower 31 bits and the word 397
        // places ahead, wrapping at the end. Words are replaced in place, so later ones see the
        // new earlier values.
        const uint32_t y = (words[i] & kUpper) | (words[(i + 1) % kWords] & kLower);
        words[i] = words[(i + kOffset) % kWords] ^ (y >> 1) ^ ((y & 1) ? kMatrixA : 0);
    }
    wordIndex = 0;
}
} // namespace

void SeedRandom(uint32_t seed)
{
    words[0] = seed;
    for (int i = 1; i < kWords; ++i)
        words[i] = words[i - 1] * 69069u;
    // Setting the position to the table's end makes the next Random call regenerate from this
    // seed.
    wordIndex = kWords;
}

uint32_t Random()
{
    if (wordIndex >= kWords)
    {
        if (wordIndex == kNeverSeeded)
            SeedRandom(kDefaultSeed);
        Regenerate();
    }
    uint32_t y = words[wordIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680;
    y ^= (y << 15) & 0xefc60000;
    y ^= y >> 18;
    return y;
}

float RandomFloat(float max)
{
    float x = static_cast<float>(Random());
    // Small bounds first scale the raw word down by a million: a raw 3000000 with max 2.5 gives
    // 3.0, then 0.5.
    if (-100.0f < max && max < 100.0f)
        x = x / 1000000.0f;
    return std::fmod(x, max);
}

float RandomInRange(unsigned steps, float low, float high)
{
    // The remainder picks one of steps evenly spaced fractions: steps 4, remainder 3, low 0 and
    // high 10 give 7.5, so high itself is never reached.
    const long double fraction = static_cast<long double>(Random() % steps) / steps;
    return static_cast<float>(low + fraction * (static_cast<long double>(high) - low));
}
} // namespace SYS
