/*
 * Draws a filled 2D polygon as pre-transformed vertices. Update writes one vertex per point, with
 * texture coordinates spread linearly over the points' bounding box and a fog value in the
 * specular alpha. It then ear-clips the outline into 16-bit indices in a separate index buffer.
 * Render reruns Update while geometryValid is false, then binds the texture, the vertex buffer and
 * the indices and draws a triangle list. DPY_Im2dVertexBuffer sets stage 0 so that colour is the
 * texture times the vertex colour and alpha is the texture's alone.
 */
#include "display/Im2dPolygon.h"

#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Texture.h"
#include "math/SPM/Planar.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace GPU;

DPY_Im2dVertexBuffer::DPY_Im2dVertexBuffer()
    : buffer_(kCapacity, kFvf, DPY_VertexBufferApi::kWriteOnly | DPY_VertexBufferApi::kDynamic)
{
}

void DPY_Im2dVertexBuffer::Activate()
{
    if (Device* device = DPY_Api::CurrentDevice())
    {
        device->SetTextureStageState(0, TSS_COLOROP, TOP_MODULATE);
        device->SetTextureStageState(0, TSS_COLORARG1, TA_TEXTURE);
        device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
        device->SetTextureStageState(0, TSS_ALPHAOP, TOP_SELECTARG1);
        device->SetTextureStageState(0, TSS_ALPHAARG1, TA_TEXTURE);
        device->SetTextureStageState(0, TSS_ALPHAARG2, TA_CURRENT);
    }
    buffer_.Activate();
}

DPY_Im2dVertexBuffer::Vertex* DPY_Im2dVertexBuffer::Lock(uint32_t count)
{
    // A count above the capacity returns null without locking. A lock always starts at vertex 0.
    if (count > kCapacity)
        return nullptr;
    return static_cast<Vertex*>(buffer_.Lock(0, count));
}

void DPY_Im2dVertexBuffer::Unlock()
{
    buffer_.Unlock();
}

void DPY_Im2dVertexBuffer::RenderIndexedPrimitive(uint32_t vertexCount, uint32_t triangleCount)
{
    // The draw is skipped without a device or an underlying buffer. A failed draw is only
    // reported.
    Device* device = DPY_Api::CurrentDevice();
    if (!device || !buffer_.Api().Buffer())
        return;
    if (Failed(device->DrawIndexedPrimitive(PT_TRIANGLELIST, 0, 0, vertexCount, 0, triangleCount)))
        SYS::ReportMessage("DPY_VertexBufferApi::RenderIndexedPrimitive failed\n", SYS::Error, 0);
}

