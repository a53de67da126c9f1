#pragma once

#include <cstddef>
#include <gc/gc.h>

namespace SYS
{
// A pointer that does not keep its object alive: the collector clears it when it
// reclaims the object. It is read under the allocation lock, so a collection on
// another thread cannot clear it half-way, and unregistered before it goes.
// An object the collector does not own never disappears.
class WeakLink
{
public:
    WeakLink() = default;
    explicit WeakLink(void* object);
    WeakLink(const WeakLink& other);
    WeakLink& operator=(const WeakLink& other);
    ~WeakLink();

    // The object, or null once it has been reclaimed.
    void* Get() const;
    void Reset(void* object);

private:
    void Unlink();

    // The object's base address, hidden so that the collector does not see a pointer.
    GC_hidden_pointer hiddenBase_ = 0;
    // From the base to the address handed out (a base class of the allocated type).
    std::ptrdiff_t offset_ = 0;
    bool registered_ = false;
};

template <class T> class WeakReference
{
public:
    WeakReference() = default;
    explicit WeakReference(T* object) : link_(const_cast<void*>(static_cast<const void*>(object))) {}

    T* Get() const { return static_cast<T*>(link_.Get()); }
    void Reset(T* object) { link_.Reset(const_cast<void*>(static_cast<const void*>(object))); }

private:
    WeakLink link_;
};
} // namespace SYS
