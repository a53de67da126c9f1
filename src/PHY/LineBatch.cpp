#include "PHY/LineBatch.h"

#include "PHY/DebugDrawing.h"
#include "core/SYS/Report.h"
#include "platform/gpu/Device.h"
#include "display/Driver.h"
#include "display/VertexBufferApi.h"
#include "platform/gpu/Formats.h"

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

LineBatch::LineBatch() : buffer_(new DPY_VertexBufferApi)
{
    const uint32_t vertexSize = GPU::VertexSize(kLineFvf);
    static_assert(sizeof(Vertex) == 16, "the buffer's vertices are written in place");
    const uint32_t caps = DPY_VertexBufferApi::CapabilityWord(DPY_VertexBufferApi::kDynamic, vertexSize);
    if (vertexSize == sizeof(Vertex) && buffer_->Create(caps, kVertexCount, kLineFvf))
        fvf_ = kLineFvf;
    else
        SYS::Fail(SYS::Error, 0, "PHY: the debug line buffer could not be created; no debug line is drawn");
}

LineBatch::~LineBatch()
{
    if (write_)
        buffer_->Unlock();
    delete buffer_;
}

void LineBatch::Begin()
{
    if (fvf_ && buffer_->Buffer() && !write_)
        write_ = static_cast<Vertex*>(buffer_->Lock(GPU::LOCK_DISCARD, 0, 0));
    lines_ = 0;
    SetDepthBias(kDepthBias);
}

void LineBatch::AddLine(const SPM::V3d& from, const SPM::V3d& to, uint32_t colour)
{
    if (!write_)
        return;
    *write_++ = {from.x, from.y, from.z, colour};
    *write_++ = {to.x, to.y, to.z, colour};
    if (++lines_ < kMaxLines)
        return;
    Flush();
    Begin();
}

void LineBatch::Flush()
{
    if (write_)
    {
        write_ = nullptr;
        buffer_->Unlock();
    }
    GPU::Device* device = GetDisplayDevice();
    if (device && fvf_ && buffer_->Buffer() && lines_ > 0)
    {
        const VertexColourScope vertexColours;
        device->SetFVF(fvf_);
        device->SetStreamSource(0, buffer_->Buffer(), 0, sizeof(Vertex));
        device->DrawPrimitive(GPU::PT_LINELIST, 0, lines_);
    }
    lines_ = 0;
    SetDepthBias(0.0f);
}
} // namespace PHY
