#include "core/SYS/WeakReference.h"

#include "support/Collector.h"

#include <gtest/gtest.h>

namespace
{
struct Other
{
    virtual ~Other() = default;
    int payload = 7;
};
struct Both : public Other, public Tracked
{
    using Tracked::Tracked;
};

__attribute__((noinline)) SYS::WeakReference<Tracked> MakeUnreachable(bool* reclaimed)
{
    return SYS::WeakReference<Tracked>(new Both(reclaimed));
}

TEST(WeakReference, FollowsItsObjectThroughCopiesAndSecondBases)
{
    bool reclaimed = false;
    Both* both = new Both(&reclaimed);
    Tracked* asTracked = both; // not the allocation's first address
    SYS::WeakReference<Tracked> weak(asTracked);
    SYS::WeakReference<Tracked> copy = weak;
    EXPECT_EQ(weak.Get(), asTracked);
    EXPECT_EQ(copy.Get(), asTracked);

    weak.Reset(nullptr);
    EXPECT_EQ(weak.Get(), nullptr);
    EXPECT_EQ(copy.Get(), asTracked);
    delete both;
}

TEST(WeakReference, IsClearedWhenTheCollectorReclaimsTheObject)
{
    bool reclaimed = false;
    SYS::WeakReference<Tracked> weak = MakeUnreachable(&reclaimed);
    if (!CollectUntil(&reclaimed))
        GTEST_SKIP() << "object conservatively retained";
    EXPECT_EQ(weak.Get(), nullptr);
}

TEST(WeakReference, ObjectOutsideTheCollectorStaysReachable)
{
    int value = 3;
    SYS::WeakReference<int> weak(&value);
    GC_gcollect();
    EXPECT_EQ(weak.Get(), &value);
}
} // namespace
