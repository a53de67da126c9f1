/*
 * Declares the device of the null back end. It overrides every drawing, copy and presentation
 * entry point of Device to record the call and return a scripted or argument-checked result.
 * ResetBackEnd and CreationResult are overridden as well, so resets and resource creation also
 * take their results from the shared Machine.
 */
#pragma once

#include "platform/gpu/Device.h"

namespace GPU
{
// Draws nothing: records every call and plays the results its machine queues.
class NullDevice final : public Device
{
public:
    // The log is the one owned by the Object that made the device, so object calls and device
    // calls land in one sequence.
    NullDevice(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
               const std::shared_ptr<CallLog>& log);

    HRESULT TestCooperativeLevel() override;
    HRESULT Present() override;
    HRESULT Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
    HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) override;
    HRESULT DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;
    HRESULT GetRenderTargetData(Surface* renderTarget, Surface* destination) override;
    // Records and checks the call; writes nothing.
    HRESULT ProcessVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count, VertexBuffer* destination,
                            uint32_t flags) override;
    HRESULT StretchRect(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destinationRect,
                        uint32_t filter) override;
    HRESULT UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                          const Rect* destinationPoint) override;

protected:
    HRESULT ResetBackEnd(const PresentParameters& parameters) override;
    // Consulted for resource creation; it fails the types listed in the machine's
    // failingCreations.
    HRESULT CreationResult(ResourceType type) const override;
};
} // namespace GPU
