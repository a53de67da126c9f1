#pragma once

namespace IPT
{
class BinaryCommand;
class CommandCategory;
class CommandParser;
} // namespace IPT

// Command groups that code binds from a command file by name.
namespace IPTXML
{
// The category "COMMON" and its ten engine commands; a command the file lacks
// is the shared default command, never null once bound.
class CommonCommands
{
public:
    CommonCommands() = default;
    virtual ~CommonCommands();
    CommonCommands(const CommonCommands&) = delete;
    CommonCommands& operator=(const CommonCommands&) = delete;

    // Replaces the category with the parser's "COMMON" and looks the commands up.
    void Bind(IPT::CommandParser& parser);
    // Deletes the category; the commands read as unbound (null) again.
    void Unbind();

    IPT::CommandCategory* commonCategory = nullptr;
    IPT::BinaryCommand* checkMemory = nullptr;
    IPT::BinaryCommand* clipMouse = nullptr;
    IPT::BinaryCommand* displayFps = nullptr;
    IPT::BinaryCommand* displayLogs = nullptr;
    IPT::BinaryCommand* displayMouseInfos = nullptr;
    IPT::BinaryCommand* displayProfiler = nullptr;
    IPT::BinaryCommand* displayVersion = nullptr;
    IPT::BinaryCommand* reloadCommands = nullptr;
    IPT::BinaryCommand* reloadAllTextures = nullptr;
    IPT::BinaryCommand* switchRunInBackground = nullptr;
};
} // namespace IPTXML
