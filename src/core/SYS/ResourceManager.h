#pragma once

#include "core/SYS/WeakReference.h"

#include <functional>
#include <map>

namespace SYS
{
// Cache of named resources that does not keep them alive: a resource nobody else
// holds may be reclaimed by the collector, and is then created again on demand.
// Derived classes only say how a resource is created. Main thread only.
template <class T, class Key, class Less = std::less<Key>> class ResourceManager
{
public:
    virtual ~ResourceManager() { Clear(); }

    // Erases the key's entry (the resource itself is untouched); 1 when there was one.
    virtual int Remove(const Key& key) { return entries_.erase(key) ? 1 : 0; }
    virtual void Clear() { entries_.clear(); }

    // The living resource of the key, else a new one from Create; a null result is
    // passed on and not cached, so the key is tried again on the next request.
    T* Get(const Key& key)
    {
        if (const auto found = entries_.find(key); found != entries_.end())
            if (T* alive = found->second.Get())
                return alive;
        T* created = Create(key);
        if (created)
            entries_[key].Reset(created);
        return created;
    }

    // Visits the living resources in key order until visit answers true.
    template <class Visit> void ForEachLiving(Visit&& visit) const
    {
        for (const auto& [key, reference] : entries_)
            if (T* alive = reference.Get(); alive && visit(key, alive))
                return;
    }

protected:
    ResourceManager() = default;

    virtual T* Create(const Key& key) = 0;
    // Makes the resource the key's entry, for resources that come from elsewhere.
    void Store(const Key& key, T* resource) { entries_[key].Reset(resource); }

private:
    std::map<Key, WeakReference<T>, Less> entries_;
};
} // namespace SYS
