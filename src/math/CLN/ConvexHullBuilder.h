#pragma once

#include "math/CLN/ConvexSolid.h"
#include "math/CLN/DuplicateGrid.h"
#include "math/CLN/HullCandidates.h"
#include "math/CLN/HullPlaneSet.h"

#include <vector>

namespace CLN
{

struct ConvexHullDesc
{
    enum Flag : unsigned
    {
        ReturnTriangles = 1u,
        ReverseWinding = 2u,
        ApplySkinWidth = 4u,
    };

    unsigned Flags = ReturnTriangles;
    unsigned VertexCount = 0;
    // x, y, z of the first point; Stride bytes from one point to the next.
    const float* Vertices = nullptr;
    unsigned Stride = 3 * sizeof(float);
    // Points closer than this on every axis, relative to the cloud's extent, count as one.
    float NormalEpsilon = 0.001f;
    float SkinWidth = 0.01f;
    // 0 means no limit.
    unsigned MaxVertices = 4096;
    unsigned MaxFaces = 4096;
};

struct ConvexHullResult
{
    // False when triangles were returned: three indices each. Polygons are each their vertex count
    // followed by that many indices.
    bool Polygons = false;
    unsigned VertexCount = 0;
    std::vector<SPM::V3d> Vertices;
    unsigned FaceCount = 0;
    unsigned IndexCount = 0;
    std::vector<unsigned> Indices;
};

// Three vertex indices; neighbour k lies across the edge from vertex k+1 to vertex k+2.
struct HullTriangle
{
    int Vertex[3] = {-1, -1, -1};
    int Neighbour[3] = {-1, -1, -1};
    // Its slot in the triangle list; -1 once deleted.
    int Id = -1;
    // The point farthest above its plane, -1 when none or not yet computed.
    int FarPoint = -1;
    float Rise = 0.0f;

    bool HasVertex(int v) const { return Vertex[0] == v || Vertex[1] == v || Vertex[2] == v; }
};

// Convex hull of a point cloud: near-duplicates merged, grown from a tetrahedron by adding the point
// farthest outside, optionally inflated by a skin width by cutting an enlarged box with the hull's
// planes. Working storage is kept between calls, so one builder serves one thread at a time.
class ConvexHullBuilder
{
public:
    // False, with a report, when there is no point, a point is not finite or no tetrahedron can be
    // formed; the result is then untouched.
    bool Build(const ConvexHullDesc& desc, ConvexHullResult& result);

private:
    bool CleanupVertices(const ConvexHullDesc& desc, std::vector<SPM::V3d>& points, SPM::V3d& scale);
    bool ComputeHull(const std::vector<SPM::V3d>& points, unsigned vertexLimit, float inflation,
                     const std::vector<SPM::V3d>*& hullVertices, std::vector<int>& hullIndices);
    // Grows the hull from a tetrahedron, adding the point highest above its face while the vertex
    // budget lasts.
    bool GrowHull(const std::vector<SPM::V3d>& points, unsigned vertexLimit);
    void StartFromSimplex(const int simplex[4], float epsilon);
    // The far point of the face it rises highest above, -1 when none rises above epsilon.
    int HighestFarPoint(float epsilon);
    void SetFarPoint(int triangle, int far);
    // Replaces every face that v lies above by a fan to v.
    void ExtrudeFacesBelow(int v, float epsilon);
    // Folds one new triangle that faces inwards or is a sliver into its outer neighbour; false
    // when none is left.
    bool FoldBadNewTriangle(int v, const SPM::V3d& centre, float epsilon);
    void FindFarPointsOfNewTriangles();
    void UpdateLiveTriangles();
    void RemoveDeletedFromLiveList();
    void DropInteriorPoints(float margin);
    bool FindSimplex(const std::vector<SPM::V3d>& points, int simplex[4]);
    int FindExtremeVertex(const SPM::V3d& direction);
    // Whether two consecutive samples of the directions tilted around the searched one, in the
    // search's order, both give the point in slot m.
    template <class Sample> static bool IsStableExtreme(int m, Sample& sample);
    bool BuildPlanes(const std::vector<SPM::V3d>& points, unsigned vertexLimit, float bevelDegrees);
    bool CropCube(const std::vector<SPM::V3d>& points, float inflation, ConvexSolid& solid);

    int AddTriangle(int a, int b, int c);
    // The slot of t's edge (a, b) in its neighbour list, -1 when t has no such edge.
    static int EdgeSlot(const HullTriangle& t, int a, int b);
    static int NeighbourAcross(const HullTriangle& t, int a, int b);
    static void SetNeighbourAcross(HullTriangle& t, int a, int b, int neighbour);
    void Extrude(int triangle, int v);
    void RemoveBackToBack(int s, int t);
    // Of a triangle in the list: its unit normal ((1, 0, 0) when it has no area).
    const SPM::V3d& Normal(const HullTriangle& t) const { return frames_[t.Id].Plane.Normal; }
    // Whether p lies above the plane of the triangle in slot j by more than epsilon.
    bool IsAbove(int j, const SPM::V3d& p, float epsilon) const
    {
        const Frame& frame = frames_[j];
        return frame.Plane.Normal.Dot(p - frame.Corner) > epsilon;
    }

    // Working arrays of Build, kept so that a builder in use allocates little.
    std::vector<SPM::V3d> source_, cleaned_, solidVertices_;
    std::vector<int> hullIndices_, newIndex_;
    DuplicateGrid grid_;

    std::vector<HullTriangle> triangles_;
    // Per triangle slot: its plane, the normal being (b - a) x (c - b) of its corners normalised,
    // that cross product's length, and its first corner a, kept here so that the test of a point
    // against every triangle reads one array.
    struct Frame
    {
        SolidPlane Plane;
        float CrossLength;
        SPM::V3d Corner;
    };
    std::vector<Frame> frames_;
    // The points of the hull being grown.
    const std::vector<SPM::V3d>* points_ = nullptr;
    std::vector<SolidPlane> planes_;
    // The triangles not deleted as of the last update, and some deleted since, in list order, with
    // their planes; how many slots that update saw; how many triangles are not deleted.
    HullPlaneSet liveFaces_;
    // A heap of the rises given, highest first and the first triangle on ties; entries of deleted
    // triangles leave it when they come to the top.
    struct RiseEntry
    {
        float Rise;
        int Triangle;
        static bool Lower(const RiseEntry& a, const RiseEntry& b)
        {
            return a.Rise < b.Rise || (a.Rise == b.Rise && a.Triangle > b.Triangle);
        }
    };
    std::vector<RiseEntry> rises_;
    std::size_t liveKnown_ = 0;
    std::size_t liveCount_ = 0;
    // Positions in that list of the faces a new vertex lies above.
    std::vector<int> below_;
    // The live triangles that may keep some point of one group of candidates, and those of them that
    // may keep some point of one block.
    HullPlaneSet groupPlanes_;
    std::vector<HullPlaneSet::Quad> blockFaces_;
    std::vector<unsigned char> alive_;
    std::vector<unsigned char> onHull_;
    // Points that may still be extreme along some direction, in index order.
    HullCandidates candidates_;
    float planeTolerance_ = 0.0f;
};

} // namespace CLN
