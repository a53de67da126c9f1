#pragma once

#include <cstdint>

// The program's one random generator: MT19937 as published in 1998 (seeded through
// the 69069 recurrence; 4357 when drawn from before any seed). Main thread only.
namespace SYS
{
void SeedRandom(uint32_t seed);
uint32_t Random();
// In [0, max) for a positive max; draws are divided by a million first when
// -100 < max < 100.
float RandomFloat(float max);
// One of steps evenly spaced values from low (inclusive) toward high; steps >= 1.
float RandomInRange(unsigned steps, float low, float high);
} // namespace SYS
