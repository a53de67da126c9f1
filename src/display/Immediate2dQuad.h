#pragma once

#include "core/SYS/Singleton.h"
#include "display/Mesh.h"
#include "math/SPM/Camera.h"
#include "math/SPM/V2d.h"

#include <cstdint>
#include <vector>

class DPY_Shader;

namespace DPY
{
class AbstractTexture;
class ShaderConstants;

// Screen-space quads, lines and sprites collected into one dynamic buffer and drawn one run of a
// texture at a time, under a screen-pixel camera or the caller's, with fixed-function states or a shader.
class Immediate2dQuad : public SYS::Singleton<Immediate2dQuad>
{
public:
    struct Vertex
    {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    static constexpr uint32_t kFvf = GPU::FVF_XYZ | GPU::FVF_DIFFUSE | (1u << GPU::FVF_TEXCOUNT_SHIFT);
    static constexpr uint32_t kQuadCapacity = 1000;

    Immediate2dQuad();
    ~Immediate2dQuad() override;

    // Flushes, then makes the buffers again: quad k draws (4k, 4k+1, 4k+2) and (4k+2, 4k+1, 4k+3).
    void Init();
    // Corners A, B, C, D take the uvs (uv1.u, uv1.v), (uv1.u, uv0.v), (uv0.u, uv1.v), (uv0.u, uv0.v).
    void AddQuad(const SPM::V2d& uv0, const SPM::V3d& a, const SPM::V3d& b, const SPM::V3d& c, const SPM::V3d& d,
                 AbstractTexture* texture, uint32_t color, const SPM::V2d& uv1);
    void AddRect(const SPM::V2d& minimum, const SPM::V2d& maximum, const SPM::V2d& uvAtMinimum,
                 AbstractTexture* texture, uint32_t color, const SPM::V2d& uvAtMaximum, float z);
    // Turned by the angle in degrees about the centre.
    void AddRotatedRect(AbstractTexture* texture, const SPM::V2d& centre, const SPM::V2d& halfSize, float angle,
                        uint32_t color, const SPM::V2d& uvMinimum, const SPM::V2d& uvMaximum, float z);
    // The segment as a quad of the given width; a zero-length segment gives non-finite corners.
    void AddLine(const SPM::V2d& p, const SPM::V2d& q, float width, AbstractTexture* texture, uint32_t color,
                 const SPM::V2d& uv1, const SPM::V2d& uv0, float z);
    // Draws the queue inside the current render target; the result of its last Begin, false for nothing.
    bool Flush();
    // Null: the built-in screen-pixel camera.
    void SetCamera(SPM::Camera* camera);
    // A null shader draws with fixed-function states.
    void SetShader(DPY_Shader* shader, ShaderConstants* constants);
    DPY_Shader* GetShader() const { return shader_; }
    ShaderConstants* GetShaderConstants() const { return constants_; }
    void SetupFixedFunctionStates();

    uint32_t QueuedQuads() const { return quadCount_; }
    const std::vector<Vertex>& QueuedVertices() const { return vertices_; }

    // A test hook: each Add call as it was queued, kept while recording is on.
    struct RecordedQuad
    {
        enum Kind : uint8_t
        {
            kRect,
            kQuad,
            kRotatedRect,
            kLine,
        };
        Kind kind;
        // Rect: minimum and maximum. Quad: the corners taking uv0 and uv1. Rotated rect:
        // centre minus and plus the half size, unturned. Line: its two ends.
        SPM::V2d corner0, corner1;
        SPM::V2d uv0, uv1;
        AbstractTexture* texture;
        uint32_t color;
    };
    void SetRecording(bool on) { recording_ = on; }
    void ClearRecording() { recorded_.clear(); }
    const std::vector<RecordedQuad>& GetRecording() const { return recorded_; }

private:
    // Flushes first when the texture changes or the batch is full.
    Vertex* Reserve(AbstractTexture* texture);
    void WriteQuad(const SPM::V2d& uv0, const SPM::V3d& a, const SPM::V3d& b, const SPM::V3d& c, const SPM::V3d& d,
                   AbstractTexture* texture, uint32_t color, const SPM::V2d& uv1);
    void Record(RecordedQuad::Kind kind, const SPM::V2d& corner0, const SPM::V2d& corner1, const SPM::V2d& uv0,
                const SPM::V2d& uv1, AbstractTexture* texture, uint32_t color)
    {
        if (recording_)
            recorded_.push_back(RecordedQuad{kind, corner0, corner1, uv0, uv1, texture, color});
    }
    void DrawQueue(uint32_t quadCount);

    SPM::Camera* callerCamera_ = nullptr;
    SPM::Camera camera_;
    DPY_Shader* shader_ = nullptr;
    ShaderConstants* constants_ = nullptr;
    DPY_Mesh mesh_;
    std::vector<Vertex> vertices_;
    uint32_t batchLimit_ = kQuadCapacity;
    uint32_t quadCount_ = 0;
    AbstractTexture* texture_ = nullptr;
    bool recording_ = false;
    std::vector<RecordedQuad> recorded_;
};
} // namespace DPY
