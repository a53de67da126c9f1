/*
 * Collects debug lines in one dynamic vertex buffer and draws them as a line list. Begin locks the
 * whole buffer with discard and raises the depth bias. AddLine writes two vertices per line
 * through the write pointer, and once kMaxLines lines are held it flushes and reopens the batch.
 * Flush unlocks the buffer, draws the lines written and sets the bias back to zero. A non-null
 * write pointer is the only sign of an open lock, and the destructor releases it.
 */
#include "PHY/LineBatch.h"

#include "PHY/DebugDrawing.h"
#include "core/SYS/Report.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "platform/gpu/Device.h"

namespace PHY
{
namespace
{
constexpr uint32_t kLineFvf = GPU::FVF_XYZ | GPU::FVF_DIFFUSE;

void SetDepthBias(float bias)
{
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->SetDepthBias(bias);
}
} // namespace

LineBatch::LineBatch()
{
    // Two lines of 16-byte vertices per kMaxLines: 2 × 32767 = 65534 vertices, within the 65535
    // the buffer holds.
    static_assert(sizeof(Vertex) == 16, "the buffer's vertices are written in place");
    const uint32_t caps = DPY_VertexBufferApi::kDynamic;
    if (!buffer_.Create(kVertexCount, kLineFvf, caps))
        SYS::Fail(SYS::Error, 0, "PHY: the debug line buffer could not be created; no debug line is drawn");
}

LineBatch::~LineBatch()
{
    if (write_)
        buffer_.Unlock();
}

void LineBatch::Begin()
{
    // The buffer is locked only when it was created with the expected size and a device buffer. It
    // is never locked twice, so a failed creation leaves write_ null and AddLine ignores every
    // line.
    if (buffer_.Fvf() && buffer_.VertexCount() == kVertexCount && buffer_.Api().Buffer() && !write_)
        write_ = static_cast<Vertex*>(buffer_.Lock(0, 0, GPU::LOCK_DISCARD));
    lines_ = 0;
    SetDepthBias(kDepthBias);
}

void LineBatch::AddLine(const SPM::V3d& from, const SPM::V3d& to, uint32_t colour)
{
    if (!write_)
        return;
    *write_++ = {from.x, from.y, from.z, colour};
    *write_++ = {to.x, to.y, to.z, colour};
    // The 32767th line fills the batch. It is drawn at once and a fresh batch is locked, so later
    // lines keep coming.
    if (++lines_ < kMaxLines)
        return;
    Flush();
    Begin();
}

void LineBatch::Flush()
{
    if (write_)
    {
        // The buffer has to be unlocked before the device can draw from it.
        write_ = nullptr;
        buffer_.Unlock();
    }
    if (DPY_Api::CurrentDevice() && buffer_.Fvf() && lines_ > 0)
    {
        const VertexColourScope vertexColours;
        if (buffer_.Activate())
            DPY_Api::CurrentDevice()->DrawPrimitive(GPU::PT_LINELIST, 0, lines_);
    }
    lines_ = 0;
    SetDepthBias(0.0f);
}
} // namespace PHY
