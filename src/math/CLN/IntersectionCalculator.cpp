/*
 * Works out contacts for pairs of shapes through the pair visitor: each visit empties Contacts and
 * appends what it finds through Add as a position, a normal and a depth. Segment visits report
 * where the segment enters a shape, or leaves it when it starts inside, with the distance along
 * the segment as depth and the normal against the crossing. Solid pairs report a point between the
 * two surfaces, a normal from the second shape towards the first and the overlap. Axis-aligned
 * boxes are turned into oriented boxes, capsules are reduced to spheres at their nearest axis
 * points, and box pairs go to ComputeBoxBoxContacts.
 */
#include "math/CLN/IntersectionCalculator.h"

#include "math/CLN/BoxBoxContacts.h"
#include "math/CLN/BoxFrame.h"
#include "math/CLN/IntersectionTester.h"
#include "math/SPM/V2d.h"

#include <cmath>

namespace CLN
{
namespace
{
const SPM::V3d kUnitX(1.0f, 0.0f, 0.0f);
} // namespace

bool ComputeIntersection(const GeometricObject_ABC& a, const GeometricObject_ABC& b, Contact& contact)
{
    static IntersectionCalculator calculator;
    a.Accept(calculator, b);
    if (calculator.Contacts.empty())
        return false;
    // Only the first contact is returned; for a box pair the others stay in the list.
    contact = calculator.Contacts.front();
    return true;
}

void IntersectionCalculator::Add(const SPM::V3d& position, const SPM::V3d& normal, float depth)
{
    Contacts.push_back({position, normal, depth});
}

void IntersectionCalculator::UnknownPair()
{
    Contacts.clear();
}

void IntersectionCalculator::ReverseResult()
{
    for (Contact& contact : Contacts)
        contact.Normal = -contact.Normal;
}

void IntersectionCalculator::VisitSegmentTriangle(const Segment& segment, const Triangle& triangle)
{
    Contacts.clear();
    IntersectionTester tester;
    tester.VisitSegmentTriangle(segment, triangle);
    if (!tester.Intersect)
        return;
    // Unnormalised face normal from the winding V0, V1, V2; its side is not chosen against the
    // segment.
    const SPM::V3d n = (triangle.V1 - triangle.V0).Cross(triangle.V2 - triangle.V0);
    const SPM::V3d s = segment.GetMiddle() - triangle.V0;
    const float dot = segment.Direction.Dot(n);
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    // From the middle the plane (s + D u)·n = 0 is crossed at u = -s·n / D·n, written as -sign s·n
    // / |D·n|; half the length is added so t counts from the origin, and t is also the depth.
    const float t = segment.Length * 0.5f + (-sign * s.Dot(n)) / std::fabs(dot);
    Add(segment.Origin + segment.Direction * t, n.GetNormalized(), t);
}

void IntersectionCalculator::VisitSegmentSphere(const Segment& segment, const Sphere& sphere)
{
    SegmentSphere(segment, sphere, false);
}

void IntersectionCalculator::SegmentSphere(const Segment& segment, const Sphere& sphere, bool leaving)
{
    Contacts.clear();
    const SPM::V3d m = segment.Origin - sphere.Center;
    const float b = m.Dot(segment.Direction);
    const float k = m.SquareLength() - sphere.Radius * sphere.Radius;
    // The quadratic is taken with a leading coefficient of one, so b² - k is a quarter of its
    // discriminant; k below zero means the origin is inside the sphere.
    const float disc = b * b - k;
    if (disc < 0.0f)
        return;
    const float root = SPM::Sqrt(disc);
    float t = -b - root;
    // The entry is kept only ahead of the origin and when not leaving. Example: origin (0,0,-5),
    // direction (0,0,1), unit sphere at zero: b = -5, k = 24, root 1, t = 4, contact (0,0,-1) with
    // normal (0,0,-1).
    if (leaving || t < 0.0f)
        t = root - b;
    if (t < 0.0f || t > segment.Length)
        return;
    const SPM::V3d position = segment.Origin + segment.Direction * t;
    SPM::V3d normal = position - sphere.Center;
    // The outward normal is turned inward for an exit, so in both cases it points back against the
    // way the segment crosses the surface.
    if (leaving || k < 0.0f)
        normal = -normal;
    Add(position, normal.Normalize(), t);
}

void IntersectionCalculator::SegmentBox(const Segment& segment, const SPM::V3d& center, const SPM::Mtx3& axes,
                                        const SPM::V3d& halfSize)
{
    Contacts.clear();
    const BoxFrame frame(axes);
    SPM::V3d o = frame.ToBox(segment.Origin - center);
    SPM::V3d d = frame.ToBox(segment.Direction);
    if (d == SPM::V3d::GetZero())
        return;
    float faceSign[3];
    for (int k = 0; k < 3; ++k)
    {
        const float ok = Component(o, k);
        const float dk = Component(d, k);
        const float hk = Component(halfSize, k);
        // Outside a slab and not moving towards it, parallel included, the segment cannot reach
        // the box.
        if ((ok < -hk && dk <= 0.0f) || (ok > hk && dk >= 0.0f))
            return;
        faceSign[k] = -1.0f;
        // Mirroring the axes with a negative component makes every direction component zero or
        // more, so entry is always at -h and exit at +h; faceSign turns the normal back to the
        // real face, against the motion along that axis.
        if (dk < 0.0f)
        {
            Component(o, k) = -ok;
            Component(d, k) = -dk;
            faceSign[k] = 1.0f;
        }
    }
    // tNear becomes the latest entry and tFar the earliest exit over the axes the segment moves
    // along; axes with a zero component were settled above.
    float tNear = -3.4028235e38f;
    float tFar = 3.4028235e38f;
    int nearAxis = 0;
    int farAxis = 0;
    for (int k = 0; k < 3; ++k)
    {
        const float dk = Component(d, k);
        if (dk == 0.0f)
            continue;
        const float t0 = (-Component(halfSize, k) - Component(o, k)) / dk;
        const float t1 = (Component(halfSize, k) - Component(o, k)) / dk;
        if (t0 > tNear)
        {
            tNear = t0;
            nearAxis = k;
        }
        if (t1 < tFar)
        {
            tFar = t1;
            farAxis = k;
        }
    }
    if (tNear > tFar)
        return;
    // An entry at or after the origin is reported; otherwise the origin is inside and the exit is.
    const bool outside = tNear >= 0.0f;
    const float t = outside ? tNear : tFar;
    const int axis = outside ? nearAxis : farAxis;
    if (t < 0.0f || t > segment.Length)
        return;
    Add(segment.Origin + segment.Direction * t, frame.Axis(axis) * faceSign[axis], t);
}

void IntersectionCalculator::VisitSegmentAABox(const Segment& segment, const AABox& box)
{
    SegmentBox(segment, box.GetCenter(), SPM::Mtx3::GetIdentity(), box.HalfSize);
}

void IntersectionCalculator::VisitSegmentOBox(const Segment& segment, const OBox& box)
{
    SegmentBox(segment, box.GetCenter(), box.Orientation, box.HalfSize);
}

void IntersectionCalculator::VisitSegmentCapsule(const Segment& segment, const Capsule& capsule)
{
    Contacts.clear();
    const SPM::V3d& c = capsule.GetCenter();
    const SPM::V3d& axis = capsule.Segment.Direction;
    const float e = capsule.Segment.Length * 0.5f;
    const float squareRadius = capsule.Radius * capsule.Radius;
    const SPM::V3d m = segment.Origin - c;
    // p is where the origin projects on the axis and mPerp its offset from the axis, negated,
    // which leaves the products below unchanged; cTerm below zero means the origin is inside the
    // infinite cylinder round the axis.
    const float p = m.Dot(axis);
    const SPM::V3d mPerp = axis * p - m;
    const float cTerm = mPerp.SquareLength() - squareRadius;
    auto capSign = [](float s) { return s < 0.0f ? -1.0f : 1.0f; };
    bool inside = false;
    // From inside the capsule the segment leaves through the cap's sphere, even when it starts
    // outside that sphere.
    auto hitCap = [&](float sign) { SegmentSphere(segment, Sphere(c + axis * (sign * e), capsule.Radius), inside); };

    if (cTerm < 0.0f)
    {
        const float s = SPM::Clamp(p, -e, e);
        // Inside that cylinder yet farther than the radius from the axis segment puts the origin
        // beyond one end, so only that end's cap can be met, entering it.
        if (SPM::V3d::SquareDistance(segment.Origin, c + axis * s) >= squareRadius)
            return hitCap(capSign(s));
        inside = true;
    }
    const float q = segment.Direction.Dot(axis);
    const SPM::V3d vPerp = axis * q - segment.Direction;
    // The side is crossed where a t² + b t + cTerm = 0; a is zero for a segment along the axis.
    const float a = vPerp.SquareLength();
    const float b = 2.0f * vPerp.Dot(mPerp);
    const float disc = b * b - 4.0f * a * cTerm;
    // A segment along the axis never crosses the side: like a miss of the side, it meets a cap
    // only from inside.
    if (disc < 0.0f || !(a > 0.0f))
    {
        if (inside)
            hitCap(capSign(q));
        return;
    }
    const float root = SPM::Sqrt(disc);
    float t = (-b - root) / (2.0f * a);
    // From outside the smaller root is the entry; from inside it lies behind the origin and the
    // larger root is the exit.
    if (t < 0.0f)
        t = (root - b) / (2.0f * a);
    if (t < 0.0f)
        return;
    const SPM::V3d position = segment.Origin + segment.Direction * t;
    const float s = (position - c).Dot(axis);
    // Past a cap the cap decides, and measures the length itself: a segment from inside can leave
    // through a cap well before it would leave the side.
    if (s < -e || s > e)
        return hitCap(capSign(s));
    if (t > segment.Length)
        return;
    SPM::V3d normal = (position - (c + axis * s)).Normalize();
    if (inside)
        normal = -normal;
    Add(position, normal, t);
}

void IntersectionCalculator::VisitSphereSphere(const Sphere& first, const Sphere& second)
{
    Contacts.clear();
    const float squareDistance = SPM::V3d::SquareDistance(first.Center, second.Center);
    const float sum = first.Radius + second.Radius;
    // The 0.0001 lets spheres just apart still count as touching, so the depth can be slightly
    // negative.
    if (sum * sum + 0.0001f < squareDistance)
        return;
    // Coincident centres give no direction, so a fixed one is used with the sum of the radii as
    // depth.
    if (squareDistance <= 0.0001f)
        return Add(first.Center, kUnitX, sum);
    const float distance = SPM::Sqrt(squareDistance);
    const SPM::V3d normal = (first.Center - second.Center).Normalize();
    // Midway between the facing surface points c1 - n r1 and c2 + n r2. Example: radii 1 and 2,
    // first at (2,0,0), second at zero: n = (1,0,0), position (1.5,0,0), depth 1.
    Add(first.Center + normal * ((second.Radius - first.Radius - distance) * 0.5f), normal, sum - distance);
}

void IntersectionCalculator::SphereBox(const Sphere& sphere, const SPM::V3d& center, const SPM::Mtx3& axes,
                                       const SPM::V3d& halfSize)
{
    Contacts.clear();
    const BoxFrame frame(axes);
    const SPM::V3d d = frame.ToBox(sphere.Center - center);
    const SPM::V3d q(SPM::Clamp(d.x, -halfSize.x, halfSize.x), SPM::Clamp(d.y, -halfSize.y, halfSize.y),
                     SPM::Clamp(d.z, -halfSize.z, halfSize.z));
    // An unchanged clamp means the centre is inside the box, pushed out through the nearest face
    // by radius plus the room to it. Example: half size (1,1,1), centre (0.8,0,0) in the box
    // frame: room 0.2 on x, normal +x, depth radius + 0.2; ties keep the lower axis and a zero
    // coordinate takes the negative face.
    if (q == d)
    {
        int axis = 0;
        float least = 3.4028235e38f;
        for (int k = 0; k < 3; ++k)
        {
            const float room = Component(halfSize, k) - std::fabs(Component(d, k));
            if (room < least)
            {
                least = room;
                axis = k;
            }
        }
        const float sign = Component(d, axis) > 0.0f ? 1.0f : -1.0f;
        return Add(sphere.Center, frame.Axis(axis) * sign, sphere.Radius + least);
    }
    // Outside, q is the closest box point and the normal runs from it to the sphere's centre.
    const SPM::V3d v = frame.ToWorld(d - q);
    const float distance = v.Length();
    if (sphere.Radius - distance < 0.0f)
        return;
    Add(center + frame.ToWorld(q), v.GetNormalized(), sphere.Radius - distance);
}

void IntersectionCalculator::VisitSphereAABox(const Sphere& sphere, const AABox& box)
{
    SphereBox(sphere, box.GetCenter(), SPM::Mtx3::GetIdentity(), box.HalfSize);
}

void IntersectionCalculator::VisitSphereOBox(const Sphere& sphere, const OBox& box)
{
    SphereBox(sphere, box.GetCenter(), box.Orientation, box.HalfSize);
}

void IntersectionCalculator::VisitSphereAACylinder(const Sphere& sphere, const AACylinder& cylinder)
{
    Contacts.clear();
    const SPM::V3d& cc = cylinder.GetCenter();
    const SPM::V3d& cs = sphere.Center;
    const float dy = cc.y - cs.y;
    const float r = sphere.Radius;
    const float R = cylinder.Radius;
    // The cylinder stands along y, its radius in x and z.
    if (std::fabs(dy) > cylinder.HalfHeight + r)
        return;
    // With the centre's height inside the cylinder's span the side decides by horizontal distance,
    // while the normal is the full direction between the centres.
    if (std::fabs(dy) <= cylinder.HalfHeight)
    {
        const float dx = cc.x - cs.x;
        const float dz = cc.z - cs.z;
        const float f = (r + R) * (r + R) - (dx * dx + dz * dz);
        if (f < 0.0f)
            return;
        const SPM::V3d normal = (cs - cc).Normalize();
        const float root = SPM::Sqrt(f);
        return Add(cc + normal * (R * ((r + R) - root) / (r + R)), normal, root);
    }
    SPM::V2d offset(cs.x - cc.x, cs.z - cc.z);
    // Otherwise the point of the nearer cap's disc closest to the centre: the horizontal offset
    // clamped to the radius, at that cap's height.
    if (offset.SquareLength() > R * R)
        offset = offset.Normalize() * R;
    const SPM::V3d cap(cc.x + offset.x, cs.y >= cc.y ? cc.y + cylinder.HalfHeight : cc.y - cylinder.HalfHeight,
                       cc.z + offset.y);
    if (!sphere.Contains(cap))
        return;
    const SPM::V3d v = cc - cap;
    const float length = v.Length();
    // How far the sphere reaches past the cap point, from the sphere's own centre.
    const float depth = r - (cs - cap).Length();
    if (length == 0.0f || depth < 0.0f)
        return;
    const SPM::V3d normal = v * (1.0f / length);
    Add(cap + normal * (depth / (r + R)), normal, depth);
}

void IntersectionCalculator::VisitSphereCapsule(const Sphere& sphere, const Capsule& capsule)
{
    const SPM::V3d& c = capsule.GetCenter();
    const SPM::V3d& axis = capsule.Segment.Direction;
    const float e = capsule.Segment.Length * 0.5f;
    // The axis point nearest the sphere's centre stands in for the capsule; VisitSphereSphere
    // empties the list itself.
    const SPM::V3d p = c + axis * SPM::Clamp((sphere.Center - c).Dot(axis), -e, e);
    VisitSphereSphere(sphere, Sphere(p, capsule.Radius));
}

void IntersectionCalculator::VisitAABoxAABox(const AABox& first, const AABox& second)
{
    VisitOBoxOBox(MakeOBox(first), MakeOBox(second));
}

void IntersectionCalculator::VisitAABoxOBox(const AABox& first, const OBox& second)
{
    VisitOBoxOBox(MakeOBox(first), second);
}

void IntersectionCalculator::VisitAABoxCapsule(const AABox& box, const Capsule& capsule)
{
    VisitOBoxCapsule(MakeOBox(box), capsule);
}

void IntersectionCalculator::VisitOBoxOBox(const OBox& first, const OBox& second)
{
    Contacts.clear();
    ComputeBoxBoxContacts(first, second, Contacts);
}

void IntersectionCalculator::VisitOBoxCapsule(const OBox& box, const Capsule& capsule)
{
    Contacts.clear();
    SPM::V3d onAxis, onBox;
    ComputeSegmentOBoxClosestPoints(box, capsule.Segment, onAxis, onBox);
    const float squareDistance = SPM::V3d::SquareDistance(onAxis, onBox);
    if (squareDistance > capsule.Radius * capsule.Radius)
        return;
    // An axis point touching or inside the box gives no direction, so a fixed one is used with the
    // radius as depth.
    if (squareDistance <= 0.0f)
        return Add(onAxis, -kUnitX, capsule.Radius);
    const float distance = std::sqrt(squareDistance);
    const SPM::V3d normal = (onBox - onAxis) * (1.0f / distance);
    // Midway between the box point, at distance along n, and the capsule's surface, at the radius
    // along n.
    Add(onAxis + normal * ((distance + capsule.Radius) * 0.5f), normal, capsule.Radius - distance);
}
void IntersectionCalculator::VisitAACylinderAACylinder(const AACylinder& first, const AACylinder& second)
{
    Contacts.clear();
    const SPM::V3d& c1 = first.GetCenter();
    const SPM::V3d& c2 = second.GetCenter();
    const SPM::V3d d = c1 - c2;
    const float heights = first.HalfHeight + second.HalfHeight;
    if (std::fabs(d.y) > heights)
        return;
    const float l = SPM::Sqrt(d.x * d.x + d.z * d.z);
    const float radii = first.Radius + second.Radius;
    if (l > radii)
        return;
    const float penetration = radii - l;
    const float middleX = (c1.x + c2.x) * 0.5f;
    const float middleZ = (c1.z + c2.z) * 0.5f;
    // A vertical overlap smaller than the horizontal one puts the contact on a top or bottom; with
    // d.y <= 0 the first is lower, so the point sits half the overlap below its top, at the
    // centres' horizontal midpoint, with normal -y and half the overlap as depth.
    if (d.y <= 0.0f)
    {
        const float v = d.y + heights;
        if (v < penetration)
            return Add({middleX, c1.y + first.HalfHeight - v * 0.5f, middleZ}, {0.0f, -1.0f, 0.0f}, v * 0.5f);
    }
    else
    {
        const float v = heights - d.y;
        if (v < penetration)
            return Add({middleX, c1.y - first.HalfHeight + v * 0.5f, middleZ}, {0.0f, 1.0f, 0.0f}, v * 0.5f);
    }
    // Coaxial cylinders have no horizontal direction of their own: any unit one will do.
    const SPM::V3d normal = l > 0.0f ? SPM::V3d(d.x / l, 0.0f, d.z / l) : kUnitX;
    // Midway through the horizontal overlap, between c1 - n r1 and c2 + n r2. Example: radii 1 and
    // 1, centres 1.5 apart: penetration 0.5, position c1 - 0.75n, depth 0.25.
    Add(c1 + normal * (penetration * 0.5f - first.Radius), normal, penetration * 0.5f);
}

void IntersectionCalculator::VisitCapsuleCapsule(const Capsule& first, const Capsule& second)
{
    const SPM::V3d& c1 = first.GetCenter();
    const SPM::V3d& c2 = second.GetCenter();
    const SPM::V3d& a1 = first.Segment.Direction;
    SPM::V3d a2 = second.Segment.Direction;
    const float e1 = first.Segment.Length * 0.5f;
    const float e2 = second.Segment.Length * 0.5f;
    const float k = a1.Dot(a2);
    // Near-parallel axes have many closest pairs; when their extents along a1 overlap, the middle
    // of the overlap is used.
    if (1.0f - k * k < 0.00001f)
    {
        if (k < 0.0f)
            a2 = -a2;
        // With a2 turned to run with a1, the point c2 + a2 u lies at s = u - delta along the first
        // axis, so low..high is where [-e1, e1] meets [-e2 - delta, e2 - delta]. Example: e1 = e2
        // = 1, delta 0.5: low -1, high 0.5, s -0.25.
        const float delta = (c1 - c2).Dot(a1);
        const float low = std::max(-e1, -e2 - delta);
        const float high = std::min(e1, e2 - delta);
        if (low <= high)
        {
            const float s = (low + high) * 0.5f;
            return VisitSphereSphere(Sphere(c1 + a1 * s, first.Radius), Sphere(c2 + a2 * (s + delta), second.Radius));
        }
    }
    // Otherwise, parallel axes without overlap included, the closest points of the two axis
    // segments decide.
    Segment axis1, axis2;
    axis1.Set(c1 - a1 * e1, c1 + a1 * e1);
    axis2.Set(c2 - a2 * e2, c2 + a2 * e2);
    SPM::V3d p1, p2;
    Segment::GetClosestPoints(axis1, axis2, p1, p2);
    VisitSphereSphere(Sphere(p1, first.Radius), Sphere(p2, second.Radius));
}
} // namespace CLN
