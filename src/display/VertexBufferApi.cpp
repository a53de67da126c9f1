/*
 * Owns the device vertex buffer through a shared pointer whose deleter calls the device object's
 * Release. Holders made by assignment therefore share one buffer, and it goes only with the last
 * of them. Create first makes a dynamic system-memory buffer. For write-only static data, Create
 * then moves it through CopyToHardware into a managed or default-pool buffer. Lock drops flags the
 * usage does not allow, and each holder registers device-loss callbacks that drop a default-pool
 * buffer and later re-create it.
 */
#include "display/VertexBufferApi.h"

#include "core/SYS/ErrorBox.h"
#include "core/SYS/Report.h"
#include "display/Api.h"

#include <algorithm>
#include <cstring>

namespace
{
bool IsPureDevice()
{
    DPY_Api* api = DPY_Api::InstancePointer();
    return api && (api->BehaviourFlags() & GPU::CREATE_PUREDEVICE);
}
} // namespace

DPY_VertexBufferApi::~DPY_VertexBufferApi()
{
    Release();
}

void DPY_VertexBufferApi::Release()
{
    buffer_.reset();
    capabilityWord_ = size_ = fvf_ = usage_ = 0;
    pool_ = GPU::POOL_DEFAULT;
    connections_.Disconnect();
}

void DPY_VertexBufferApi::Adopt(GPU::VertexBuffer* buffer)
{
    // The deleter releases through the device object instead of delete. The callbacks capture
    // this, so the holder must stay at its address while connected.
    buffer_.reset(buffer, [](GPU::VertexBuffer* owned) { owned->Release(); });
    connections_.Connect([this] { OnDeviceLost(); }, [this] { OnDeviceReset(); });
}

DPY_VertexBufferApi& DPY_VertexBufferApi::operator=(const DPY_VertexBufferApi& other)
{
    if (this == &other)
        return *this;
    buffer_ = other.buffer_;
    capabilityWord_ = other.capabilityWord_;
    size_ = other.size_;
    fvf_ = other.fvf_;
    pool_ = other.pool_;
    usage_ = other.usage_;
    // Each sharing holder registers its own callbacks, so a device loss drops every holder's
    // pointer to a shared default-pool buffer.
    connections_.Connect([this] { OnDeviceLost(); }, [this] { OnDeviceReset(); });
    return *this;
}

bool DPY_VertexBufferApi::Create(uint32_t capabilityWord, uint32_t vertexCount, uint32_t fvf)
{
    if (vertexCount == 0)
        return true;
    buffer_.reset();
    capabilityWord_ = capabilityWord;
    // The vertex size is the word's high half: 100 vertices at 32 bytes make 3200 bytes.
    size_ = vertexCount * (capabilityWord >> 16);
    fvf_ = fvf;
    pool_ = GPU::POOL_SYSTEMMEM;
    usage_ = GPU::USAGE_DYNAMIC;
    const uint32_t flags = capabilityWord & 0xFFFF;
    // Blend weights (position formats above XYZRHW) stay with the software pipeline.
    const bool hardwareCandidate =
        (flags & kWriteOnly) && !(flags & (kSoftwareProcessing | kDynamic)) && (fvf & 0xF) <= GPU::FVF_XYZRHW;
    // Buffers that will not move to hardware get software-processing usage, except on a pure
    // device.
    if (!hardwareCandidate && !IsPureDevice())
        usage_ = GPU::USAGE_DYNAMIC | GPU::USAGE_SOFTWAREPROCESSING;
    GPU::Device* device = DPY_Api::CurrentDevice();
    GPU::VertexBuffer* buffer = nullptr;
    if (!device || GPU::Failed(device->CreateVertexBuffer(size_, usage_, fvf, pool_, &buffer)) || !buffer)
        return false;
    Adopt(buffer);
    // Create still returns true if the move fails, and the data stays in the system-memory buffer.
    if (hardwareCandidate && !SYS::Switches.forceSoftwareVertexBuffers)
        CopyToHardware();
    return true;
}

