#pragma once

#include "gui/GUI/Container.h"
#include "platform/lua/LuaObject.h"

#include <boost/signals2/connection.hpp>
#include <set>

namespace GUI
{
class Root;

// The screen-sized container at the top of a root's tree: through it every widget
// of the tree finds its root.
class RootContainer : public Container
{
public:
    explicit RootContainer(Root& owner);

    Root* GetRoot() override { return &Owner; }

    Root& Owner;
};

using RootSignal = boost::signals2::signal_type<void(), SignalMutex>::type;

// The owner of one widget tree: its Lua state and Lua table, the per-frame update
// that turns the GUI's commands and the mouse into hover, press, drag, scroll, focus
// and click events, the drawing of the tree with the GUI's render states, and the
// signals of opening, escape and closing. Not a widget itself. Main thread only.
class Root : public gc
{
public:
    Root();
    virtual ~Root();
    Root(const Root&) = delete;
    Root& operator=(const Root&) = delete;

    // Draws the tree with alpha blending and without depth, cull or fog, all restored.
    virtual void Render();
    // The size, then the keyboard and the mouse unless input is blocked.
    virtual void Update();
    // Moves the root to the state and publishes its table there as GUI[name]; an
    // empty name means the container's.
    virtual void InitLuaState(LuaPlus::LuaState* state, const std::string& name);

    // The tree for the interface-picking pass: with the picking shader, without text.
    void RenderForPicking();
    // A new table of the root in the state (LuaState when null): "__object", the
    // methods, and the lookup of widgets by name pattern for any other key.
    LuaPlus::LuaObject CreateLuaObject(LuaPlus::LuaState* state = nullptr);
    // The escape signal's slots, then the escape function; an error of the function
    // is reported.
    void OnEscape();
    // "closed()" on every widget of the tree, then ClosedSignal.
    void OnPopped();
    // The container fills the screen; the tree is laid out again when the screen
    // size or the number of the container's children changed.
    void UpdateSize();

    // Input dispatch.
    void HandleKeyboard();
    void HandleMouse();
    // The first widget that can take the focus after the container.
    void FocusFirst();
    // The next (previous) widget that can take the focus in tree order, wrapping.
    void FocusNext(Widget* from);
    void FocusPrevious(Widget* from);
    void FocusNextOrFirst();
    void FocusPreviousOrFirst();
    // Nothing for null.
    void SetFocusedWidget(Widget* widget);
    // A widget of the tree that took the focus; null drops it.
    void GrabFocus(Widget* widget);
    // Hover flags, and the pressable and scrollable widgets under the mouse.
    void UpdateHoverTargets();
    // Releases the pressed widget, presses the new one; x, y: the mouse position.
    void SetPressedWidget(Widget* widget, int x, int y);
    void StartDragging(Widget* widget);
    void StopDragging(Widget* widget);
    // The innermost and topmost widget from start that passes the test at x, y.
    static Widget* FindDeepestWidget(Widget* start, int x, int y, bool (*test)(Widget*, int, int));
    bool BelongsToTree(const Widget* widget) const;

private:
    // Closes the root's own state after everything else of the root is gone.
    struct OwnedLuaState
    {
        ~OwnedLuaState();
        LuaPlus::LuaState* state;
    } ownState_;

public:
    RootContainer Container;
    Widget* Focused = nullptr;
    RootSignal OpenedSignal;
    RootSignal EscapeSignal;
    RootSignal ClosedSignal;
    LuaPlus::LuaObject EscapeFunction;
    Widget* HoveredPressable = nullptr;
    Widget* PressedWidget = nullptr;
    Widget* HoveredScrollable = nullptr;
    std::set<Widget*> DraggedWidgets;
    int32_t MouseX = -1;
    int32_t MouseY = -1;
    int32_t Width = -1;
    int32_t Height = -1;
    int32_t ChildCount = 0;
    bool KeyboardEnabled = true;
    bool MouseEnabled = true;
    LuaPlus::LuaState* OwnLuaState = nullptr;
    LuaPlus::LuaState* LuaState = nullptr;
    bool Modal = false;

private:
    void OnChildGrabFocus(Widget* widget);
    void OnRemoveChild(Widget* widget);
    void OnAddChild(Widget* widget);
    void ChangeFocus(Widget* widget);
    void PrepareOwnLuaState();
    // Both viewport and clip rectangle the screen, applied.
    void ResetScreenRectangles();

    boost::signals2::connection removeChildConnection_;
    boost::signals2::connection addChildConnection_;
};
} // namespace GUI
