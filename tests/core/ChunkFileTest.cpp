/*
 * Checks SYS_ChunkFile against byte strings built by Chunk. Each chunk is a four-byte id, a
 * little-endian 32-bit size and the data, padded with zeros. The tests cover writing nested
 * chunks, searching within a parent, and refusing sizes that overrun the file or nesting that goes
 * too deep. They also cover the length-prefixed strings and version records of SYS_FileStream and
 * how a closed stream behaves. Log output is checked through the FileTest fixture's CountLines.
 */
#include "core/SYS/ChunkFile.h"

#include "FileTestSupport.h"

#include <cstring>

namespace
{
using Bytes = std::string;

// Least significant byte first: 0x01020304 gives the bytes 04 03 02 01.
Bytes Le32(uint32_t value)
{
    return Bytes{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

Bytes Chunk(const char* id, const Bytes& data, size_t padding)
{
    // The padding follows the data but is not counted in the size field.
    return Bytes(id, 4) + Le32(static_cast<uint32_t>(data.size())) + data + Bytes(padding, '\0');
}

class ChunkFileTest : public ZephTest::FileTest
{
protected:
    // MESH { VTBF (8 bytes), IDBF (2 bytes) }, then XTRA at the top level.
    Bytes Nested() const
    {
        // VTBF takes 8+8=16 bytes and IDBF takes 8+2+2=12, so MESH's size is 28. MESH ends at
        // offset 36, where XTRA begins.
        const Bytes inner = Chunk("VTBF", "12345678", 0) + Chunk("IDBF", "ab", 2);
        return Chunk("MESH", inner, 0) + Chunk("XTRA", "z", 3);
    }
};

TEST_F(ChunkFileTest, WritesPaddedAndNestedChunks)
{
    {
        SYS_ChunkFile file;
        ASSERT_TRUE(file.Open(Path("out.bin"), SYS_File::kWrite));
        ASSERT_TRUE(file.BeginChunk({SYS_ChunkFile::MakeId("MESH"), 0}));
        ASSERT_TRUE(file.BeginChunk({SYS_ChunkFile::MakeId("VTBF"), 0}));
        file.GetStream()->Write("12345678", 8);
        // The writer pads each chunk's data to a multiple of four, as Nested expects: 2 bytes for
        // IDBF and 3 for XTRA.
        ASSERT_TRUE(file.EndChunk());
        ASSERT_TRUE(file.BeginChunk({SYS_ChunkFile::MakeId("IDBF"), 0}));
        file.GetStream()->Write("ab", 2);
        ASSERT_TRUE(file.EndChunk());
        ASSERT_TRUE(file.EndChunk());
        ASSERT_TRUE(file.BeginChunk({SYS_ChunkFile::MakeId("XTRA"), 0}));
        EXPECT_EQ(file.GetStream()->Write(uint8_t('z')), 1u);
        ASSERT_TRUE(file.EndChunk());
        // With no chunk left open, EndChunk fails.
        EXPECT_FALSE(file.EndChunk());
    }
    EXPECT_EQ(ReadFile("out.bin"), Nested());
    // 8 header bytes, 5 data bytes and 3 padding bytes make 16.
    EXPECT_EQ(Chunk("MHSR", "12345", 3).size(), 16u);
}

TEST_F(ChunkFileTest, FindsChunksWithinTheirParent)
{
    WriteFile("mesh.bin", Nested());
    SYS_ChunkFile file;
    ASSERT_TRUE(file.Open(Path("mesh.bin")));
    SYS_ChunkEntry* entry = nullptr;
    ASSERT_TRUE(file.OpenChunk(&entry));
    EXPECT_EQ(entry->header.id, SYS_ChunkFile::MakeId("MESH"));
    EXPECT_EQ(file.GetCurrentSize(), 28u);

    // Not in MESH: the search stops at its end and restores position and stack.
    EXPECT_FALSE(file.FindChunk(SYS_ChunkFile::MakeId("XTRA")));
    // Offset 8 is just past MESH's header, where the search began.
    EXPECT_EQ(file.GetStream()->Tell(), 8u);
    EXPECT_EQ(file.GetDepth(), 1);

    // FindChunk enters IDBF, which leaves the stream at its data.
    ASSERT_TRUE(file.FindChunk(SYS_ChunkFile::MakeId("IDBF")));
    EXPECT_EQ(file.GetCurrentSize(), 2u);
    char data[2];
    EXPECT_EQ(file.GetStream()->Read(data, 2), 2u);
    EXPECT_EQ(std::string(data, 2), "ab");
    EXPECT_FALSE(file.OpenChunk()); // nothing inside IDBF
    EXPECT_TRUE(file.CloseChunk());
    EXPECT_FALSE(file.OpenChunk()); // the end of MESH
    EXPECT_TRUE(file.CloseChunk());
    // Closing MESH skips to its end, which is where XTRA starts.
    EXPECT_EQ(file.GetStream()->Tell(), 36u);
    EXPECT_TRUE(file.FindChunk(SYS_ChunkFile::MakeId("XTRA")));
    EXPECT_TRUE(file.CloseChunk());
    // At depth zero there is nothing left to close.
    EXPECT_FALSE(file.CloseChunk());
    EXPECT_FALSE(file.OpenChunk());
    // Reaching the end of a parent is no fault.
    EXPECT_EQ(CountLines("SYS_ChunkFile"), 0u);
}

TEST_F(ChunkFileTest, RefusesSizesBeyondTheFileAndDeepNesting)
{
    // The header claims 100 bytes but only 4 follow, so OpenChunk fails, changes neither the depth
    // nor the position, and logs one line.
    WriteFile("short.bin", Bytes("MESH", 4) + Le32(100) + "tiny");
    SYS_ChunkFile file;
    ASSERT_TRUE(file.Open(Path("short.bin")));
    EXPECT_FALSE(file.OpenChunk());
    EXPECT_EQ(file.GetDepth(), 0);
    EXPECT_EQ(file.GetStream()->Tell(), 0u);
    EXPECT_EQ(CountLines("does not fit in its parent"), 1u);

    // 300 chunks each holding the next.
    const int levels = 300;
    Bytes nested;
    for (int i = 0; i < levels; ++i)
        nested += Bytes("NEST", 4) + Le32(static_cast<uint32_t>(8 * (levels - 1 - i)));
    WriteFile("deep.bin", nested);
    ASSERT_TRUE(file.Open(Path("deep.bin")));
    int opened = 0;
    while (file.OpenChunk())
        ++opened;
    EXPECT_EQ(opened, SYS_ChunkFile::kMaxDepth);
    EXPECT_EQ(CountLines("nested deeper than 256"), 1u);

    SYS_ChunkFile missing;
    // A failed Open leaves no stream, and every later call fails.
    EXPECT_FALSE(missing.Open(Path("missing.bin")));
    EXPECT_EQ(missing.GetStream(), nullptr);
    EXPECT_FALSE(missing.OpenChunk());
}

TEST_F(ChunkFileTest, StringsAndVersionRecords)
{
    {
        SYS_FileStream stream(Path("strings.bin"), SYS_File::kWrite);
        ASSERT_TRUE(stream.IsOpen());
        // The result is the number of bytes written. "abc" takes a 4-byte length that counts the
        // terminator, plus 4 bytes of text (8 in all). "abcdefghi" takes 4+10=14 and "model" takes
        // 4+6=10, so no padding is added.
        EXPECT_EQ(stream.WriteString("abc"), 8u);
        EXPECT_EQ(stream.WriteString("abcdefghi"), 14u);
        // A version record is two 16-bit numbers followed by a string.
        EXPECT_EQ(stream.Write(uint16_t(3)) + stream.Write(uint16_t(12)), 4u);
        EXPECT_EQ(stream.WriteString("model"), 10u);
    }
    EXPECT_EQ(ReadFile("strings.bin").substr(0, 8), Le32(4) + Bytes("abc\0", 4));

    SYS_FileStream stream(Path("strings.bin"));
    char text[256];
    EXPECT_EQ(stream.ReadString(text, sizeof text), 8u);
    EXPECT_STREQ(text, "abc");
    char small[4];
    // A longer text is cut and terminated; the rest is skipped.
    EXPECT_EQ(stream.ReadString(small, sizeof small), 14u);
    EXPECT_STREQ(small, "abc");
    SYS::FileVersion version;
    ASSERT_TRUE(SYS::FileVersion::Read(stream, version));
    EXPECT_EQ(version.major, 3);
    EXPECT_EQ(version.minor, 12);
    EXPECT_STREQ(version.text, "model");
    // At the end of the file, reading a version fails and ReadString returns 0.
    EXPECT_FALSE(SYS::FileVersion::Read(stream, version));
    EXPECT_EQ(stream.ReadString(text, sizeof text), 0u);

    SYS_FileStream closed(Path("missing.bin"));
    EXPECT_FALSE(closed.IsOpen());
    // Read, Write, Seek and Tell on a stream that never opened all return 0.
    EXPECT_EQ(closed.Read(text, 4) + closed.Write(text, 4) + closed.Seek(0, 0) + closed.Tell(), 0u);
}
} // namespace
