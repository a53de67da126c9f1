#pragma once

#include "platform/gpu/Counted.h"
#include "platform/gpu/Types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace GPU
{
// One call a device received, with its arguments as 32-bit words (floats by their bits).
struct Call
{
    std::string name;
    std::vector<uint32_t> args;

    bool operator==(const Call& other) const { return name == other.name && args == other.args; }
};
using CallLog = std::vector<Call>;

// Kinds of back-end object behind a resource.
enum class HandleKind
{
    Texture,
    Renderbuffer,
    Buffer,
    // The programs made with a shader, by its serial.
    Shader,
};

// What resources share with the device that made them. The device owns it; a
// resource outliving its device (a finaliser run late) finds it gone and just
// forgets its handle.
struct ResourceLink
{
    int liveDefaultPool = 0;
    CallLog* log = nullptr;
    std::function<void(HandleKind, uint32_t)> deleteHandle;
};

class Texture;

class Resource : public Counted
{
public:
    Pool GetPool() const { return pool_; }

    // The back end's object; 0 until the back end makes it.
    uint32_t Handle() const { return handle_; }
    void SetHandle(uint32_t handle) { handle_ = handle; }

protected:
    Resource(const std::shared_ptr<ResourceLink>& link, Pool pool, HandleKind kind, bool counted);
    ~Resource() override;
    void Record(const char* name, std::initializer_list<uint32_t> args) const;

private:
    std::weak_ptr<ResourceLink> link_;
    Pool pool_;
    HandleKind kind_;
    bool countedInDefaultPool_;
    uint32_t handle_ = 0;
};

// A 2D array of pixels: a texture level (counted through its texture), a depth
// buffer or the back buffer.
class Surface : public Resource
{
public:
    enum class Kind
    {
        TextureLevel,
        DepthStencil,
        BackBuffer,
    };

    Surface(const std::shared_ptr<ResourceLink>& link, const SurfaceDesc& desc, Kind kind, Texture* container,
            uint32_t level, bool counted);

    uint32_t AddRef();
    uint32_t Release();

    const SurfaceDesc& GetDesc() const { return desc_; }
    Kind GetKind() const { return kind_; }
    Texture* Container() const { return container_; }
    uint32_t Level() const { return level_; }

    // Only texture levels outside the default pool (and dynamic ones) can be locked.
    HRESULT LockRect(LockedRect* locked, const Rect* rect, uint32_t flags);
    HRESULT UnlockRect();

    uint32_t Pitch() const;
    std::vector<uint8_t>& Bytes() { return bytes_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    bool HasSystemCopy() const { return !bytes_.empty(); }

private:
    ~Surface() override = default;

    SurfaceDesc desc_;
    Kind kind_;
    Texture* container_;
    uint32_t level_;
    std::vector<uint8_t> bytes_;
    bool locked_ = false;
    friend class Texture;
};

// A 2D texture, or a cube texture of six faces (+X, -X, +Y, -Y, +Z, -Z) of one
// edge length; level calls without a face reach face 0.
class Texture : public Resource
{
public:
    static constexpr uint32_t kCubeFaces = 6;

    Texture(const std::shared_ptr<ResourceLink>& link, uint32_t width, uint32_t height, uint32_t levels,
            uint32_t usage, Format format, Pool pool, uint32_t faces = 1);

    bool IsCube() const { return faces_ == kCubeFaces; }
    uint32_t FaceCount() const { return faces_; }
    uint32_t GetLevelCount() const { return static_cast<uint32_t>(levels_.size()) / faces_; }
    HRESULT GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    // Both add a reference to the texture.
    HRESULT GetSurfaceLevel(uint32_t level, Surface** surface);
    HRESULT GetCubeMapSurface(uint32_t face, uint32_t level, Surface** surface);
    HRESULT LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    HRESULT UnlockRect(uint32_t level);
    HRESULT LockCubeRect(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags);
    HRESULT UnlockCubeRect(uint32_t face, uint32_t level);

    Surface* Level(uint32_t level) const { return levels_[level]; }
    Surface* FaceLevel(uint32_t face, uint32_t level) const { return levels_[face * GetLevelCount() + level]; }
    // Levels written since the back end last uploaded them.
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }

private:
    ~Texture() override;

    Surface* Find(uint32_t face, uint32_t level) const;

    uint32_t faces_;
    // Face by face, each face's levels from the largest.
    std::vector<Surface*> levels_;
    bool dirty_ = true;
};

class Buffer : public Resource
{
public:
    Buffer(const std::shared_ptr<ResourceLink>& link, const BufferDesc& desc);

    const BufferDesc& GetDesc() const { return desc_; }
    // A size of 0 locks from the offset to the end.
    HRESULT Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags);
    HRESULT Unlock();
    uint32_t LastLockFlags() const { return lastLockFlags_; }

    const uint8_t* Bytes() const { return bytes_.data(); }
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool dirty) { dirty_ = dirty; }

protected:
    ~Buffer() override = default;

private:
    BufferDesc desc_;
    std::vector<uint8_t> bytes_;
    uint32_t lastLockFlags_ = 0;
    bool locked_ = false;
    bool dirty_ = true;
};

class VertexBuffer final : public Buffer
{
public:
    using Buffer::Buffer;

private:
    ~VertexBuffer() override = default;
};

class IndexBuffer final : public Buffer
{
public:
    using Buffer::Buffer;

private:
    ~IndexBuffer() override = default;
};

// Releases a counted pointer and clears it.
template <class T> void SafeRelease(T*& resource)
{
    if (resource)
        resource->Release();
    resource = nullptr;
}
} // namespace GPU
