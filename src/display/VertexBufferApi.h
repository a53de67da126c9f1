#pragma once

#include "display/DeviceStorage.h"
#include "platform/gpu/Resources.h"

#include <gc/gc_cpp.h>
#include <memory>

// The device half of a vertex buffer: chooses pool and usage for the device's
// vertex processing, moves static data to a hardware buffer, locks with the flags
// the buffer allows, shares its buffer between holders and follows device loss.
class DPY_VertexBufferApi : public gc_cleanup
{
public:
    // Capability bits (Direct3D usage bits) in the low half of the capability word.
    enum : uint32_t
    {
        kWriteOnly = GPU::USAGE_WRITEONLY,
        kSoftwareProcessing = GPU::USAGE_SOFTWAREPROCESSING,
        kDynamic = GPU::USAGE_DYNAMIC,
    };
    static uint32_t CapabilityWord(uint32_t flags, uint32_t vertexSize) { return flags | vertexSize << 16; }

    DPY_VertexBufferApi() = default;
    ~DPY_VertexBufferApi() override;
    DPY_VertexBufferApi(const DPY_VertexBufferApi&) = delete;
    // Shares the other holder's buffer.
    DPY_VertexBufferApi& operator=(const DPY_VertexBufferApi& other);

    // A count of 0 makes nothing and succeeds.
    bool Create(uint32_t capabilityWord, uint32_t vertexCount, uint32_t fvf);
    bool CopyToHardware();
    // Lets go of the buffer and forgets its description.
    void Release();
    // Null without buffer or when the lock fails.
    void* Lock(uint32_t lockFlags, uint32_t offset, uint32_t size);
    void Unlock();
    // Gives this holder a buffer of its own, with the shared contents, when others hold the same one.
    void MakeUnique(uint32_t vertexCount);

    GPU::VertexBuffer* Buffer() const { return buffer_.get(); }
    uint32_t CapabilityWord() const { return capabilityWord_; }
    uint32_t Size() const { return size_; }
    uint32_t Fvf() const { return fvf_; }
    GPU::Pool Pool() const { return pool_; }
    uint32_t Usage() const { return usage_; }

private:
    void Adopt(GPU::VertexBuffer* buffer);
    void OnDeviceLost();
    void OnDeviceReset();

    // Holders that share a buffer share this pointer: its count is the holder count.
    std::shared_ptr<GPU::VertexBuffer> buffer_;
    DPY_DeviceConnections connections_;
    uint32_t capabilityWord_ = 0;
    uint32_t size_ = 0;
    uint32_t fvf_ = 0;
    GPU::Pool pool_ = GPU::POOL_DEFAULT;
    uint32_t usage_ = 0;
};
