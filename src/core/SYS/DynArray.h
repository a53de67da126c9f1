#pragma once

#include <cstdint>

// A growable array of fixed-size records in collector memory (scanned, so records
// may point to collectable objects). New storage is zero-filled; the array never
// shrinks. Plain data, so that it can itself be a record.
struct SYS_DynArray
{
    // The record at index, growing the storage to hold it; null when growing failed
    // (the array is then unchanged).
    void* At(uint32_t index);
    // Storage for capacity records without counting them as used; false on failure.
    bool Reserve(uint32_t capacity);
    // Gives the storage back to the collector.
    void Free();

    void* data = nullptr;
    uint32_t capacity = 0;
    // Highest index ever requested, plus one.
    uint32_t used = 0;
    int32_t recordSize = 0;
    // Records allocated beyond the requested index when the array grows.
    int32_t growthStep = 0;
};
