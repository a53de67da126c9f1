/*
 * Binds each command holder to its input category by name. A table specialised per holder gives
 * the category name and pairs each command name with a pointer to the holder's field. Bind deletes
 * any earlier category and creates the holder's category from the parser. It then writes every
 * listed field through its member pointer, and Unbind deletes the category and nulls the same
 * fields. A field absent from its holder's table is never written by either call, so a new command
 * needs both a field and a row.
 */
#include "simulation/control/CommandGroups.h"

#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandParser.h"

#include <utility>

namespace IPTXML
{
namespace
{
// A command's name in the command file and a pointer to the holder's field that receives it.
template <class Holder> using CommandField = std::pair<const char*, IPT::BinaryCommand * Holder::*>;

// Each holder's group name and its commands in field order.
template <class Holder> struct CommandGroupTable;

// The primary template is declared but never defined, so only holders with a specialisation here
// can instantiate Bind or Unbind. Any other holder fails to compile.
template <> struct CommandGroupTable<PLAYERINACTION>
{
    using H = PLAYERINACTION;
    static constexpr const char* kName = "PLAYER_IN_ACTION";
    static constexpr CommandField<H> kCommands[] = {{"PlayerCancelCurrentAction", &H::playerCancelCurrentAction}};
};

// The group name and the class name need not match: PLAYERINACTION binds "PLAYER_IN_ACTION",
// PLAYERMOVEMENT "PLAYER_MOVEMENT" and CAMERAMODE "CAMERA_MODE".
template <> struct CommandGroupTable<PLAYER>
{
    using H = PLAYER;
    static constexpr const char* kName = "PLAYER";
    static constexpr CommandField<H> kCommands[] = {
        {"ComputeNeedGraph", &H::computeNeedGraph},
        {"DisplayFollowedAgentTask", &H::displayFollowedAgentTask},
        {"DisplayNeedGraph", &H::displayNeedGraph},
        {"DisplayPointedElementInfos", &H::displayPointedElementInfos},
        {"ForcePointedElementAI", &H::forcePointedElementAI},
        {"PlayerCancelActions", &H::playerCancelActions},
        {"PlayerCancelAllDialogs", &H::playerCancelAllDialogs},
        {"PlayerChangePlayer", &H::playerChangePlayer},
        {"PlayerOpenMenu", &H::playerOpenMenu},
        {"PlayerOpenMenuNearest", &H::playerOpenMenuNearest},
        {"PlayerStartFollowAgent", &H::playerStartFollowAgent},
        {"PlayerStopFollowAgent", &H::playerStopFollowAgent},
        {"PlayerSwitchAllowMoveByClick", &H::playerSwitchAllowMoveByClick},
    };
};

template <> struct CommandGroupTable<PLAYERMOVEMENT>
{
    using H = PLAYERMOVEMENT;
    static constexpr const char* kName = "PLAYER_MOVEMENT";
    static constexpr CommandField<H> kCommands[] = {
        {"PlayerBackward", &H::playerBackward},
        {"PlayerForward", &H::playerForward},
        {"PlayerLeft", &H::playerLeft},
        {"PlayerRight", &H::playerRight},
    };
};

template <> struct CommandGroupTable<GAMESTATE>
{
    using H = GAMESTATE;
    static constexpr const char* kName = "GAMESTATE";
    // "Pause" is listed here and in PAUSESTATE. Each lookup runs in its own category, so the two
    // fields can receive different commands.
    static constexpr CommandField<H> kCommands[] = {
        {"DisplayAnimList", &H::displayAnimList},
        {"DisplayAttributes", &H::displayAttributes},
        {"DisplayBoundingVolumes", &H::displayBoundingVolumes},
        {"DisplayLightDir", &H::displayLightDir},
        {"DisplayListFirst", &H::displayListFirst},
        {"DisplayListLast", &H::displayListLast},
        {"DisplayListNext", &H::displayListNext},
        {"DisplayListPrior", &H::displayListPrior},
        {"DisplayShadows", &H::displayShadows},
        {"FinalExam", &H::finalExam},
        {"InverseCulling", &H::inverseCulling},
        {"LightDirectionDecX", &H::lightDirectionDecX},
        {"LightDirectionDecY", &H::lightDirectionDecY},
        {"LightDirectionIncX", &H::lightDirectionIncX},
        {"LightDirectionIncY", &H::lightDirectionIncY},
        {"LightDirectionMove", &H::lightDirectionMove},
        {"Pause", &H::pause},
        {"RenderCellType", &H::renderCellType},
        {"RenderNavigation", &H::renderNavigation},
        {"RecomputeNavigation", &H::recomputeNavigation},
        {"RenderPath", &H::renderPath},
        {"ScriptLoadState", &H::scriptLoadState},
        {"ScriptRedo", &H::scriptRedo},
        {"ScriptRun", &H::scriptRun},
        {"ScriptSaveState", &H::scriptSaveState},
        {"SetAnim", &H::setAnim},
        {"SetAttribute", &H::setAttribute},
        {"ShadowsCamera", &H::shadowsCamera},
        {"ShadowsFrustum", &H::shadowsFrustum},
        {"ShadowsTexture", &H::shadowsTexture},
        {"SwitchAnimEngine", &H::switchAnimEngine},
        {"DebugCamera", &H::debugCamera},
    };
};

template <> struct CommandGroupTable<PAUSESTATE>
{
    using H = PAUSESTATE;
    static constexpr const char* kName = "PAUSESTATE";
    // A one-command group. The range-for in Bind and Unbind works the same on a single-element
    // array.
    static constexpr CommandField<H> kCommands[] = {{"Pause", &H::pause}};
};

template <> struct CommandGroupTable<DEBUG>
{
    using H = DEBUG;
    static constexpr const char* kName = "DEBUG";
    static constexpr CommandField<H> kCommands[] = {
        {"InterfaceHide", &H::interfaceHide},
        {"InterfaceReload", &H::interfaceReload},
        {"MiniGameFinishTime", &H::miniGameFinishTime},
        {"MiniGameQuit", &H::miniGameQuit},
        {"MiniGameResetCinematic", &H::miniGameResetCinematic},
    };
};

template <> struct CommandGroupTable<CAMERAMODE>
{
    using H = CAMERAMODE;
    static constexpr const char* kName = "CAMERA_MODE";
    static constexpr CommandField<H> kCommands[] = {{"CameraSwitchMode", &H::cameraSwitchMode}};
};

template <> struct CommandGroupTable<CAMERA>
{
    using H = CAMERA;
    static constexpr const char* kName = "CAMERA";
    static constexpr CommandField<H> kCommands[] = {
        {"CameraDown", &H::cameraDown},
        {"CameraForceAlign", &H::cameraForceAlign},
        {"CameraFreeRotation", &H::cameraFreeRotation},
        {"CameraLeft", &H::cameraLeft},
        {"CameraLockDefaultAngle", &H::cameraLockDefaultAngle},
        {"CameraPositionalOffsetMode", &H::cameraPositionalOffsetMode},
        {"CameraPositionalXZMode", &H::cameraPositionalXZMode},
        {"CameraPositionalYMode", &H::cameraPositionalYMode},
        {"CameraRecenter", &H::cameraRecenter},
        {"CameraRight", &H::cameraRight},
        {"CameraSmoothRotations", &H::cameraSmoothRotations},
        {"CameraSwitchAutomove", &H::cameraSwitchAutomove},
        {"CameraSwitchFPSMode", &H::cameraSwitchFPSMode},
        {"CameraSwitchFollow", &H::cameraSwitchFollow},
        {"CameraUp", &H::cameraUp},
        {"CameraZoomIn", &H::cameraZoomIn},
        {"CameraZoomOut", &H::cameraZoomOut},
    };
};

template <> struct CommandGroupTable<ENGINE>
{
    using H = ENGINE;
    static constexpr const char* kName = "ENGINE";
    static constexpr CommandField<H> kCommands[] = {
        {"DisplayBrain", &H::displayBrain},
        {"DisplayOtherTexts", &H::displayOtherTexts},
        {"EnableAllActions", &H::enableAllActions},
        {"KillAllTasks", &H::killAllTasks},
        {"SwitchFastMode", &H::switchFastMode},
        {"LogAIDecisions", &H::logAIDecisions},
        {"ReloadAnimParameters", &H::reloadAnimParameters},
        {"ReloadBioScript", &H::reloadBioScript},
        {"ReloadInitParameters", &H::reloadInitParameters},
        {"SwitchAI", &H::switchAI},
        {"SwitchAgentAnimNames", &H::switchAgentAnimNames},
        {"SwitchObjectAnimNames", &H::switchObjectAnimNames},
    };
};

template <> struct CommandGroupTable<TASKMENU>
{
    using H = TASKMENU;
    static constexpr const char* kName = "TASKMENU";
    static constexpr CommandField<H> kCommands[] = {{"UpOneLevel", &H::upOneLevel}};
};

template <> struct CommandGroupTable<RENDER>
{
    using H = RENDER;
    static constexpr const char* kName = "RENDER";
    static constexpr CommandField<H> kCommands[] = {
        {"RenderEffects", &H::renderEffects},
        {"RenderHumans", &H::renderHumans},
        {"RenderObjects", &H::renderObjects},
        {"RenderTransparentWalls", &H::renderTransparentWalls},
    };
};
} // namespace

template <class Holder> void CommandGroup<Holder>::Bind(IPT::CommandParser& parser)
{
    // Nulling before CreateCategory keeps the destructor from deleting the old category a second
    // time if creation throws. Rebinding therefore replaces the category, not adds to it.
    delete category;
    category = nullptr;
    category = parser.CreateCategory(CommandGroupTable<Holder>::kName);
    // The cast is valid only because every holder derives from CommandGroup of itself.
    // Instantiating the template with a class that does not would make this undefined.
    Holder& holder = static_cast<Holder&>(*this);
    for (const auto& [name, field] : CommandGroupTable<Holder>::kCommands)
        holder.*field = category->BinaryCommandOrDefault(name);
}

template <class Holder> void CommandGroup<Holder>::Unbind()
{
    // The category is deleted before the fields are cleared, so between these lines the fields can
    // point into freed memory. Nothing may read them in between.
    delete category;
    category = nullptr;
    Holder& holder = static_cast<Holder&>(*this);
    for (const auto& command : CommandGroupTable<Holder>::kCommands)
        holder.*command.second = nullptr;
}

// Bind and Unbind are defined only in this source, so these eleven instantiations are the only
// holders whose calls link. A new group needs a line here beside its table.
template class CommandGroup<PLAYERINACTION>;
template class CommandGroup<PLAYER>;
template class CommandGroup<PLAYERMOVEMENT>;
template class CommandGroup<GAMESTATE>;
template class CommandGroup<PAUSESTATE>;
template class CommandGroup<DEBUG>;
template class CommandGroup<CAMERAMODE>;
template class CommandGroup<CAMERA>;
template class CommandGroup<ENGINE>;
template class CommandGroup<TASKMENU>;
template class CommandGroup<RENDER>;
} // namespace IPTXML
