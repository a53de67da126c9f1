/*
 * Tests SYS_DynArray, which grows zero-filled up to a requested index, and SYS_SortedTable. The
 * table keeps fixed-size records in insertion order and a separate position index in key order.
 * Insert returns the record number, or the existing number for a duplicate key, and Remove shifts
 * later records down so record numbers stay dense. A copy-in hook can refuse an insert, and the
 * string table variant keeps each string in its own SYS_DynArray and compares without case.
 */
#include "core/SYS/SortedTable.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
TEST(DynArray, GrowsZeroFilledToTheRequestedIndex)
{
    // An empty array of 8-byte records.
    SYS_DynArray array{nullptr, 0, 0, 8, 1};
    // Asking for index 4 grows the array to 5 records, and all 40 bytes come out zeroed.
    char* record = static_cast<char*>(array.At(4));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(array.capacity, 5u);
    EXPECT_EQ(array.used, 5u);
    const std::vector<char> zeros(5 * 8, 0);
    EXPECT_EQ(std::memcmp(array.data, zeros.data(), zeros.size()), 0);

    std::memset(record, 1, 8);
    array.At(1);
    EXPECT_EQ(array.used, 5u); // never shrinks
    array.growthStep = 0;      // still room for the requested record
    // Even with a growth step of 0 the array grows to exactly 10 records, and record 4's bytes
    // survive the move.
    ASSERT_NE(array.At(9), nullptr);
    EXPECT_EQ(array.capacity, 10u);
    EXPECT_EQ(static_cast<char*>(array.data)[4 * 8], 1);
    // The array owns its memory and must be freed explicitly.
    array.Free();
}

// The default copy-in reads a whole record from the key.
struct Key
{
    // The buffer starts zeroed and strncpy copies at most 7 bytes, so the whole 8-byte record read
    // from the key is defined and terminated.
    explicit Key(const char* from) { std::strncpy(text, from, sizeof text - 1); }
    char text[8] = {};
};

class SortedTableTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(table_.Create(8, 0, nullptr, nullptr, nullptr)); }
    void TearDown() override { table_.Destroy(); }

    // Lists the record number held at each position of the key order.
    std::vector<int32_t> Index() const
    {
        std::vector<int32_t> index;
        for (int32_t position = 0; position < table_.Count(); ++position)
            index.push_back(table_.RecordAtPosition(position));
        return index;
    }
    std::string RecordText(int32_t number) const { return static_cast<const char*>(table_.Record(number)); }

    SYS_SortedTable table_;
};

TEST_F(SortedTableTest, InsertsInRecordOrderAndIndexesInKeyOrder)
{
    EXPECT_EQ(table_.Insert(Key("b").text), 0);
    EXPECT_EQ(table_.Insert(Key("a").text), 1);
    EXPECT_EQ(table_.Insert(Key("c").text), 2);
    // b, a and c get record numbers 0, 1 and 2, and key order a, b, c turns that into the index 1,
    // 0, 2.
    EXPECT_EQ(Index(), (std::vector<int32_t>{1, 0, 2}));
    // A duplicate key returns its existing record number and adds nothing.
    EXPECT_EQ(table_.Insert(Key("a").text), 1);
    EXPECT_EQ(table_.Count(), 3);

    int32_t record = -1;
    uint32_t position = 0;
    EXPECT_FALSE(table_.Find(Key("bb").text, record, position));
    // On a miss, Find reports where "bb" would go: position 2, after a and b.
    EXPECT_EQ(position, 2u);
}

TEST_F(SortedTableTest, RemoveKeepsRecordNumbersDense)
{
    for (const char* key : {"b", "a", "c"})
        table_.Insert(Key(key).text);
    // Removing record 0 moves "a" and "c" down to records 0 and 1, and the index is renumbered to
    // match; the absent key "zz" changes nothing.
    table_.Remove(Key("b").text);
    table_.Remove(Key("zz").text);
    ASSERT_EQ(table_.Count(), 2);
    EXPECT_EQ(RecordText(0), "a");
    EXPECT_EQ(RecordText(1), "c");
    EXPECT_EQ(Index(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(table_.Record(2), nullptr);
}

// Refuses the key "a" and otherwise copies a whole record; returning false makes Insert fail.
bool RefuseKeyA(void* record, const void* key, int32_t recordSize)
{
    if (std::strcmp(static_cast<const char*>(key), "a") == 0)
        return false;
    std::memcpy(record, key, static_cast<size_t>(recordSize));
    return true;
}

TEST_F(SortedTableTest, FailedCopyInLeavesTheTableUnchanged)
{
    ASSERT_TRUE(table_.Create(8, 4, nullptr, RefuseKeyA, nullptr));
    table_.Insert(Key("m").text);
    table_.Insert(Key("b").text);
    // A refused insert returns -1 and leaves the count and the index (b, m) as they were.
    EXPECT_EQ(table_.Insert(Key("a").text), -1);
    EXPECT_EQ(table_.Count(), 2);
    EXPECT_EQ(Index(), (std::vector<int32_t>{1, 0}));
    // The next record takes number 2, so the refusal left no gap.
    EXPECT_EQ(table_.Insert(Key("c").text), 2);
    EXPECT_EQ(Index(), (std::vector<int32_t>{1, 2, 0}));
}

TEST(SortedTable, StringTableComparesWithoutCase)
{
    SYS_SortedTable table;
    ASSERT_TRUE(table.InitStringTable());
    EXPECT_EQ(table.Insert("Data/Models"), 0);
    EXPECT_EQ(table.Insert("data/textures"), 1);
    // Keys match without case, so this finds record 0 and keeps its first spelling.
    EXPECT_EQ(table.Insert("DATA/MODELS"), 0);
    const auto& stored = *static_cast<const SYS_DynArray*>(table.Record(0));
    EXPECT_STREQ(static_cast<const char*>(stored.data), "Data/Models");
    // 11 characters plus the terminator give a capacity of 12.
    EXPECT_EQ(stored.capacity, 12u);
    // Remove matches without case as well.
    table.Remove("data/models");
    EXPECT_EQ(table.Count(), 1);
    EXPECT_STREQ(static_cast<const char*>(static_cast<const SYS_DynArray*>(table.Record(0))->data), "data/textures");
    table.Destroy();
    EXPECT_EQ(table.Count(), 0);
}
} // namespace
