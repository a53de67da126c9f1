/*
 * Tests the vertex and index buffer wrappers on a null display created in SetUp. They cover which
 * pool and usage a buffer gets from its capability word and vertex format, which lock flags reach
 * the device buffer, and how copies share one buffer until MakeUnique. Further tests cover how
 * CopyToHardware moves data and which buffers are rebuilt when the device resets. Word builds the
 * capability word for 16-byte vertices. TearDown clears the process-wide software-buffer switch
 * that one case sets.
 */
#include "NullDisplayFixture.h"

#include "core/SYS/ErrorBox.h"
#include "display/IndexBufferApi.h"
#include "display/VertexBufferApi.h"

#include <cstring>

using namespace GPU;

namespace
{
constexpr uint32_t kVertexSize = 16;

uint32_t Word(uint32_t flags)
{
    // Create takes the vertex size from this word, so 10 vertices give a buffer of 10 * 16 = 160
    // bytes.
    return DPY_VertexBufferApi::CapabilityWord(flags, kVertexSize);
}
} // namespace

class BufferApiTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        CreateDisplay();
    }
    void TearDown() override
    {
        SYS::Switches.forceSoftwareVertexBuffers = false;
        NullDisplayTest::TearDown();
    }
};

TEST_F(BufferApiTest, PoolAndUsageFollowTheCapabilitiesAndTheFormat)
{
    struct Case
    {
        const char* what;
        uint32_t flags, fvf;
        bool forceSoftware;
        Pool pool;
        uint32_t usage;
    };
    // Blend weights or the dynamic flag put a buffer in system memory with dynamic and
    // software-processing usage. Forcing software also selects system memory with dynamic usage,
    // but without the software-processing bit.
    const Case cases[] = {
        {"static write-only XYZ", DPY_VertexBufferApi::kWriteOnly, FVF_XYZ, false, POOL_MANAGED, USAGE_WRITEONLY},
        {"with blend weights", DPY_VertexBufferApi::kWriteOnly, FVF_XYZB1, false, POOL_SYSTEMMEM,
         USAGE_DYNAMIC | USAGE_SOFTWAREPROCESSING},
        {"dynamic write-only", DPY_VertexBufferApi::kWriteOnly | DPY_VertexBufferApi::kDynamic, FVF_XYZ, false,
         POOL_SYSTEMMEM, USAGE_DYNAMIC | USAGE_SOFTWAREPROCESSING},
        {"forced software", DPY_VertexBufferApi::kWriteOnly, FVF_XYZ, true, POOL_SYSTEMMEM, USAGE_DYNAMIC},
    };
    for (const Case& c : cases)
    {
        SYS::Switches.forceSoftwareVertexBuffers = c.forceSoftware;
        // Each case builds and deletes its own buffer, so nothing carries over into the next case.
        auto* buffer = new DPY_VertexBufferApi;
        ASSERT_TRUE(buffer->Create(Word(c.flags), 10, c.fvf)) << c.what;
        EXPECT_EQ(buffer->Pool(), c.pool) << c.what;
        EXPECT_EQ(buffer->Usage(), c.usage) << c.what;
        ASSERT_NE(buffer->Buffer(), nullptr) << c.what;
        EXPECT_EQ(buffer->Buffer()->GetDesc().Pool, c.pool) << c.what;
        EXPECT_EQ(buffer->Buffer()->GetDesc().Size, 10 * kVertexSize) << c.what;
        delete buffer;
    }
}

TEST_F(BufferApiTest, HardwareCopyKeepsTheContentsAndDropsTheSoftwareBit)
{
    auto* buffer = new DPY_VertexBufferApi;
    ASSERT_TRUE(buffer->Create(Word(DPY_VertexBufferApi::kWriteOnly | DPY_VertexBufferApi::kSoftwareProcessing), 4,
                               FVF_XYZ));
    EXPECT_EQ(buffer->Pool(), POOL_SYSTEMMEM) << "software processing keeps it in system memory";
    // All 4 * 16 = 64 bytes are written through this lock, each byte holding its own index.
    auto* bytes = static_cast<uint8_t*>(buffer->Lock(0, 0, 0));
    ASSERT_NE(bytes, nullptr);
    for (uint32_t i = 0; i < 4 * kVertexSize; ++i)
        bytes[i] = uint8_t(i);
    buffer->Unlock();
    // After the copy the buffer is managed and the software bit is gone. The last byte still
    // reading 63 shows all 64 bytes came across.
    ASSERT_TRUE(buffer->CopyToHardware());
    EXPECT_EQ(buffer->Pool(), POOL_MANAGED);
    EXPECT_EQ(buffer->CapabilityWord() & DPY_VertexBufferApi::kSoftwareProcessing, 0u);
    const auto* copied = static_cast<const uint8_t*>(buffer->Lock(LOCK_READONLY, 0, 0));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied[63], 63);
    buffer->Unlock();
    delete buffer;
}

