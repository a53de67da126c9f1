/*
 * Wraps one device buffer of 16-bit indices in a shared pointer, so copies made by the copy
 * constructor draw from the same buffer. Create works out the size, usage and pool and makes the
 * buffer. Adopt then takes the buffer over and connects the device-loss and device-reset handlers.
 * Those handlers drop a default-pool buffer on loss and re-make it from the stored size, usage and
 * pool on reset. Lock and Unlock pass through to the buffer and do nothing when none is held.
 */
#include "display/IndexBufferApi.h"

#include "display/Api.h"

DPY_IndexBufferApi::DPY_IndexBufferApi(int32_t indexCount, uint32_t capabilityFlags)
{
    // A zero or negative count leaves size_ at 0, so OnDeviceReset never makes a buffer for this
    // object.
    if (indexCount > 0)
        Create(indexCount, capabilityFlags);
}

DPY_IndexBufferApi::DPY_IndexBufferApi(const DPY_IndexBufferApi& other)
    : gc_cleanup(), buffer_(other.buffer_), indexSize_(other.indexSize_), size_(other.size_), pool_(other.pool_),
      usage_(other.usage_)
{
    // The copy needs its own connection because the handlers capture this object, not the source.
    connections_.Connect([this] { OnDeviceLost(); }, [this] { OnDeviceReset(); });
}

DPY_IndexBufferApi::~DPY_IndexBufferApi()
{
    buffer_.reset();
    indexSize_ = size_ = usage_ = 0;
    pool_ = GPU::POOL_DEFAULT;
    connections_.Disconnect();
}

void DPY_IndexBufferApi::Adopt(GPU::IndexBuffer* buffer)
{
    buffer_.reset(buffer, [](GPU::IndexBuffer* owned) { owned->Release(); });
    connections_.Connect([this] { OnDeviceLost(); }, [this] { OnDeviceReset(); });
}

bool DPY_IndexBufferApi::Create(int32_t indexCount, uint32_t capabilityFlags)
{
    if (indexCount <= 0)
        return true;
    indexSize_ = 2;
    // Two bytes an index: 300 indices give 600 bytes.
    size_ = 2 * uint32_t(indexCount);
    pool_ = GPU::POOL_MANAGED;
    DPY_Api* api = DPY_Api::InstancePointer();
    // A pure device gets no software-processing flag; without an Api instance the flag is set.
    usage_ = api && (api->BehaviourFlags() & GPU::CREATE_PUREDEVICE) ? 0u : uint32_t(GPU::USAGE_SOFTWAREPROCESSING);
    // Of the caller's flags, only write-only and dynamic are kept.
    usage_ |= capabilityFlags & GPU::USAGE_WRITEONLY;
    if (capabilityFlags & GPU::USAGE_DYNAMIC)
    {
        usage_ |= GPU::USAGE_DYNAMIC;
        // Dynamic buffers go in the default pool, so the loss and reset handlers drop and re-make
        // them.
        pool_ = GPU::POOL_DEFAULT;
    }
    GPU::Device* device = DPY_Api::CurrentDevice();
    GPU::IndexBuffer* buffer = nullptr;
    // On failure the new size, usage and pool stay set, but no buffer is held.
    if (!device || GPU::Failed(device->CreateIndexBuffer(size_, usage_, GPU::FMT_INDEX16, pool_, &buffer)) || !buffer)
        return false;
    Adopt(buffer);
    return true;
}

void* DPY_IndexBufferApi::Lock(uint32_t lockFlags, uint32_t offset, uint32_t size)
{
    void* data = nullptr;
    return buffer_ && GPU::Succeeded(buffer_->Lock(offset, size, &data, lockFlags)) ? data : nullptr;
}

void DPY_IndexBufferApi::Unlock()
{
    if (buffer_)
        buffer_->Unlock();
}

void DPY_IndexBufferApi::OnDeviceLost()
{
    // Managed buffers survive a device loss; only default-pool ones are released.
    if (pool_ == GPU::POOL_DEFAULT)
        buffer_.reset();
}

void DPY_IndexBufferApi::OnDeviceReset()
{
    // A buffer still held, a size of 0 or a managed pool leaves nothing to do; a re-made buffer
    // starts without the old contents.
    if (buffer_ || size_ == 0 || pool_ != GPU::POOL_DEFAULT)
        return;
    GPU::Device* device = DPY_Api::CurrentDevice();
    GPU::IndexBuffer* buffer = nullptr;
    if (device && GPU::Succeeded(device->CreateIndexBuffer(size_, usage_, GPU::FMT_INDEX16, pool_, &buffer)) && buffer)
        buffer_.reset(buffer, [](GPU::IndexBuffer* owned) { owned->Release(); });
}
