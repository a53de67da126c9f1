#pragma once

#include "core/SYS/Memory.h"

#include <gc/gc_cpp.h>

// A collectable object that records its reclamation, so tests observe collection
// through the finalizer and tolerate conservative retention.
struct Tracked : public gc_cleanup
{
    explicit Tracked(bool* reclaimed) : reclaimed_(reclaimed) {}
    ~Tracked() override { *reclaimed_ = true; }
    bool* reclaimed_;
};

// Collects and runs the pending finalizers a few times; true once *reclaimed is set.
inline bool CollectUntil(const bool* reclaimed)
{
    for (int attempt = 0; attempt < 5 && !*reclaimed; ++attempt)
    {
        GC_gcollect();
        SYS::RunFinalizers();
    }
    return *reclaimed;
}
