#pragma once

#include "core/SYS/Memory.h"

#include <gc/gc_cpp.h>
#include <set>

// A collectable object that records its reclamation by serial number, so tests
// observe collection through the finalizer and tolerate conservative retention.
// (A serial rather than a pointer to a flag: a finalizer may run long after the
// test that made the object has ended.)
struct Tracked : public gc_cleanup
{
    Tracked() : serial(++LastSerial()) {}
    ~Tracked() override { Reclaimed().insert(serial); }

    static int& LastSerial()
    {
        static int last = 0;
        return last;
    }
    static std::set<int>& Reclaimed()
    {
        static std::set<int> reclaimed;
        return reclaimed;
    }

    const int serial;
};

// Collects and runs the pending finalizers a few times; true once the object of
// that serial has been reclaimed.
inline bool CollectUntilReclaimed(int serial)
{
    for (int attempt = 0; attempt < 5 && !Tracked::Reclaimed().count(serial); ++attempt)
    {
        GC_gcollect();
        SYS::RunFinalizers();
    }
    return Tracked::Reclaimed().count(serial) != 0;
}
