#pragma once

#include "math/SPM/V3d.h"

#include <cstdint>
#include <vector>

namespace MDL
{

// A triangle hit by a ray: the face, the distance along the direction and the
// barycentric u, v of the hit point, hit = (1 - u - v) v0 + u v1 + v v2.
struct RayHit
{
    uint32_t FaceIndex = 0;
    float Distance = 0.0f;
    float U = 0.0f;
    float V = 0.0f;
};

// A bounding volume hierarchy over an indexed triangle soup, answering the
// closest hit of a bounded ray. Both faces of a triangle are hit. The triangle
// test is watertight (a ray through a shared edge or vertex hits one of its
// triangles), and equal distances go to the lower face index.
class TriangleTree
{
public:
    // positions: 3 floats per vertex; faces: 3 vertex indices per face. Faces with
    // an index outside the vertices are left out of the tree (never hit) but keep
    // their numbers. The data is copied.
    void Build(const float* positions, uint32_t vertexCount, const int32_t* faces, uint32_t faceCount);
    void Clear();

    bool IsEmpty() const { return nodes_.empty(); }

    // The closest hit at a distance in [0, maxDistance] along direction (not
    // necessarily unit: distances are in its length).
    bool CastRay(const SPM::V3d& origin, const SPM::V3d& direction, float maxDistance, RayHit& hit) const;

private:
    struct Node
    {
        SPM::V3d Min;
        SPM::V3d Max;
        // A leaf when Count > 0: its triangles are First .. First + Count - 1;
        // else its children are First and First + 1.
        uint32_t First = 0;
        uint32_t Count = 0;
    };
    struct Triangle
    {
        SPM::V3d V0;
        SPM::V3d V1;
        SPM::V3d V2;
        uint32_t FaceIndex = 0;
    };

    void BuildNode(uint32_t nodeIndex, uint32_t first, uint32_t count);

    std::vector<Node> nodes_;
    // In leaf order.
    std::vector<Triangle> triangles_;
};

} // namespace MDL
