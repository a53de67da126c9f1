#include "math/CLN/BoxBoxContacts.h"

#include "math/CLN/BoxFrame.h"

#include <cmath>
#include <limits>

namespace CLN
{
namespace
{
// An edge axis must beat the best face axis by this factor: near a tie a face contact,
// with its several points, rests better than a single edge point.
constexpr float kEdgeAxisHandicap = 1.05f;
// Edges closer to parallel than this (squared sine of their angle) span no axis.
constexpr float kParallelEdges = 1e-12f;
// Lines closer to parallel than this (squared sine) have no single closest approach.
constexpr float kParallelLines = 0.0001f;
// A box face is a quadrilateral; clipping it by the four sides of a rectangle adds at most one
// point per side, or a few more where rounding bends a face seen edge-on.
constexpr int kQuadCorners = 4;
constexpr int kClipCapacity = 16;

// The winning separating axis of two overlapping boxes: a face normal of either box, or the
// cross product of an edge of the first box with an edge of the second.
struct ContactAxis
{
    enum Kind
    {
        None,
        FaceOfFirst,
        FaceOfSecond,
        EdgePair,
    };

    Kind kind = None;
    // The face's axis on its own box; for an edge pair, the first box's edge axis.
    int index = 0;
    // For an edge pair, the second box's edge axis.
    int secondIndex = 0;
    // Unit, pointing from the first box towards the second.
    SPM::V3d normal;
    // How far the boxes are apart along the axis: minus the penetration depth.
    float separation = -std::numeric_limits<float>::max();
};

// The two boxes in the first box's frame: the second box's axes as rows of dot products.
struct BoxPair
{
    BoxPair(const OBox& first, const OBox& second)
        : first(first), second(second), a(first.Orientation), b(second.Orientation), ha(first.HalfSize),
          hb(second.HalfSize), t(a.ToBox(second.GetCenter() - first.GetCenter()))
    {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                r[i][j] = a.Axis(i).Dot(b.Axis(j));
                q[i][j] = std::fabs(r[i][j]);
            }
    }

    const OBox& first;
    const OBox& second;
    const BoxFrame a;
    const BoxFrame b;
    const Components ha;
    const Components hb;
    // The centre offset on the first box's axes.
    const Components t;
    float r[3][3];
    float q[3][3];
};

// Makes the axis the best so far, pointing from the first box towards the second.
void KeepAxis(ContactAxis::Kind kind, int index, int secondIndex, const SPM::V3d& axis, float signedDistance,
              float separation, ContactAxis& best)
{
    best.separation = separation;
    best.kind = kind;
    best.index = index;
    best.secondIndex = secondIndex;
    best.normal = signedDistance < 0.0f ? -axis : axis;
}

// The separating axis test: false as soon as one axis separates the boxes, else the axis of
// least penetration in best.
bool FindContactAxis(const BoxPair& p, ContactAxis& best)
{
    // The first box's face normals.
    for (int i = 0; i < 3; ++i)
    {
        const float s = std::fabs(p.t[i]) - (p.ha[i] + p.hb[0] * p.q[i][0] + p.hb[1] * p.q[i][1] + p.hb[2] * p.q[i][2]);
        if (s > 0.0f)
            return false;
        if (s > best.separation)
            KeepAxis(ContactAxis::FaceOfFirst, i, 0, p.a.Axis(i), p.t[i], s, best);
    }
    // The second box's face normals.
    for (int j = 0; j < 3; ++j)
    {
        const float distance = p.t[0] * p.r[0][j] + p.t[1] * p.r[1][j] + p.t[2] * p.r[2][j];
        const float s =
            std::fabs(distance) - (p.ha[0] * p.q[0][j] + p.ha[1] * p.q[1][j] + p.ha[2] * p.q[2][j] + p.hb[j]);
        if (s > 0.0f)
            return false;
        if (s > best.separation)
            KeepAxis(ContactAxis::FaceOfSecond, j, 0, p.b.Axis(j), distance, s, best);
    }
    // The edge pairs: a_i x b_j has, on the first box's axes, -r[i2][j] at i1 and r[i1][j] at i2.
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = kNextAxis[i];
        const int i2 = kPreviousAxis[i];
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = kNextAxis[j];
            const int j2 = kPreviousAxis[j];
            const float squareLength = p.r[i1][j] * p.r[i1][j] + p.r[i2][j] * p.r[i2][j];
            if (!(squareLength > kParallelEdges))
                continue;
            const float length = std::sqrt(squareLength);
            const float radii =
                p.ha[i1] * p.q[i2][j] + p.ha[i2] * p.q[i1][j] + p.hb[j1] * p.q[i][j2] + p.hb[j2] * p.q[i][j1];
            const float distance = p.t[i2] * p.r[i1][j] - p.t[i1] * p.r[i2][j];
            const float s = (std::fabs(distance) - radii) / length;
            if (s > 0.0f)
                return false;
            if (s * kEdgeAxisHandicap > best.separation)
            {
                const SPM::V3d axis = (p.a.Axis(i2) * p.r[i1][j] - p.a.Axis(i1) * p.r[i2][j]) * (1.0f / length);
                KeepAxis(ContactAxis::EdgePair, i, j, axis, distance, s, best);
            }
        }
    }
    return best.kind != ContactAxis::None;
}

