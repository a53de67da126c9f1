/*
 * Exercises the disk file system inside the fixture's temporary folder. It covers name lookup that
 * ignores case and accepts backslashes, open modes and seeking, wildcard searches, regex listing
 * and the user data folder taken from XDG_DATA_HOME. It also covers the checks that keep script
 * paths inside the data and home folders, including through symbolic links, whole-file writes that
 * either replace a file or leave it alone, and rewriting path prefixes to a root. Tests that
 * change XDG_DATA_HOME or the working directory put them back at the end, so later tests start
 * from the same values.
 */
#include "FileTestSupport.h"
#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Paths.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace
{
class FileSystemTest : public ZephTest::FileTest
{
protected:
    // The fixture's TearDown releases this process-wide instance, so the reference must not be
    // kept past one test.
    SYS_FileSystem& Disk() { return *SYS_DiskFileSystem::InstancePointer(); }
};

TEST_F(FileSystemTest, NamesResolveWithoutRegardToCaseAndWithBackslashes)
{
    // The names on disk are mixed case, so each lookup below can only succeed by folding case, not
    // by exact spelling.
    boost::filesystem::create_directories(Path("Data/Models"));
    WriteFile("Data/Models/Box.MDB", "box");
    // Every part of this name differs from the real one in case, and the separators are
    // backslashes, so one match proves both rules.
    const std::string windowsPath = Path("data\\MODELS\\box.mdb");

    EXPECT_TRUE(SYS::FileExists(windowsPath));
    EXPECT_TRUE(SYS::FileExists(Path("Data/Models/Box.MDB")));
    EXPECT_FALSE(SYS::FileExists(Path("Data/Models/Sphere.mdb")));
    // An empty name reports no file.
    EXPECT_FALSE(SYS::FileExists(""));
    EXPECT_TRUE(Disk().IsDirectory(Path("DATA/models")));
    // Resolution returns the spelling found on disk, with forward slashes, not the spelling asked
    // for.
    EXPECT_EQ(SYS::ResolvePath(windowsPath), Path("Data/Models/Box.MDB"));
    // A new file keeps its given name inside the existing folders.
    EXPECT_EQ(SYS::ResolvePath(Path("DATA/new/File.txt")), Path("Data/new/File.txt"));

    // Opening through the current file system with the Windows-style name shows that the same
    // resolution applies when a file is opened; with mode 0 the file can still be read.
    const std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(*SYS::CurrentFileSystem, windowsPath, 0));
    ASSERT_TRUE(file);
    char bytes[8] = {};
    // Only 3 bytes exist, so asking for 8 returns 3, and the zero-filled buffer keeps the text
    // terminated.
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 3u);
    EXPECT_STREQ(bytes, "box");
}

TEST_F(FileSystemTest, OpeningIsTracedAndMissingFilesGiveNull)
{
    const std::string missing = Path("missing.txt");
    EXPECT_EQ(SYS_FileSystem::OpenFile(Disk(), missing, SYS_File::kRead), nullptr);
    // Even a failed open leaves exactly one Debug trace that names the file.
    EXPECT_EQ(CountLines("[Debug (200)] SYS_File: opening file '" + missing + "'"), 1u);
    // Mode 7 also gives null instead of a file.
    EXPECT_EQ(SYS_FileSystem::OpenFile(Disk(), missing, 7), nullptr);
    // A folder is not opened as a file.
    EXPECT_EQ(SYS_FileSystem::OpenFile(Disk(), folder_.string(), SYS_File::kRead), nullptr);
}

TEST_F(FileSystemTest, DiskFileModesAndSeeking)
{
    WriteFile("a.bin", "0123456789");
    std::unique_ptr<SYS_File> file(SYS_FileSystem::OpenFile(Disk(), Path("a.bin"), SYS_File::kReadWrite));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetSize(), 10u);
    EXPECT_EQ(file->Seek(4, SYS_File::kBegin), 4u);
    // 3 is not one of the named origins, so the call returns 0 and Tell shows the position is
    // still 4.
    EXPECT_EQ(file->Seek(2, 3), 0u);
    EXPECT_EQ(file->Tell(), 4u);
    // Offset -1 from the end of 10 bytes is 9, so the one-byte write turns the final '9' into 'X'.
    EXPECT_EQ(file->Seek(-1, SYS_File::kEnd), 9u);
    EXPECT_EQ(file->Write("X", 1), 1u);
    EXPECT_TRUE(file->Flush());
    file.reset();
    EXPECT_EQ(ReadFile("a.bin"), "012345678X");

    // Write-only opening, found here by an upper-case name, empties the disk file at open time,
    // before anything is written.
    file.reset(SYS_FileSystem::OpenFile(Disk(), Path("A.BIN"), SYS_File::kWrite));
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadFile("a.bin"), "");
    // A zero-length read with a null buffer returns 0.
    EXPECT_EQ(file->Read(nullptr, 0), 0u);
}

