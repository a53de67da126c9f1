/*
 * Fixed-size records are stored in insertion order in one SYS_DynArray, and a second array of
 * int32 record numbers is kept sorted by the compare callback. Find binary-searches that index.
 * Insert appends the record and shifts index entries. Remove compacts both arrays and renumbers
 * the index. Create sets the callbacks and reserves storage and comes before the other calls.
 * InitStringTable is a Create whose records own collector-allocated, case-insensitively compared
 * strings.
 */
#include "core/SYS/SortedTable.h"

#include <cstring>
#include <gc/gc.h>
#include <strings.h>

namespace
{
int CompareTexts(const void* key, const void* record)
{
    return std::strcmp(static_cast<const char*>(key), static_cast<const char*>(record));
}

bool CopyBytes(void* record, const void* key, int32_t recordSize)
{
    std::memcpy(record, key, static_cast<size_t>(recordSize));
    return true;
}

// The key is a plain text, while the record is a character SYS_DynArray, so lookups need no record
// of their own.
int CompareStringRecord(const void* key, const void* record)
{
    const auto& characters = *static_cast<const SYS_DynArray*>(record);
    return strcasecmp(static_cast<const char*>(key), static_cast<const char*>(characters.data));
}

bool CopyStringRecord(void* record, const void* key, int32_t)
{
    const char* text = static_cast<const char*>(key);
    const size_t length = std::strlen(text);
    // Atomic allocation: the collector does not scan the characters for pointers. The copy
    // includes the terminating zero.
    void* characters = GC_MALLOC_ATOMIC(length + 1);
    if (!characters)
        return false;
    std::memcpy(characters, text, length + 1);
    auto& array = *static_cast<SYS_DynArray*>(record);
    array.data = characters;
    array.capacity = static_cast<uint32_t>(length + 1);
    array.used = 0;
    array.recordSize = 1;
    array.growthStep = 1;
    return true;
}

void DestroyStringRecord(void* record)
{
    static_cast<SYS_DynArray*>(record)->Free();
}
} // namespace

bool SYS_SortedTable::Create(int32_t recordSize, uint32_t initialCapacity, CompareFunction compare,
                             CopyInFunction copyIn, DestroyFunction destroy)
{
    records_ = SYS_DynArray{nullptr, 0, 0, recordSize, 1};
    index_ = SYS_DynArray{nullptr, 0, 0, static_cast<int32_t>(sizeof(int32_t)), 1};
    count_ = 0;
    // Null callbacks fall back to the defaults; a null destroy stays null, and Remove and Destroy
    // then release nothing.
    compare_ = compare ? compare : CompareTexts;
    copyIn_ = copyIn ? copyIn : CopyBytes;
    destroy_ = destroy;
    if (!records_.Reserve(initialCapacity) || !index_.Reserve(initialCapacity))
        return false;
    int32_t* first = static_cast<int32_t*>(index_.At(0));
    if (!first)
        return false;
    *first = 0;
    return true;
}

bool SYS_SortedTable::InitStringTable()
{
    return Create(sizeof(SYS_DynArray), 0, CompareStringRecord, CopyStringRecord, DestroyStringRecord);
}

void* SYS_SortedTable::Record(int32_t number) const
{
    if (number < 0 || number >= count_)
        return nullptr;
    return static_cast<char*>(records_.data) + static_cast<size_t>(number) * static_cast<size_t>(records_.recordSize);
}

bool SYS_SortedTable::Find(const void* key, int32_t& record, uint32_t& position) const
{
    int32_t low = 0;
    // An empty table gives high = -1, so the loop is skipped and the insertion position is 0.
    int32_t high = count_ - 1;
    while (high >= low)
    {
        const int32_t middle = (low + high) / 2;
        const int result = compare_(key, Record(IndexEntries()[middle]));
        if (result < 0)
            high = middle - 1;
        else if (result > 0)
            low = middle + 1;
        else
        {
            record = IndexEntries()[middle];
            position = static_cast<uint32_t>(middle);
            return true;
        }
    }
    // On a miss, low is the first position whose record sorts after the key. For example, a key
    // greater than all 3 records gives position 3, the end.
    position = static_cast<uint32_t>(low);
    return false;
}

int32_t SYS_SortedTable::Insert(const void* key)
{
    int32_t existing = 0;
    uint32_t position = 0;
    if (Find(key, existing, position))
        return existing;

    const int32_t number = count_;
    const uint32_t last = static_cast<uint32_t>(number);
    // Both arrays must have a slot at number count_. A null answer returns -1 before anything
    // changes.
    if (!records_.At(last) || !index_.At(last))
        return -1;
    int32_t* entries = IndexEntries();
    // Opens a gap at the insertion position. For example, with count 3 and position 1, entries
    // 1..2 move to 2..3 and entries[1] becomes 3.
    std::memmove(entries + position + 1, entries + position, (last - position) * sizeof(int32_t));
    entries[position] = number;

    void* record = static_cast<char*>(records_.data) + static_cast<size_t>(number) * records_.recordSize;
    if (!copyIn_(record, key, records_.recordSize))
    {
        // Closes the gap again when copyIn refuses. count_ is unchanged, so the record slot stays
        // unused.
        std::memmove(entries + position, entries + position + 1, (last - position) * sizeof(int32_t));
        return -1;
    }
    count_ = number + 1;
    return number;
}

void SYS_SortedTable::Remove(const void* key)
{
    int32_t removed = 0;
    uint32_t position = 0;
    if (!Find(key, removed, position))
        return;

    const size_t size = static_cast<size_t>(records_.recordSize);
    char* records = static_cast<char*>(records_.data);
    if (destroy_)
        destroy_(records + removed * size);
    --count_;
    // Later records move down one slot, so every record number above removed shrinks by one.
    std::memmove(records + removed * size, records + (removed + 1) * size, (count_ - removed) * size);
    // The freed slot must not keep what it pointed to alive.
    std::memset(records + count_ * size, 0, size);

    int32_t* entries = IndexEntries();
    std::memmove(entries + position, entries + position + 1, (count_ - position) * sizeof(int32_t));
    // For example, index [2,0,1] with record 0 removed at position 1 becomes [2,1], then [1,0]
    // after renumbering.
    for (int32_t i = 0; i < count_; ++i)
        if (entries[i] > removed)
            --entries[i];
}

void SYS_SortedTable::Destroy()
{
    // Every live record is destroyed by number, and then both arrays are freed.
    if (destroy_)
        for (int32_t number = 0; number < count_; ++number)
            destroy_(Record(number));
    records_.Free();
    index_.Free();
    count_ = 0;
}
