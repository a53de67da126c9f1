/*
 * WeakLink keeps the object's collector base in hidden form and registers it as a disappearing
 * link, so the collector zeroes it when it reclaims the object. Get reads the base under the
 * allocation lock and adds the offset back. Copies register their own link through Reset.
 */
#include "core/SYS/WeakReference.h"

namespace SYS
{
namespace
{
void* ReadHiddenBase(void* link)
{
    const GC_hidden_pointer hidden = *static_cast<const GC_hidden_pointer*>(link);
    return hidden ? GC_REVEAL_POINTER(hidden) : nullptr;
}
} // namespace

WeakLink::WeakLink(void* object)
{
    // Reset calls Unlink first, which relies on the members' default values here.
    Reset(object);
}

WeakLink::WeakLink(const WeakLink& other)
{
    Reset(other.Get());
}

WeakLink& WeakLink::operator=(const WeakLink& other)
{
    if (this != &other)
        Reset(other.Get());
    return *this;
}

WeakLink::~WeakLink()
{
    Unlink();
}

void* WeakLink::Get() const
{
    void* base = GC_call_with_alloc_lock(ReadHiddenBase, const_cast<GC_hidden_pointer*>(&hiddenBase_));
    return base ? static_cast<char*>(base) + offset_ : nullptr;
}

void WeakLink::Reset(void* object)
{
    Unlink();
    if (!object)
        return;
    void* base = GC_base(object);
    if (!base)
    {
        // Not the collector's: it cannot be reclaimed behind our back.
        hiddenBase_ = GC_HIDE_POINTER(object);
        return;
    }
    // For example, an object 16 bytes past its allocation's base gives offset 16, and Get returns
    // base + 16.
    offset_ = static_cast<char*>(object) - static_cast<char*>(base);
    hiddenBase_ = GC_HIDE_POINTER(base);
    // If registration fails, the link still points at the object but is not cleared when the
    // object is reclaimed.
    registered_ = GC_general_register_disappearing_link(reinterpret_cast<void**>(&hiddenBase_), base) == GC_SUCCESS;
}

void WeakLink::Unlink()
{
    if (registered_)
        GC_unregister_disappearing_link(reinterpret_cast<void**>(&hiddenBase_));
    registered_ = false;
    hiddenBase_ = 0;
    offset_ = 0;
}
} // namespace SYS
