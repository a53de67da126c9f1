#pragma once

// Four floats or ints in one vector register (SSE on x86-64), for the tests that handle four planes,
// boxes or points at a time. Each lane does the scalar operations in the scalar order, so that an
// answer worked four at a time is the scalar one to the bit.
namespace CLN::Lanes
{
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int __attribute__((vector_size(16)));

inline Float4 Load(const float* p)
{
    Float4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline Int4 Load(const int* p)
{
    Int4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline Float4 Splat(float v)
{
    return Float4{v, v, v, v};
}

// A mask's lanes as the low four bits, lane 0 lowest.
inline unsigned Bits(Int4 mask)
{
#ifdef __SSE__
    return unsigned(__builtin_ia32_movmskps(reinterpret_cast<Float4>(mask)));
#else
    const Int4 bits = mask & Int4{1, 2, 4, 8};
    return unsigned(bits[0] | bits[1] | bits[2] | bits[3]);
#endif
}
} // namespace CLN::Lanes