// Closest approach of the lines pa + ua·alpha and pb + ub·beta.
void LineClosestApproach(const SPM::V3d& pa, const SPM::V3d& ua, const SPM::V3d& pb, const SPM::V3d& ub, float& alpha,
                         float& beta)
{
    const SPM::V3d p = pb - pa;
    const float uaub = ua.Dot(ub);
    const float q1 = ua.Dot(p);
    const float q2 = -ub.Dot(p);
    float d = 1.0f - uaub * uaub;
    if (d <= kParallelLines)
    {
        alpha = 0.0f;
        beta = 0.0f;
        return;
    }
    d = 1.0f / d;
    alpha = (q1 + uaub * q2) * d;
    beta = (uaub * q1 + q2) * d;
}

// One point, halfway between the two crossing edges where they come closest.
void AddEdgeContact(const BoxPair& p, const ContactAxis& axis, ContactList& contacts)
{
    // On each box, the edge is the one of the winning axis that lies deepest towards the other box.
    SPM::V3d pa = p.first.GetCenter();
    for (int k = 0; k < 3; ++k)
        pa += p.a.Axis(k) * (p.a.Axis(k).Dot(axis.normal) > 0.0f ? p.ha[k] : -p.ha[k]);
    SPM::V3d pb = p.second.GetCenter();
    for (int k = 0; k < 3; ++k)
        pb += p.b.Axis(k) * (p.b.Axis(k).Dot(axis.normal) > 0.0f ? -p.hb[k] : p.hb[k]);
    const SPM::V3d& ua = p.a.Axis(axis.index);
    const SPM::V3d& ub = p.b.Axis(axis.secondIndex);
    float alpha, beta;
    LineClosestApproach(pa, ua, pb, ub, alpha, beta);
    const SPM::V3d position = ((pa + ua * alpha) + (pb + ub * beta)) * 0.5f;
    contacts.push_back({position, -axis.normal, -axis.separation});
}

struct Point2
{
    float x, y;
};

// One side of the rectangle |x| <= hx, |y| <= hy: the points with sign * (x or y) <= limit.
struct RectangleSide
{
    bool alongX;
    float sign;
};
constexpr RectangleSide kRectangleSides[4] = {{true, 1.0f}, {true, -1.0f}, {false, 1.0f}, {false, -1.0f}};

// Clips a convex polygon by the rectangle |x| <= hx, |y| <= hy; returns the point count. Points
// beyond the capacity are dropped.
int ClipByRectangle(const Point2* polygon, int count, float hx, float hy, Point2 (&out)[kClipCapacity])
{
    Point2 buffer[2][kClipCapacity];
    const Point2* in = polygon;
    int inCount = count;
    int which = 0;
    for (const RectangleSide& side : kRectangleSides)
    {
        const float limit = side.alongX ? hx : hy;
        const auto along = [&](const Point2& point) { return side.alongX ? point.x : point.y; };
        const auto inside = [&](const Point2& point) { return side.sign * along(point) <= limit; };
        Point2* next = buffer[which];
        int nextCount = 0;
        for (int i = 0; i < inCount; ++i)
        {
            const Point2& a = in[i];
            const Point2& b = in[(i + 1) % inCount];
            const bool aIn = inside(a);
            const bool bIn = inside(b);
            if (aIn && nextCount < kClipCapacity)
                next[nextCount++] = a;
            if (aIn != bIn && nextCount < kClipCapacity)
            {
                const float t = (side.sign * limit - along(a)) / (along(b) - along(a));
                next[nextCount++] = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
            }
        }
        in = next;
        inCount = nextCount;
        which = 1 - which;
        if (inCount == 0)
            return 0;
    }
    for (int i = 0; i < inCount; ++i)
        out[i] = in[i];
    return inCount;
}

