#pragma once

#include "math/SPM/Mtx3.h"

#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace SPM
{

// 4x4 row-major matrix in the layout Direct3D takes: row vectors on the left, translation in row 3.
struct Matrix4x4
{
    float m[4][4] = {};
};

// Transform of row vectors: p' = p * rot + pos.
struct Mtx4
{
    Mtx3 rot;
    V3d pos;

    constexpr Mtx4() = default;
    constexpr Mtx4(const Mtx3& rot_, const V3d& pos_) : rot(rot_), pos(pos_) {}

    static const Mtx4& GetIdentity()
    {
        static const Mtx4 identity(Mtx3::GetIdentity(), V3d::GetZero());
        return identity;
    }
    static const Mtx4& GetZero()
    {
        static const Mtx4 zero;
        return zero;
    }

    V3d TransformPoint(const V3d& p) const { return p * rot + pos; }
    V3d TransformVector(const V3d& d) const { return d * rot; }

    // this = a * b (a applied first); a or b may be this.
    Mtx4& Multiply(const Mtx4& a, const Mtx4& b);
    // this = a * this.
    Mtx4& PreMultiply(const Mtx4& a) { return Multiply(a, *this); }
    Mtx4 operator*(const Mtx4& b) const { return Mtx4().Multiply(*this, b); }

    // Differs unless every row and the position are nearly equal.
    bool operator!=(const Mtx4& o) const { return !(pos.IsNearlyEqual(o.pos) && rot.IsNearlyEqual(o.rot)); }

    // The children "rot" and "pos".
    static bool ReadXml(Mtx4& m, const xercesc::DOMElement* element);

    // this = the inverse of m; the zero transform when m's rotation is singular.
    Mtx4& Invert(const Mtx4& m);
    // A viewer at distance from target looking along the at row of Rx(pitch) * Ry(yaw).
    Mtx4& SetOrbit(const V3d& target, float pitch, float yaw, float distance);
    // this = the view transform of a camera placed by camera: x mirrored into Direct3D's left-handed view space.
    Mtx4& ComputeViewMatrix(const Mtx4& camera);
    Matrix4x4 GetMatrix4x4() const;
};

#if defined(__SSE2__)
// Four lanes at a time, each lane summing in the same order as the scalar form, so the results are
// the same. The twelve floats move as three whole vectors: a transform just written is read back
// straight from the store, as in a chain of products.
inline Mtx4& Mtx4::Multiply(const Mtx4& a, const Mtx4& b)
{
    static_assert(sizeof(Mtx4) == 12 * sizeof(float), "a transform is twelve packed floats");
    float e[12];
    std::memcpy(e, &b, sizeof e);
    const __m128 c0 = _mm_loadu_ps(e), c1 = _mm_loadu_ps(e + 4), c2 = _mm_loadu_ps(e + 8);
    // The rows of b; the fourth lane carries whatever follows and is never stored.
    const __m128 right = c0;
    const __m128 upParts = _mm_shuffle_ps(c0, c1, _MM_SHUFFLE(1, 0, 3, 3));
    const __m128 up = _mm_shuffle_ps(upParts, upParts, _MM_SHUFFLE(3, 3, 2, 0));
    const __m128 at = _mm_shuffle_ps(c1, c2, _MM_SHUFFLE(0, 0, 3, 2));
    const __m128 pos = _mm_shuffle_ps(c2, c2, _MM_SHUFFLE(3, 3, 2, 1));
    const auto transform = [&](const V3d& v)
    {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(right, _mm_set1_ps(v.x)), _mm_mul_ps(up, _mm_set1_ps(v.y))),
                          _mm_mul_ps(at, _mm_set1_ps(v.z)));
    };
    const __m128 r = transform(a.rot.right), u = transform(a.rot.up), t = transform(a.rot.at);
    const __m128 p = _mm_add_ps(transform(a.pos), pos);
    // Packed back as (r r r u) (u u t t) (t p p p).
    const __m128 ur = _mm_shuffle_ps(u, r, _MM_SHUFFLE(2, 2, 0, 0));
    const __m128 tp = _mm_shuffle_ps(t, p, _MM_SHUFFLE(0, 0, 2, 2));
    _mm_storeu_ps(e, _mm_shuffle_ps(r, ur, _MM_SHUFFLE(0, 2, 1, 0)));
    _mm_storeu_ps(e + 4, _mm_shuffle_ps(u, t, _MM_SHUFFLE(1, 0, 2, 1)));
    _mm_storeu_ps(e + 8, _mm_shuffle_ps(tp, p, _MM_SHUFFLE(2, 1, 2, 0)));
    std::memcpy(this, e, sizeof e);
    return *this;
}
#else
inline Mtx4& Mtx4::Multiply(const Mtx4& a, const Mtx4& b)
{
    return *this = Mtx4(a.rot * b.rot, a.pos * b.rot + b.pos);
}
#endif

// Transforms every point by m with the perspective division; out gets as many points as in.
// a x b, both in the row-vector layout: a applies first.
Matrix4x4 Multiply(const Matrix4x4& a, const Matrix4x4& b);
void TransformCoordArray(const std::vector<V3d>& in, const Matrix4x4& m, std::vector<V3d>& out);

} // namespace SPM
