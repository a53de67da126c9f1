/*
 * Declares a base that owns one input category, plus eleven holder classes, each deriving from the
 * base with itself as argument and adding only command pointers. A holder is bound to a parser,
 * its pointers are read by the simulation, and it is unbound or destroyed. Unbinding or destroying
 * deletes the category the holder owns. Bind and Unbind live in CommandGroups.cpp next to the
 * tables that name each field.
 */
#pragma once

// Complete here: each group deletes its category.
#include "input/CommandCategory.h"

namespace IPT
{
// Only pointers to these are held here, so declarations are enough.
class BinaryCommand;
class CommandParser;
} // namespace IPT

// The simulation's command groups, bound from the command file by name. Once bound, each
// command pointer is the category's command of that exact name, or the shared default
// command, which never triggers; unbound, the category and the commands are null.
namespace IPTXML
{
// Holder must be the class deriving from it, since Bind and Unbind cast this object to Holder to
// reach the fields.
template <class Holder> class CommandGroup
{
public:
    CommandGroup() = default;
    // Only the category is deleted. Command pointers are left as they are and must not be used
    // after the group is gone.
    ~CommandGroup() { delete category; }
    // Copies would share one category and delete it twice, so copying is forbidden.
    CommandGroup(const CommandGroup&) = delete;
    CommandGroup& operator=(const CommandGroup&) = delete;

    // Replaces the category with the parser's category of the group and looks the commands up.
    void Bind(IPT::CommandParser& parser);
    // Deletes the category; the commands, which may have gone with it, read null again.
    void Unbind();

    // Owned by the group: made by Bind, deleted by Bind, Unbind and the destructor.
    IPT::CommandCategory* category = nullptr;
};

// Bound from "PLAYER_IN_ACTION"; one command.
class PLAYERINACTION : public CommandGroup<PLAYERINACTION>
{
public:
    IPT::BinaryCommand* playerCancelCurrentAction = nullptr;
};

// Bound from "PLAYER"; thirteen commands.
class PLAYER : public CommandGroup<PLAYER>
{
public:
    IPT::BinaryCommand* computeNeedGraph = nullptr;
    IPT::BinaryCommand* displayFollowedAgentTask = nullptr;
    IPT::BinaryCommand* displayNeedGraph = nullptr;
    IPT::BinaryCommand* displayPointedElementInfos = nullptr;
    IPT::BinaryCommand* forcePointedElementAI = nullptr;
    IPT::BinaryCommand* playerCancelActions = nullptr;
    IPT::BinaryCommand* playerCancelAllDialogs = nullptr;
    IPT::BinaryCommand* playerChangePlayer = nullptr;
    IPT::BinaryCommand* playerOpenMenu = nullptr;
    IPT::BinaryCommand* playerOpenMenuNearest = nullptr;
    IPT::BinaryCommand* playerStartFollowAgent = nullptr;
    IPT::BinaryCommand* playerStopFollowAgent = nullptr;
    IPT::BinaryCommand* playerSwitchAllowMoveByClick = nullptr;
};

// Bound from "PLAYER_MOVEMENT"; four commands.
class PLAYERMOVEMENT : public CommandGroup<PLAYERMOVEMENT>
{
public:
    IPT::BinaryCommand* playerBackward = nullptr;
    IPT::BinaryCommand* playerForward = nullptr;
    IPT::BinaryCommand* playerLeft = nullptr;
    IPT::BinaryCommand* playerRight = nullptr;
};

// Bound from "GAMESTATE"; thirty-two commands. debugCamera comes last in both the fields and the
// table.
class GAMESTATE : public CommandGroup<GAMESTATE>
{
public:
    IPT::BinaryCommand* displayAnimList = nullptr;
    IPT::BinaryCommand* displayAttributes = nullptr;
    IPT::BinaryCommand* displayBoundingVolumes = nullptr;
    IPT::BinaryCommand* displayLightDir = nullptr;
    IPT::BinaryCommand* displayListFirst = nullptr;
    IPT::BinaryCommand* displayListLast = nullptr;
    IPT::BinaryCommand* displayListNext = nullptr;
    IPT::BinaryCommand* displayListPrior = nullptr;
    IPT::BinaryCommand* displayShadows = nullptr;
    IPT::BinaryCommand* finalExam = nullptr;
    IPT::BinaryCommand* inverseCulling = nullptr;
    IPT::BinaryCommand* lightDirectionDecX = nullptr;
    IPT::BinaryCommand* lightDirectionDecY = nullptr;
    IPT::BinaryCommand* lightDirectionIncX = nullptr;
    IPT::BinaryCommand* lightDirectionIncY = nullptr;
    IPT::BinaryCommand* lightDirectionMove = nullptr;
    IPT::BinaryCommand* pause = nullptr;
    IPT::BinaryCommand* renderCellType = nullptr;
    IPT::BinaryCommand* renderNavigation = nullptr;
    IPT::BinaryCommand* recomputeNavigation = nullptr;
    IPT::BinaryCommand* renderPath = nullptr;
    IPT::BinaryCommand* scriptLoadState = nullptr;
    IPT::BinaryCommand* scriptRedo = nullptr;
    IPT::BinaryCommand* scriptRun = nullptr;
    IPT::BinaryCommand* scriptSaveState = nullptr;
    IPT::BinaryCommand* setAnim = nullptr;
    IPT::BinaryCommand* setAttribute = nullptr;
    IPT::BinaryCommand* shadowsCamera = nullptr;
    IPT::BinaryCommand* shadowsFrustum = nullptr;
    IPT::BinaryCommand* shadowsTexture = nullptr;
    IPT::BinaryCommand* switchAnimEngine = nullptr;
    IPT::BinaryCommand* debugCamera = nullptr;
};

// Bound from "PAUSESTATE", whose "Pause" is looked up apart from the one in GAMESTATE.
class PAUSESTATE : public CommandGroup<PAUSESTATE>
{
public:
    IPT::BinaryCommand* pause = nullptr;
};

// Bound from "DEBUG"; five commands.
class DEBUG : public CommandGroup<DEBUG>
{
public:
    IPT::BinaryCommand* interfaceHide = nullptr;
    IPT::BinaryCommand* interfaceReload = nullptr;
    IPT::BinaryCommand* miniGameFinishTime = nullptr;
    IPT::BinaryCommand* miniGameQuit = nullptr;
    IPT::BinaryCommand* miniGameResetCinematic = nullptr;
};

// Bound from "CAMERA_MODE"; one command.
class CAMERAMODE : public CommandGroup<CAMERAMODE>
{
public:
    IPT::BinaryCommand* cameraSwitchMode = nullptr;
};

// Bound from "CAMERA"; seventeen commands.
class CAMERA : public CommandGroup<CAMERA>
{
public:
    IPT::BinaryCommand* cameraDown = nullptr;
    IPT::BinaryCommand* cameraForceAlign = nullptr;
    IPT::BinaryCommand* cameraFreeRotation = nullptr;
    IPT::BinaryCommand* cameraLeft = nullptr;
    IPT::BinaryCommand* cameraLockDefaultAngle = nullptr;
    IPT::BinaryCommand* cameraPositionalOffsetMode = nullptr;
    IPT::BinaryCommand* cameraPositionalXZMode = nullptr;
    IPT::BinaryCommand* cameraPositionalYMode = nullptr;
    IPT::BinaryCommand* cameraRecenter = nullptr;
    IPT::BinaryCommand* cameraRight = nullptr;
    IPT::BinaryCommand* cameraSmoothRotations = nullptr;
    IPT::BinaryCommand* cameraSwitchAutomove = nullptr;
    IPT::BinaryCommand* cameraSwitchFPSMode = nullptr;
    IPT::BinaryCommand* cameraSwitchFollow = nullptr;
    IPT::BinaryCommand* cameraUp = nullptr;
    IPT::BinaryCommand* cameraZoomIn = nullptr;
    IPT::BinaryCommand* cameraZoomOut = nullptr;
};

// Bound from "ENGINE"; twelve commands.
class ENGINE : public CommandGroup<ENGINE>
{
public:
    IPT::BinaryCommand* displayBrain = nullptr;
    IPT::BinaryCommand* displayOtherTexts = nullptr;
    IPT::BinaryCommand* enableAllActions = nullptr;
    IPT::BinaryCommand* killAllTasks = nullptr;
    IPT::BinaryCommand* switchFastMode = nullptr;
    IPT::BinaryCommand* logAIDecisions = nullptr;
    IPT::BinaryCommand* reloadAnimParameters = nullptr;
    IPT::BinaryCommand* reloadBioScript = nullptr;
    IPT::BinaryCommand* reloadInitParameters = nullptr;
    IPT::BinaryCommand* switchAI = nullptr;
    IPT::BinaryCommand* switchAgentAnimNames = nullptr;
    IPT::BinaryCommand* switchObjectAnimNames = nullptr;
};

// Bound from "TASKMENU"; one command.
class TASKMENU : public CommandGroup<TASKMENU>
{
public:
    IPT::BinaryCommand* upOneLevel = nullptr;
};

// Bound from "RENDER"; four commands.
class RENDER : public CommandGroup<RENDER>
{
public:
    IPT::BinaryCommand* renderEffects = nullptr;
    IPT::BinaryCommand* renderHumans = nullptr;
    IPT::BinaryCommand* renderObjects = nullptr;
    IPT::BinaryCommand* renderTransparentWalls = nullptr;
};
} // namespace IPTXML