TEST_F(FileSystemTest, DirectoryOperationsAndSearches)
{
    EXPECT_TRUE(Disk().CreateDirectory(Path("Sub")));
    // Only one level is created: x/y fails because x does not exist.
    EXPECT_FALSE(Disk().CreateDirectory(Path("x/y")));
    WriteFile("a.png", "");
    WriteFile("B.PNG", "");
    WriteFile("c.txt", "");
    SYS_FindRecord record;
    std::vector<std::string> found;
    // FindFirst fills the record and returns it, or null when nothing matches. FindNext goes on
    // with the same search until it returns null, and FindClose ends the search.
    for (SYS_FindRecord* entry = Disk().FindFirst(record, Path("*.png")); entry; entry = Disk().FindNext(record))
        found.push_back(entry->name);
    Disk().FindClose(record);
    // Search order is not fixed, so the names are sorted before comparing; the wildcard ignores
    // case, finding a.png and B.PNG but not c.txt.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"B.PNG", "a.png"}));
    // ? stands for one character and case is ignored, so su? finds the folder Sub, which is
    // flagged as a directory.
    ASSERT_TRUE(Disk().FindFirst(record, Path("su?")));
    EXPECT_EQ(record.attributes & SYS_FindRecord::kAttributeDirectory, SYS_FindRecord::kAttributeDirectory);
    // Searching inside a folder that does not exist gives null, not an error.
    EXPECT_EQ(Disk().FindFirst(record, Path("none/*")), nullptr);

    // Deletion also resolves case: C.TXT removes c.txt.
    EXPECT_TRUE(Disk().DeleteFile(Path("C.TXT")));
    EXPECT_FALSE(Disk().Exists(Path("c.txt")));
    EXPECT_TRUE(Disk().RemoveDirectory(Path("sub")));
}

TEST_F(FileSystemTest, ListFilesMatchesWholeNamesOfFilesOnly)
{
    WriteFile("a.png", "");
    WriteFile("b.txt", "");
    WriteFile("C.PNG", "");
    // A folder whose name matches the pattern must still be left out, because only files are
    // listed.
    boost::filesystem::create_directory(Path("c.png"));
    // The list starts with a stale entry to show that each call replaces the list instead of
    // appending to it.
    std::vector<std::string> files{"stale"};
    // By default the regex must match the whole name with case, so only a.png qualifies: C.PNG
    // differs in case and c.png is a folder.
    SYS::ListFiles(files, folder_.string(), R"(.*\.png)");
    EXPECT_EQ(files, (std::vector<std::string>{Path("a.png")}));

    // The extra true makes the match ignore case, which adds C.PNG; the c.png folder is still left
    // out.
    SYS::ListFiles(files, folder_.string(), R"(.*\.png)", true);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{Path("C.PNG"), Path("a.png")}));

    // A missing folder and, below, a malformed regex both leave the list empty instead of
    // throwing.
    SYS::ListFiles(files, Path("missing"), ".*");
    EXPECT_TRUE(files.empty());
    SYS::ListFiles(files, folder_.string(), "(");
    EXPECT_TRUE(files.empty());
}

