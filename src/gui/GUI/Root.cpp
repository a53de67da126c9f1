/*
 * Builds and runs a root. A root has its own Lua state, which carries the handler's table,
 * "__object" and a "print" that writes to the log. It also has a screen-sized container whose
 * child signals feed the focus and input bookkeeping, and it is published into the window
 * handler's state when one exists. Each frame, Update resizes the container and dispatches input.
 * Render draws the tree inside a scope that sets blending, depth, cull and fog for the GUI and
 * restores them, and resets the viewport and clip before and after. Escape and popping run signals
 * and Lua code.
 */
#include "gui/GUI/Root.h"

#include "core/LUA/LiveObjects.h"
#include "core/SYS/Report.h"
#include "display/Driver.h"
#include "display/Immediate2dQuad.h"
#include "display/Screen.h"
#include "display/ShaderDef.h"
#include "display/ShaderHandler.h"
#include "gui/GUI/Vocabulary.h"
#include "gui/GUI/WindowHandler.h"
#include "input/DeviceManager.h"
#include "platform/lua/LuaAutoBlock.h"

namespace GUI
{
namespace
{
// The interface-picking shader, made once for the shader handler that lives.
DPY_Shader* PickingShader()
{
    // The definition is made once. The shader is made again whenever a different shader handler is
    // live, and null is returned while none is.
    static DPY_ShaderHandler* madeBy = nullptr;
    static DPY_Shader* shader = nullptr;
    DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer();
    if (handler && handler != madeBy)
    {
        static DPY_ShaderDef* definition = new DPY_ShaderDef(DPY_ShaderDef::kPresetInterfacePicking);
        shader = handler->CreateShaderFromDef(definition);
        madeBy = handler;
    }
    return handler ? shader : nullptr;
}

// The root's own state's "print": the text to the log.
int Print(lua_State* state)
{
    // Only a string argument is accepted; numbers and every other type raise a Lua argument error.
    if (lua_type(state, 1) != LUA_TSTRING)
        return luaL_argerror(state, 1, "bad argument");
    SYS::Report(SYS::Debug, 0, "[LUA] %s", lua_tostring(state, 1));
    return 0;
}

// The render states the GUI pass changes, put back as they were.
class GuiRenderStates
{
public:
    GuiRenderStates() : driver_(DPY::Driver::InstancePointer())
    {
        if (!driver_)
            return;
        // The blend is saved and switched only when it is not already source alpha over inverse
        // source alpha. Otherwise the saved values stay 10 and the destructor leaves the blend
        // alone.
        if (driver_->sourceBlend != DPY::kBlendSrcAlpha || driver_->destinationBlend != DPY::kBlendInvSrcAlpha)
        {
            savedSource_ = driver_->sourceBlend;
            savedDestination_ = driver_->destinationBlend;
            driver_->sourceBlend = DPY::kBlendSrcAlpha;
            driver_->destinationBlend = DPY::kBlendInvSrcAlpha;
            driver_->ApplyBlend();
        }
        depthTest_ = driver_->GetZEnable();
        depthWrite_ = driver_->GetZWriteEnable();
        cull_ = driver_->GetCullMode();
        fog_ = driver_->GetFogMode();
        driver_->SetZEnable(false);
        driver_->SetZWriteEnable(false);
        driver_->SetCullMode(DPY::kCullNone);
        driver_->SetFogMode(DPY::kFogOff);
    }
    ~GuiRenderStates()
    {
        if (!driver_)
            return;
        // States are put back in reverse order. The blend is restored only when something was
        // saved and the current blend differs from it.
        driver_->SetFogMode(fog_);
        driver_->SetCullMode(cull_);
        driver_->SetZWriteEnable(depthWrite_);
        driver_->SetZEnable(depthTest_);
        if (savedSource_ < 10 && savedDestination_ < 10 &&
            (savedSource_ != driver_->sourceBlend || savedDestination_ != driver_->destinationBlend))
        {
            driver_->sourceBlend = savedSource_;
            driver_->destinationBlend = savedDestination_;
            driver_->ApplyBlend();
        }
    }
    GuiRenderStates(const GuiRenderStates&) = delete;
    GuiRenderStates& operator=(const GuiRenderStates&) = delete;

private:
    DPY::Driver* driver_;
    // Nothing to restore while above 9.
    int32_t savedSource_ = 10;
    int32_t savedDestination_ = 10;
    bool depthTest_ = true;
    bool depthWrite_ = true;
    int32_t cull_ = 0;
    int32_t fog_ = 0;
};

void FlushQuads()
{
    if (DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer())
        quads->Flush();
}
} // namespace

RootContainer::RootContainer(Root& owner) : Owner(owner)
{
    // Stretch 255 both ways; UpdateSize also pins the minimum and maximum to the screen.
    Name = "Root";
    SetHorizontalStretch(255);
    SetVerticalStretch(255);
}

Root::OwnedLuaState::~OwnedLuaState()
{
    LuaPlus::LuaState::Destroy(state);
}

// ownState_ is declared before Container, so the state exists before the container is built and is
// destroyed after it.
Root::Root() : ownState_{LuaPlus::LuaState::Create()}, Container(*this)
{
    OwnLuaState = ownState_.state;
    // LuaState starts as the own state and moves to the handler's state when one exists.
    LuaState = OwnLuaState;
    Container.ConnectSignal(SYS::Symbol(Vocabulary[kChildGrabFocusSignal]),
                            [this](Widget* widget) { OnChildGrabFocus(widget); });
    removeChildConnection_ = Container.ConnectSignal(SYS::Symbol(Vocabulary[kRemoveChildSignal]),
                                                     [this](Widget* widget) { OnRemoveChild(widget); });
    addChildConnection_ = Container.ConnectSignal(SYS::Symbol(Vocabulary[kAddChildSignal]),
                                                  [this](Widget* widget) { OnAddChild(widget); });
    UpdateSize();
    PrepareOwnLuaState();
    const WindowHandler* handler = WindowHandler::InstancePointer();
    if (handler && handler->LuaState)
        InitLuaState(handler->LuaState, std::string());
    // A nil object on the state in use, so OnEscape calls nothing until a function is assigned.
    EscapeFunction = LuaPlus::LuaObject(LuaState);
}

Root::~Root()
{
    LUA::LiveObjects::Remove(this);
    // Cut before the children are deleted, so their removal does not call back into this root's
    // press, drag and focus bookkeeping.
    removeChildConnection_.disconnect();
    addChildConnection_.disconnect();
    Focused = nullptr;
    HoveredPressable = nullptr;
    PressedWidget = nullptr;
    HoveredScrollable = nullptr;
    // The focus, hover and press pointers were cleared above, before the widgets they may point at
    // are deleted.
    Container.DeleteChildren();
    ChildCount = 0;
    Width = 0;
    Height = 0;
    MouseX = -1;
    MouseY = -1;
    DraggedWidgets.clear();
    EscapeFunction = LuaPlus::LuaObject();
    // The container, then the own state (its holder is the first member).
}

void Root::PrepareOwnLuaState()
{
    if (WindowHandler* handler = WindowHandler::InstancePointer())
        handler->RegisterLuaTable(OwnLuaState);
    LuaPlus::LuaObject globals = OwnLuaState->GetGlobals();
    // Scripts in the own state reach the root through "__object".
    globals.SetLightUserData("__object", this);
    globals.Register("print", &Print);
}

void Root::InitLuaState(LuaPlus::LuaState* state, const std::string& name)
{
    if (!state)
        return;
    // An empty name publishes the table under the container's name, "Root" unless it was renamed.
    const std::string tableName = name.empty() ? Container.Name : name;
    LuaState = state;
    WindowHandler* handler = WindowHandler::InstancePointer();
    if (!handler)
        return;
    // Without a handler nothing is published, although LuaState has already moved to the new
    // state.
    handler->RegisterLuaTable(state).SetObject(tableName.c_str(), CreateLuaObject(state));
}

void Root::UpdateSize()
{
    const int32_t count = static_cast<int32_t>(Container.Children.size());
    // Layout runs only on a change. The first call always lays out, since Width and Height start
    // at -1. A new child, or the screen going from 1280x720 to 1920x1080, triggers it again.
    if (DPY::Screen.width == Width && DPY::Screen.height == Height && count == ChildCount)
        return;
    Width = DPY::Screen.width;
    Height = DPY::Screen.height;
    ChildCount = count;
    // Equal minimum and maximum fix the container at the screen size.
    Container.MinWidth = Container.MaxWidth = static_cast<uint32_t>(Width);
    Container.MinHeight = Container.MaxHeight = static_cast<uint32_t>(Height);
    Container.RecomputeLayout();
}

void Root::ResetScreenRectangles()
{
    WindowHandler* handler = WindowHandler::InstancePointer();
    if (!handler)
        return;
    const GUI::Rect screen{0, 0, Width, Height};
    handler->Viewport = screen;
    handler->ApplyViewport(screen);
    handler->ClipRect = screen;
}

void Root::Render()
{
    // Destroyed at the end of the scope, after FlushQuads, so the queued quads are drawn with the
    // GUI states still set.
    const GuiRenderStates states;
    ResetScreenRectangles();
    Container.DrawIfVisible();
    // Reset again after drawing, since drawing may leave the rectangles narrowed, so that later
    // drawing sees the whole screen.
    ResetScreenRectangles();
    FlushQuads();
}

void Root::RenderForPicking()
{
    WindowHandler* handler = WindowHandler::InstancePointer();
    DPY::Immediate2dQuad* quads = DPY::Immediate2dQuad::InstancePointer();
    if (!handler || !quads)
        return;
    DPY_Shader* picking = PickingShader();
    handler->TextEnabled = false;
    // Quads queued earlier are drawn with their own shader before the picking shader is set. The
    // flush after drawing sends the tree's quads with the picking shader before the earlier shader
    // and constants come back.
    quads->Flush();
    DPY_Shader* savedShader = quads->GetShader();
    DPY::ShaderConstants* savedConstants = quads->GetShaderConstants();
    quads->SetShader(picking, nullptr);
    ResetScreenRectangles();
    Container.DrawIfVisible();
    ResetScreenRectangles();
    handler->TextEnabled = true;
    quads->Flush();
    quads->SetShader(savedShader, savedConstants);
}

void Root::Update()
{
    // The size follows the screen even while input is blocked.
    UpdateSize();
    const IPT::DeviceManager* devices = IPT::DeviceManager::Get();
    if (devices && devices->IsInputBlocked())
        return;
    if (KeyboardEnabled)
        HandleKeyboard();
    if (MouseEnabled)
        HandleMouse();
}

void Root::OnEscape()
{
    // The slots run before the Lua function, and both run when both are set.
    if (!EscapeSignal.empty())
        EscapeSignal();
    if (!EscapeFunction.IsFunction())
        return;
    lua_State* state = EscapeFunction.GetCState();
    // Puts the Lua stack back to its height before the push when the scope ends, also after an
    // error.
    const LuaPlus::LuaAutoBlock restoreStack(state);
    EscapeFunction.Push(state);
    if (EscapeFunction.GetState()->ProtectedCall(0, 0) != 0)
        SYS::Report(SYS::Error, 0, "Escape function of %s: %s", Container.Name.c_str(),
                    LuaPlus::ErrorText(state).c_str());
}

void Root::OnPopped()
{
    // Every widget of the tree, the container included, gets "closed()" before the root's own
    // ClosedSignal is emitted.
    ForEachWidget([](Widget* widget) { widget->Call(Vocabulary[kClosedSignal]); }, &Container);
    ClosedSignal();
}
} // namespace GUI
