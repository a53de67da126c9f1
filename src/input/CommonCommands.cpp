/*
 * Keeps the "COMMON" category, owned here and replaced on each Bind, and looks up its ten binary
 * commands by their names in the file. ForEachCommand pairs each name with its member, so Bind and
 * Unbind cover the same list.
 */
#include "input/CommonCommands.h"

#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandParser.h"

namespace IPTXML
{
CommonCommands::~CommonCommands()
{
    delete commonCategory;
}

namespace
{
template <class Visit> void ForEachCommand(CommonCommands& group, Visit visit)
{
    visit("CheckMemory", group.checkMemory);
    visit("ClipMouse", group.clipMouse);
    visit("DisplayFPS", group.displayFps);
    visit("DisplayLogs", group.displayLogs);
    visit("DisplayMouseInfos", group.displayMouseInfos);
    visit("DisplayProfiler", group.displayProfiler);
    visit("DisplayVersion", group.displayVersion);
    visit("ReloadCommands", group.reloadCommands);
    visit("ReloadAllTextures", group.reloadAllTextures);
    visit("SwitchRunInBackground", group.switchRunInBackground);
}
} // namespace

void CommonCommands::Bind(IPT::CommandParser& parser)
{
    // The old category is deleted before the new one is made, and all ten members are then
    // overwritten from the new one.
    delete commonCategory;
    commonCategory = parser.CreateCategory("COMMON");
    ForEachCommand(*this, [this](const char* name, IPT::BinaryCommand*& command)
                   { command = commonCategory->BinaryCommandOrDefault(name); });
}

void CommonCommands::Unbind()
{
    delete commonCategory;
    commonCategory = nullptr;
    // The category's commands may have gone with it.
    ForEachCommand(*this, [](const char*, IPT::BinaryCommand*& command) { command = nullptr; });
}
} // namespace IPTXML
