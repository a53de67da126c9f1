/*
 * Queues 2D quads, rects, rotated rects and lines as four vertices each in a CPU-side array, then
 * on Flush copies them into the mesh's dynamic vertex buffer and draws them as indexed triangles.
 * Reserve is the single way into vertex space: a new texture or a full batch flushes first, so
 * each draw covers one texture. Flush swaps the render target's camera for the caller's or the
 * built-in one around the draw and then restores it. SetCamera and SetShader flush before changing
 * state, so queued quads keep the settings they were added under.
 */
#include "display/Immediate2dQuad.h"

#include "display/Api.h"
#include "display/Driver.h"
#include "display/RenderTarget.h"
#include "display/ShaderConstants.h"
#include "display/Surface.h"
#include "display/Texture.h"

#include <cmath>
#include <cstring>

using namespace GPU;

namespace DPY
{
namespace
{
// Each quad takes four vertices and six indices; with 1000 quads the highest vertex index is 3999,
// inside the 16-bit index range.
constexpr uint32_t kVertexCapacity = 4 * Immediate2dQuad::kQuadCapacity;
constexpr uint32_t kIndexCapacity = 6 * Immediate2dQuad::kQuadCapacity;

// The queue's texture as sampler 0, for shaders given without constants.
ShaderConstants& SharedConstants()
{
    // One instance for the whole program, so DrawQueue sets its sampler 0 again before each draw
    // that uses it.
    static ShaderConstants constants;
    return constants;
}
} // namespace

Immediate2dQuad::Immediate2dQuad()
{
    Init();
}

Immediate2dQuad::~Immediate2dQuad() = default;

void Immediate2dQuad::Init()
{
    // Draws anything still queued before the mesh it lives in is cleared and made again.
    Flush();
    mesh_.Clear();
    // Screen orthographic, depth 0 to 1, with no depth scaling or offset; Flush sizes its viewport
    // from the target's colour surface.
    camera_.Type = SPM::Camera::ScreenOrthographic;
    camera_.UseStoredAspect = false;
    camera_.Near = 0.0f;
    camera_.Far = 1.0f;
    camera_.DepthScale = 1.0f;
    camera_.DepthOffset = 0.0f;
    batchLimit_ = kQuadCapacity;
    mesh_.Create(DPY_Mesh::kTriangleList, kVertexCapacity, kFvf,
                 DPY_VertexBufferApi::kWriteOnly | DPY_VertexBufferApi::kDynamic);
    mesh_.CreateIndexBuffer(kIndexCapacity);
    // The CPU copy holds the full capacity, so Reserve can hand out pointers without growing the
    // vector.
    vertices_.assign(kVertexCapacity, Vertex{});
    if (DPY_IndexBuffer* indexBuffer = mesh_.IndexBuffer())
        if (auto* indices = static_cast<uint16_t*>(indexBuffer->Lock(0, 0, 0)))
        {
            // The index pattern never changes, so it is written once here and Flush only refills
            // vertices.
            for (uint32_t quad = 0; quad < kQuadCapacity; ++quad)
            {
                const uint16_t first = uint16_t(4 * quad);
                const uint16_t pattern[6] = {first,
                                             uint16_t(first + 1),
                                             uint16_t(first + 2),
                                             uint16_t(first + 2),
                                             uint16_t(first + 1),
                                             uint16_t(first + 3)};
                std::memcpy(indices + 6 * quad, pattern, sizeof pattern);
            }
            indexBuffer->Unlock();
        }
}

Immediate2dQuad::Vertex* Immediate2dQuad::Reserve(AbstractTexture* texture)
{
    // With the default limit a batch holds at most 999 quads before flushing; texture_ is set only
    // after the flush, so that flush draws with the old texture.
    if (texture != texture_ || quadCount_ >= batchLimit_ - 1)
        Flush();
    texture_ = texture;
    return &vertices_[4 * quadCount_++];
}

void Immediate2dQuad::AddQuad(const SPM::V2d& uv0, const SPM::V3d& a, const SPM::V3d& b, const SPM::V3d& c,
                              const SPM::V3d& d, AbstractTexture* texture, uint32_t color, const SPM::V2d& uv1)
{
    // The recording keeps D and A, the corners that take uv0 and uv1.
    Record(RecordedQuad::kQuad, SPM::V2d(d.x, d.y), SPM::V2d(a.x, a.y), uv0, uv1, texture, color);
    WriteQuad(uv0, a, b, c, d, texture, color, uv1);
}

void Immediate2dQuad::WriteQuad(const SPM::V2d& uv0, const SPM::V3d& a, const SPM::V3d& b, const SPM::V3d& c,
                                const SPM::V3d& d, AbstractTexture* texture, uint32_t color, const SPM::V2d& uv1)
{
    Vertex* quad = Reserve(texture);
    // Example: uv0 (0,0) and uv1 (1,1) give A (1,1), B (1,0), C (0,1) and D (0,0).
    quad[0] = Vertex{a.x, a.y, a.z, color, uv1.x, uv1.y};
    quad[1] = Vertex{b.x, b.y, b.z, color, uv1.x, uv0.y};
    quad[2] = Vertex{c.x, c.y, c.z, color, uv0.x, uv1.y};
    quad[3] = Vertex{d.x, d.y, d.z, color, uv0.x, uv0.y};
}

void Immediate2dQuad::AddRect(const SPM::V2d& minimum, const SPM::V2d& maximum, const SPM::V2d& uvAtMinimum,
                              AbstractTexture* texture, uint32_t color, const SPM::V2d& uvAtMaximum, float z)
{
    Record(RecordedQuad::kRect, minimum, maximum, uvAtMinimum, uvAtMaximum, texture, color);
    // Maximum is corner A and minimum is D, so uvAtMaximum lands on the maximum corner and
    // uvAtMinimum on the minimum one; all four share z.
    WriteQuad(uvAtMinimum, SPM::V3d(maximum.x, maximum.y, z), SPM::V3d(maximum.x, minimum.y, z),
              SPM::V3d(minimum.x, maximum.y, z), SPM::V3d(minimum.x, minimum.y, z), texture, color, uvAtMaximum);
}

void Immediate2dQuad::AddRotatedRect(AbstractTexture* texture, const SPM::V2d& centre, const SPM::V2d& halfSize,
                                     float angle, uint32_t color, const SPM::V2d& uvMinimum, const SPM::V2d& uvMaximum,
                                     float z)
{
    Record(RecordedQuad::kRotatedRect, SPM::V2d(centre.x - halfSize.x, centre.y - halfSize.y),
           SPM::V2d(centre.x + halfSize.x, centre.y + halfSize.y), uvMinimum, uvMaximum, texture, color);
    Vertex* quad = Reserve(texture);
    // 6.2831855 / 360 turns degrees into radians; at 90 degrees cosine is 0 and sine 1, so the
    // local corner (h, 0) lands at (centre.x, centre.y - h).
    const float radians = angle * 6.2831855f / 360.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    const auto corner = [&](float lx, float ly, float u, float v)
    { return Vertex{centre.x + lx * cosine + ly * sine, centre.y - lx * sine + ly * cosine, z, color, u, v}; };
    // Corners go in the A, B, C, D order the shared index pattern expects, uvMinimum at the local
    // minimum corner and uvMaximum at the local maximum.
    quad[0] = corner(-halfSize.x, -halfSize.y, uvMinimum.x, uvMinimum.y);
    quad[1] = corner(halfSize.x, -halfSize.y, uvMaximum.x, uvMinimum.y);
    quad[2] = corner(-halfSize.x, halfSize.y, uvMinimum.x, uvMaximum.y);
    quad[3] = corner(halfSize.x, halfSize.y, uvMaximum.x, uvMaximum.y);
}

void Immediate2dQuad::AddLine(const SPM::V2d& p, const SPM::V2d& q, float width, AbstractTexture* texture,
                              uint32_t color, const SPM::V2d& uv1, const SPM::V2d& uv0, float z)
{
    const double dx = double(p.x) - double(q.x);
    const double dy = double(p.y) - double(q.y);
    // k is width over the segment's length, so (ox, oy) is half the width along a normal of p - q.
    // Example: p (10,0), q (0,0), width 2 give k 0.2, ox 0, oy 1, and corners (0,1), (0,-1),
    // (10,1), (10,-1).
    const double k = std::sqrt(double(width) * width / (dx * dx + dy * dy));
    const float ox = float(0.5 * k * dy);
    const float oy = float(0.5 * k * dx);
    // u runs from uv0.x at the p end to uv1.x at the q end, and v across the width.
    Record(RecordedQuad::kLine, p, q, uv0, uv1, texture, color);
    WriteQuad(uv0, SPM::V3d(q.x - ox, q.y + oy, z), SPM::V3d(q.x + ox, q.y - oy, z), SPM::V3d(p.x - ox, p.y + oy, z),
              SPM::V3d(p.x + ox, p.y - oy, z), texture, color, uv1);
}

bool Immediate2dQuad::Flush()
{
    const uint32_t quadCount = quadCount_;
    if (quadCount == 0)
        return false;
    // The queue is emptied before any step that can fail, so a failed lock or a missing render
    // target drops the queued quads rather than keeping them.
    quadCount_ = 0;
    DPY_VertexBuffer& buffer = mesh_.VertexBuffer();
    const uint32_t vertexCount = 4 * quadCount;
    if (vertexCount > buffer.VertexCount())
        return false;
    // A dynamic buffer is locked with discard, letting the driver supply fresh memory instead of
    // waiting on a draw still reading the old contents.
    const bool dynamic = (buffer.CapabilityWord() & DPY_VertexBufferApi::kDynamic) != 0;
    void* locked = buffer.Lock(0, vertexCount, dynamic ? uint32_t(LOCK_DISCARD) : 0u);
    if (!locked)
        return false;
    std::memcpy(locked, vertices_.data(), vertexCount * sizeof(Vertex));
    buffer.Unlock();

    DPY_RenderTarget* target = CurrentRenderTarget;
    if (!target)
        return false;
    // A caller's camera is used as given; only the built-in one is resized, to the colour surface,
    // on each flush.
    SPM::Camera* quadCamera = callerCamera_;
    if (!quadCamera)
    {
        quadCamera = &camera_;
        if (const DPY_Surface* surface = target->ColorSurface())
            camera_.SetViewportSize(surface->Rectangle().width, surface->Rectangle().height);
    }
    // The target's own camera is saved and put back after the draw, with the target ended and
    // begun again around each camera switch.
    SPM::Camera* targetCamera = target->Camera();
    target->End();
    target->SetCamera(quadCamera);
    target->Begin();
    DrawQueue(quadCount);
    target->End();
    target->SetCamera(targetCamera);
    return target->Begin();
}

void Immediate2dQuad::DrawQueue(uint32_t quadCount)
{
    if (Driver* driver = Driver::InstancePointer())
        driver->SetTransform(TS_WORLD, SPM::Mtx4::GetIdentity());
    // No shader uses fixed-function stage states; a shader with its own constants uses those; a
    // shader without constants gets the shared constants with the queue's texture as sampler 0.
    ShaderConstants* constants = constants_;
    if (!shader_)
        SetupFixedFunctionStates();
    else if (!constants)
    {
        constants = &SharedConstants();
        constants->SetTexture(0, texture_);
    }
    if (mesh_.MeshShaders().empty())
        return;
    // One range of 4n vertices and 2n triangles; three quads give 12 and 6.
    mesh_.MeshShaders()[0].SetSingleRange(int32_t(4 * quadCount), int32_t(2 * quadCount));
    if (!mesh_.Activate())
        return;
    DPY_Shader* shaders[1] = {shader_};
    mesh_.Render(shaders, constants);
}

void Immediate2dQuad::SetCamera(SPM::Camera* camera)
{
    // Flushing first draws the queued quads under the camera they were added with.
    Flush();
    callerCamera_ = camera;
}

void Immediate2dQuad::SetShader(DPY_Shader* shader, ShaderConstants* constants)
{
    // Flushing first draws the queued quads with the shader and constants they were added under.
    Flush();
    shader_ = shader;
    constants_ = constants;
}

void Immediate2dQuad::SetupFixedFunctionStates()
{
    if (Driver* driver = Driver::InstancePointer())
    {
        driver->SetLighting(false);
        driver->SetCullMode(kCullNone);
    }
    Device* device = DPY_Api::CurrentDevice();
    if (!device)
        return;
    SetStageTexture(texture_, 0);
    // With a texture, colour and alpha are texture times vertex diffuse; without one, SELECTARG1
    // passes the diffuse through alone.
    const uint32_t argument = texture_ ? uint32_t(TA_TEXTURE) : uint32_t(TA_DIFFUSE);
    const uint32_t operation = texture_ ? uint32_t(TOP_MODULATE) : uint32_t(TOP_SELECTARG1);
    device->SetTextureStageState(0, TSS_COLOROP, operation);
    device->SetTextureStageState(0, TSS_COLORARG1, argument);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    device->SetTextureStageState(0, TSS_ALPHAOP, operation);
    device->SetTextureStageState(0, TSS_ALPHAARG1, argument);
    device->SetTextureStageState(0, TSS_ALPHAARG2, TA_DIFFUSE);
}
} // namespace DPY
