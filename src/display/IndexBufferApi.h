#pragma once

#include "display/DeviceStorage.h"
#include "platform/gpu/Resources.h"

#include <gc/gc_cpp.h>
#include <memory>

// The device half of an index buffer: 16-bit indices, managed unless dynamic,
// shared by copies, re-made empty after a device loss when in the default pool.
class DPY_IndexBufferApi : public gc_cleanup
{
public:
    DPY_IndexBufferApi(int32_t indexCount = 0, uint32_t capabilityFlags = 0);
    // Shares the other's buffer.
    DPY_IndexBufferApi(const DPY_IndexBufferApi& other);
    DPY_IndexBufferApi& operator=(const DPY_IndexBufferApi&) = delete;
    ~DPY_IndexBufferApi() override;

    // Nothing for a count of 0 or less.
    bool Create(int32_t indexCount, uint32_t capabilityFlags);
    // Null without buffer or when the lock fails.
    void* Lock(uint32_t lockFlags, uint32_t offset, uint32_t size);
    void Unlock();

    GPU::IndexBuffer* Buffer() const { return buffer_.get(); }
    uint32_t IndexSize() const { return indexSize_; }
    uint32_t Size() const { return size_; }
    GPU::Pool Pool() const { return pool_; }
    uint32_t Usage() const { return usage_; }

private:
    void Adopt(GPU::IndexBuffer* buffer);
    void OnDeviceLost();
    void OnDeviceReset();

    std::shared_ptr<GPU::IndexBuffer> buffer_;
    DPY_DeviceConnections connections_;
    uint32_t indexSize_ = 2;
    uint32_t size_ = 0;
    GPU::Pool pool_ = GPU::POOL_DEFAULT;
    uint32_t usage_ = 0;
};