void OtherAxes(int axis, int& first, int& second)
{
    first = axis == 0 ? 1 : 0;
    second = axis == 2 ? 1 : 2;
}

// The reference face belongs to the box whose face axis won; the incident face is the other
// box's face most opposed to the normal. The incident face, clipped by the reference face's
// rectangle, gives the points that lie below the reference face.
void AddFaceContacts(const BoxPair& p, const ContactAxis& axis, ContactList& contacts)
{
    const bool firstIsReference = axis.kind == ContactAxis::FaceOfFirst;
    const BoxFrame& reference = firstIsReference ? p.a : p.b;
    const BoxFrame& incident = firstIsReference ? p.b : p.a;
    const Components& hr = firstIsReference ? p.ha : p.hb;
    const Components& hi = firstIsReference ? p.hb : p.ha;
    const SPM::V3d& referenceCenter = firstIsReference ? p.first.GetCenter() : p.second.GetCenter();
    const SPM::V3d& incidentCenter = firstIsReference ? p.second.GetCenter() : p.first.GetCenter();
    const SPM::V3d towardsIncident = firstIsReference ? axis.normal : -axis.normal;

    int incidentAxis = 0;
    float largest = -1.0f;
    float incidentDot = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        const float dot = incident.Axis(k).Dot(towardsIncident);
        if (std::fabs(dot) > largest)
        {
            largest = std::fabs(dot);
            incidentAxis = k;
            incidentDot = dot;
        }
    }
    const float incidentHalf = hi[incidentAxis];
    // The incident face's centre, relative to the reference box's centre.
    const SPM::V3d center = incidentCenter - referenceCenter +
                            incident.Axis(incidentAxis) * (incidentDot < 0.0f ? incidentHalf : -incidentHalf);

    const int referenceAxis = axis.index;
    int u, v;
    OtherAxes(referenceAxis, u, v);
    int i1, i2;
    OtherAxes(incidentAxis, i1, i2);

    // The incident face on the reference face's plane, in its (u, v) coordinates.
    const float c1 = center.Dot(reference.Axis(u));
    const float c2 = center.Dot(reference.Axis(v));
    const float m11 = reference.Axis(u).Dot(incident.Axis(i1));
    const float m12 = reference.Axis(u).Dot(incident.Axis(i2));
    const float m21 = reference.Axis(v).Dot(incident.Axis(i1));
    const float m22 = reference.Axis(v).Dot(incident.Axis(i2));
    const float k1 = m11 * hi[i1];
    const float k2 = m21 * hi[i1];
    const float k3 = m12 * hi[i2];
    const float k4 = m22 * hi[i2];
    const Point2 quad[kQuadCorners] = {{c1 - k1 - k3, c2 - k2 - k4},
                                       {c1 - k1 + k3, c2 - k2 + k4},
                                       {c1 + k1 + k3, c2 + k2 + k4},
                                       {c1 + k1 - k3, c2 + k2 - k4}};
    Point2 clipped[kClipCapacity];
    const int count = ClipByRectangle(quad, kQuadCorners, hr[u], hr[v], clipped);

    // Back from the reference face's plane to the incident face.
    const float determinant = m11 * m22 - m12 * m21;
    if (determinant == 0.0f)
        return;
    const float inverse = 1.0f / determinant;
    for (int n = 0; n < count; ++n)
    {
        const float x = clipped[n].x - c1;
        const float y = clipped[n].y - c2;
        const float s1 = (m22 * x - m12 * y) * inverse;
        const float s2 = (-m21 * x + m11 * y) * inverse;
        const SPM::V3d point = center + incident.Axis(i1) * s1 + incident.Axis(i2) * s2;
        const float depth = hr[referenceAxis] - towardsIncident.Dot(point);
        if (depth >= 0.0f)
            contacts.push_back({point + referenceCenter, -axis.normal, depth});
    }
}
} // namespace

void ComputeBoxBoxContacts(const OBox& first, const OBox& second, ContactList& contacts)
{
    const BoxPair pair(first, second);
    ContactAxis axis;
    if (!FindContactAxis(pair, axis))
        return;
    if (axis.kind == ContactAxis::EdgePair)
        AddEdgeContact(pair, axis, contacts);
    else
        AddFaceContacts(pair, axis, contacts);
}
} // namespace CLN
