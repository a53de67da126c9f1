/*
 * Shows a desktop file dialog by running zenity or kdialog as a child process. ParseFileFilter
 * first turns the filter text into description and pattern groups. ShowFileDialog then looks up
 * the first dialog program on PATH and builds that program's argument vector. It runs the program
 * with its standard output piped back and takes the first output line as the chosen path. On save,
 * a default extension is added when the typed name has none.
 */
#include "core/SYS/FileDialog.h"

#include "core/SYS/Window.h"
#include "platform/window/NativeWindow.h"

#include <algorithm>
#include <boost/algorithm/string/join.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/regex.hpp>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the dialog inherits this process's environment, including its display
// variables.
extern char** environ;

namespace SYS
{
namespace
{
// Windows' "*.*" takes every file; a desktop glob wants "*" for that.
std::string DesktopPattern(const std::string& pattern)
{
    // Every other pattern, such as "*.txt", passes unchanged.
    return pattern == "*.*" ? "*" : pattern;
}

std::vector<std::string> DesktopPatterns(const FileFilterGroup& group)
{
    std::vector<std::string> patterns;
    std::transform(group.patterns.begin(), group.patterns.end(), std::back_inserter(patterns), DesktopPattern);
    return patterns;
}

std::string FindProgram(const std::string& name)
{
    // Without PATH no program can be found, and the empty result makes ShowFileDialog fail.
    const char* path = std::getenv("PATH");
    if (!path)
        return {};
    std::vector<std::string> folders;
    boost::split(folders, std::string(path), [](char c) { return c == ':'; });
    for (const std::string& folder : folders)
    {
        // An empty PATH element stands for the current directory. The first executable candidate
        // in PATH order wins.
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Each filter group becomes one argument, for example "--file-filter=Images | *.png *.jpg".
std::vector<std::string> ZenityArguments(const std::vector<FileFilterGroup>& groups, unsigned long owner,
                                         const boost::filesystem::path& path, int mode)
{
    std::vector<std::string> arguments{"zenity", "--file-selection"};
    if (mode == kSaveFileDialog)
    {
        arguments.push_back("--save");
        arguments.push_back("--confirm-overwrite");
    }
    if (!path.empty())
        arguments.push_back("--filename=" + path.string());
    for (const FileFilterGroup& group : groups)
        arguments.push_back("--file-filter=" + group.description + " | " + boost::join(DesktopPatterns(group), " "));
    // A nonzero owner makes the dialog modal on the native window. Zero means no window was given.
    if (owner)
    {
        arguments.push_back("--modal");
        arguments.push_back("--attach=" + std::to_string(owner));
    }
    return arguments;
}

std::vector<std::string> KdialogArguments(const std::vector<FileFilterGroup>& groups, unsigned long owner,
                                          const boost::filesystem::path& path, int mode)
{
    // kdialog takes every filter as "patterns|description" in a single argument, with one filter
    // per line.
    std::vector<std::string> filters;
    for (const FileFilterGroup& group : groups)
        filters.push_back(boost::join(DesktopPatterns(group), " ") + "|" + group.description);
    // The start argument is ".", the current directory, when no path is given.
    std::vector<std::string> arguments{"kdialog", mode == kSaveFileDialog ? "--getsavefilename" : "--getopenfilename",
                                       path.empty() ? "." : path.string(), boost::join(filters, "\n")};
    if (owner)
        arguments.push_back("--attach=" + std::to_string(owner));
    return arguments;
}

// Runs the program with its argument vector (no shell) and gives back its
// first output line; false when it cannot start or does not exit with 0.
bool RunForLine(const std::string& program, const std::vector<std::string>& arguments, std::string& line)
{
    // The child's standard output goes to the write end of the pipe, and the parent reads the
    // other end.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    // The child closes both original pipe descriptors after the dup2, so only its standard output
    // holds the write end.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    // The found full path is executed, while argv[0] stays the bare program name.
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end. Otherwise read would never see end of file after the
    // child exits, and the loop would not end.
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t count = 0;
    // Reads until end of file. A read cut short by a signal is retried, and any other read error
    // stops reading.
    while (spawned == 0 && (count = read(pipeEnds[0], buffer, sizeof buffer)) != 0)
    {
        if (count > 0)
            output.append(buffer, static_cast<size_t>(count));
        else if (errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    if (spawned != 0)
        return false;
    int status = 0;
    // Reaps the child, retrying when a signal interrupts the wait.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    // Cancelling the dialog makes the program exit with a nonzero status, which reports failure
    // here.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    // Only the text before the first newline is kept. An empty line counts as no choice.
    line = output.substr(0, output.find('\n'));
    return !line.empty();
}
} // namespace

std::vector<FileFilterGroup> ParseFileFilter(const std::string& filter)
{
    // The greedy first group runs up to the last "=", so "a=b=*.x" gives description "a=b" and
    // pattern "*.x".
    static const boost::regex kDescriptionAndPattern("(.*)=(.*)");
    std::vector<std::string> pieces;
    boost::split(pieces, filter, [](char c) { return c == '|'; });
    std::vector<FileFilterGroup> groups;
    for (const std::string& piece : pieces)
    {
        // Empty pieces, such as those from "||" or a trailing "|", are skipped.
        if (piece.empty())
            continue;
        boost::smatch match;
        const bool split = boost::regex_match(piece, match, kDescriptionAndPattern);
        const std::string description = split ? match.str(1) : piece;
        const std::string pattern = split ? match.str(2) : piece;
        // Groups keep the order in which each description first appears. For example,
        // "Images=*.png|Images=*.jpg|*.txt" gives Images with two patterns, then "*.txt" with one.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&](const FileFilterGroup& g) { return g.description == description; });
        if (group == groups.end())
            group = groups.insert(groups.end(), FileFilterGroup{description, {}});
        group->patterns.push_back(pattern);
    }
    if (groups.empty())
        groups.push_back({"*.*", {"*.*"}});
    return groups;
}

bool ShowFileDialog(const std::string& filter, SYS_Window* window, const std::string& defaultExtension,
                    boost::filesystem::path& path, int mode)
{
    // Checked before anything runs, so an unknown mode never starts a program.
    if (mode != kOpenFileDialog && mode != kSaveFileDialog)
        return false;
    const std::vector<FileFilterGroup> groups = ParseFileFilter(filter);
    // Zero when there is no window or the window has no native handle, which gives a dialog with
    // no owner.
    const unsigned long owner = window && window->handle ? Win::NativeWindowId(window->handle) : 0;
    std::string chosen;
    bool confirmed = false;
    // zenity is preferred. kdialog is tried only when zenity is not on PATH, and with neither,
    // confirmed stays false.
    if (const std::string zenity = FindProgram("zenity"); !zenity.empty())
        confirmed = RunForLine(zenity, ZenityArguments(groups, owner, path, mode), chosen);
    else if (const std::string kdialog = FindProgram("kdialog"); !kdialog.empty())
        confirmed = RunForLine(kdialog, KdialogArguments(groups, owner, path, mode), chosen);
    if (!confirmed)
        return false;
    boost::filesystem::path result(chosen);
    // A name typed without extension gets the default one, as on Windows.
    if (mode == kSaveFileDialog && !defaultExtension.empty() && !result.has_extension())
        result += (defaultExtension.front() == '.' ? "" : ".") + defaultExtension;
    path = result;
    return true;
}
} // namespace SYS