TEST_F(BufferApiTest, LockPassesOnlyTheFlagsTheBufferAllows)
{
    struct Case
    {
        const char* what;
        uint32_t flags, fvf, lockFlags, passed;
    };
    // 0x1 is one more bit on top of the named flags. The last case expects it dropped while the
    // five named flags pass.
    const uint32_t all = LOCK_DISCARD | LOCK_NOOVERWRITE | LOCK_READONLY | LOCK_NOSYSLOCK | LOCK_NO_DIRTY_UPDATE | 0x1;
    const Case cases[] = {
        {"dynamic with discard", DPY_VertexBufferApi::kDynamic, FVF_XYZ, LOCK_DISCARD, LOCK_DISCARD},
        {"static with discard", DPY_VertexBufferApi::kWriteOnly, FVF_XYZ, LOCK_DISCARD, 0},
        {"read-only of write-only", DPY_VertexBufferApi::kWriteOnly, FVF_XYZ, LOCK_READONLY, 0},
        {"read-only of readable", DPY_VertexBufferApi::kSoftwareProcessing, FVF_XYZ, LOCK_READONLY, LOCK_READONLY},
        {"every bit on a dynamic buffer", DPY_VertexBufferApi::kDynamic, FVF_XYZ, all,
         LOCK_DISCARD | LOCK_NOOVERWRITE | LOCK_READONLY | LOCK_NOSYSLOCK | LOCK_NO_DIRTY_UPDATE},
    };
    for (const Case& c : cases)
    {
        auto* buffer = new DPY_VertexBufferApi;
        ASSERT_TRUE(buffer->Create(Word(c.flags), 4, c.fvf)) << c.what;
        ASSERT_NE(buffer->Lock(c.lockFlags, 0, 0), nullptr) << c.what;
        buffer->Unlock();
        // LastLockFlags shows what the wrapper handed to the device buffer after filtering.
        EXPECT_EQ(buffer->Buffer()->LastLockFlags(), c.passed) << c.what;
        delete buffer;
    }
    // A wrapper that never created a buffer returns null from Lock.
    DPY_VertexBufferApi empty;
    EXPECT_EQ(empty.Lock(0, 0, 0), nullptr) << "no buffer";
}

TEST_F(BufferApiTest, CopiesShareUntilMadeUnique)
{
    auto* first = new DPY_VertexBufferApi;
    auto* second = new DPY_VertexBufferApi;
    ASSERT_TRUE(first->Create(Word(DPY_VertexBufferApi::kWriteOnly), 4, FVF_XYZ));
    auto* bytes = static_cast<uint8_t*>(first->Lock(0, 0, 0));
    std::memset(bytes, 0x5A, 4 * kVertexSize);
    first->Unlock();
    *second = *first;
    // After assignment both wrappers refer to the one device buffer.
    EXPECT_EQ(second->Buffer(), first->Buffer()) << "assignment shares the buffer";
    *second = *second;
    EXPECT_EQ(second->Buffer(), first->Buffer()) << "self-assignment changes nothing";
    // MakeUnique gives the second wrapper a buffer of its own with the shared contents copied,
    // checked at the first and last of the 64 bytes.
    second->MakeUnique(4);
    ASSERT_NE(second->Buffer(), nullptr);
    EXPECT_NE(second->Buffer(), first->Buffer());
    const auto* copied = static_cast<const uint8_t*>(second->Lock(LOCK_READONLY, 0, 0));
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied[0], 0x5A);
    EXPECT_EQ(copied[4 * kVertexSize - 1], 0x5A);
    second->Unlock();
    VertexBuffer* own = second->Buffer();
    second->MakeUnique(4);
    EXPECT_EQ(second->Buffer(), own) << "a buffer of its own stays";
    delete first;
    delete second;
}