TEST_F(FileSystemTest, UserDataFolderFollowsXdg)
{
    const char* saved = std::getenv("XDG_DATA_HOME");
    // The value is copied now because setenv may invalidate the pointer getenv returned; after
    // this, saved is only tested for null.
    const std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
    // The data folder is the XDG folder with Zeph appended, and asking for it creates it on disk.
    EXPECT_EQ(SYS::GetUserDataFolder(), Path("xdg") + "/Zeph");
    EXPECT_TRUE(boost::filesystem::is_directory(Path("xdg/Zeph")));

    // Script paths stay inside the data folder (the current one) and the home folder.
    std::string resolved;
    // A drive path is placed under the home data folder: the drive is dropped, backslashes become
    // slashes, and the rest is appended to xdg/Zeph.
    EXPECT_TRUE(SYS::ResolveDataPath("C:\\saves\\slot1.sav", resolved));
    EXPECT_EQ(resolved, Path("xdg") + "/Zeph/saves/slot1.sav");
    // Relative paths are normalised and stay relative to the current folder, which counts as the
    // data folder.
    EXPECT_TRUE(SYS::ResolveDataPath("Scripts/../Levels/a.lua", resolved));
    EXPECT_EQ(resolved, "Levels/a.lua");
    EXPECT_TRUE(SYS::ResolveDataPath(Path("xdg") + "/Zeph/x", resolved));
    // This path and the next two escape both folders, so each is refused with one log line;
    // C:/../x climbs above the home folder through the drive mapping.
    EXPECT_FALSE(SYS::ResolveDataPath("../outside", resolved));
    EXPECT_FALSE(SYS::ResolveDataPath("/etc/passwd", resolved));
    EXPECT_FALSE(SYS::ResolveDataPath("C:/../x", resolved));
    EXPECT_EQ(CountLines("leaves the data and home folders"), 3u);
    // Writes scripts ask for stay inside the home folder.
    EXPECT_TRUE(SYS::ResolveHomePath("C:/saves/slot1.sav", resolved));
    EXPECT_EQ(resolved, Path("xdg") + "/Zeph/saves/slot1.sav");
    // A relative data path that is fine for reading is refused here, and so is an absolute path
    // outside the home folder.
    EXPECT_FALSE(SYS::ResolveHomePath("Levels/a.lua", resolved));
    EXPECT_FALSE(SYS::ResolveHomePath("/etc/passwd", resolved));
    // The test expects exactly one line in this wording across the two refusals.
    EXPECT_EQ(CountLines("is not inside the home folder"), 1u);

    // A plain file now sits where a parent of the data folder should be, so the folder cannot be
    // created, and the result is the bare C:.
    setenv("XDG_DATA_HOME", (Path("file") + "/x").c_str(), 1);
    WriteFile("file", "");
    EXPECT_EQ(SYS::GetUserDataFolder(), "C:");
    if (saved)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
} // namespace

namespace
{
TEST_F(FileSystemTest, AWholeFileWriteReplacesTheFileOrLeavesIt)
{
    WriteFile("ship.txt", "old");
    const std::string path = Path("ship.txt");
    // The writer callback receives a stream, and the file takes the new bytes only when the
    // callback returns normally.
    EXPECT_TRUE(SYS::WriteDiskFileWhole(path, "Ship file", [](std::ostream& out) { out << "new"; }));
    EXPECT_EQ(ReadFile("ship.txt"), "new");

    // This writer outputs some bytes and then throws, to show that a partial write never reaches
    // the file.
    const auto throwing = [](std::ostream& out)
    {
        out << "half";
        throw std::runtime_error("no more");
    };
    EXPECT_FALSE(SYS::WriteDiskFileWhole(path, "Ship file", throwing));
    EXPECT_EQ(ReadFile("ship.txt"), "new") << "nothing of a failed writer reaches the file";
    // The failure is logged with the caller's description, the path in quotes and the exception's
    // message in parentheses.
    EXPECT_EQ(CountLines("Ship file \"" + path + "\" cannot be written (no more)"), 1u);

    // With no folder to write into, the call returns false and logs the same form of message.
    EXPECT_FALSE(SYS::WriteDiskFileWhole(Path("missing/ship.txt"), "Ship file", [](std::ostream& out) { out << "x"; }));
    EXPECT_EQ(CountLines("Ship file \"" + Path("missing/ship.txt") + "\" cannot be written"), 1u)
        << "a folder that does not exist";
}

TEST(PathPrefixTest, LongestMatchingPrefixIsReplacedByTheRoot)
{
    // This is a separate file system object, not the process-wide one, so the prefixes and root
    // set here affect nothing else.
    SYS_PosixDiskFileSystem fileSystem;
    std::string path = "Data/a.txt";
    // Prefixes match without regard to case and with or without a leading slash, as the cases
    // below show.
    fileSystem.AddPathPrefix("/DATA");
    fileSystem.RewritePath(path);
    EXPECT_EQ(path, "Data/a.txt"); // no root path yet

    fileSystem.SetRootPath("/root");
    // With both /DATA and /data/models registered, the longer prefix wins: data/Models/b.mdb
    // becomes /root/b.mdb, not /root/Models/b.mdb.
    fileSystem.AddPathPrefix("/data/models");
    const std::pair<std::string, std::string> cases[] = {
        {"Data/a.txt", "/root/a.txt"},
        {"data/Models/b.mdb", "/root/b.mdb"},
        {"/DATA/c", "/root/c"},
        {"other/d", "other/d"},
        {"a.txt", "a.txt"},
        {"", ""},
    };
    // Paths that match no prefix, including a bare name and the empty string, come back unchanged.
    for (const auto& [given, expected] : cases)
    {
        path = given;
        fileSystem.RewritePath(path);
        EXPECT_EQ(path, expected) << given;
    }
}
} // namespace

