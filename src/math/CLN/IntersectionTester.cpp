/*
 * Boolean overlap tests between pairs of shapes, reached through TestIntersection, which passes an
 * IntersectionTester into the first shape's double dispatch so that the visit for the concrete
 * pair writes Intersect. Segment tests are separating-axis checks or parametric interval clipping,
 * with the segment measured by distance along its unit direction; sphere tests compare squared
 * distances with squared radii. Boxes turned into a box's frame through BoxFrame reuse the
 * axis-aligned tests. The tester keeps no state between calls except the flag, so one instance
 * answers one pair at a time.
 */
#include "math/CLN/IntersectionTester.h"

#include "math/CLN/BoxFrame.h"
#include "math/SPM/V2d.h"

#include <algorithm>
#include <cmath>

namespace CLN
{
namespace
{
// Separating axes of a segment against a box, in the box frame.
bool SegmentCrossesBox(const SPM::V3d& middle, const SPM::V3d& halfVector, const SPM::V3d& h)
{
    // The segment is given by its midpoint and half vector relative to the box centre, in the
    // box's axes. The first three tests use the box face normals, and the last three use the cross
    // products of the segment with each box axis. Example: with h = (1,1,1), t = (3,0,0) and w =
    // (1,0,0), 3 > 1 + 1 on x, so the pair is rejected at the first test.
    const SPM::V3d& t = middle;
    const SPM::V3d& w = halfVector;
    const SPM::V3d aw(std::fabs(w.x), std::fabs(w.y), std::fabs(w.z));
    if (std::fabs(t.x) > h.x + aw.x || std::fabs(t.y) > h.y + aw.y || std::fabs(t.z) > h.z + aw.z)
        return false;
    if (std::fabs(t.y * w.z - t.z * w.y) > h.y * aw.z + h.z * aw.y)
        return false;
    if (std::fabs(t.z * w.x - t.x * w.z) > h.x * aw.z + h.z * aw.x)
        return false;
    if (std::fabs(t.x * w.y - t.y * w.x) > h.x * aw.y + h.y * aw.x)
        return false;
    return true;
}

// The interval of t where a + b·t + c·t² <= 0 for c > 0; false when empty.
bool QuadraticBelowZero(float c, float b, float a, float& low, float& high)
{
    // Only the roots are needed because, with c > 0, the parabola is at or below zero exactly
    // between them; a negative discriminant means it never gets there.
    const float disc = b * b - 4.0f * c * a;
    if (disc < 0.0f)
        return false;
    const float root = std::sqrt(disc);
    low = (-b - root) / (2.0f * c);
    high = (-b + root) / (2.0f * c);
    return true;
}
} // namespace

OBox MakeOBox(const AABox& box)
{
    OBox result;
    // Size is the full size, so Set halves it back to the same HalfSize.
    result.Set(SPM::Mtx3::GetIdentity(), box.GetSize(), box.GetCenter());
    return result;
}

bool TestIntersection(const GeometricObject_ABC& a, const GeometricObject_ABC& b)
{
    IntersectionTester tester;
    // The dispatch picks the visit for the concrete pair in either order. A pair without an
    // implemented visit leaves the default false.
    a.Accept(tester, b);
    return tester.Intersect;
}

void IntersectionTester::VisitSegmentTriangle(const Segment& segment, const Triangle& triangle)
{
    // Scaled barycentric test: u, v and the plane distance w all carry the factor d =
    // |Direction·n|, so no division is needed. The normal n is not unit length, so the 0.00001
    // parallel threshold scales with the triangle's area, and a segment lying in the plane counts
    // as a miss.
    Intersect = false;
    const SPM::V3d middle = segment.GetMiddle();
    const float extent = segment.Length * 0.5f;
    const SPM::V3d e1 = triangle.V1 - triangle.V0;
    const SPM::V3d e2 = triangle.V2 - triangle.V0;
    const SPM::V3d n = e1.Cross(e2);
    const SPM::V3d s = middle - triangle.V0;
    float d = segment.Direction.Dot(n);
    float sign = 1.0f;
    if (d < -0.00001f)
    {
        sign = -1.0f;
        d = -d;
    }
    else if (!(d > 0.00001f))
        return;
    // Flipping by sign makes u, v and d positive for either facing of the triangle, so the single
    // comparison u + v > d bounds the third barycentric weight.
    const float u = sign * segment.Direction.Dot(s.Cross(e2));
    if (u < 0.0f)
        return;
    const float v = sign * segment.Direction.Dot(e1.Cross(s));
    if (v < 0.0f || u + v > d)
        return;
    const float w = -sign * s.Dot(n);
    // w / d is the signed distance along Direction from the midpoint to the plane, so the hit must
    // lie within half a length on either side of the middle.
    Intersect = -d * extent <= w && w <= d * extent;
}

void IntersectionTester::VisitSegmentSphere(const Segment& segment, const Sphere& sphere)
{
    // An origin inside the sphere, where b >= 0, is a hit whatever the direction. Otherwise a
    // centre behind the origin (p <= 0) cannot be reached.
    Intersect = false;
    const SPM::V3d m = sphere.Center - segment.Origin;
    const float b = sphere.SquareRadius - m.SquareLength();
    if (b >= 0.0f)
    {
        Intersect = true;
        return;
    }
    const float p = m.Dot(segment.Direction);
    if (p <= 0.0f)
        return;
    // disc is the squared radius minus the squared distance from the centre to the line. A tangent
    // line, where disc is 0, is a miss. Example: centre (5,0,0), radius 1, origin 0, direction +x:
    // b = -24, p = 5, disc = 1, so the entry is at 4 and a Length of 4 or more hits.
    const float disc = b + p * p;
    if (disc <= 0.0f)
        return;
    Intersect = segment.Length >= Segment::kUnboundedLength || p - SPM::Sqrt(disc) <= segment.Length;
}

void IntersectionTester::VisitSegmentAABox(const Segment& segment, const AABox& box)
{
    // The half vector is in world units because Direction is unit length.
    const SPM::V3d halfVector = segment.Direction * (segment.Length * 0.5f);
    Intersect = SegmentCrossesBox(segment.Origin + halfVector - box.GetCenter(), halfVector, box.HalfSize);
}

void IntersectionTester::VisitSegmentOBox(const Segment& segment, const OBox& box)
{
    // Both the midpoint offset and the half vector are rotated into the box frame so that the
    // axis-aligned test applies unchanged.
    const BoxFrame frame(box.Orientation);
    const SPM::V3d halfVector = segment.Direction * (segment.Length * 0.5f);
    Intersect = SegmentCrossesBox(frame.ToBox(segment.Origin + halfVector - box.GetCenter()), frame.ToBox(halfVector),
                                  box.HalfSize);
}

// The segment's parameters inside the cylinder's height and inside its circle must overlap
// within [0, Length]; a segment that is not horizontal is measured along its own direction.
void IntersectionTester::VisitSegmentAACylinder(const Segment& segment, const AACylinder& cylinder)
{
    Intersect = false;
    const SPM::V3d offset = segment.Origin - cylinder.GetCenter();
    const SPM::V3d& d = segment.Direction;
    float low = 0.0f;
    float high = segment.Length;

    // Clip [0, Length] to the span of t between the two cap planes. A horizontal segment is kept
    // or rejected by its height alone.
    if (d.y != 0.0f)
    {
        float t0 = (-cylinder.HalfHeight - offset.y) / d.y;
        float t1 = (cylinder.HalfHeight - offset.y) / d.y;
        if (t0 > t1)
            std::swap(t0, t1);
        low = std::max(low, t0);
        high = std::min(high, t1);
    }
    else if (std::fabs(offset.y) > cylinder.HalfHeight)
        return;

    // The radial quadratic uses only x and z. When a is 0 the segment is vertical, and it is
    // inside for all t or for none, according to the sign of c.
    const float a = d.x * d.x + d.z * d.z;
    const float b = 2.0f * (offset.x * d.x + offset.z * d.z);
    const float c = offset.x * offset.x + offset.z * offset.z - cylinder.Radius * cylinder.Radius;
    if (a > 0.0f)
    {
        float t0, t1;
        if (!QuadraticBelowZero(a, b, c, t0, t1))
            return;
        low = std::max(low, t0);
        high = std::min(high, t1);
    }
    else if (c > 0.0f)
        return;
    Intersect = low <= high;
}

void IntersectionTester::VisitSegmentCapsule(const Segment& segment, const Capsule& capsule)
{
    SPM::V3d onSegment, onAxis;
    // A hit when the closest approach to the capsule axis is within the radius; touching counts.
    Segment::GetClosestPoints(segment, capsule.Segment, onSegment, onAxis);
    Intersect = SPM::V3d::SquareDistance(onSegment, onAxis) <= capsule.Radius * capsule.Radius;
}

void IntersectionTester::VisitSphereSphere(const Sphere& first, const Sphere& second)
{
    const float sum = first.Radius + second.Radius;
    // The 0.0001 added to the squared sum lets spheres that only just miss count as touching.
    Intersect = SPM::V3d::SquareDistance(first.Center, second.Center) <= sum * sum + 0.0001f;
}

void IntersectionTester::VisitSphereAABox(const Sphere& sphere, const AABox& box)
{
    float squareDistance = 0.0f;
    float excess = 0.0f;
    int exceeding = 0;
    // e is how far the centre lies beyond the box face on each axis. When no axis exceeds, the
    // centre is inside and squareDistance stays 0. When exactly one axis exceeds, the distance is
    // that excess itself, which is compared without squaring. Example: half size 1, centre
    // (3,0,0), radius 2: e = 2 on x only, so the spheres touch.
    for (int k = 0; k < 3; ++k)
    {
        const float e =
            std::fabs(Component(sphere.Center, k) - Component(box.GetCenter(), k)) - Component(box.HalfSize, k);
        if (e > 0.0f)
        {
            excess = e;
            squareDistance += e * e;
            ++exceeding;
        }
    }
    Intersect = exceeding == 1 ? excess <= sphere.Radius : squareDistance <= sphere.SquareRadius;
}

void IntersectionTester::VisitSphereOBox(const Sphere& sphere, const OBox& box)
{
    AABox local;
    // The box is rebuilt at the origin with no rotation, and the sphere centre is taken into the
    // box frame; the radius is unchanged by the rotation.
    local.Set(box.GetSize(), SPM::V3d::GetZero());
    const Sphere projected(BoxFrame(box.Orientation).ToBox(sphere.Center - box.GetCenter()), sphere.Radius);
    VisitSphereAABox(projected, local);
}

void IntersectionTester::VisitSphereAACylinder(const Sphere& sphere, const AACylinder& cylinder)
{
    Intersect = false;
    const SPM::V3d& cc = cylinder.GetCenter();
    const float dy = cc.y - sphere.Center.y;
    // Reject when the vertical gap exceeds both half heights together.
    if (std::fabs(dy) > sphere.Radius + cylinder.HalfHeight)
        return;
    const float dx = cc.x - sphere.Center.x;
    const float dz = cc.z - sphere.Center.z;
    // With the sphere centre within the cylinder's height, the nearest part of the cylinder is its
    // side, so the test is purely horizontal and strict.
    if (std::fabs(dy) <= cylinder.HalfHeight)
    {
        const float reach = cylinder.Radius + sphere.Radius;
        Intersect = dx * dx + dz * dz < reach * reach;
        return;
    }
    // Otherwise the nearest cylinder point lies on the nearer cap disc: the sphere's horizontal
    // offset from the axis, clamped to the radius, raised to the cap's height.
    SPM::V2d offset(-dx, -dz);
    if (offset.SquareLength() > cylinder.Radius * cylinder.Radius)
        offset = offset.Normalize() * cylinder.Radius;
    const float capY = sphere.Center.y >= cc.y ? cc.y + cylinder.HalfHeight : cc.y - cylinder.HalfHeight;
    Intersect = sphere.Contains({cc.x + offset.x, capY, cc.z + offset.y});
}

void IntersectionTester::VisitSphereCapsule(const Sphere& sphere, const Capsule& capsule)
{
    // The capsule is its axis segment grown by the radius, so only the closest point on the axis
    // matters.
    const SPM::V3d p = SPM::ClosestPointOnSegment(capsule.Segment.Origin, capsule.Segment.GetEnd(), sphere.Center);
    const float reach = capsule.Radius + sphere.Radius;
    Intersect = SPM::V3d::SquareDistance(p, sphere.Center) <= reach * reach;
}

void IntersectionTester::VisitAABoxAABox(const AABox& first, const AABox& second)
{
    const SPM::V3d& c1 = first.GetCenter();
    const SPM::V3d& c2 = second.GetCenter();
    // Touching faces count as intersecting.
    Intersect = std::fabs(c1.x - c2.x) <= first.HalfSize.x + second.HalfSize.x &&
                std::fabs(c1.y - c2.y) <= first.HalfSize.y + second.HalfSize.y &&
                std::fabs(c1.z - c2.z) <= first.HalfSize.z + second.HalfSize.z;
}

void IntersectionTester::VisitAABoxOBox(const AABox& first, const OBox& second)
{
    VisitOBoxOBox(MakeOBox(first), second);
}

void IntersectionTester::VisitOBoxOBox(const OBox& first, const OBox& second)
{
    Intersect = false;
    const SPM::Mtx3& a = first.Orientation;
    const SPM::Mtx3& b = second.Orientation;
    const SPM::V3d& ha = first.HalfSize;
    const SPM::V3d& hb = second.HalfSize;
    // The bounding sphere centres are the box centres.
    const SPM::V3d offset = second.BoundingSphere.Center - first.BoundingSphere.Center;
    // A projection gap must exceed 0.0001 to separate, so nearly touching boxes, including those
    // whose parallel edges make the cross axes degenerate, count as intersecting.
    auto separated = [](float ra, float rb, float distance) { return ra + rb < std::fabs(distance) - 0.0001f; };

    // The whole rotation at once, written out: straight-line code schedules better than rows
    // computed between the tests.
    const float t0 = a.right.Dot(offset);
    // t holds the offset in A's axes, r is the rotation of B into A, and q holds its absolute
    // values for the projected radii.
    const float t1 = a.up.Dot(offset);
    const float t2 = a.at.Dot(offset);
    const float r00 = a.right.Dot(b.right), r01 = a.right.Dot(b.up), r02 = a.right.Dot(b.at);
    const float r10 = a.up.Dot(b.right), r11 = a.up.Dot(b.up), r12 = a.up.Dot(b.at);
    const float r20 = a.at.Dot(b.right), r21 = a.at.Dot(b.up), r22 = a.at.Dot(b.at);
    const float q00 = std::fabs(r00), q01 = std::fabs(r01), q02 = std::fabs(r02);
    const float q10 = std::fabs(r10), q11 = std::fabs(r11), q12 = std::fabs(r12);
    const float q20 = std::fabs(r20), q21 = std::fabs(r21), q22 = std::fabs(r22);

    if (separated(ha.x, hb.x * q00 + hb.y * q01 + hb.z * q02, t0) ||
        separated(ha.y, hb.x * q10 + hb.y * q11 + hb.z * q12, t1) ||
        separated(ha.z, hb.x * q20 + hb.y * q21 + hb.z * q22, t2))
        return;
    // On B's axes, the offset's projection is sum_i t_i r_ij, which comes from the same t without
    // a second rotation.
    if (separated(ha.x * q00 + ha.y * q10 + ha.z * q20, hb.x, t0 * r00 + t1 * r10 + t2 * r20) ||
        separated(ha.x * q01 + ha.y * q11 + ha.z * q21, hb.y, t0 * r01 + t1 * r11 + t2 * r21) ||
        separated(ha.x * q02 + ha.y * q12 + ha.z * q22, hb.z, t0 * r02 + t1 * r12 + t2 * r22))
        return;
    // The nine edge axes a_i x b_j, i major.
    if (separated(ha.y * q20 + ha.z * q10, hb.y * q02 + hb.z * q01, t2 * r10 - t1 * r20) ||
        separated(ha.y * q21 + ha.z * q11, hb.z * q00 + hb.x * q02, t2 * r11 - t1 * r21) ||
        separated(ha.y * q22 + ha.z * q12, hb.x * q01 + hb.y * q00, t2 * r12 - t1 * r22) ||
        separated(ha.z * q00 + ha.x * q20, hb.y * q12 + hb.z * q11, t0 * r20 - t2 * r00) ||
        separated(ha.z * q01 + ha.x * q21, hb.z * q10 + hb.x * q12, t0 * r21 - t2 * r01) ||
        separated(ha.z * q02 + ha.x * q22, hb.x * q11 + hb.y * q10, t0 * r22 - t2 * r02) ||
        separated(ha.x * q10 + ha.y * q00, hb.y * q22 + hb.z * q21, t1 * r00 - t0 * r10) ||
        separated(ha.x * q11 + ha.y * q01, hb.z * q20 + hb.x * q22, t1 * r01 - t0 * r11) ||
        separated(ha.x * q12 + ha.y * q02, hb.x * q21 + hb.y * q20, t1 * r02 - t0 * r12))
        return;
    // No axis among the fifteen separates the boxes.
    Intersect = true;
}

void IntersectionTester::VisitAABoxAACylinder(const AABox& box, const AACylinder& cylinder)
{
    Intersect = false;
    const SPM::V3d& cc = cylinder.GetCenter();
    const SPM::V3d& cb = box.GetCenter();
    const SPM::V3d d = cc - cb;
    const SPM::V3d& h = box.HalfSize;
    // A coarse rejection compares the cylinder's bounding box with the box.
    if (std::fabs(d.x) > h.x + cylinder.Radius || std::fabs(d.z) > h.z + cylinder.Radius ||
        std::fabs(d.y) > h.y + cylinder.HalfHeight)
        return;
    // q is the point of the box's xz footprint nearest the cylinder axis: the axis coordinate
    // itself when it is within the box's extent, else the nearer face. An axis inside the
    // footprint gives a distance of 0.
    const float qx = std::fabs(d.x) <= h.x ? cc.x : cb.x + (d.x > 0.0f ? h.x : -h.x);
    const float qz = std::fabs(d.z) <= h.z ? cc.z : cb.z + (d.z > 0.0f ? h.z : -h.z);
    Intersect = (cc.x - qx) * (cc.x - qx) + (cc.z - qz) * (cc.z - qz) < cylinder.Radius * cylinder.Radius;
}

void IntersectionTester::VisitAACylinderAACylinder(const AACylinder& first, const AACylinder& second)
{
    Intersect = false;
    const SPM::V3d d = first.GetCenter() - second.GetCenter();
    // Height intervals must overlap, then the circles must overlap strictly in xz.
    if (std::fabs(d.y) > first.HalfHeight + second.HalfHeight)
        return;
    const float reach = first.Radius + second.Radius;
    Intersect = d.x * d.x + d.z * d.z < reach * reach;
}

// The squared distance along the segment to the box is convex and piecewise quadratic
// in t; its pieces change where a coordinate crosses a face plane, so the exact minimum
// is the best of the minima of the pieces.
void ComputeSegmentOBoxClosestPoints(const OBox& box, const Segment& segment, SPM::V3d& segmentPoint,
                                     SPM::V3d& boxPoint)
{
    const BoxFrame frame(box.Orientation);
    const SPM::V3d o = frame.ToBox(segment.Origin - box.GetCenter());
    // v is the whole segment vector in the box frame, so t runs over [0, 1] rather than over
    // lengths.
    const SPM::V3d v = frame.ToBox(segment.Direction * segment.Length);
    const SPM::V3d& h = box.HalfSize;

    // 0, then the face crossings in order, then 1 at the end.
    float breaks[8] = {0.0f};
    int count = 1;
    for (int k = 0; k < 3; ++k)
    {
        const float vk = Component(v, k);
        // A zero component never crosses that axis's planes. Crossings at exactly 0 or 1 add
        // nothing, since both ends are already breaks.
        if (vk == 0.0f)
            continue;
        for (const float face : {-Component(h, k), Component(h, k)})
        {
            const float t = (face - Component(o, k)) / vk;
            if (!(t > 0.0f && t < 1.0f))
                continue;
            // Kept sorted as they come: at most six.
            int i = count++;
            // Insertion sort after breaks[0], which stays 0. With six crossings at most plus the
            // two ends, the eight slots are enough.
            for (; i > 1 && breaks[i - 1] > t; --i)
                breaks[i] = breaks[i - 1];
            breaks[i] = t;
        }
    }

    auto squareDistance = [&](float t)
    {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            const float outside = std::fabs(Component(o, k) + Component(v, k) * t) - Component(h, k);
            if (outside > 0.0f)
                sum += outside * outside;
        }
        return sum;
    };