bool DPY_VertexBufferApi::CopyToHardware()
{
    if (!buffer_ || pool_ != GPU::POOL_SYSTEMMEM)
        return true;
    void* source = nullptr;
    if (GPU::Failed(buffer_->Lock(0, 0, &source, GPU::LOCK_READONLY)))
        return SYS::Fail(SYS::Warning, 0, "Could not lock source vertex buffer");
    const uint32_t flags = capabilityWord_ & 0xFFFF;
    // Dynamic data goes to the default pool, which is lost with the device, and static data goes
    // to the managed pool. Usage keeps only the write-only and dynamic bits, which drops software
    // processing.
    const GPU::Pool pool = (flags & kDynamic) ? GPU::POOL_DEFAULT : GPU::POOL_MANAGED;
    const uint32_t usage = flags & (kWriteOnly | kDynamic);
    GPU::Device* device = DPY_Api::CurrentDevice();
    GPU::VertexBuffer* hardware = nullptr;
    if (!device || GPU::Failed(device->CreateVertexBuffer(size_, usage, fvf_, pool, &hardware)) || !hardware)
    {
        buffer_->Unlock();
        return SYS::Fail(SYS::Warning, 0, "Could not create vertex buffer for HW vertex processing");
    }
    void* target = nullptr;
    if (GPU::Failed(hardware->Lock(0, 0, &target, 0)))
    {
        buffer_->Unlock();
        hardware->Release();
        return SYS::Fail(SYS::Warning, 0, "Could not lock vertex buffer for HW vertex processing");
    }
    std::memcpy(target, source, size_);
    hardware->Unlock();
    buffer_->Unlock();
    capabilityWord_ &= ~uint32_t(kSoftwareProcessing);
    pool_ = pool;
    usage_ = usage;
    // Adopt drops only this holder's share of the system-memory buffer; other holders keep it.
    Adopt(hardware);
    return true;
}

void* DPY_VertexBufferApi::Lock(uint32_t lockFlags, uint32_t offset, uint32_t size)
{
    if (!buffer_)
        return nullptr;
    // Flags the usage does not allow are dropped. For a static, write-only buffer, DISCARD,
    // NOOVERWRITE and READONLY are all removed.
    uint32_t passed = lockFlags & (GPU::LOCK_NO_DIRTY_UPDATE | GPU::LOCK_NOSYSLOCK);
    if (usage_ & GPU::USAGE_DYNAMIC)
        passed |= lockFlags & (GPU::LOCK_DISCARD | GPU::LOCK_NOOVERWRITE);
    if (!(usage_ & GPU::USAGE_WRITEONLY))
        passed |= lockFlags & GPU::LOCK_READONLY;
    void* data = nullptr;
    return GPU::Succeeded(buffer_->Lock(offset, size, &data, passed)) ? data : nullptr;
}

void DPY_VertexBufferApi::Unlock()
{
    if (buffer_)
        buffer_->Unlock();
}

void DPY_VertexBufferApi::MakeUnique(uint32_t vertexCount)
{
    if (!buffer_ || buffer_.use_count() <= 1)
        return;
    // The local copy keeps the shared buffer alive after this holder's pointer is reset, so Create
    // makes a fresh buffer and leaves the shared one untouched.
    const std::shared_ptr<GPU::VertexBuffer> shared = buffer_;
    const uint32_t sharedSize = size_;
    buffer_.reset();
    if (!Create(capabilityWord_, vertexCount, fvf_) || !buffer_)
        return;
    void* source = nullptr;
    void* target = nullptr;
    if (GPU::Failed(shared->Lock(0, 0, &source, GPU::LOCK_READONLY)))
        return;
    // A dynamic buffer is locked with DISCARD, since it has no contents yet worth keeping.
    if (GPU::Succeeded(buffer_->Lock(0, 0, &target, (usage_ & GPU::USAGE_DYNAMIC) ? uint32_t(GPU::LOCK_DISCARD) : 0u)))
    {
        // A larger copy than the shared buffer would read past its end.
        std::memcpy(target, source, std::min(size_, sharedSize));
        buffer_->Unlock();
    }
    shared->Unlock();
}

void DPY_VertexBufferApi::OnDeviceLost()
{
    // Only the default pool goes with the device; system-memory and managed buffers keep their data.
    if (pool_ == GPU::POOL_DEFAULT)
        buffer_.reset();
}

void DPY_VertexBufferApi::OnDeviceReset()
{
    // Only a default-pool buffer dropped on loss is re-created, with the same size, usage and
    // format. It comes back empty, and holders that shared it each get a separate buffer.
    if (buffer_ || size_ == 0 || pool_ != GPU::POOL_DEFAULT)
        return;
    GPU::Device* device = DPY_Api::CurrentDevice();
    GPU::VertexBuffer* buffer = nullptr;
    if (device && GPU::Succeeded(device->CreateVertexBuffer(size_, usage_, fvf_, pool_, &buffer)) && buffer)
        buffer_.reset(buffer, [](GPU::VertexBuffer* owned) { owned->Release(); });
}
