/*
 * Checks that SYS::ArchiveInputStream tells an XML archive from a binary one by its first bytes
 * and leaves the stream at the start afterwards. It also checks that a backslashed, upper-cased
 * name still opens the file, and that a missing file throws. Each case goes into its own temporary
 * file, which is removed afterwards.
 */
#include "core/SYS/ArchiveInputStream.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace
{
std::string WriteTemporary(const std::string& contents)
{
    char path[] = "/tmp/zeph-archive-XXXXXX";
    // mkstemp creates the file by filling in the XXXXXX; the descriptor is closed so the ofstream
    // can reopen the file by name.
    const int descriptor = mkstemp(path);
    close(descriptor);
    std::ofstream(path, std::ios::binary) << contents;
    return path;
}

TEST(ArchiveInputStream, TellsXmlFromBinaryAndRewinds)
{
    // A prefix that is shorter or differently cased than "<?xml" does not count as XML.
    const struct
    {
        std::string contents;
        bool xml;
    } cases[] = {
        {"<?xml version=\"1.0\"?><x/>", true},
        {std::string("\x16\0\0\0serialization::archive", 26), false},
        {"<?x", false},
        {"<?XML", false},
    };
    for (const auto& c : cases)
    {
        const std::string path = WriteTemporary(c.contents);
        {
            SYS::ArchiveInputStream stream(path);
            EXPECT_EQ(stream.IsXml(), c.xml) << c.contents;
            std::string first;
            stream >> first;
            // The first word read must be a prefix of the contents, so the IsXml check consumed
            // nothing.
            EXPECT_EQ(first, c.contents.substr(0, first.size())) << "not rewound";
        }
        std::remove(path.c_str());
    }
}

TEST(ArchiveInputStream, NamesFromWindowsDataAreResolved)
{
    const std::string path = WriteTemporary("<?xml version=\"1.0\"?><x/>");
    std::string windowsName = path;
    // For example "/tmp/zeph-archive-abc123" becomes "/TMP\ZEPH-ARCHIVE-ABC123".
    windowsName.replace(windowsName.rfind('/'), 1, "\\");
    for (char& c : windowsName)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(SYS::ArchiveInputStream(windowsName).IsXml());
    std::remove(path.c_str());
}

TEST(ArchiveInputStream, MissingFileThrows)
{
    EXPECT_ANY_THROW(SYS::ArchiveInputStream("/nonexistent/zeph/archive.xml"));
}
} // namespace
