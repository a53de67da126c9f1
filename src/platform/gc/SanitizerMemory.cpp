// Built into every program only when a sanitizer is on (AddressSanitizer,
// ThreadSanitizer, the fuzz builds), so that such a build keeps the game's memory
// policy.
//
// The sanitizer's operator new would take the place of libgccpp's: objects made with
// plain new would no longer be scanned by the collector, and collectable memory that
// only they point to would be reclaimed under them. These allocation functions give
// the sanitized programs the game's memory: uncollectable but scanned. The nothrow
// forms are here too, so that a nothrow new and its delete meet the same heap.
//
// With AddressSanitizer the leak checker in turn does not scan the collector's heap:
// at exit it is given the collector's live objects as roots, so that malloc'd memory
// a live object still points to is not taken for a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <gc/gc.h>
#include <gc/gc_mark.h>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ZEPH_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEPH_LEAK_CHECKER 1
#endif
#endif
#if ZEPH_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace
{
void* AllocateScanned(std::size_t size)
{
    void* block = GC_MALLOC_UNCOLLECTABLE(size ? size : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void* TryAllocateScanned(std::size_t size) noexcept
{
    return GC_MALLOC_UNCOLLECTABLE(size ? size : 1);
}

#if ZEPH_LEAK_CHECKER
// Address ranges of live objects, neighbours merged. Filled under the collector's
// lock, where nothing may allocate from the collector, hence a fixed table.
struct LiveRanges
{
    static constexpr std::size_t kCapacity = 4096;
    // Objects closer than this join one range: the gaps are the collector's own blocks.
    static constexpr std::uintptr_t kJoinDistance = 1 << 20;

    void Add(std::uintptr_t begin, std::uintptr_t end)
    {
        if (count > 0)
        {
            Range& last = ranges[count - 1];
            // Out of room, the last range widens rather than lose an object.
            if (count == kCapacity || (begin <= last.end + kJoinDistance && end + kJoinDistance >= last.begin))
            {
                last.begin = begin < last.begin ? begin : last.begin;
                last.end = end > last.end ? end : last.end;
                return;
            }
        }
        ranges[count++] = {begin, end};
    }

    struct Range
    {
        std::uintptr_t begin;
        std::uintptr_t end;
    };
    Range ranges[kCapacity];
    std::size_t count = 0;
};

LiveRanges liveRanges;

void* CollectLiveRanges(void*)
{
    GC_enumerate_reachable_objects_inner(
        [](void* object, std::size_t bytes, void*)
        {
            const auto begin = reinterpret_cast<std::uintptr_t>(object);
            liveRanges.Add(begin, begin + bytes);
        },
        nullptr);
    return nullptr;
}

// Runs before the leak check, which the sanitizer registered before any of ours.
void GiveLiveObjectsToTheLeakChecker()
{
    // Marks exactly what is reachable now; uncollectable objects are always marked.
    GC_gcollect();
    GC_call_with_alloc_lock(CollectLiveRanges, nullptr);
    for (std::size_t i = 0; i < liveRanges.count; ++i)
        __lsan_register_root_region(reinterpret_cast<void*>(liveRanges.ranges[i].begin),
                                    liveRanges.ranges[i].end - liveRanges.ranges[i].begin);
}

const int leakCheckerRoots = std::atexit(GiveLiveObjectsToTheLeakChecker);
#endif

} // namespace

void* operator new(std::size_t size)
{
    return AllocateScanned(size);
}

void* operator new[](std::size_t size)
{
    return AllocateScanned(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return TryAllocateScanned(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return TryAllocateScanned(size);
}

void operator delete(void* block) noexcept
{
    GC_FREE(block);
}

void operator delete[](void* block) noexcept
{
    GC_FREE(block);
}

void operator delete(void* block, std::size_t) noexcept
{
    GC_FREE(block);
}

void operator delete[](void* block, std::size_t) noexcept
{
    GC_FREE(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept
{
    GC_FREE(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept
{
    GC_FREE(block);
}
