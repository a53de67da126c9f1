#pragma once

#include "display/VertexBuffer.h"
#include "math/SPM/V3d.h"

#include <cstdint>

namespace PHY
{
// The debug lines of one Render call: coloured vertices written into a buffer locked in
// full, drawn as a line list with the world transform in force when the batch is flushed.
class LineBatch
{
public:
    static constexpr uint32_t kVertexCount = 65535;
    // A batch never holds more, so that its vertices fit the buffer.
    static constexpr uint32_t kMaxLines = 32767;
    static constexpr float kDepthBias = 0.2f;

    // Without a buffer (the device refused it) no line is ever written.
    LineBatch();
    ~LineBatch();
    LineBatch(const LineBatch&) = delete;
    LineBatch& operator=(const LineBatch&) = delete;

    void Begin();
    // Only while the batch is open; a full batch is drawn and a new one opened.
    void AddLine(const SPM::V3d& from, const SPM::V3d& to, uint32_t colour);
    void Flush();

private:
    struct Vertex
    {
        float x, y, z;
        uint32_t colour;
    };

    DPY_VertexBuffer buffer_;
    Vertex* write_ = nullptr;
    uint32_t lines_ = 0;
};
} // namespace PHY
