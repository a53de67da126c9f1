/*
 * Tests SYS_MemFileSystem's preloading through a CountingFileSystem placed between it and the
 * disk. CountingFileSystem records which paths are opened, how often and in what order, and it can
 * hold one path's opening until Release. The tests queue paths with Enqueue or LoadPreloadList,
 * start the loading thread, read through OpenPreloadedFile, and then check the order and counts.
 * Those checks show that a request moves a file ahead in the queue, that a file in flight or a
 * failed load is opened once, and that after Stop each read goes to disk again.
 */
#include "../FileTestSupport.h"
#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Memory.h"
#include "support/LogCapture.h"
#include "support/Stress.h"

#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/list.hpp>
#include <boost/serialization/string.hpp>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <gc/gc.h>
#include <list>
#include <map>
#include <mutex>
#include <thread>

namespace
{
// Counts the reads that reach the disk and can hold one file's opening until released.
class CountingFileSystem : public SYS::FileSystemDecorator
{
public:
    explicit CountingFileSystem(SYS_FileSystem& disk) : FileSystemDecorator(disk) {}

    SYS_MemFileSystem* GetMemFileSystem() override { return nullptr; }

    SYS_File* Open(const std::string& path, uint32_t mode) override
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The path is recorded and counted before the hold, so WaitForOpening returns as soon as
        // the opening has begun, even while it is held.
        order_.push_back(path);
        ++opened_[path];
        changed_.notify_all();
        // Waits, with mutex_ unlocked, until Release clears held_. The lock is dropped before the
        // real open so other openings are not blocked behind this one.
        changed_.wait(lock, [&] { return path != held_; });
        lock.unlock();
        return decorated_.Open(path, mode);
    }

    void Hold(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = path;
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.clear();
        changed_.notify_all();
    }
    // Waits until the path's opening has begun.
    void WaitForOpening(const std::string& path)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return opened_.count(path) != 0; });
    }
    int Opened(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // operator[] gives 0 for a path that was never opened.
        return opened_[path];
    }
    std::vector<std::string> Order()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string held_;
    std::map<std::string, int> opened_;
    std::vector<std::string> order_;
};

class PreloaderTest : public ZephTest::FileTest
{
protected:
    void SetUp() override
    {
        FileTest::SetUp();
        for (const char* name : {"a", "b", "c", "z"})
            WriteFile(name, std::string("content of ") + name);
        // The counting layer wraps the disk singleton, and the memory file system wraps the
        // counting layer, so every disk open the memory file system makes is counted.
        counting_ = std::make_unique<CountingFileSystem>(*SYS_DiskFileSystem::InstancePointer());
        memory_ = std::make_unique<SYS_MemFileSystem>(*counting_);
    }
    void TearDown() override
    {
        // memory_ is reset first because it was built on counting_.
        memory_.reset();
        counting_.reset();
        FileTest::TearDown();
    }

    std::string Read(const std::string& name)
    {
        const std::unique_ptr<SYS::ReadOnlyMemFile> file(memory_->OpenPreloadedFile(Path(name)));
        // "(null)" stands for no file, so a failed preload can be compared as text.
        if (!file)
            return "(null)";
        std::string text(file->GetSize(), '\0');
        file->Read(text.data(), file->GetSize());
        return text;
    }

    // Releases the held file from a registered thread after a moment, while the
    // calling thread goes on to wait for it.
    std::thread ReleaseSoon()
    {
        return std::thread(
            [this]
            {
                // The scope registers this helper thread with the collector for as long as the
                // thread runs.
                SYS::CollectorThreadScope scope;
                // The delay lets the calling thread reach its wait on the held file before
                // Release.
                std::this_thread::sleep_for(std::chrono::milliseconds(30));
                counting_->Release();
            });
    }

    std::unique_ptr<CountingFileSystem> counting_;
    std::unique_ptr<SYS_MemFileSystem> memory_;
};

TEST_F(PreloaderTest, ARequestJumpsTheQueue)
{
    counting_->Hold(Path("a"));
    // a is held, so the loading thread is stuck opening a while b and c wait in the queue.
    memory_->Enqueue(std::vector<std::string>{Path("a"), Path("b"), Path("c")});
    memory_->StartLoading();
    counting_->WaitForOpening(Path("a"));
    // c is requested while a is in flight, so after the release the thread loads c before b. That
    // gives the order a, c, b, with c opened only once.
    memory_->Request(Path("c"));
    counting_->Release();
    EXPECT_EQ(Read("c"), "content of c");
    EXPECT_EQ(Read("b"), "content of b");
    EXPECT_EQ(Read("a"), "content of a");
    memory_->Stop();
    EXPECT_EQ(counting_->Order(), (std::vector<std::string>{Path("a"), Path("c"), Path("b")}));
    EXPECT_EQ(counting_->Opened(Path("c")), 1);
}

