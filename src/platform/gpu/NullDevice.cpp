/*
 * Implements a device that renders nothing. Each call is appended to the call log through Record,
 * and its result comes either from the machine's queues (cooperative level, present, reset) or
 * from checks on the arguments alone. Creation results come from the machine's set of failing
 * resource types. UpdateSurface goes through the base class's CheckUpdate and CopyRows, so surface
 * bytes still move.
 */
#include "platform/gpu/NullDevice.h"

#include "platform/gpu/Machine.h"

#include <algorithm>

namespace GPU
{
NullDevice::NullDevice(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
                       const std::shared_ptr<CallLog>& log)
    : Device(machine, type, parameters, log)
{
    MakeBackBuffer(parameters);
}

HRESULT NullDevice::TestCooperativeLevel()
{
    Record("TestCooperativeLevel", {});
    return TakeResult(Hardware().cooperativeLevelResults);
}

HRESULT NullDevice::Present()
{
    Record("Present", {});
    return TakeResult(Hardware().presentResults);
}

HRESULT NullDevice::ResetBackEnd(const PresentParameters&)
{
    // Reset is not recorded here; it returns the next queued reset result, or S_OK when none is
    // queued.
    return TakeResult(Hardware().resetResults);
}

HRESULT NullDevice::CreationResult(ResourceType type) const
{
    // The set is never consumed, so a listed resource type fails every creation with
    // ERR_OUTOFVIDEOMEMORY, not just the next one.
    return Hardware().failingCreations.count(type) ? ERR_OUTOFVIDEOMEMORY : S_OK;
}

HRESULT NullDevice::Clear(uint32_t count, const Rect*, uint32_t flags, uint32_t color, float, uint32_t stencil)
{
    Record("Clear", {count, flags, color, stencil});
    return S_OK;
}

HRESULT NullDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    Record("DrawPrimitive", {type, startVertex, primitiveCount});
    // Only the presence of a stream buffer is checked; the start and the counts are recorded but
    // never validated.
    return StreamBuffer() ? S_OK : ERR_INVALIDCALL;
}

HRESULT NullDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount)
{
    Record("DrawIndexedPrimitive",
           {type, static_cast<uint32_t>(baseVertex), minIndex, vertexCount, startIndex, primitiveCount});
    // Both a stream buffer and an index buffer must be set.
    return StreamBuffer() && Indices() ? S_OK : ERR_INVALIDCALL;
}

HRESULT NullDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride)
{
    Record("DrawPrimitiveUP", {type, primitiveCount, stride});
    return vertices ? S_OK : ERR_INVALIDCALL;
}

HRESULT NullDevice::GetRenderTargetData(Surface* renderTarget, Surface* destination)
{
    Record("GetRenderTargetData", {});
    // The destination must be in system memory. It is then filled with zeros, the only content a
    // device that draws nothing can return.
    if (!renderTarget || !destination || destination->GetDesc().Pool != POOL_SYSTEMMEM)
        return ERR_INVALIDCALL;
    std::fill(destination->Bytes().begin(), destination->Bytes().end(), 0);
    return S_OK;
}
HRESULT NullDevice::StretchRect(Surface* source, const Rect*, Surface* destination, const Rect*, uint32_t filter)
{
    Record("StretchRect", {filter});
    // Only the destination's usage is checked; the source may be any surface, and both rectangles
    // are ignored.
    const bool targets = source && destination && (destination->GetDesc().Usage & USAGE_RENDERTARGET);
    return targets ? S_OK : ERR_INVALIDCALL;
}

HRESULT NullDevice::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                                  const Rect* destinationPoint)
{
    Record("UpdateSurface", {});
    Rect area;
    int32_t x = 0, y = 0;
    // The call is logged before validation, so failing calls still appear in the log; rows are
    // copied only when the check passes, and x and y receive the destination corner.
    const HRESULT checked = CheckUpdate(source, sourceRect, destination, destinationPoint, area, x, y);
    if (Succeeded(checked))
        CopyRows(*source, area, *destination, x, y);
    return checked;
}
HRESULT NullDevice::ProcessVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count, VertexBuffer* destination,
                                    uint32_t flags)
{
    Record("ProcessVertices", {srcStart, destIndex, count, flags});
    // Nothing is written to the destination buffer; the result is only the base class's argument
    // check.
    return CheckProcessVertices(destIndex, count, destination, flags);
}
} // namespace GPU
