/*
 * Tests the memory file system, where a file is loaded whole into memory, read and seeked there,
 * and written back to disk only at Flush or close. Read-only opens of the same file keep separate
 * positions, and a writable file tracks whether it differs from the disk.
 */
#include "FileTestSupport.h"
#include "core/SYS/MemFileSystem.h"

#include <memory>

namespace
{
class MemFileTest : public ZephTest::FileTest
{
protected:
    // The memory file system is reached through the current file system that the fixture set up.
    SYS_MemFileSystem& Memory() { return *SYS::CurrentFileSystem->GetMemFileSystem(); }
};

TEST_F(MemFileTest, ReadLineStopsAtControlAndHighBytes)
{
    // The literal is split so that D is not read as part of the \xff escape. CR, LF and the bytes
    // \xe9 and \xff all end a line.
    WriteFile("lines.txt", "AB\r\nC\xe9\xff"
                           "D\n\n" +
                               std::string(20, 'x'));
    const std::unique_ptr<SYS::ReadOnlyMemFile> file(Memory().OpenPreloadedFile(Path("lines.txt")));
    ASSERT_TRUE(file);
    char line[8];
    // The CR and LF after AB are both consumed, so the next line starts at C.
    EXPECT_EQ(file->ReadLine(line, sizeof line), 2u);
    EXPECT_STREQ(line, "AB");
    EXPECT_EQ(file->ReadLine(line, sizeof line), 1u);
    EXPECT_STREQ(line, "C");
    // The empty line after D is not returned; the next call goes straight to the run of x.
    EXPECT_EQ(file->ReadLine(line, sizeof line), 1u);
    EXPECT_STREQ(line, "D");
    // A line longer than the buffer is cut, never overflows it.
    EXPECT_EQ(file->ReadLine(line, sizeof line), 7u);
    EXPECT_STREQ(line, "xxxxxxx");
    EXPECT_EQ(file->ReadLine(line, sizeof line), 0u);
    EXPECT_STREQ(line, "");
}

TEST_F(MemFileTest, ReadOnlyCopiesAreIndependent)
{
    WriteFile("data.bin", "abcdef");
    std::unique_ptr<SYS_File> first(SYS_FileSystem::OpenFile(Memory(), Path("data.bin"), SYS_File::kRead));
    std::unique_ptr<SYS_File> second(SYS_FileSystem::OpenFile(Memory(), Path("data.bin"), SYS_File::kRead));
    ASSERT_TRUE(first && second);
    char bytes[8] = {};
    // Reading moves only first's position, so second is still at 0.
    EXPECT_EQ(first->Read(bytes, 4), 4u);
    EXPECT_EQ(second->Tell(), 0u);
    // Only 2 of the 6 bytes remain, and after them none.
    EXPECT_EQ(first->Read(bytes, 8), 2u);
    EXPECT_EQ(first->Read(bytes, 8), 0u);
    // A read-only file takes no bytes.
    EXPECT_EQ(first->Write("x", 1), 0u);
    EXPECT_EQ(second->Seek(-2, SYS_File::kEnd), 4u);
    EXPECT_EQ(second->Seek(-10, SYS_File::kCurrent), 6u);
    // A position past the end is held at the size, which is 6.
    EXPECT_EQ(second->Seek(100, SYS_File::kBegin), 6u);
    EXPECT_EQ(SYS_FileSystem::OpenFile(Memory(), Path("none.bin"), SYS_File::kRead), nullptr);
}

TEST_F(MemFileTest, WritableFileGrowsInStepsAndWritesBackAtFlush)
{
    WriteFile("out.bin", "old content");
    // Opening for writing leaves the disk file alone until the data is written back.
    std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(Memory(), Path("out.bin"), SYS_File::kWrite));
    ASSERT_TRUE(file);
    auto& writable = static_cast<SYS::WritableMemFile&>(*file);
    EXPECT_EQ(file->Write("12345", 5), 5u);
    EXPECT_EQ(file->GetSize(), 5u);
    EXPECT_EQ(writable.GetCapacity(), 10244u);
    EXPECT_TRUE(writable.IsDirty());
    // The disk keeps the old bytes until the write-back.
    EXPECT_EQ(ReadFile("out.bin"), "old content");
    // Flush writes the buffer to disk and clears the dirty flag.
    EXPECT_TRUE(file->Flush());
    EXPECT_FALSE(writable.IsDirty());
    EXPECT_EQ(ReadFile("out.bin"), "12345");

    EXPECT_EQ(file->Seek(1, SYS_File::kBegin), 1u);
    EXPECT_EQ(file->Write("ab", 2), 2u);
    // Closing a dirty file writes it back: 12345 with bytes 1 and 2 overwritten by ab gives 1ab45.
    file.reset();
    EXPECT_EQ(ReadFile("out.bin"), "1ab45");

    // Read-write loads the existing five bytes, found despite the upper-case OUT, and after
    // reading them the write lands at the end.
    file.reset(SYS_FileSystem::OpenFile(Memory(), Path("OUT.bin"), SYS_File::kReadWrite));
    ASSERT_TRUE(file);
    char bytes[8] = {};
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 5u);
    EXPECT_STREQ(bytes, "1ab45");
    EXPECT_EQ(file->Write("6", 1), 1u);
    file.reset();
    EXPECT_EQ(ReadFile("out.bin"), "1ab456");

    // Opened for writing and closed with nothing written: emptied, but only at the close.
    file.reset(SYS_FileSystem::OpenFile(Memory(), Path("out.bin"), SYS_File::kWrite));
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadFile("out.bin"), "1ab456");
    file.reset();
    EXPECT_EQ(ReadFile("out.bin"), "");

    // A file inside a folder that does not exist cannot be opened for writing.
    EXPECT_EQ(SYS_FileSystem::OpenFile(Memory(), Path("no/such/dir.bin"), SYS_File::kWrite), nullptr);
}
} // namespace
