/*
 * Implements the shared GUI hub. The constructor brings up the sound, resource file, texture and
 * font singletons and the input commands, Initialize registers the ".ui" factories and makes the
 * dialog stack, and the destructor tears all of these down. In between, the handler reads ".ui"
 * files after a version check and plays interface sounds. It also keeps the clip rectangle and a
 * push/pop viewport that is forwarded to the display driver and render target, and publishes a
 * "GUI" table to Lua. Free functions let drawing code read the drawing offset and the text switch
 * without holding the handler.
 */
#include "gui/GUI/WindowHandler.h"

#include "core/LUA/Binding.h"
#include "core/SYS/Paths.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/RenderTarget.h"
#include "gui/GUI/Button.h"
#include "gui/GUI/CheckBox.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/Graph.h"
#include "gui/GUI/Label.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LayoutCircular.h"
#include "gui/GUI/LayoutGrid.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/ProgressBar.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/ScrollArea.h"
#include "gui/GUI/SliderFactories.h"
#include "gui/GUI/TextureHandler.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/DeviceManager.h"
#include "input/MouseDevice.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

#include <cfloat>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace GUI
{
// Changed only by the Lua "SwitchDebug" function registered below.
bool DebugSwitch = false;

namespace
{
// DirectInput scan codes of the GUI's keys.
constexpr int kEscapeKey = 1;
constexpr int kTabKey = 15;
constexpr int kReturnKey = 28;
constexpr int kSpaceKey = 57;

// Zero width or height counts as empty; a negative size is not treated as empty here.
bool IsEmpty(const GUI::Rect& rect)
{
    return rect.width == 0 || rect.height == 0;
}

// Exposed to Lua as PopDialog; does nothing before Initialize has made the dialog stack or after
// the destructor has reset it.
void PopDialog(WindowHandler& self)
{
    if (self.Dialogs)
        self.Dialogs->Pop();
}

void PopAllDialogs(WindowHandler& self)
{
    if (self.Dialogs)
        self.Dialogs->PopAll();
}
} // namespace

// Callers can poll commands that CreateCommands never made when there was no device manager.
bool IsTriggered(IPT::BinaryCommand* command)
{
    return command && command->IsTriggered();
}

WindowHandler::WindowHandler()
{
    // Each Instance call is made only for its effect; the returned object is not kept.
    SND::SoundManager::Instance();
    ResourceFileHandler::Instance();
    TextureHandler::Instance();
    FontHandler::Instance();
    CreateCommands();
}

WindowHandler::~WindowHandler()
{
    // Dialogs are destroyed before the font, texture and resource handlers below are released.
    Dialogs.reset();
    FontHandler::Release();
    TextureHandler::Release();
    ResourceFileHandler::Release();
    // Takes the handler out of the live-object registry the Lua bindings consult, before the Lua
    // state pointer is dropped.
    LUA::LiveObjects::Remove(this);
    LuaState = nullptr;
    SND::SoundManager::Release();
    Commands.reset();
    WidgetFactories.clear();
    LayoutFactories.clear();
}

void WindowHandler::Initialize()
{
    RegisterFactories();
    Dialogs = std::make_unique<DialogStack>();
}

// Maps each ".ui" class name, taken from Vocabulary, to the process-wide factory of that widget or
// layout. A name registered twice keeps the later factory. Container, scrollbar and spin box add
// their own entries through Register.
void WindowHandler::RegisterFactories()
{
    ContainerFactory::Register(*this);
    WidgetFactories[Vocabulary[kFrameClass]] = &FrameFactory::Instance();
    WidgetFactories[Vocabulary[kQLabel]] = &LabelFactory::Instance();
    WidgetFactories[Vocabulary[kQPushButton]] = &ButtonFactory::Instance();
    WidgetFactories[Vocabulary[kQToolButton]] = &ToolButtonFactory::Instance();
    WidgetFactories[Vocabulary[kQCheckBox]] = &CheckBoxFactory::Instance();
    WidgetFactories[Vocabulary[kQRadioButton]] = &RadioButtonFactory::Instance();
    WidgetFactories[Vocabulary[kQLineEdit]] = &LineEditFactory::Instance();
    WidgetFactories[Vocabulary[kQProgressBar]] = &ProgressBarFactory::Instance();
    ScrollbarFactory::Register(*this);
    SpinBoxFactory::Register(*this);
    WidgetFactories[Vocabulary[kQScrollArea]] = &ScrollAreaFactory::Instance();
    WidgetFactories[Vocabulary[kGraph]] = &GraphFactory::Instance();
    LayoutFactories[Vocabulary[kQVBoxLayout]] = &LayoutRegister<LayoutVBox>::Instance();
    LayoutFactories[Vocabulary[kQHBoxLayout]] = &LayoutRegister<LayoutHBox>::Instance();
    LayoutFactories[Vocabulary[kQGridLayout]] = &LayoutRegister<LayoutGrid>::Instance();
    LayoutFactories[Vocabulary[kCircularLayout]] = &LayoutRegister<LayoutCircular>::Instance();
}

void WindowHandler::CreateCommands()
{
    // Without an input device manager no commands are made, every command pointer stays null, and
    // IsTriggered answers false for each of them.
    IPT::DeviceManager* devices = IPT::DeviceManager::Get();
    if (!devices)
        return;
    Commands = std::make_unique<IPT::CommandCategory>("GUI::WindowHandler", "SHFT,ALT,CTRL");
    LeftOn = Commands->CreateMouseLeftCmdOn("gui::left_on", "");
    LeftPressed = Commands->CreateMouseLeftCmdPressed("gui::left_pressed");
    // Whatever modifiers are held: a widget released while one is would otherwise stay pressed.
    LeftReleased = Commands->CreateMouseLeftCmdReleased("gui::left_released", "ANY");
    Quit = Commands->CreateKeyCodeCmdPressed("gui::quit", kEscapeKey, "");
    ClickCommand = Commands->CreateKeyCodeCmdPressed("gui::click", kSpaceKey, "");
    DefaultCommand = Commands->CreateKeyCodeCmdPressed("gui::default", kReturnKey, "");
    NextFocus = Commands->CreateKeyCodeCmdPressed("gui::next_focus", kTabKey, "");
    // Same key as NextFocus, told apart only by the "SHFT" modifier; the other key commands pass
    // an empty modifier string.
    PreviousFocus = Commands->CreateKeyCodeCmdPressed("gui::prev_focus", kTabKey, "SHFT");
    ScrollCommand = Commands->AddAxisCommand("gui::scroll", FLT_MAX);
    IPT::MouseDevice* mouse = devices->GetMouse();
    // Wheel up weighs -1 and wheel down +1, so the scroll axis reads negative when scrolling up
    // and positive when scrolling down.
    ScrollCommand->AddWeightedControl(mouse->GetBinaryControlAt(IPT::MouseDevice::WheelUp)->GetAnalogic(), -1.0f, "",
                                      Commands.get());
    ScrollCommand->AddWeightedControl(mouse->GetBinaryControlAt(IPT::MouseDevice::WheelDown)->GetAnalogic(), 1.0f, "",
                                      Commands.get());
}

ParsedXML* WindowHandler::ParseUiFile(const std::string& path)
{
    std::string resolved;
    // An empty path, or one that does not resolve to a data file, gives null before any parsing
    // starts.
    if (path.empty() || !SYS::ResolveDataPath(path, resolved))
        return nullptr;
    xercesc::DOMDocument* document = nullptr;
    // Parser exceptions of any kind are swallowed and treated like an unreadable file.
    try
    {
        document = XML::Interpret(resolved);
    }
    catch (...)
    {
        document = nullptr;
    }
    const xercesc::DOMElement* root = document ? document->getDocumentElement() : nullptr;
    std::string fileVersion;
    XML::GetAttribute(root, Vocabulary[kVersionAttribute], fileVersion);
    // Rejects a document with no root element, or a file whose version attribute CheckUiVersion
    // refuses against the vocabulary's version.
    if (!root || !CheckUiVersion(UiVersion{Vocabulary[kVersion], fileVersion}, path))
    {
        // On rejection the DOM is released here. On success it goes to a new ParsedXML, which the
        // caller must delete.
        if (document)
            document->release();
        return nullptr;
    }
    return new ParsedXML(path, document);
}

void WindowHandler::PlayInterfaceSound(SND::SoundBuffer_ABC* sound)
{
    SND::SoundManager* sounds = SND::SoundManager::InstancePointer();
    if (!sound || !sounds)
        return;
    // All interface sounds share the "gui::Source" group. An emitter without a valid source would
    // play nothing, so it is skipped.
    SND::SoundEmitter* emitter = sounds->GetEmitterManager().GetOrCreateGroup("gui::Source")->GetEmitter(true);
    if (!emitter || !emitter->HasValidSource())
        return;
    emitter->SetBuffer(sound);
    emitter->Play();
}

GUI::Rect WindowHandler::SetClipRect(const GUI::Rect& rect)
{
    // Callers keep the returned rectangle and pass it to RestoreClipRect after drawing a
    // container's content.
    const GUI::Rect saved = ClipRect;
    ClipRect = rect;
    return saved;
}

GUI::Rect WindowHandler::PushViewport(const GUI::Rect& rect)
{
    const GUI::Rect inside = GUI::Rect::Intersect(Viewport, rect);
    // A rect wholly outside the current viewport leaves everything unchanged and answers
    // EmptyRect, which PopViewport ignores, so a push and its pop pair up either way.
    if (IsEmpty(inside))
        return EmptyRect;
    const GUI::Rect saved = Viewport;
    Viewport = inside;
    ApplyViewport(inside);
    return saved;
}

void WindowHandler::PopViewport(const GUI::Rect& saved)
{
    if (IsEmpty(saved))
        return;
    Viewport = saved;
    ApplyViewport(saved);
}

void WindowHandler::ApplyViewport(const GUI::Rect& rect)
{
    // A missing driver, quad batcher or render target is skipped. The flush must come before the
    // render target's viewport changes.
    if (DPY::Driver* driver = DPY::Driver::InstancePointer())
        driver->viewport = rect;
    if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
        quads->Flush();
    if (DPY_RenderTarget* target = DPY::CurrentRenderTarget)
        target->SetViewport(&rect);
}

DrawingOffset CurrentDrawingOffset()
{
    const WindowHandler* handler = WindowHandler::InstancePointer();
    if (!handler)
        return {};
    // Example: a clip rectangle at (120, 80) inside a viewport at (100, 50) gives an offset of
    // (20, 30).
    return {handler->ClipRect.x - handler->Viewport.x, handler->ClipRect.y - handler->Viewport.y};
}

bool TextDrawingEnabled()
{
    const WindowHandler* handler = WindowHandler::InstancePointer();
    // With no handler, text is drawn.
    return !handler || handler->TextEnabled;
}

LuaPlus::LuaObject WindowHandler::RegisterLuaTable(LuaPlus::LuaState* state)
{
    // A state that already has a global "GUI" gets that table back unchanged, so the functions are
    // registered once per state.
    LuaPlus::LuaObject table = state->GetGlobal("GUI");
    if (!table.IsNil())
        return table;
    table = state->GetGlobals().CreateTable("GUI");
    // The table is tied to this handler, and each function below receives it as its WindowHandler&
    // parameter.
    LUA::PublishObject(table, this);
    LUA::RegisterObjectFunction<WindowHandler>(table, "PopDialog", &PopDialog);
    LUA::RegisterObjectFunction<WindowHandler>(table, "PopAllDialogs", &PopAllDialogs);
    LUA::RegisterObjectFunction<WindowHandler>(table, "SwitchDebug",
                                               [](WindowHandler&) { DebugSwitch = !DebugSwitch; });
    // Accepts a string and ignores it.
    LUA::RegisterObjectFunction<WindowHandler>(table, "Print", [](WindowHandler&, std::string) {});
    return table;
}
} // namespace GUI
