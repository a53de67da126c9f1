/*
 * Implements the device's resources. A shared link counts default-pool objects and frees back-end
 * handles through a callback. Resources hold that link weakly, so one destroyed after its device
 * skips both the count and the delete. Texture levels pass reference counting on to their texture,
 * and a lock that is not read-only marks the owning texture or buffer dirty for the back end.
 */
#include "platform/gpu/Resources.h"

#include "platform/gpu/Formats.h"

#include <cstring>

namespace GPU
{
namespace
{
// Turns an optional pointer into a 0 or 1 word for the call log, so a logged lock shows whether a
// rect was given but not where it lies.
uint32_t IsGiven(const void* p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) != 0);
}
} // namespace

Resource::Resource(const std::shared_ptr<ResourceLink>& link, Pool pool, HandleKind kind, bool counted)
    : link_(link), pool_(pool), kind_(kind), countedInDefaultPool_(counted && pool == POOL_DEFAULT)
{
    // Only resources created with counted set and placed in the default pool add to the link's
    // tally; the destructor undoes exactly this through the same flag.
    if (countedInDefaultPool_)
        ++link->liveDefaultPool;
}

Resource::~Resource()
{
    auto link = link_.lock();
    // The device may already be gone, and then there is no tally to lower and no back end to free
    // the handle in.
    if (!link)
        return;
    if (countedInDefaultPool_)
        --link->liveDefaultPool;
    // A handle of 0 means the back end never made the object, so nothing is deleted.
    if (handle_ && link->deleteHandle)
        link->deleteHandle(kind_, handle_);
}

void Resource::Record(const char* name, std::initializer_list<uint32_t> args) const
{
    auto link = link_.lock();
    if (link && link->log)
        link->log->push_back(Call{name, args});
}

Surface::Surface(const std::shared_ptr<ResourceLink>& link, const SurfaceDesc& desc, Kind kind, Texture* container,
                 uint32_t level, bool counted)
    : Resource(link, desc.Pool, HandleKind::Renderbuffer, counted), desc_(desc), kind_(kind), container_(container),
      level_(level)
{
    // Render-target and depth-stencil levels, depth buffers and back buffers get no system copy;
    // their empty byte array makes LockRect refuse them.
    const bool lockable = kind == Kind::TextureLevel && !(desc.Usage & (USAGE_RENDERTARGET | USAGE_DEPTHSTENCIL));
    if (lockable)
        bytes_.assign(size_t(RowPitch(desc.Format, desc.Width)) * RowCount(desc.Format, desc.Height), 0);
}

uint32_t Surface::AddRef()
{
    // Handing out a level through AddRef therefore keeps its whole texture alive.
    return container_ ? container_->AddRef() : Counted::AddRef();
}

uint32_t Surface::Release()
{
    return container_ ? container_->Release() : Counted::Release();
}

uint32_t Surface::Pitch() const
{
    return RowPitch(desc_.Format, desc_.Width);
}

HRESULT Surface::LockRect(LockedRect* locked, const Rect* rect, uint32_t flags)
{
    Record("Surface::LockRect", {level_, IsGiven(rect), flags});
    const bool lockablePool = desc_.Pool != POOL_DEFAULT || (desc_.Usage & USAGE_DYNAMIC);
    if (!locked || locked_ || bytes_.empty() || !lockablePool)
        return ERR_INVALIDCALL;
    size_t offset = 0;
    if (rect)
    {
        const bool blocks = IsBlockCompressed(desc_.Format);
        // Block-compressed formats address 4 by 4 blocks: left 8 and top 12 give block column 2
        // and block row 3, so offset = 3 × pitch + 2 × the format's unit bytes.
        const uint32_t x = blocks ? rect->left / 4 : rect->left, y = blocks ? rect->top / 4 : rect->top;
        offset = size_t(y) * Pitch() + size_t(x) * FormatUnitBytes(desc_.Format);
        // Negative corners and offsets at or past the end of the copy are refused.
        if (rect->left < 0 || rect->top < 0 || offset >= bytes_.size())
            return ERR_INVALIDCALL;
    }
    locked->Pitch = static_cast<int32_t>(Pitch());
    locked->Bits = bytes_.data() + offset;
    locked_ = true;
    // Read-only locks leave the texture's dirty flag alone, so reading a level back does not force
    // an upload.
    if (!(flags & LOCK_READONLY) && container_)
        container_->SetDirty(true);
    return S_OK;
}

