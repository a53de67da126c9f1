/*
 * Records the life of a Singleton subclass in events to check the reference counting: each
 * Instance adds a reference and each Release drops one. The last Release runs Shutdown and then
 * the destructor, and a Release with no instance does nothing.
 */
#include "core/SYS/Singleton.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<const char*> events;

class Counted : public SYS::Singleton<Counted>
{
public:
    Counted() { events.push_back("construct"); }
    ~Counted() override { events.push_back("destroy"); }
    void Initialize() override
    {
        // Reaching the instance from Initialize finds the one being created.
        seenFromInitialize = InstancePointer();
        events.push_back("initialize");
    }
    void Shutdown() override { events.push_back("shutdown"); }

    Counted* seenFromInitialize = nullptr;
};

TEST(Singleton, CountsEveryInstanceAndShutsDownAtTheLastRelease)
{
    events.clear();
    // No instance exists yet, so this adds no event.
    Counted::Release(); // nothing to release yet
    Counted& first = Counted::Instance();
    Counted& second = Counted::Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.seenFromInitialize, &first);
    EXPECT_EQ(first.ReferenceCount(), 2);
    EXPECT_EQ(events, (std::vector<const char*>{"construct", "initialize"}));

    Counted::Release();
    // The instance outlives a Release while references remain.
    ASSERT_EQ(Counted::InstancePointer(), &first);
    EXPECT_EQ(first.ReferenceCount(), 1);

    Counted::Release();
    EXPECT_EQ(Counted::InstancePointer(), nullptr);
    // Shutdown runs before the destructor.
    EXPECT_EQ(events, (std::vector<const char*>{"construct", "initialize", "shutdown", "destroy"}));

    Counted& fresh = Counted::Instance();
    EXPECT_EQ(fresh.ReferenceCount(), 1);
    // A new instance starts counting from 1 and adds its own construct and initialize, making 6
    // events.
    EXPECT_EQ(events.size(), 6u);
    Counted::Release();
}
} // namespace
