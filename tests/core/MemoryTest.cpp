#include "core/SYS/Memory.h"

#include <gc/gc.h>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// The collector starts before main, in some library's static initialiser; the marker count chosen
// for short pauses must have been in place by then. A second thread is what starts helper
// markers when there are to be any.
TEST(Memory, CollectorMarksOnTheCollectingThreadAlone)
{
    std::thread worker(
        []
        {
            const SYS::CollectorThreadScope scope;
            GC_gcollect();
        });
    worker.join();
    GC_gcollect();
    EXPECT_EQ(GC_get_parallel(), 0);
}
} // namespace