// A path counts as inside when no .. climbs above where it starts: sub/../a.bin goes down one
// level and back up, while a/./../.. ends one level above its start. Either slash separates parts,
// and any absolute form (a leading slash, a leading backslash or a drive letter) is refused.
TEST(StaysInsideFolderTest, RelativeNamesThatNeverClimbOut)
{
    const struct
    {
        const char* path;
        bool inside;
    } cases[] = {
        {"", true},        {"a.bin", true},       {"sub/a.bin", true},    {"sub\\..\\a.bin", true},
        {"./a.bin", true}, {"../a.bin", false},   {"sub/../../a", false}, {"..\\a.bin", false},
        {"/etc/a", false}, {"\\share\\a", false}, {"C:/a.bin", false},    {"a/./../..", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, SYS::StaysInsideFolder(c.path)) << c.path;
}

// Links are followed when checking. A path whose target lies outside the data folder is refused,
// even through a dangling link or a spelling with other case and backslashes. Links that stay
// inside are accepted, and so is a new name under such a link.
TEST_F(FileSystemTest, DataPathsFollowingALinkOutAreRefusedAndLinksInsideKeepWorking)
{
    namespace bfs = boost::filesystem;
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::string previous = saved ? saved : "";
    setenv("XDG_DATA_HOME", Path("xdg").c_str(), 1);
    const bfs::path current = bfs::current_path();
    bfs::create_directories(Path("data/Textures"));
    bfs::create_directories(Path("outside"));
    WriteFile("outside/secret.png", "secret");
    WriteFile("data/Textures/rock.png", "rock");
    // linkout and secret.png point outside, dangling.png points at an outside file that does not
    // exist, and linkin and rock.png point into Textures.
    bfs::create_directory_symlink(Path("outside"), Path("data/linkout"));
    bfs::create_symlink(Path("outside/secret.png"), Path("data/secret.png"));
    bfs::create_symlink(Path("outside/new.png"), Path("data/dangling.png"));
    bfs::create_directory_symlink(Path("data/Textures"), Path("data/linkin"));
    bfs::create_symlink(Path("data/Textures/rock.png"), Path("data/rock.png"));
    // The current directory counts as the data folder, so this makes data the data folder until it
    // is restored at the end.
    bfs::current_path(Path("data"));

    const struct
    {
        const char* path;
        bool accepted;
    } rows[] = {
        {"linkout/secret.png", false},
        {"LINKOUT\\Secret.PNG", false},
        {"secret.png", false},
        {"dangling.png", false},
        {"linkout/new.png", false},
        {"linkout", false},
        {"linkin/rock.png", true},
        {"rock.png", true},
        {"Textures/../linkin/rock.png", true},
        {"linkin/new-shot.png", true},
    };
    for (const auto& row : rows)
    {
        // The log is cleared for each row, so the count below belongs to that row alone.
        log_->lines.clear();
        std::string resolved;
        EXPECT_EQ(SYS::ResolveDataPath(row.path, resolved), row.accepted) << row.path;
        EXPECT_EQ(CountLines("leaves the data and home folders"), row.accepted ? 0u : 1u) << row.path;
    }
    std::string resolved;
    ASSERT_TRUE(SYS::ResolveDataPath("linkin/rock.png", resolved));
    EXPECT_EQ(resolved, "linkin/rock.png") << "the path keeps its spelling";

    bfs::current_path(current);
    if (saved)
        setenv("XDG_DATA_HOME", previous.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}
