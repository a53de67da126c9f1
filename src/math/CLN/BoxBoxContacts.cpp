#include "math/CLN/BoxBoxContacts.h"

#include "math/CLN/BoxFrame.h"

#include <cmath>

namespace CLN
{
namespace
{
struct Point2
{
    float x, y;
};

// Clips a convex polygon by the rectangle |x| <= hx, |y| <= hy; returns the point count (at most 8).
int ClipByRectangle(const Point2* polygon, int count, float hx, float hy, Point2* out)
{
    Point2 buffer[2][16];
    const Point2* in = polygon;
    int inCount = count;
    int which = 0;
    for (int side = 0; side < 4; ++side)
    {
        const bool alongX = side < 2;
        const float sign = side % 2 == 0 ? 1.0f : -1.0f;
        const float limit = alongX ? hx : hy;
        auto inside = [&](const Point2& p) { return sign * (alongX ? p.x : p.y) <= limit; };
        Point2* next = buffer[which];
        int nextCount = 0;
        for (int i = 0; i < inCount; ++i)
        {
            const Point2& a = in[i];
            const Point2& b = in[(i + 1) % inCount];
            const bool aIn = inside(a);
            const bool bIn = inside(b);
            if (aIn)
                next[nextCount++] = a;
            if (aIn != bIn)
            {
                const float av = alongX ? a.x : a.y;
                const float bv = alongX ? b.x : b.y;
                const float t = (sign * limit - av) / (bv - av);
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

// Closest approach of the lines pa + ua·alpha and pb + ub·beta.
void LineClosestApproach(const SPM::V3d& pa, const SPM::V3d& ua, const SPM::V3d& pb, const SPM::V3d& ub, float& alpha,
                         float& beta)
{
    const SPM::V3d p = pb - pa;
    const float uaub = ua.Dot(ub);
    const float q1 = ua.Dot(p);
    const float q2 = -ub.Dot(p);
    float d = 1.0f - uaub * uaub;
    if (d <= 0.0001f)
    {
        alpha = 0.0f;
        beta = 0.0f;
        return;
    }
    d = 1.0f / d;
    alpha = (q1 + uaub * q2) * d;
    beta = (uaub * q1 + q2) * d;
}
} // namespace

void ComputeBoxBoxContacts(const OBox& first, const OBox& second, ContactList& contacts)
{
    const BoxFrame a(first.Orientation);
    const BoxFrame b(second.Orientation);
    const Components ha(first.HalfSize);
    const Components hb(second.HalfSize);
    // The centre offset on the first box's axes.
    const Components t(a.ToBox(second.GetCenter() - first.GetCenter()));

    float r[3][3];
    float q[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            r[i][j] = a.Axis(i).Dot(b.Axis(j));
            q[i][j] = std::fabs(r[i][j]);
        }

    float best = -3.4028235e38f;
    SPM::V3d normal;
    bool invert = false;
    int code = 0;

    for (int i = 0; i < 3; ++i)
    {
        const float s = std::fabs(t[i]) - (ha[i] + hb[0] * q[i][0] + hb[1] * q[i][1] + hb[2] * q[i][2]);
        if (s > 0.0f)
            return;
        if (s > best)
        {
            best = s;
            normal = a.Axis(i);
            invert = t[i] < 0.0f;
            code = 1 + i;
        }
    }
    for (int j = 0; j < 3; ++j)
    {
        const float distance = t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j];
        const float s = std::fabs(distance) - (ha[0] * q[0][j] + ha[1] * q[1][j] + ha[2] * q[2][j] + hb[j]);
        if (s > 0.0f)
            return;
        if (s > best)
        {
            best = s;
            normal = b.Axis(j);
            invert = distance < 0.0f;
            code = 4 + j;
        }
    }
    // The axis a_i x b_j has, on the first box's axes, -r[i2][j] at i1 and r[i1][j] at i2.
    for (int i = 0; i < 3; ++i)
    {
        const int i1 = kNextAxis[i];
        const int i2 = kPreviousAxis[i];
        for (int j = 0; j < 3; ++j)
        {
            const int j1 = kNextAxis[j];
            const int j2 = kPreviousAxis[j];
            const float squareLength = r[i1][j] * r[i1][j] + r[i2][j] * r[i2][j];
            if (!(squareLength > 1e-12f))
                continue;
            const float length = std::sqrt(squareLength);
            const float radii = ha[i1] * q[i2][j] + ha[i2] * q[i1][j] + hb[j1] * q[i][j2] + hb[j2] * q[i][j1];
            const float distance = t[i2] * r[i1][j] - t[i1] * r[i2][j];
            const float s = (std::fabs(distance) - radii) / length;
            if (s > 0.0f)
                return;
            if (s * 1.05f > best)
            {
                best = s;
                normal = (a.Axis(i2) * r[i1][j] - a.Axis(i1) * r[i2][j]) * (1.0f / length);
                invert = distance < 0.0f;
                code = 7 + 3 * i + j;
            }
        }
    }
    if (code == 0)
        return;
    if (invert)
        normal = -normal;

    if (code >= 7)
    {
        SPM::V3d pa = first.GetCenter();
        for (int k = 0; k < 3; ++k)
            pa += a.Axis(k) * (a.Axis(k).Dot(normal) > 0.0f ? ha[k] : -ha[k]);
        SPM::V3d pb = second.GetCenter();
        for (int k = 0; k < 3; ++k)
            pb += b.Axis(k) * (b.Axis(k).Dot(normal) > 0.0f ? -hb[k] : hb[k]);
        const SPM::V3d& ua = a.Axis((code - 7) / 3);
        const SPM::V3d& ub = b.Axis((code - 7) % 3);
        float alpha, beta;
        LineClosestApproach(pa, ua, pb, ub, alpha, beta);
        const SPM::V3d position = ((pa + ua * alpha) + (pb + ub * beta)) * 0.5f;
        contacts.push_back({position, -normal, -best});
        return;
    }

    // The reference face belongs to the box whose axis won; the incident face is the
    // other box's face most opposed to the normal.
    const bool firstIsReference = code <= 3;
    const BoxFrame& reference = firstIsReference ? a : b;
    const BoxFrame& incident = firstIsReference ? b : a;
    const Components& hr = firstIsReference ? ha : hb;
    const Components& hi = firstIsReference ? hb : ha;
    const SPM::V3d& referenceCenter = firstIsReference ? first.GetCenter() : second.GetCenter();
    const SPM::V3d& incidentCenter = firstIsReference ? second.GetCenter() : first.GetCenter();
    const SPM::V3d towardsIncident = firstIsReference ? normal : -normal;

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
    const SPM::V3d center = incidentCenter - referenceCenter +
                            incident.Axis(incidentAxis) * (incidentDot < 0.0f ? incidentHalf : -incidentHalf);

    const int referenceAxis = firstIsReference ? code - 1 : code - 4;
    int u, v;
    OtherAxes(referenceAxis, u, v);
    int i1, i2;
    OtherAxes(incidentAxis, i1, i2);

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
    const Point2 quad[4] = {{c1 - k1 - k3, c2 - k2 - k4},
                            {c1 - k1 + k3, c2 - k2 + k4},
                            {c1 + k1 + k3, c2 + k2 + k4},
                            {c1 + k1 - k3, c2 + k2 - k4}};
    Point2 clipped[16];
    const int count = ClipByRectangle(quad, 4, hr[u], hr[v], clipped);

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
            contacts.push_back({point + referenceCenter, -normal, depth});
    }
}
} // namespace CLN
