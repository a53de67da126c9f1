/*
 * Tests SYS::ResourceManager through a subclass whose Create records every key and returns a new
 * Tracked, or null for "missing". The tests cover caching under case-insensitive keys, Remove
 * forgetting an entry without reclaiming the resource, and a reclaimed resource being created
 * again. A table of cases then checks CaseInsensitiveLess in both directions.
 */
#include "core/SYS/ResourceManager.h"

#include "core/SYS/CaseInsensitiveLess.h"
#include "support/Collector.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{
class TrackedCache : public SYS::ResourceManager<Tracked, std::string, SYS::CaseInsensitiveLess>
{
public:
    std::vector<std::string> created;
    int lastSerial = 0;

protected:
    // Called only when the cache has no usable entry, so created lists every miss in order.
    Tracked* Create(const std::string& key) override
    {
        created.push_back(key);
        if (key == "missing")
            return nullptr;
        Tracked* made = new Tracked;
        lastSerial = made->serial;
        return made;
    }
};

// Keeps the pointer that Get returns inside this call's own frame, which has ended before the
// collection runs.
__attribute__((noinline)) void GetAndDrop(TrackedCache& cache, const std::string& key)
{
    cache.Get(key);
}

TEST(ResourceManager, CachesByCaseInsensitiveKey)
{
    TrackedCache cache;
    Tracked* first = cache.Get("Textures/Wall.png");
    EXPECT_EQ(cache.Get("TEXTURES/wall.PNG"), first);
    EXPECT_EQ(cache.created.size(), 1u);
}

TEST(ResourceManager, FailedCreationLeavesNoEntry)
{
    TrackedCache cache;
    EXPECT_EQ(cache.Get("missing"), nullptr);
    EXPECT_EQ(cache.Get("missing"), nullptr);
    EXPECT_EQ(cache.created.size(), 2u);
    // Null results are never stored, so both Gets call Create and there is nothing to remove.
    EXPECT_EQ(cache.Remove("missing"), 0);
}

TEST(ResourceManager, RemoveForgetsTheEntryButNotTheResource)
{
    TrackedCache cache;
    Tracked* first = cache.Get("a");
    // Remove matches without case and returns how many entries it dropped: 1, then 0.
    EXPECT_EQ(cache.Remove("A"), 1);
    EXPECT_EQ(cache.Remove("a"), 0);
    Tracked* second = cache.Get("a");
    EXPECT_NE(second, first);
    EXPECT_EQ(cache.created.size(), 2u);
    // Dropping the entry did not reclaim the first resource.
    EXPECT_FALSE(Tracked::Reclaimed().count(first->serial));
    cache.Clear();
    EXPECT_EQ(cache.Remove("a"), 0);
}

TEST(ResourceManager, RecreatesAReclaimedResourceOnce)
{
    TrackedCache cache;
    GetAndDrop(cache, "tree");
    // The test can only go on if the collector actually reclaims the resource.
    if (!CollectUntilReclaimed(cache.lastSerial))
        GTEST_SKIP() << "resource conservatively retained";
    Tracked* again = cache.Get("tree");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(cache.Get("tree"), again);
    // The reclaimed entry is created again once; the second Get finds the new one.
    EXPECT_EQ(cache.created, (std::vector<std::string>{"tree", "tree"}));
}

TEST(CaseInsensitiveLess, OrdersWithoutAsciiCasePrefixFirstAndHighBytesBeforeAscii)
{
    const SYS::CaseInsensitiveLess less;
    // a, b, a orders before b, b orders before a
    const std::vector<std::tuple<std::string, std::string, bool, bool>> cases = {
        {"abc", "ABD", true, false},    {"Wall", "wALL", false, false}, {"ab", "abc", true, false},
        {"", "a", true, false},         {"\xe9", "a", true, false}, // signed: 0xE9 is negative
        {"\xc9", "\xe9", true, false},                              // outside ASCII, no case folding
        {"a_", "AZ", false, true},                                  // '_' sorts after upper-case letters
        {"same", "same", false, false},
    };
    // Both orders are checked, so keys that are equal apart from case must give false both ways.
    for (const auto& [a, b, aFirst, bFirst] : cases)
    {
        EXPECT_EQ(less(a, b), aFirst) << a << " < " << b;
        EXPECT_EQ(less(b, a), bFirst) << b << " < " << a;
    }
}
} // namespace