TEST_F(PreloaderTest, AFileInFlightIsWaitedForAndReadOnce)
{
    counting_->Hold(Path("a"));
    memory_->Enqueue(std::vector<std::string>{Path("a")});
    memory_->StartLoading();
    counting_->WaitForOpening(Path("a"));
    std::thread releaser = ReleaseSoon();
    // Read waits for the held load of a instead of opening it again; the later check that a was
    // opened once proves this.
    EXPECT_EQ(Read("a"), "content of a");
    releaser.join();
    // A file not in the list is loaded on request; copies are independent.
    EXPECT_EQ(Read("z"), "content of z");
    // z is loaded on request once; the second Read gets its own copy without a second open.
    EXPECT_EQ(Read("z"), "content of z");
    memory_->Stop();
    EXPECT_EQ(counting_->Opened(Path("a")), 1);
    EXPECT_EQ(counting_->Opened(Path("z")), 1);
}

TEST_F(PreloaderTest, StopWithAFullQueueEndsAfterTheCurrentLoad)
{
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
        names.push_back(Path("many") + std::to_string(i));
    counting_->Hold(names[0]);
    memory_->Enqueue(names);
    memory_->StartLoading();
    counting_->WaitForOpening(names[0]);
    std::thread releaser = ReleaseSoon();
    // Stop runs while names[0] is held and returns after the release lets that load end. The queue
    // behind it is dropped, so fewer paths were opened than were queued.
    memory_->Stop();
    releaser.join();
    EXPECT_FALSE(memory_->IsRunning());
    EXPECT_LT(counting_->Order().size(), names.size());
    // Stopped: openings read from the disk again.
    EXPECT_EQ(Read("b"), "content of b");
    EXPECT_EQ(Read("b"), "content of b");
    // With loading stopped, each Read opens b from the disk, so two reads mean two opens.
    EXPECT_EQ(counting_->Opened(Path("b")), 2);
}

// Requests, reads and restarts against the loading thread, with collections
// between them: what the file systems hold must survive each.
TEST_F(PreloaderTest, LoadingSurvivesRequestsRestartsAndCollections)
{
    const ZephTest::StressLoop loop(20);
    for (int round = 0; loop.Continues(round); ++round)
    {
        memory_->Enqueue(std::vector<std::string>{Path("a"), Path("b"), Path("c"), Path("missing")});
        memory_->StartLoading();
        // Odd rounds request a queued file, and even rounds request one outside the queue.
        memory_->Request(Path(round % 2 ? "c" : "z"));
        EXPECT_EQ(Read("c"), "content of c");
        EXPECT_EQ(Read("z"), "content of z");
        EXPECT_EQ(Read("a"), "content of a");
        // The missing file gives null rather than stalling the reads of the other files.
        EXPECT_EQ(Read("missing"), "(null)");
        memory_->Stop();
        // Between runs of the thread: under ThreadSanitizer a collection cannot stop
        // a thread blocked on a mutex, whose signals the sanitizer holds back.
        GC_gcollect();
    }
}

TEST_F(PreloaderTest, AFailedLoadGivesNullOnce)
{
    memory_->Enqueue(std::vector<std::string>{Path("missing")});
    memory_->StartLoading();
    EXPECT_EQ(Read("missing"), "(null)");
    EXPECT_EQ(Read("missing"), "(null)");
    memory_->Stop();
    // The failure is remembered: the second Read returns null without trying the disk again.
    EXPECT_EQ(counting_->Opened(Path("missing")), 1);
}

TEST_F(PreloaderTest, PreloadListIsABoostXmlArchive)
{
    {
        std::ofstream stream(Path("filelist.xml"));
        boost::archive::xml_oarchive archive(stream);
        const std::list<std::string> files{Path("a"), Path("b")};
        archive << boost::serialization::make_nvp("files", files);
    }
    WriteFile("broken.xml", "<?xml version=\"1.0\"?><nonsense");
    // A count of ten million in a few hundred bytes: refused before the list grows.
    std::ifstream written(Path("filelist.xml"));
    std::string huge((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
    // 16 is the length of "<count>2</count>"; the replacement claims ten million elements.
    huge.replace(huge.find("<count>2</count>"), 16, "<count>10000000</count>");
    WriteFile("huge.xml", huge);
    ZephTest::LogCapture log(SYS::Error);
    memory_->LoadPreloadList(Path("broken.xml"));
    memory_->LoadPreloadList(Path("missing.xml"));
    memory_->LoadPreloadList(Path("huge.xml"));
    // Three bad lists give only two Error lines, and the second one names the huge list.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[1].find("SYS: preload list '" + Path("huge.xml") + "' cannot be read"), std::string::npos)
        << log.lines[1];
    // The list was written as filelist.xml and is loaded here under an upper-case spelling of that
    // name; it still queues a and then b, in that order.
    memory_->LoadPreloadList(Path("FILELIST.XML"));
    memory_->StartLoading();
    EXPECT_EQ(Read("a"), "content of a");
    EXPECT_EQ(Read("b"), "content of b");
    memory_->Stop();
    EXPECT_EQ(counting_->Order(), (std::vector<std::string>{Path("a"), Path("b")}));
}
} // namespace
