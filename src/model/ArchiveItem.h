#pragma once

#include "core/SYS/Symbol.h"

#include <functional>
#include <gc/gc_cpp.h>

namespace MDL
{

// A model resource that archives store and find again by key. Items come from the collector:
// an owner deletes what it owns, everything shared is left to the collector.
class ArchiveItem : public gc_cleanup
{
public:
    using Visitor = std::function<void(ArchiveItem*)>;

    ArchiveItem() = default;
    // A copy gets its own clean-up, which the copy of the collector's base would not register.
    ArchiveItem(const ArchiveItem& other) : gc_cleanup(), Key(other.Key) {}
    ArchiveItem& operator=(const ArchiveItem& other)
    {
        Key = other.Key;
        return *this;
    }
    ~ArchiveItem() override = default;

    // pre(this), then every item this one refers to in its fixed order, then post(this); either
    // callable may be empty.
    virtual void Visit(const Visitor& pre, const Visitor& post);

    // The items a visit reaches, this one included; a shared item counts once per path to it.
    int CountDependencies();

    SYS::Symbol Key;

protected:
    virtual void VisitReferences(const Visitor& /*pre*/, const Visitor& /*post*/) {}
};

} // namespace MDL
