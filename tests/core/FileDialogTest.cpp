/*
 * Checks SYS::ParseFileFilter, which splits '|'-separated "name=patterns" entries into groups and
 * merges entries with the same name. Also checks SYS::ShowFileDialog, which runs zenity, or
 * kdialog when zenity is absent. The fixture points PATH at a fresh temporary folder holding only
 * a shell script under the program's name. Each test can therefore read back the exact arguments
 * and choose the answer and the exit code.
 */
#include "core/SYS/FileDialog.h"

#include <boost/filesystem.hpp>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace fs = boost::filesystem;
using SYS::FileFilterGroup;

TEST(FileDialog, FilterTextTable)
{
    struct Case
    {
        const char* filter;
        std::vector<FileFilterGroup> groups;
    };
    // An entry without '=' uses its pattern as its name, and a name ends at the last '='. Empty
    // entries are skipped, and when nothing is left the filter is "*.*". Names are compared
    // case-sensitively, so "Save" and "save" stay apart.
    const Case cases[] = {
        {"Images=*.png|Images=*.jpg|All=*", {{"Images", {"*.png", "*.jpg"}}, {"All", {"*"}}}},
        {"*.lua", {{"*.lua", {"*.lua"}}}},
        {"a=b=c", {{"a=b", {"c"}}}},
        {"|||", {{"*.*", {"*.*"}}}},
        {"", {{"*.*", {"*.*"}}}},
        {"Save=*.sav||save=*.SAV|", {{"Save", {"*.sav"}}, {"save", {"*.SAV"}}}},
        {"Empty=", {{"Empty", {""}}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SYS::ParseFileFilter(c.filter), c.groups) << c.filter;
}

class FileDialogProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / fs::unique_path("zeph-dialog-%%%%%%%%");
        fs::create_directories(folder);
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        // Only the folder's script can be found; TearDown restores the old PATH.
        setenv("PATH", folder.c_str(), 1);
    }

    void TearDown() override
    {
        setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(folder);
    }

    // A stand-in dialog program that records its arguments, one a line, and
    // answers with the given text and exit code.
    void InstallDialog(const std::string& name, const std::string& answer, int exitCode)
    {
        const fs::path program = folder / name;
        // The script writes each argument on its own line to the "arguments" file, prints the
        // answer and exits with the given code.
        std::ofstream(program.string()) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \""
                                        << (folder / "arguments").string() << "\"\nprintf '%s\\n' '" << answer
                                        << "'\nexit " << exitCode << "\n";
        // owner_all includes execute permission, so the script can run.
        fs::permissions(program, fs::owner_all);
    }

    std::string Arguments() const
    {
        std::ifstream file((folder / "arguments").string());
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    fs::path folder;
    std::string savedPath;
};

TEST_F(FileDialogProgramTest, NoDialogProgramMeansCancelled)
{
    fs::path path("start.sav");
    // With no dialog program found, the call fails and the path is left as it was.
    EXPECT_FALSE(SYS::ShowFileDialog("Saves=*.sav", nullptr, "sav", path, SYS::kSaveFileDialog));
    EXPECT_EQ(path, fs::path("start.sav"));
}

TEST_F(FileDialogProgramTest, ZenityOpenDialog)
{
    InstallDialog("zenity", "/home/player/my level; rm -rf.lvl", 0);
    fs::path path("levels/start.lvl");
    ASSERT_TRUE(SYS::ShowFileDialog("Levels=*.lvl|Levels=*.xml|All=*.*", nullptr, "lvl", path, SYS::kOpenFileDialog));
    // The answer, spaces and semicolons included, becomes the path unchanged.
    EXPECT_EQ(path, fs::path("/home/player/my level; rm -rf.lvl"));
    // The current path becomes --filename, the two Levels patterns share one filter, and "*.*" is
    // written as "*".
    EXPECT_EQ(Arguments(), "--file-selection\n--filename=levels/start.lvl\n--file-filter=Levels | *.lvl *.xml\n"
                           "--file-filter=All | *\n");
}

TEST_F(FileDialogProgramTest, ZenitySaveDialogAddsTheDefaultExtension)
{
    InstallDialog("zenity", "/tmp/game one", 0);
    fs::path path;
    ASSERT_TRUE(SYS::ShowFileDialog("Saves=*.sav", nullptr, "sav", path, SYS::kSaveFileDialog));
    // The answer has no extension, so "sav" is appended. An empty path gives no --filename
    // argument.
    EXPECT_EQ(path, fs::path("/tmp/game one.sav"));
    EXPECT_EQ(Arguments(), "--file-selection\n--save\n--confirm-overwrite\n--file-filter=Saves | *.sav\n");
}

TEST_F(FileDialogProgramTest, CancelAndUnknownModeLeaveThePath)
{
    InstallDialog("zenity", "", 1);
    fs::path path("keep.sav");
    EXPECT_FALSE(SYS::ShowFileDialog("", nullptr, "", path, SYS::kOpenFileDialog));
    // Exit code 1 means cancel, and 2 is not a known mode; in both cases the path is kept.
    EXPECT_FALSE(SYS::ShowFileDialog("", nullptr, "", path, 2));
    EXPECT_EQ(path, fs::path("keep.sav"));
}

TEST_F(FileDialogProgramTest, KdialogWhenZenityIsMissing)
{
    InstallDialog("kdialog", "/data/a.png", 0);
    fs::path path;
    ASSERT_TRUE(SYS::ShowFileDialog("Images=*.png|Images=*.jpg|*.*", nullptr, "", path, SYS::kOpenFileDialog));
    EXPECT_EQ(path, fs::path("/data/a.png"));
    // kdialog takes the start folder "." and then one "patterns|name" argument.
    EXPECT_EQ(Arguments(), "--getopenfilename\n.\n*.png *.jpg|Images\n*|*.*\n");
}
