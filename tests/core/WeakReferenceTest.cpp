/*
 * Checks that a WeakReference follows its Tracked object through copies and through a pointer to a
 * second base. It also checks that the reference is cleared once the collector reclaims the
 * object, and that a pointer to stack memory is left alone across a collection.
 */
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
};

// noinline keeps the only pointer to the new object out of the test's own frame, so the collector
// can find it unreachable. Conservative scanning may still retain it, which is why the test can
// skip.
__attribute__((noinline)) SYS::WeakReference<Tracked> MakeUnreachable(int& serial)
{
    Both* both = new Both;
    serial = both->serial;
    return SYS::WeakReference<Tracked>(both);
}

TEST(WeakReference, FollowsItsObjectThroughCopiesAndSecondBases)
{
    Both* both = new Both;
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
    int serial = 0;
    SYS::WeakReference<Tracked> weak = MakeUnreachable(serial);
    if (!CollectUntilReclaimed(serial))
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
