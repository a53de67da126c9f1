#pragma once

#include "core/SYS/DynArray.h"

#include <cstdint>

// Records of a fixed size, numbered in insertion order and kept in key order
// through an index of record numbers, so inserting moves only 32-bit entries.
class SYS_SortedTable
{
public:
    // Negative when the key sorts before the record, 0 when equal, positive after.
    using CompareFunction = int (*)(const void* key, const void* record);
    // Fills a new record from a key; false refuses the insertion.
    using CopyInFunction = bool (*)(void* record, const void* key, int32_t recordSize);
    // Releases what a record owns.
    using DestroyFunction = void (*)(void* record);

    // Null callbacks take the defaults: strcmp of key and record as texts, a copy of
    // recordSize bytes from the key, nothing to release. False when allocating fails.
    bool Create(int32_t recordSize, uint32_t initialCapacity, CompareFunction compare, CopyInFunction copyIn,
                DestroyFunction destroy);
    // Records that each hold one string in a SYS_DynArray of characters, compared
    // without case.
    bool InitStringTable();
    void SetCompare(CompareFunction compare) { compare_ = compare; }

    // Binary search: the record number and its index position when found, else the
    // position where the key would be inserted.
    bool Find(const void* key, int32_t& record, uint32_t& position) const;
    // The number of the existing or new record; -1 when growing or copying in fails
    // (the table is then unchanged).
    int32_t Insert(const void* key);
    void Remove(const void* key);
    // Destroys every record and frees the storage.
    void Destroy();

    int32_t Count() const { return count_; }
    // Record by number; null outside 0 .. Count() - 1.
    void* Record(int32_t number) const;
    // Record number at a position of the key order.
    int32_t RecordAtPosition(uint32_t position) const { return IndexEntries()[position]; }

private:
    int32_t* IndexEntries() const { return static_cast<int32_t*>(index_.data); }

    SYS_DynArray records_;
    SYS_DynArray index_;
    int32_t count_ = 0;
    CompareFunction compare_ = nullptr;
    CopyInFunction copyIn_ = nullptr;
    DestroyFunction destroy_ = nullptr;
};