HRESULT Surface::UnlockRect()
{
    if (!locked_)
        return ERR_INVALIDCALL;
    locked_ = false;
    return S_OK;
}

Texture::Texture(const std::shared_ptr<ResourceLink>& link, uint32_t width, uint32_t height, uint32_t levels,
                 uint32_t usage, Format format, Pool pool, uint32_t faces)
    : Resource(link, pool, HandleKind::Texture, true), faces_(faces)
{
    // Index = face × levels + level, the layout FaceLevel reads; with 3 levels, face 2 level 1 is
    // index 7.
    for (uint32_t index = 0; index < faces * levels; ++index)
    {
        const uint32_t level = index % levels;
        SurfaceDesc desc;
        desc.Format = format;
        desc.Type = RTYPE_SURFACE;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Width = LevelExtent(width, level);
        desc.Height = LevelExtent(height, level);
        // Levels pass counted false, so only the texture itself enters the default-pool tally.
        levels_.push_back(new Surface(link, desc, Surface::Kind::TextureLevel, this, level, false));
    }
}

Texture::~Texture()
{
    for (Surface* level : levels_)
    {
        // Clearing the container first sends Release to the level's own count instead of back into
        // this dying texture.
        level->container_ = nullptr;
        level->Release();
    }
}

Surface* Texture::Find(uint32_t face, uint32_t level) const
{
    return face < faces_ && level < GetLevelCount() ? FaceLevel(face, level) : nullptr;
}

HRESULT Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const
{
    const Surface* surface = Find(0, level);
    if (!surface || !desc)
        return ERR_INVALIDCALL;
    *desc = surface->GetDesc();
    return S_OK;
}

HRESULT Texture::GetSurfaceLevel(uint32_t level, Surface** surface)
{
    return GetCubeMapSurface(0, level, surface);
}

HRESULT Texture::GetCubeMapSurface(uint32_t face, uint32_t level, Surface** surface)
{
    Surface* found = Find(face, level);
    if (!found || !surface)
        return ERR_INVALIDCALL;
    // The reference goes on the texture, matching Surface::Release, which gives it back to the
    // texture.
    AddRef();
    *surface = found;
    return S_OK;
}

HRESULT Texture::LockRect(uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags)
{
    return LockCubeRect(0, level, locked, rect, flags);
}

HRESULT Texture::UnlockRect(uint32_t level)
{
    return UnlockCubeRect(0, level);
}

HRESULT Texture::LockCubeRect(uint32_t face, uint32_t level, LockedRect* locked, const Rect* rect, uint32_t flags)
{
    Surface* surface = Find(face, level);
    return surface ? surface->LockRect(locked, rect, flags) : ERR_INVALIDCALL;
}

HRESULT Texture::UnlockCubeRect(uint32_t face, uint32_t level)
{
    Surface* surface = Find(face, level);
    return surface ? surface->UnlockRect() : ERR_INVALIDCALL;
}

Buffer::Buffer(const std::shared_ptr<ResourceLink>& link, const BufferDesc& desc)
    : Resource(link, desc.Pool, HandleKind::Buffer, true), desc_(desc), bytes_(desc.Size, 0)
{
}

HRESULT Buffer::Lock(uint32_t offset, uint32_t size, void** data, uint32_t flags)
{
    Record(desc_.Type == RTYPE_VERTEXBUFFER ? "VertexBuffer::Lock" : "IndexBuffer::Lock", {offset, size, flags});
    // Flags are kept even when the lock then fails, so LastLockFlags shows the latest request.
    lastLockFlags_ = flags;
    // The subtraction runs only once offset ≤ size, so it cannot wrap: with 100 bytes, offset 90
    // and size 20 fail because 20 > 10.
    if (!data || locked_ || offset > bytes_.size() || (size && size > bytes_.size() - offset))
        return ERR_INVALIDCALL;
    *data = bytes_.data() + offset;
    locked_ = true;
    if (!(flags & LOCK_READONLY))
        dirty_ = true;
    return S_OK;
}

HRESULT Buffer::Unlock()
{
    if (!locked_)
        return ERR_INVALIDCALL;
    locked_ = false;
    return S_OK;
}
} // namespace GPU