TEST_F(BufferApiTest, DefaultPoolBuffersFollowTheDeviceLoss)
{
    auto* dynamic = new DPY_VertexBufferApi;
    auto* managed = new DPY_VertexBufferApi;
    auto* software = new DPY_VertexBufferApi;
    // The three buffers cover the default pool (dynamic, then copied to hardware), the managed
    // pool, and a blend-weight buffer holding one written byte.
    ASSERT_TRUE(dynamic->Create(Word(DPY_VertexBufferApi::kWriteOnly | DPY_VertexBufferApi::kDynamic), 4, FVF_XYZ));
    ASSERT_TRUE(dynamic->CopyToHardware());
    ASSERT_EQ(dynamic->Pool(), POOL_DEFAULT);
    ASSERT_TRUE(managed->Create(Word(DPY_VertexBufferApi::kWriteOnly), 4, FVF_XYZ));
    ASSERT_TRUE(software->Create(Word(DPY_VertexBufferApi::kWriteOnly), 4, FVF_XYZB2));
    static_cast<uint8_t*>(software->Lock(0, 0, 0))[0] = 7;
    software->Unlock();
    VertexBuffer* keptManaged = managed->Buffer();
    VertexBuffer* keptSoftware = software->Buffer();
    auto* indices = new DPY_IndexBufferApi(6, USAGE_WRITEONLY | USAGE_DYNAMIC);
    ASSERT_EQ(indices->Pool(), POOL_DEFAULT);

    ASSERT_TRUE(DPY_Api::InstancePointer()->ResetDevice()) << "every default-pool buffer was released first";
    // Default-pool buffers are made again after the reset. Managed and system-memory buffers keep
    // the same pointer, and the system-memory byte still reads 7.
    EXPECT_NE(dynamic->Buffer(), nullptr) << "made again, empty";
    EXPECT_EQ(dynamic->Buffer()->GetDesc().Pool, POOL_DEFAULT);
    EXPECT_NE(indices->Buffer(), nullptr);
    EXPECT_EQ(managed->Buffer(), keptManaged);
    EXPECT_EQ(software->Buffer(), keptSoftware) << "system-memory data survives the reset";
    EXPECT_EQ(static_cast<const uint8_t*>(software->Lock(LOCK_READONLY, 0, 0))[0], 7);
    software->Unlock();
    delete dynamic;
    delete managed;
    delete software;
    delete indices;
}

TEST_F(BufferApiTest, IndexBuffersAreSixteenBitWithUsageByCapabilities)
{
    struct Case
    {
        const char* what;
        uint32_t flags;
        Pool pool;
        uint32_t usage;
    };
    // Indices are 16-bit, so 5 indices make a Size of 10 bytes. In each case usage gains software
    // processing, and only the dynamic buffer goes to the default pool.
    const Case cases[] = {
        {"static", 0, POOL_MANAGED, USAGE_SOFTWAREPROCESSING},
        {"write-only", USAGE_WRITEONLY, POOL_MANAGED, USAGE_SOFTWAREPROCESSING | USAGE_WRITEONLY},
        {"dynamic", USAGE_DYNAMIC, POOL_DEFAULT, USAGE_SOFTWAREPROCESSING | USAGE_DYNAMIC},
    };
    for (const Case& c : cases)
    {
        auto* indices = new DPY_IndexBufferApi(5, c.flags);
        ASSERT_NE(indices->Buffer(), nullptr) << c.what;
        EXPECT_EQ(indices->Pool(), c.pool) << c.what;
        EXPECT_EQ(indices->Usage(), c.usage) << c.what;
        EXPECT_EQ(indices->Size(), 10u) << c.what;
        EXPECT_EQ(indices->Buffer()->GetDesc().Format, FMT_INDEX16) << c.what;
        // Copy construction shares the buffer, just as assignment does.
        auto* copy = new DPY_IndexBufferApi(*indices);
        EXPECT_EQ(copy->Buffer(), indices->Buffer()) << c.what << ": copies share";
        delete copy;
        delete indices;
    }
    // A count of zero creates no buffer.
    DPY_IndexBufferApi none(0, 0);
    EXPECT_EQ(none.Buffer(), nullptr);
}

TEST_F(BufferApiTest, FailedCreationLeavesNoBuffer)
{
    // Vertex buffer creation fails on the machine, so Create returns false and the later Lock
    // returns null.
    machine->failingCreations = {RTYPE_VERTEXBUFFER};
    auto* buffer = new DPY_VertexBufferApi;
    EXPECT_FALSE(buffer->Create(Word(DPY_VertexBufferApi::kWriteOnly), 4, FVF_XYZ));
    EXPECT_EQ(buffer->Lock(0, 0, 0), nullptr);
    // With a count of 0, Create returns true even while vertex buffer creation fails.
    EXPECT_TRUE(buffer->Create(Word(0), 0, FVF_XYZ)) << "a count of 0 makes nothing";
    delete buffer;
}
