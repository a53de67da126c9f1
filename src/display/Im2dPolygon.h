#pragma once

#include "display/IndexBuffer.h"
#include "display/VertexBuffer.h"
#include "math/SPM/V2d.h"

#include <cstdint>
#include <vector>

namespace DPY
{
class AbstractTexture;
}

// The pre-transformed vertices of filled 2D polygons: position with rhw, colour, fog in the
// specular alpha, one texture coordinate set.
class DPY_Im2dVertexBuffer
{
public:
    static constexpr uint32_t kCapacity = 1000;
    static constexpr uint32_t kFvf =
        GPU::FVF_XYZRHW | GPU::FVF_DIFFUSE | GPU::FVF_SPECULAR | (1u << GPU::FVF_TEXCOUNT_SHIFT);

    struct Vertex
    {
        float x, y, z, rhw;
        uint32_t diffuse;
        uint32_t specular;
        float u, v;
    };

    DPY_Im2dVertexBuffer();
    virtual ~DPY_Im2dVertexBuffer() = default;

    // The texture modulated by the vertex colour on stage 0, then the buffer as the stream.
    virtual void Activate();
    // The first count vertices (all for 0); null beyond the capacity or when the lock fails.
    Vertex* Lock(uint32_t count);
    void Unlock();
    // Draws the indexed triangles; failures are reported.
    void RenderIndexedPrimitive(uint32_t vertexCount, uint32_t triangleCount);

private:
    DPY_VertexBuffer buffer_;
};

namespace DPY
{
// A filled 2D polygon in screen pixels, triangulated by ear clipping, its texture stretched over
// its bounding box. The owner writes the points and clears geometryValid when they change.
class Im2dPolygon
{
public:
    static constexpr uint32_t kIndexCapacity = 2994;

    Im2dPolygon();

    // Nothing when all five are unchanged; otherwise the geometry is rebuilt at the next Render.
    void SetTexture(AbstractTexture* texture, float uMin, float vMin, float uMax, float vMax);
    void Update();
    void Render();

    // Triangles of the polygon as index triples, counter-clockwise ones first turned round; no
    // triangle at all when the clipping cannot finish within its guard or the indices do not fit.
    static uint32_t Triangulate(const std::vector<SPM::V2d>& points, uint16_t* indices, uint32_t capacity);

    std::vector<SPM::V2d> points;
    bool geometryValid = true;
    uint32_t color = 0xFFFFFFFF;
    float z = 0.0f;
    float rhw = 1.0f;

    uint32_t VertexCount() const { return vertexCount_; }
    uint32_t TriangleCount() const { return triangleCount_; }

private:
    void TriangulateIntoBuffer();

    uint32_t vertexCount_ = 0;
    uint32_t triangleCount_ = 0;
    DPY_Im2dVertexBuffer vertexBuffer_;
    DPY_IndexBuffer indexBuffer_;
    AbstractTexture* texture_ = nullptr;
    float uMin_ = 0.0f;
    float vMin_ = 0.0f;
    float uMax_ = 1.0f;
    float vMax_ = 1.0f;
};
} // namespace DPY
