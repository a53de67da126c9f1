/*
 * Finds where 2D segments cross segments, circles and rectangles, and whether two circles overlap.
 * Each visit resets PointCount; segment visits set only positions, at most two, at fractions t of
 * the segment's full vector, while the circle pair also sets a normal and a depth. The
 * axis-aligned rectangle is tested edge by edge through a second calculator; the oriented one is
 * clipped in its own frame.
 */
#include "math/CLN/IntersectionCalculator2D.h"

#include <algorithm>
#include <cmath>

namespace CLN
{
namespace
{
// Squared cross products under this share of the squared lengths count as parallel.
constexpr float kParallel = 1e-10f;

SPM::V2d Vector(const Segment2D& segment)
{
    return segment.Direction * segment.Length;
}
} // namespace

void Segment2D::Set(const SPM::V2d& from, const SPM::V2d& to)
{
    Origin = from;
    Direction = to - from;
    const float s = Direction.SquareLength();
    // s times its inverse square root is the length.
    Length = s * SPM::InvSqrt(s);
    Direction.Normalize();
}

void AARect::GetCorners(SPM::V2d (&corners)[4]) const
{
    // Consecutive corners share an edge, so pairing each corner with the one before gives every
    // edge once.
    corners[0] = {Max.x, Max.y};
    corners[1] = {Max.x, Min.y};
    corners[2] = {Min.x, Min.y};
    corners[3] = {Min.x, Max.y};
}

void IntersectionCalculator2D::AddPoint(const Segment2D& segment, float t)
{
    Contacts[PointCount++].Position = segment.Origin + Vector(segment) * t;
}

void IntersectionCalculator2D::VisitSegment2DSegment2D(const Segment2D& first, const Segment2D& second)
{
    PointCount = 0;
    const SPM::V2d v0 = Vector(first);
    const SPM::V2d v1 = Vector(second);
    const SPM::V2d e = second.Origin - first.Origin;
    const float k = v0.Cross(v1);
    const float length0 = v0.SquareLength();
    // Not parallel when the squared sine of the angle exceeds kParallel; s and u are the fractions
    // along first and second where the lines meet, and both must lie in 0..1.
    if (k * k > kParallel * length0 * v1.SquareLength())
    {
        const float s = e.Cross(v1) / k;
        const float u = e.Cross(v0) / k;
        if (s >= 0.0f && s <= 1.0f && u >= 0.0f && u <= 1.0f)
            AddPoint(first, s);
        return;
    }
    const float apart = e.Cross(v0);
    // Parallel but off the line, or a first segment of zero length: no point.
    if (apart * apart > kParallel * length0 * e.SquareLength() || length0 == 0.0f)
        return;
    // a and b are second's ends projected on v0, scaled by length0, so a / length0 is a fraction
    // of first. Example: first (0,0)-(2,0), second (1,0)-(3,0): length0 4, a 2, b 6, points at 0.5
    // and 1, that is (1,0) and (2,0).
    float a = e.Dot(v0);
    float b = (e + v1).Dot(v0);
    if (a > b)
        std::swap(a, b);
    if (b < 0.0f || a > length0)
        return;
    // Touching only at an end gives a single point.
    if (b == 0.0f)
        return AddPoint(first, 0.0f);
    if (a == length0)
        return AddPoint(first, 1.0f);
    AddPoint(first, std::max(a, 0.0f) / length0);
    AddPoint(first, std::min(b, length0) / length0);
}

void IntersectionCalculator2D::VisitSegment2DCircle(const Segment2D& segment, const Circle& circle)
{
    PointCount = 0;
    const SPM::V2d v = Vector(segment);
    const SPM::V2d w = segment.Origin - circle.Center;
    const float a = v.SquareLength();
    const float b = v.Dot(w);
    const float c = w.SquareLength() - circle.SquareRadius;
    // The quadratic is a t² + 2b t + c = 0 in the fraction t, so b² - ac is a quarter of its
    // discriminant.
    const float disc = b * b - a * c;
    if (disc < 0.0f || a == 0.0f)
        return;
    if (disc == 0.0f)
    {
        const float t = -b / a;
        if (t >= 0.0f && t <= 1.0f)
            AddPoint(segment, t);
        return;
    }
    const float root = std::sqrt(disc);
    const float t0 = (-b - root) / a;
    const float t1 = (root - b) / a;
    // Both crossings before 0 or after 1 give none; a segment wholly inside also gives none, and
    // an origin inside gives only the exit.
    if (t1 < 0.0f || t0 > 1.0f)
        return;
    if (t0 >= 0.0f)
        AddPoint(segment, t0);
    if (t1 <= 1.0f)
        AddPoint(segment, t1);
}

void IntersectionCalculator2D::VisitSegment2DAARect(const Segment2D& segment, const AARect& rect)
{
    PointCount = 0;
    SPM::V2d corners[4];
    rect.GetCorners(corners);
    for (int i = 0; i < 4 && PointCount < 2; ++i)
    {
        Segment2D edge;
        edge.Set(corners[(i + 3) % 4], corners[i]);
        // A fresh calculator per edge, so its count starts at zero; points are copied until two
        // are held.
        IntersectionCalculator2D onEdge;
        onEdge.VisitSegment2DSegment2D(segment, edge);
        for (std::uint32_t n = 0; n < onEdge.PointCount && PointCount < 2; ++n)
            Contacts[PointCount++].Position = onEdge.Contacts[n].Position;
    }
}

void IntersectionCalculator2D::VisitSegment2DORect(const Segment2D& segment, const ORect& rect)
{
    PointCount = 0;
    const SPM::V2d offset = segment.Origin - rect.Center;
    const SPM::V2d vector = Vector(segment);
    const SPM::V2d o(offset.Dot(rect.Orientation[0]), offset.Dot(rect.Orientation[1]));
    const SPM::V2d v(vector.Dot(rect.Orientation[0]), vector.Dot(rect.Orientation[1]));
    const SPM::V2d& h = rect.HalfSize;
    // Each pair {p, q} is one side in the rectangle's frame, the segment being on its inner side
    // where p t >= q.
    const float sides[4][2] = {{v.x, -o.x - h.x}, {-v.x, o.x - h.x}, {v.y, -o.y - h.y}, {-v.y, o.y - h.y}};
    float t0 = 0.0f;
    float t1 = 1.0f;
    for (const auto& side : sides)
    {
        const float p = side[0];
        const float q = side[1];
        // Comparing q with p t0 and p t1 decides before dividing; p > 0 raises the entry t0, p < 0
        // lowers the exit t1, and p = 0 with q > 0 runs parallel outside.
        if (p > 0.0f)
        {
            if (q > p * t1)
                return;
            if (q > p * t0)
                t0 = q / p;
        }
        else if (p < 0.0f)
        {
            if (p * t0 < q)
                return;
            if (q > p * t1)
                t1 = q / p;
        }
        else if (q > 0.0f)
            return;
    }
    // Only crossings strictly inside the segment count. Example: half size (1,1), identity axes,
    // segment (-2,0)-(0,0): side {2, 1} sets t0 to 0.5, giving (-1,0).
    if (t0 > 0.0f)
        AddPoint(segment, t0);
    if (t1 < 1.0f)
        AddPoint(segment, t1);
}

void IntersectionCalculator2D::VisitCircleCircle(const Circle& first, const Circle& second)
{
    PointCount = 0;
    const SPM::V2d d = first.Center - second.Center;
    const float squareDistance = d.SquareLength();
    const float sum = first.Radius + second.Radius;
    if (sum * sum < squareDistance)
        return;
    Contact2D& contact = Contacts[PointCount++];
    // Coincident centres give no direction, so a fixed normal along x is used.
    if (squareDistance < 0.00001f)
    {
        contact.Position = first.Center;
        contact.Normal = {1.0f, 0.0f};
        contact.Depth = sum * 1.001f;
        return;
    }
    const float distance = std::sqrt(squareDistance);
    contact.Normal = d * (1.0f / distance);
    // The normal runs from second to first; the position lies midway between the facing rims.
    contact.Position = first.Center + contact.Normal * ((second.Radius - first.Radius - distance) * 0.5f);
    contact.Depth = (sum - distance) * 1.001f;
}
} // namespace CLN
