#include "math/CLN/ConvexHullBuilder.h"

#include "core/SYS/Report.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace CLN
{

namespace
{
using SPM::V3d;

constexpr float kTinyExtent = 0.000001f;
constexpr float kLargest = 3.4028235e38f;
// The growing hull's tolerance as a share of the cloud's diagonal; as shares of that tolerance,
// a point counts as above a face beyond the first below, and one within the second of every face
// is inside and no longer a candidate.
constexpr float kToleranceShare = 0.001f;
constexpr float kAboveShare = 0.01f;
constexpr float kInsideShare = 0.001f;
// A new triangle whose doubled area is below this share of the squared tolerance is a sliver.
constexpr float kSliverShare = 0.1f;
// What a vertex limit of 0 stands for.
constexpr unsigned kNoVertexLimit = 1000000000u;

// True lengths: the cloud is scaled to a unit box, where many useful vectors are shorter than the
// 0.01 that the engine's fast lengths round to zero.
float Magnitude(const V3d& v)
{
    return std::sqrt(v.Dot(v));
}

V3d Normalized(const V3d& v)
{
    float length = Magnitude(v);
    if (length == 0.0f)
    {
        SYS::Report(SYS::Warning, 0, "CLN: convex hull met a zero vector where it needed a direction");
        length = 0.1f;
    }
    return v * (1.0f / length);
}

V3d Multiply(const V3d& a, const V3d& b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// The eight corners of centre +- extents, a zero extent replaced so the box never flattens.
void BoxFallback(const V3d& min, const V3d& max, bool countsFromTiny, std::vector<V3d>& out)
{
    V3d d = max - min;
    const V3d centre = min + d * 0.5f;
    float smallest = kLargest;
    for (float e : {d.x, d.y, d.z})
        if ((countsFromTiny ? e >= kTinyExtent : e > kTinyExtent) && e < smallest)
            smallest = e;
    if (smallest == kLargest)
    {
        d = {0.01f, 0.01f, 0.01f};
    }
    else
    {
        for (float* e : {&d.x, &d.y, &d.z})
            if (*e < kTinyExtent)
                *e = smallest * 0.05f;
    }
    const float x0 = centre.x - d.x, x1 = centre.x + d.x;
    const float y0 = centre.y - d.y, y1 = centre.y + d.y;
    const float z0 = centre.z - d.z, z1 = centre.z + d.z;
    out = {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0},
           {x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}};
}

bool IsDegenerate(const V3d& min, const V3d& max, std::size_t count)
{
    const V3d d = max - min;
    return d.x < kTinyExtent || d.y < kTinyExtent || d.z < kTinyExtent || count < 3;
}
} // namespace

bool ConvexHullBuilder::Build(const ConvexHullDesc& desc, ConvexHullResult& result)
{
    if (desc.VertexCount == 0 || !desc.Vertices)
        return SYS::Fail(SYS::Error, 0, "CLN: convex hull of no points");
    std::vector<V3d>& points = cleaned_;
    points.reserve(std::max(desc.VertexCount, 8u));
    V3d scale;
    if (!CleanupVertices(desc, points, scale))
        return false;
    for (V3d& p : points)
        p = Multiply(p, scale);

    const float inflation = (desc.Flags & ConvexHullDesc::ApplySkinWidth) ? desc.SkinWidth : 0.0f;
    const std::vector<V3d>* hullVertices = nullptr;
    std::vector<int>& indices = hullIndices_;
    if (!ComputeHull(points, desc.MaxVertices, inflation, hullVertices, indices))
        return SYS::Fail(SYS::Error, 0, "CLN: convex hull: the points span no volume");

    // Only the vertices the triangles use, numbered in order of first use.
    newIndex_.assign(hullVertices->size(), -1);
    std::vector<V3d> used;
    for (int& index : indices)
    {
        if (newIndex_[index] < 0)
        {
            newIndex_[index] = int(used.size());
            used.push_back((*hullVertices)[index]);
        }
        index = newIndex_[index];
    }

    const bool reverse = desc.Flags & ConvexHullDesc::ReverseWinding;
    const bool triangles = desc.Flags & ConvexHullDesc::ReturnTriangles;
    const std::size_t triangleCount = indices.size() / 3;
    result.Polygons = !triangles;
    result.VertexCount = unsigned(used.size());
    result.Vertices = std::move(used);
    result.FaceCount = unsigned(triangleCount);
    result.Indices.clear();
    result.Indices.reserve(triangleCount * 4);
    for (std::size_t t = 0; t < triangleCount; ++t)
    {
        const unsigned a = unsigned(indices[3 * t]), b = unsigned(indices[3 * t + 1]), c = unsigned(indices[3 * t + 2]);
        if (!triangles)
            result.Indices.push_back(3);
        if (reverse)
            result.Indices.insert(result.Indices.end(), {c, b, a});
        else
            result.Indices.insert(result.Indices.end(), {a, b, c});
    }
    result.IndexCount = unsigned(result.Indices.size());
    return true;
}

bool ConvexHullBuilder::CleanupVertices(const ConvexHullDesc& desc, std::vector<V3d>& points, V3d& scale)
{
    scale = {1.0f, 1.0f, 1.0f};
    std::vector<V3d>& source = source_;
    source.resize(desc.VertexCount);
    const auto* bytes = reinterpret_cast<const unsigned char*>(desc.Vertices);
    for (unsigned i = 0; i < desc.VertexCount; ++i)
    {
        float xyz[3];
        std::memcpy(xyz, bytes + std::size_t(i) * desc.Stride, sizeof xyz);
        if (!std::isfinite(xyz[0]) || !std::isfinite(xyz[1]) || !std::isfinite(xyz[2]))
            return SYS::Fail(SYS::Error, 0, "CLN: convex hull: point %u is not a finite number", i);
        source[i] = {xyz[0], xyz[1], xyz[2]};
    }
    V3d min, max;
    SPM::ComputeBounds(source, min, max);
    if (IsDegenerate(min, max, source.size()))
    {
        BoxFallback(min, max, false, points);
        return true;
    }

    // Work in a unit box so that the duplicate tolerance is relative to the cloud.
    scale = max - min;
    const V3d inverseScale(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z);
    const V3d centre = Multiply(min + scale * 0.5f, inverseScale);
    points.clear();
    const bool merge = desc.NormalEpsilon > 0.0f;
    DuplicateGrid& grid = grid_;
    if (merge)
        grid.Reset(desc.NormalEpsilon, Multiply(min, inverseScale), source.size());
    for (const V3d& s : source)
    {
        const V3d p = Multiply(s, inverseScale);
        const int duplicate = merge ? grid.Find(points, p) : -1;
        if (duplicate < 0)
        {
            if (merge)
                grid.Add(p, int(points.size()));
            points.push_back(p);
        }
        else if (V3d::SquareDistance(p, centre) > V3d::SquareDistance(points[duplicate], centre))
        {
            grid.Move(points[duplicate], p, duplicate);
            points[duplicate] = p;
        }
    }

    SPM::ComputeBounds(points, min, max);
    if (IsDegenerate(min, max, points.size()))
        BoxFallback(min, max, true, points);
    return true;
}

bool ConvexHullBuilder::ComputeHull(const std::vector<V3d>& points, unsigned vertexLimit, float inflation,
                                    const std::vector<V3d>*& hullVertices, std::vector<int>& hullIndices)
{
    hullIndices.clear();
    if (inflation <= 0.0f)
    {
        if (!GrowHull(points, vertexLimit))
            return false;
        for (const HullTriangle& t : triangles_)
            if (t.Id >= 0)
                hullIndices.insert(hullIndices.end(), {t.Vertex[0], t.Vertex[1], t.Vertex[2]});
        triangles_.clear();
        frames_.clear();
        hullVertices = &points;
        return true;
    }

    if (!BuildPlanes(points, vertexLimit, 120.0f))
        return false;
    ConvexSolid solid;
    if (!CropCube(points, inflation, solid))
        return false;
    for (const ConvexSolid::Face& face : solid.Faces)
        for (std::size_t k = 2; k < face.Loop.size(); ++k)
            hullIndices.insert(hullIndices.end(), {face.Loop[0], face.Loop[k - 1], face.Loop[k]});
    solidVertices_ = std::move(solid.Vertices);
    hullVertices = &solidVertices_;
    return true;
}

int ConvexHullBuilder::AddTriangle(int a, int b, int c)
{
    HullTriangle t;
    t.Vertex[0] = a;
    t.Vertex[1] = b;
    t.Vertex[2] = c;
    t.Id = int(triangles_.size());
    triangles_.push_back(t);
    ++liveCount_;
    // A triangle's corners never change, so its normal is worked out once.
    const std::vector<V3d>& points = *points_;
    const V3d n = (points[b] - points[a]).Cross(points[c] - points[b]);
    const float length = Magnitude(n);
    const V3d normal = length == 0.0f ? V3d(1.0f, 0.0f, 0.0f) : n * (1.0f / length);
    frames_.push_back({{normal, -normal.Dot(points[a])}, length, points[a]});
    return t.Id;
}

int ConvexHullBuilder::EdgeSlot(const HullTriangle& t, int a, int b)
{
    for (int k = 0; k < 3; ++k)
    {
        const int v1 = t.Vertex[(k + 1) % 3], v2 = t.Vertex[(k + 2) % 3];
        if ((v1 == a && v2 == b) || (v1 == b && v2 == a))
            return k;
    }
    return -1;
}

int ConvexHullBuilder::NeighbourAcross(const HullTriangle& t, int a, int b)
{
    const int k = EdgeSlot(t, a, b);
    return k < 0 ? -1 : t.Neighbour[k];
}

void ConvexHullBuilder::SetNeighbourAcross(HullTriangle& t, int a, int b, int neighbour)
{
    // In a damaged neighbourhood the edge may be missing: the link then goes nowhere.
    const int k = EdgeSlot(t, a, b);
    if (k >= 0)
        t.Neighbour[k] = neighbour;
}

void ConvexHullBuilder::RemoveBackToBack(int s, int t)
{
    // Each outer neighbour of the pair is linked to the one across the same edge on the other side.
    for (int k = 0; k < 3; ++k)
    {
        const int a = triangles_[s].Vertex[(k + 1) % 3];
        const int b = triangles_[s].Vertex[(k + 2) % 3];
        const int sn = NeighbourAcross(triangles_[s], a, b);
        const int tn = NeighbourAcross(triangles_[t], a, b);
        if (sn >= 0 && tn >= 0)
        {
            SetNeighbourAcross(triangles_[sn], a, b, tn);
            SetNeighbourAcross(triangles_[tn], a, b, sn);
        }
    }
    triangles_[s].Id = -1;
    triangles_[t].Id = -1;
    liveCount_ -= 2;
}

void ConvexHullBuilder::Extrude(int triangle, int v)
{
    const HullTriangle old = triangles_[triangle];
    const int a = old.Vertex[0], b = old.Vertex[1], c = old.Vertex[2];
    const int m = int(triangles_.size());
    const int fans[3][3] = {{b, c, a}, {c, a, b}, {a, b, c}};
    for (int k = 0; k < 3; ++k)
    {
        const int added = AddTriangle(v, fans[k][0], fans[k][1]);
        triangles_[added].Neighbour[0] = old.Neighbour[k];
        triangles_[added].Neighbour[1] = m + (k + 1) % 3;
        triangles_[added].Neighbour[2] = m + (k + 2) % 3;
        if (old.Neighbour[k] >= 0)
            SetNeighbourAcross(triangles_[old.Neighbour[k]], fans[k][0], fans[k][1], added);
    }
    for (int k = 0; k < 3; ++k)
    {
        const int added = m + k;
        const int outer = triangles_[added].Neighbour[0];
        if (triangles_[added].Id >= 0 && outer >= 0 && triangles_[outer].Id >= 0 && triangles_[outer].HasVertex(v))
            RemoveBackToBack(added, outer);
    }
    triangles_[triangle].Id = -1;
    --liveCount_;
}

bool ConvexHullBuilder::GrowHull(const std::vector<V3d>& points, unsigned vertexLimit)
{
    triangles_.clear();
    liveCount_ = 0;
    frames_.clear();
    rises_.clear();
    points_ = &points;
    if (points.size() < 4)
        return false;
    if (vertexLimit == 0)
        vertexLimit = kNoVertexLimit;
    V3d min, max;
    SPM::ComputeBounds(points, min, max);
    const float epsilon = Magnitude(max - min) * kToleranceShare;
    onHull_.assign(points.size(), false);
    candidates_.Reset(points);

    int simplex[4];
    if (!FindSimplex(points, simplex))
        return false;
    StartFromSimplex(simplex, epsilon);
    const V3d centre = (points[simplex[0]] + points[simplex[1]] + points[simplex[2]] + points[simplex[3]]) * 0.25f;
    std::size_t hullVertices = 4;
    std::size_t nextPruning = 5;

    // Signed: a limit below the starting tetrahedron's four vertices leaves no budget.
    for (long long budget = static_cast<long long>(vertexLimit) - 4; budget > 0; --budget)
    {
        const int v = HighestFarPoint(epsilon);
        if (v < 0)
            break;
        onHull_[v] = true;
        if (++hullVertices == nextPruning)
        {
            DropInteriorPoints(kInsideShare * epsilon);
            nextPruning += std::max<std::size_t>(1, nextPruning / 2);
        }
        ExtrudeFacesBelow(v, epsilon);
        while (FoldBadNewTriangle(v, centre, epsilon))
        {
        }
        FindFarPointsOfNewTriangles();
    }
    return true;
}

void ConvexHullBuilder::StartFromSimplex(const int simplex[4], float epsilon)
{
    const int faces[4][3] = {{2, 3, 1}, {3, 2, 0}, {0, 1, 3}, {1, 0, 2}};
    for (const auto& face : faces)
    {
        const int t = AddTriangle(simplex[face[0]], simplex[face[1]], simplex[face[2]]);
        for (int k = 0; k < 3; ++k)
            triangles_[t].Neighbour[k] = face[k];
    }
    for (int k = 0; k < 4; ++k)
        onHull_[simplex[k]] = true;
    liveFaces_.Clear();
    liveKnown_ = 0;
    UpdateLiveTriangles();
    DropInteriorPoints(kInsideShare * epsilon);
    for (HullTriangle& t : triangles_)
    {
        const int far = FindExtremeVertex(Normal(t));
        if (far >= 0)
            SetFarPoint(t.Id, far);
    }
}

void ConvexHullBuilder::SetFarPoint(int triangle, int far)
{
    HullTriangle& t = triangles_[triangle];
    t.FarPoint = far;
    t.Rise = Normal(t).Dot((*points_)[far] - (*points_)[t.Vertex[0]]);
    rises_.push_back({t.Rise, triangle});
    std::push_heap(rises_.begin(), rises_.end(), RiseEntry::Lower);
}

int ConvexHullBuilder::HighestFarPoint(float epsilon)
{
    // A triangle's rise never changes, so the heap's top, once deleted triangles are popped, is the
    // largest rise of the list, the first such triangle on ties.
    while (!rises_.empty() && triangles_[rises_.front().Triangle].Id < 0)
    {
        std::pop_heap(rises_.begin(), rises_.end(), RiseEntry::Lower);
        rises_.pop_back();
    }
    if (rises_.empty() || !(rises_.front().Rise > epsilon))
        return -1;
    return triangles_[rises_.front().Triangle].FarPoint;
}

void ConvexHullBuilder::ExtrudeFacesBelow(int v, float epsilon)
{
    // Only the faces there before are visited, latest first; the list is brought up to date after.
    liveFaces_.Below((*points_)[v], kAboveShare * epsilon, below_);
    for (std::size_t k = below_.size(); k-- > 0;)
    {
        const int j = liveFaces_.Ids()[below_[k]];
        if (triangles_[j].Id >= 0)
            Extrude(j, v);
    }
    UpdateLiveTriangles();
}

bool ConvexHullBuilder::FoldBadNewTriangle(int v, const V3d& centre, float epsilon)
{
    // The new triangles, those around v, are the last live ones.
    const std::vector<int>& live = liveFaces_.Ids();
    for (std::size_t k = live.size(); k-- > 0;)
    {
        const int j = live[k];
        const HullTriangle& t = triangles_[j];
        if (t.Id < 0)
            continue;
        if (!t.HasVertex(v))
            return false;
        const bool sliver = frames_[j].CrossLength < epsilon * epsilon * kSliverShare;
        const int outer = t.Neighbour[0];
        if ((IsAbove(j, centre, kAboveShare * epsilon) || sliver) && outer >= 0 && triangles_[outer].Id >= 0)
        {
            Extrude(outer, v);
            UpdateLiveTriangles();
            return true;
        }
    }
    return false;
}

void ConvexHullBuilder::FindFarPointsOfNewTriangles()
{
    // Only new triangles lack a far point, and they are the last live ones.
    const std::vector<int>& live = liveFaces_.Ids();
    for (std::size_t k = live.size(); k-- > 0;)
    {
        const int j = live[k];
        HullTriangle& t = triangles_[j];
        if (t.Id < 0)
            continue;
        if (t.FarPoint >= 0)
            break;
        const V3d n = Normal(t);
        const int far = FindExtremeVertex(n);
        if (far >= 0 && !onHull_[far])
            SetFarPoint(j, far);
    }
}

void ConvexHullBuilder::UpdateLiveTriangles()
{
    // Deleted triangles stay listed until they are a fifth of the list; every reader skips them.
    if (liveFaces_.Size() > liveCount_ + liveCount_ / 4)
        RemoveDeletedFromLiveList();
    for (std::size_t t = liveKnown_; t < triangles_.size(); ++t)
        if (triangles_[t].Id >= 0)
            liveFaces_.Add(frames_[t].Plane, frames_[t].Corner, int(t));
    liveKnown_ = triangles_.size();
}

void ConvexHullBuilder::RemoveDeletedFromLiveList()
{
    liveFaces_.RemoveIf([&](int t) { return triangles_[t].Id < 0; });
}

void ConvexHullBuilder::DropInteriorPoints(float margin)
{
    // A point strictly inside the current hull is never the extreme one along any direction. A point
    // is kept by the first face it is not inside; that face's plane never changes, so while the face
    // lives the point stays kept without another test.
    RemoveDeletedFromLiveList();
    alive_.assign(triangles_.size(), 0);
    for (int t : liveFaces_.Ids())
        alive_[t] = 1;
    const auto keeps = [&](const V3d& p, int face) { return frames_[face].Plane.Distance(p) >= -margin; };
    int lastKeeper = liveFaces_.Size() == 0 ? -1 : liveFaces_.Ids()[0];
    // Rounding is monotonic, so a face that the farthest corner of a block's box, computed the same
    // way, is inside of keeps none of the block's points: each block tests only the others, and
    // picks them from those its group's box leaves, in list order.
    int faceBlock = -1;
    int faceGroup = -1;
    candidates_.RemoveIf(
        [&](int slot)
        {
            const int keeper = candidates_.Tag(slot);
            if ((keeper >= 0 && alive_[keeper]) || onHull_[candidates_.Index(slot)])
                return false;
            const V3d p = candidates_.Point(slot);
            // Neighbouring points tend to be kept by the same face.
            if (lastKeeper >= 0 && keeps(p, lastKeeper))
            {
                candidates_.SetTag(slot, lastKeeper);
                return false;
            }
            if (candidates_.BlockOf(slot) != faceBlock)
            {
                faceBlock = candidates_.BlockOf(slot);
                V3d min, max;
                if (candidates_.GroupOf(faceBlock) != faceGroup)
                {
                    faceGroup = candidates_.GroupOf(faceBlock);
                    candidates_.GetGroupBox(faceGroup, min, max);
                    liveFaces_.KeepersOfBox(min, max, margin, groupPlanes_);
                }
                candidates_.GetBlockBox(faceBlock, min, max);
                groupPlanes_.KeepersOfBox(min, max, margin, blockFaces_);
            }
            const int face = groupPlanes_.FirstKeeper(p, margin, blockFaces_);
            if (face < 0)
                return true;
            candidates_.SetTag(slot, face);
            lastKeeper = face;
            return false;
        });
}

bool ConvexHullBuilder::FindSimplex(const std::vector<V3d>& points, int simplex[4])
{
    const V3d d(0.01f, 0.02f, 1.0f);
    const int p0 = FindExtremeVertex(d);
    const int p1 = FindExtremeVertex(-d);
    if (p0 < 0 || p1 < 0 || p0 == p1 || points[p0] == points[p1])
        return false;
    const V3d b0 = points[p0] - points[p1];
    const V3d c1 = V3d(1.0f, 0.02f, 0.0f).Cross(b0);
    const V3d c2 = V3d(-0.02f, 1.0f, 0.0f).Cross(b0);
    const V3d b1 = Normalized(Magnitude(c1) > Magnitude(c2) ? c1 : c2);
    int p2 = FindExtremeVertex(b1);
    if (p2 == p0 || p2 == p1)
        p2 = FindExtremeVertex(-b1);
    if (p2 < 0 || p2 == p0 || p2 == p1)
        return false;
    const V3d b2 = Normalized((points[p2] - points[p0]).Cross(b0));
    int p3 = FindExtremeVertex(b2);
    if (p3 == p0 || p3 == p1 || p3 == p2)
        p3 = FindExtremeVertex(-b2);
    if (p3 < 0 || p3 == p0 || p3 == p1 || p3 == p2)
        return false;
    if ((points[p3] - points[p0]).Dot((points[p1] - points[p0]).Cross(points[p2] - points[p0])) < 0.0f)
        std::swap(p2, p3);
    simplex[0] = p0;
    simplex[1] = p1;
    simplex[2] = p2;
    simplex[3] = p3;
    return true;
}

namespace
{
struct SampleAngle
{
    float Sine;
    float Cosine;
};

// The sines and cosines of the sample angles, every 5 degrees from 0 to 360, worked as the search
// would work them each time.
const SampleAngle* SampleAngles()
{
    static const auto angles = []
    {
        std::array<SampleAngle, 73> made;
        for (int k = 0; k < 73; ++k)
        {
            const double radians = SPM::DegreesToRadians(float(5 * k));
            made[k] = {float(std::sin(radians)), float(std::cos(radians))};
        }
        return made;
    }();
    return angles.data();
}
} // namespace

int ConvexHullBuilder::FindExtremeVertex(const V3d& direction)
{
    // A point extreme only by a hair is checked by tilting the direction around it; one that does
    // not stay extreme is dropped as a candidate.
    int m = candidates_.MaxAlongAllowed(direction);
    if (m < 0 || candidates_.GetState(m) == HullCandidates::Confirmed)
        return m < 0 ? -1 : candidates_.Index(m);
    const V3d ua = direction.Cross(V3d(0.0f, 0.0f, 1.0f));
    const V3d ub = direction.Cross(V3d(0.0f, 1.0f, 0.0f));
    const V3d u = Normalized(Magnitude(ua) > Magnitude(ub) ? ua : ub);
    const V3d w = u.Cross(direction);
    // u and w are perpendicular, so no sample leans the direction by more than 0.025 times the
    // longer of them (a thousandth more covers rounding): the samples search only the points that
    // could beat m along such a direction, gathered with some room for the m that follow.
    const float lean = 0.025f * std::max(Magnitude(u), Magnitude(w)) * 1.001f;
    candidates_.GatherNear(direction, m, lean);
    // The samples lie every 5 degrees and keep their directions while points are dropped; dropping
    // a point changes only the answers that were that point, so each answer is kept until then.
    int answers[73];
    std::fill(std::begin(answers), std::end(answers), -1);
    const auto sample = [&](float degrees)
    {
        int& answer = answers[int(degrees) / 5];
        if (answer < 0)
        {
            const SampleAngle& angle = SampleAngles()[int(degrees) / 5];
            const V3d tilt = u * angle.Sine + w * angle.Cosine;
            answer = candidates_.MaxAlongNear(direction + tilt * 0.025f);
        }
        return answer;
    };
    for (;;)
    {
        if (IsStableExtreme(m, sample))
        {
            candidates_.SetState(m, HullCandidates::Confirmed);
            return candidates_.Index(m);
        }
        candidates_.SetState(m, HullCandidates::Dropped);
        for (int& answer : answers)
            if (answer == m)
                answer = -1;
        m = candidates_.MaxAlongNear(direction);
        if (m < 0 || !candidates_.NearHolds(m))
        {
            m = candidates_.MaxAlongAllowed(direction);
            if (m < 0)
                return -1;
            candidates_.GatherNear(direction, m, lean);
        }
        if (candidates_.GetState(m) == HullCandidates::Confirmed)
            return candidates_.Index(m);
    }
}

template <class Sample> bool ConvexHullBuilder::IsStableExtreme(int m, Sample& sample)
{
    int ma = -1;
    for (float x = 0.0f; x <= 360.0f; x += 45.0f)
    {
        const int mb = sample(x);
        if (ma == m && mb == m)
            return true;
        if (ma != -1 && ma != mb)
        {
            int mc = ma;
            for (float xx = x - 40.0f; xx <= x; xx += 5.0f)
            {
                const int md = sample(xx);
                if (mc == m && md == m)
                    return true;
                mc = md;
            }
        }
        ma = mb;
    }
    return false;
}

bool ConvexHullBuilder::BuildPlanes(const std::vector<V3d>& points, unsigned vertexLimit, float bevelDegrees)
{
    planes_.clear();
    if (!GrowHull(points, vertexLimit))
        return false;
    const float sharp = float(std::cos(SPM::DegreesToRadians(bevelDegrees)));
    for (const HullTriangle& t : triangles_)
    {
        if (t.Id < 0)
            continue;
        const V3d n = Normal(t);
        planes_.push_back({n, -n.Dot(points[t.Vertex[0]])});
        for (int neighbour : t.Neighbour)
        {
            if (neighbour < t.Id || triangles_[neighbour].Id < 0)
                continue;
            const V3d sn = Normal(triangles_[neighbour]);
            if (sn.Dot(n) >= sharp)
                continue;
            // A sharp edge gets a bevel plane so that inflating does not leave a long spike.
            const V3d bevel = Normalized(sn + n);
            const V3d extreme = candidates_.Point(candidates_.MaxAlong(bevel));
            planes_.push_back({bevel, -bevel.Dot(extreme)});
        }
    }
    triangles_.clear();
    frames_.clear();
    return true;
}

bool ConvexHullBuilder::CropCube(const std::vector<V3d>& points, float inflation, ConvexSolid& solid)
{
    if (points.size() < 4)
        return false;
    V3d min, max;
    SPM::ComputeBounds(points, min, max);
    const V3d grow(inflation, inflation, inflation);
    min -= grow;
    max += grow;
    const float diagonal = Magnitude(max - min);
    const float epsilon = diagonal * 0.025f;
    planeTolerance_ = diagonal * 0.001f;
    std::vector<SolidPlane> planes = planes_;
    for (SolidPlane& plane : planes)
        plane.Offset -= inflation;

    solid = ConvexSolid::MakeBox(min, max);
    const std::size_t cuts = std::min<std::size_t>(35, planes.size());
    for (std::size_t k = 0; k < cuts; ++k)
    {
        int chosen = -1;
        float excess = 0.0f;
        for (std::size_t i = 0; i < planes.size(); ++i)
        {
            const float e = solid.GreatestExcess(planes[i]);
            if (e > excess)
            {
                excess = e;
                chosen = int(i);
            }
        }
        if (chosen < 0 || excess <= epsilon)
            break;
        // A failed cut leaves the solid as it was, which is the result.
        if (!solid.Cut(planes[chosen], planeTolerance_))
            break;
    }
    return true;
}

} // namespace CLN