namespace DPY
{
namespace
{
// A convex corner r, q, s (counter-clockwise in a y-up frame) with no other polygon point inside.
bool IsEar(const std::vector<SPM::V2d>& points, const std::vector<uint16_t>& polygon, size_t previous, size_t current,
           size_t next)
{
    const SPM::V2d& r = points[polygon[previous]];
    const SPM::V2d& q = points[polygon[current]];
    const SPM::V2d& s = points[polygon[next]];
    // This is the cross product of q - r and s - r. It is positive only for a counter-clockwise
    // corner; for example, r(0,0), q(1,0), s(0,1) gives 1. Collinear and reflex corners fall under
    // the threshold.
    if ((s.y - r.y) * (q.x - r.x) - (s.x - r.x) * (q.y - r.y) < 1e-10f)
        return false;
    // Every other remaining point is tested, which costs O(n) per corner.
    for (size_t other = 0; other < polygon.size(); ++other)
        if (other != previous && other != current && other != next &&
            SPM::IsPointInTriangle2D(points[polygon[other]], s, r, q))
            return false;
    return true;
}
} // namespace

Im2dPolygon::Im2dPolygon() : indexBuffer_(kIndexCapacity, DPY_VertexBufferApi::kWriteOnly) {}

void Im2dPolygon::SetTexture(AbstractTexture* texture, float uMin, float vMin, float uMax, float vMax)
{
    // The texture coordinates are baked into the vertices, so any change here forces a rebuild.
    if (texture == texture_ && uMin == uMin_ && vMin == vMin_ && uMax == uMax_ && vMax == vMax_)
        return;
    texture_ = texture;
    uMin_ = uMin;
    vMin_ = vMin;
    uMax_ = uMax;
    vMax_ = vMax;
    geometryValid = false;
}

void Im2dPolygon::Update()
{
    // The counts are cleared first, so any early return below leaves nothing to draw.
    vertexCount_ = 0;
    triangleCount_ = 0;
    const uint32_t count = uint32_t(std::min<size_t>(points.size(), std::numeric_limits<uint32_t>::max()));
    if (count < 3)
        return;
    // A polygon beyond the vertex buffer is not drawn.
    DPY_Im2dVertexBuffer::Vertex* vertices = vertexBuffer_.Lock(count);
    if (!vertices)
        return;
    const Driver* driver = Driver::InstancePointer();
    const float fog = driver ? driver->ComputeFogFactor(1.0f) : 1.0f;
    SPM::V2d minimum = points[0], maximum = points[0];
    for (const SPM::V2d& point : points)
    {
        minimum = SPM::V2d(std::min(minimum.x, point.x), std::min(minimum.y, point.y));
        maximum = SPM::V2d(std::max(maximum.x, point.x), std::max(maximum.y, point.y));
    }
    // The fog factor at depth 1 goes in the specular's top byte; for example, fog 0.5 rounds 127.5
    // to 128, giving 0x80000000.
    const uint32_t specular = uint32_t(std::lround(fog * 255.0f)) << 24;
    for (uint32_t i = 0; i < count; ++i)
    {
        const SPM::V2d& point = points[i];
        vertices[i] =
            DPY_Im2dVertexBuffer::Vertex{point.x,
                                         point.y,
                                         z,
                                         rhw,
                                         color,
                                         specular,
                                         uMin_ + (point.x - minimum.x) / (maximum.x - minimum.x) * (uMax_ - uMin_),
                                         vMin_ + (point.y - minimum.y) / (maximum.y - minimum.y) * (vMax_ - vMin_)};
    }
    vertexBuffer_.Unlock();
    vertexCount_ = count;
    // A failed triangulation leaves triangleCount_ at 0, and Render then draws nothing.
    TriangulateIntoBuffer();
}

void Im2dPolygon::Render()
{
    if (!geometryValid)
        Update();
    if (vertexCount_ == 0 || triangleCount_ == 0)
        return;
    SetStageTexture(texture_, 0);
    vertexBuffer_.Activate();
    if (Device* device = DPY_Api::CurrentDevice())
        device->SetIndices(indexBuffer_.Buffer());
    vertexBuffer_.RenderIndexedPrimitive(vertexCount_, triangleCount_);
}

void Im2dPolygon::TriangulateIntoBuffer()
{
    auto* indices = static_cast<uint16_t*>(indexBuffer_.Lock(0, 0, 0));
    if (!indices)
        return;
    // The capacity is counted in indices; three indices make one triangle.
    triangleCount_ = Triangulate(points, indices, kIndexCapacity) / 3;
    indexBuffer_.Unlock();
}

uint32_t Im2dPolygon::Triangulate(const std::vector<SPM::V2d>& points, uint16_t* indices, uint32_t capacity)
{
    const size_t count = points.size();
    // Indices are 16-bit, and n points need 3(n - 2) indices; a pentagon needs 9.
    if (count < 3 || count > 65536 || 3 * (count - 2) > capacity)
        return 0;
    std::vector<uint16_t> polygon(count);
    // IsEar expects a counter-clockwise outline, so a clockwise one is walked in reverse.
    const bool counterClockwise = SPM::ComputeSignedArea(points) > 0.0f;
    for (size_t i = 0; i < count; ++i)
        polygon[i] = uint16_t(counterClockwise ? i : count - 1 - i);

    uint32_t written = 0;
    size_t remaining = count;
    // Each clipped ear resets the guard to 2 × remaining failed corner tests. Running out abandons
    // the whole triangulation and returns 0.
    size_t guard = 2 * remaining;
    size_t position = remaining - 1;
    while (remaining > 2)
    {
        if (guard < 1)
            return 0;
        --guard;
        // The walk starts at corner (last, 0, 1). For the square (0,0), (1,0), (1,1), (0,1), that
        // corner (3, 0, 1) is an ear, and the remaining 1, 2, 3 give six indices in all.
        const size_t previous = position >= remaining ? 0 : position;
        const size_t current = previous + 1 >= remaining ? 0 : previous + 1;
        const size_t next = current + 1 >= remaining ? 0 : current + 1;
        if (IsEar(points, polygon, previous, current, next))
        {
            indices[written++] = polygon[previous];
            indices[written++] = polygon[current];
            indices[written++] = polygon[next];
            polygon.erase(polygon.begin() + std::ptrdiff_t(current));
            --remaining;
            guard = 2 * remaining;
        }
        // After a clip the walk moves on from the vertex that followed the clipped corner;
        // otherwise it moves one corner forward.
        position = current;
    }
    return written;
}
} // namespace DPY