    // The end break closes the last piece.
    breaks[count++] = 1.0f;

    float bestT = 0.0f;
    float best = squareDistance(0.0f);
    for (int i = 0; i + 1 < count; ++i)
    {
        const float low = breaks[i];
        const float high = breaks[i + 1];
        const float middle = 0.5f * (low + high);
        // The midpoint fixes which axes are outside and past which face for the whole piece. On
        // that piece the squared distance is sum (o_k + v_k t - face)^2, which is least at t = -b
        // / a, clamped into the piece. When a is 0 the distance is constant there, and low is
        // taken.
        float a = 0.0f;
        float b = 0.0f;
        for (int k = 0; k < 3; ++k)
        {
            const float x = Component(o, k) + Component(v, k) * middle;
            if (std::fabs(x) <= Component(h, k))
                continue;
            const float face = x > 0.0f ? Component(h, k) : -Component(h, k);
            a += Component(v, k) * Component(v, k);
            b += Component(v, k) * (Component(o, k) - face);
        }
        // Example: h = (1,1,1), o = (-3,2,0), v = (6,0,0). Breaks are 0, 1/3, 2/3, 1. On the first
        // piece x is outside past -1, a = 36 and b = -12, giving t = 1/3, clamped, where the
        // squared distance is 1 from y. That beats 5 at t = 0.
        const float t = a > 0.0f ? SPM::Clamp(-b / a, low, high) : low;
        const float candidate = squareDistance(t);
        if (candidate < best)
        {
            best = candidate;
            bestT = t;
        }
    }
    // The end t = 1 is tried separately, since each candidate above is strictly better only when
    // it improves on earlier ones.
    if (squareDistance(1.0f) < best)
        bestT = 1.0f;

    const SPM::V3d local = o + v * bestT;
    // The box point is the segment point clamped into the box, then taken back to world space.
    const SPM::V3d clamped(SPM::Clamp(local.x, -h.x, h.x), SPM::Clamp(local.y, -h.y, h.y),
                           SPM::Clamp(local.z, -h.z, h.z));
    segmentPoint = segment.Origin + segment.Direction * (segment.Length * bestT);
    boxPoint = box.GetCenter() + frame.ToWorld(clamped);
}
} // namespace CLN
