/*
 * Stores fixed-size records in collector memory and grows the block on demand. At finds a record
 * by index, growing the block through Reserve first when needed, and Free hands the block back and
 * resets every count.
 */
#include "core/SYS/DynArray.h"

#include <algorithm>
#include <cstring>
#include <gc/gc.h>

bool SYS_DynArray::Reserve(uint32_t newCapacity)
{
    if (newCapacity <= capacity)
        return true;
    const size_t size = static_cast<size_t>(recordSize);
    void* grown = GC_REALLOC(data, static_cast<size_t>(newCapacity) * size);
    if (!grown)
        return false;
    // Only the bytes past the old capacity are cleared, so records that already exist keep their
    // contents.
    std::memset(static_cast<char*>(grown) + capacity * size, 0, (newCapacity - capacity) * size);
    data = grown;
    capacity = newCapacity;
    return true;
}

void* SYS_DynArray::At(uint32_t index)
{
    if (index >= capacity)
    {
        // At least one record more than the index, whatever the step says.
        const uint64_t wanted = uint64_t{index} + static_cast<uint64_t>(std::max(growthStep, 1));
        // For example, index 9 with growthStep 4 reserves 13 records, and a step of 0 or less
        // still reserves 10. A total above UINT32_MAX fails instead of wrapping.
        if (wanted > UINT32_MAX || !Reserve(static_cast<uint32_t>(wanted)))
            return nullptr;
    }
    if (index >= used)
        used = index + 1;
    return static_cast<char*>(data) + static_cast<size_t>(index) * static_cast<size_t>(recordSize);
}

void SYS_DynArray::Free()
{
    GC_FREE(data);
    data = nullptr;
    capacity = 0;
    used = 0;
}
