#include "core/SYS/Memory.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <gc/gc.h>
#include <new>
#include <random>
#include <vector>

namespace
{
// Allocations per timed batch, freed (or dropped, for collected memory) after the batch.
constexpr int kBatch = 1000;

// mimalloc is opened on its own so that it does not take malloc's place in the process.
struct Mimalloc
{
    Mimalloc()
    {
        library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        allocate = reinterpret_cast<void* (*)(std::size_t)>(dlsym(library, "mi_malloc"));
        release = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
    }
    bool Ready() const { return allocate && release; }

    void* library = nullptr;
    void* (*allocate)(std::size_t) = nullptr;
    void (*release)(void*) = nullptr;
};

const Mimalloc& GetMimalloc()
{
    static const Mimalloc mimalloc;
    return mimalloc;
}

// Each allocation is touched, as a constructor would.
template <class Allocate, class Release> void AllocateBatches(benchmark::State& state, Allocate allocate, Release release)
{
    const std::size_t size = std::size_t(state.range(0));
    std::vector<void*> blocks(kBatch);
    for (auto _ : state)
    {
        for (void*& block : blocks)
        {
            block = allocate(size);
            *static_cast<char*>(block) = 1;
        }
        benchmark::DoNotOptimize(blocks.data());
        for (void* block : blocks)
            release(block);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

// What the engine's plain new and delete cost: uncollectable but scanned memory of the collector.
void NewDelete(benchmark::State& state)
{
    AllocateBatches(state, [](std::size_t size) { return ::operator new(size); },
                    [](void* block) { ::operator delete(block); });
}

void Malloc(benchmark::State& state)
{
    AllocateBatches(state, [](std::size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

void MimallocBatches(benchmark::State& state)
{
    const Mimalloc& mimalloc = GetMimalloc();
    if (!mimalloc.Ready())
    {
        state.SkipWithError("libmimalloc.so.2 is missing");
        return;
    }
    AllocateBatches(state, mimalloc.allocate, mimalloc.release);
}

// Collectable objects are never freed: the collector reclaims the dropped batches, and its
// share of the time is in the figure.
void Collected(benchmark::State& state)
{
    AllocateBatches(state, [](std::size_t size) { return GC_MALLOC(size); }, [](void*) {});
}

void TypicalSizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(16)->Arg(32)->Arg(64)->Arg(256)->Arg(4096);
}

BENCHMARK(NewDelete)->Name("AllocateVsMalloc/ours")->Apply(TypicalSizes);
BENCHMARK(Malloc)->Name("AllocateVsMalloc/reference")->Apply(TypicalSizes);
BENCHMARK(NewDelete)->Name("AllocateVsMimalloc/ours")->Apply(TypicalSizes);
BENCHMARK(MimallocBatches)->Name("AllocateVsMimalloc/reference")->Apply(TypicalSizes);
BENCHMARK(Collected)->Name("AllocateCollectedVsMalloc/ours")->Apply(TypicalSizes);
BENCHMARK(Malloc)->Name("AllocateCollectedVsMalloc/reference")->Apply(TypicalSizes);

// A live heap of small collectable records, four to a chain, held from one uncollectable table,
// as the game holds its objects from its lists.
class LiveHeap
{
public:
    static constexpr std::size_t kRecord = 64;
    static constexpr int kChain = 4;

    explicit LiveHeap(std::size_t megabytes)
    {
        count_ = megabytes * (1u << 20) / (kRecord * kChain);
        table_ = static_cast<void**>(GC_MALLOC_UNCOLLECTABLE(count_ * sizeof(void*)));
        for (std::size_t i = 0; i < count_; ++i)
            table_[i] = MakeChain();
    }
    ~LiveHeap() { GC_FREE(table_); }
    LiveHeap(const LiveHeap&) = delete;
    LiveHeap& operator=(const LiveHeap&) = delete;

    // The old chain becomes garbage.
    void Replace(std::size_t slot) { table_[slot % count_] = MakeChain(); }

private:
    static void* MakeChain()
    {
        void* next = nullptr;
        for (int k = 0; k < kChain; ++k)
        {
            void** record = static_cast<void**>(GC_MALLOC(kRecord));
            record[0] = next;
            next = record;
        }
        return next;
    }

    void** table_ = nullptr;
    std::size_t count_ = 0;
};

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// One frame of game work on the heap: short-lived allocations of the usual sizes, and some objects
// replaced.
void RunFrame(LiveHeap& heap, std::mt19937& random)
{
    static constexpr std::size_t kSizes[] = {16, 32, 48, 64, 96, 128, 256};
    for (int i = 0; i < 1000; ++i)
    {
        void* block = GC_MALLOC(kSizes[i % 7]);
        benchmark::DoNotOptimize(block);
    }
    for (int i = 0; i < 200; ++i)
        heap.Replace(random());
}

// Set by the collector whenever it starts or ends a collection or a stop of the world.
volatile int collectorActed = 0;

// Frames over a heap of the given size in megabytes, run first while the collector's heap is no
// larger than they need. The collection time of a frame in which the collector acted is its time
// less the median frame's, which is the frame's own work (and, collecting incrementally, its even
// share of marking); frames the machine alone slowed are left out.
void CollectionSpike(benchmark::State& state)
{
    LiveHeap heap(std::size_t(state.range(0)));
    std::mt19937 random(9u);
    std::vector<double> frames(1200);
    std::vector<char> acted(frames.size());
    GC_set_on_collection_event([](GC_EventType) { collectorActed = 1; });
    for (auto _ : state)
    {
        for (std::size_t i = 0; i < frames.size(); ++i)
        {
            collectorActed = 0;
            const GC_word collections = GC_get_gc_no();
            const Clock::time_point start = Clock::now();
            RunFrame(heap, random);
            frames[i] = Milliseconds(Clock::now() - start);
            acted[i] = collectorActed || GC_get_gc_no() != collections;
        }
    }
    GC_set_on_collection_event(nullptr);
    std::vector<double> sorted = frames;
    std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
    const double median = sorted[sorted.size() / 2];
    double slowest = median;
    int collectingFrames = 0;
    for (std::size_t i = 0; i < frames.size(); ++i)
    {
        if (!acted[i])
            continue;
        ++collectingFrames;
        slowest = std::max(slowest, frames[i]);
    }
    state.counters["collectingFrames"] = collectingFrames;
    state.counters["medianFrameMs"] = median;
    state.counters["collectionMs"] = slowest - median;
    state.counters["heapMB"] = double(GC_get_heap_size()) / double(1u << 20);
}
BENCHMARK(CollectionSpike)->Arg(1)->Arg(20)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond);
// The pause of a full collection over a live heap of the given size in megabytes.
void FullCollectionPause(benchmark::State& state)
{
    LiveHeap heap(std::size_t(state.range(0)));
    GC_gcollect();
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        GC_gcollect();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.counters["heapMB"] = double(GC_get_heap_size()) / double(1u << 20);
}
BENCHMARK(FullCollectionPause)
    ->Arg(50)
    ->Arg(200)
    ->Arg(500)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace
