/*
 * Exercises the base widget and container behaviour through the GuiTest fixture: visibility and
 * collapse inherited from ancestors, focus, press and hover signals, sizing, colour
 * multiplication, inserting and removing children, free layout, hit tests, animation and path
 * resolution. Widgets are built under the fixture's root with Add. The fixture's Record and
 * RecordXY append each emission to events as receiver, signal and argument joined by colons, so
 * most tests compare events against the exact order in which signals travel through the tree.
 */
#include "GuiFixture.h"
#include "core/SYS/Symbol.h"
#include "gui/GUI/ParsedXML.h"

#include <stdexcept>

using GUI::Container;
using GUI::Rect;
using GUI::Widget;

using Events = std::vector<std::string>;

// These are the defaults every later test starts from: shown, enabled, neither focusable nor
// pressable, opaque white, an empty rectangle and both maximum sizes at 66666.
TEST_F(GuiTest, AFreshWidgetIsVisibleEnabledWhiteAndEmpty)
{
    Block widget;
    EXPECT_TRUE(widget.IsVisible());
    EXPECT_TRUE(widget.IsEnabled());
    EXPECT_FALSE(widget.Focusable);
    EXPECT_FALSE(widget.IsPressable());
    EXPECT_EQ(widget.Color, 0xFFFFFFFFu);
    EXPECT_EQ(widget.GetRect().width, 0);
    EXPECT_EQ(widget.GetRect().height, 0);
    EXPECT_EQ(widget.MaxWidth, 66666u);
    EXPECT_EQ(widget.MaxHeight, 66666u);
    EXPECT_EQ(root->DisabledColor, 0xFFFFFFFFu) << "a container does not grey its children itself";
}

TEST_F(GuiTest, AncestorsDecideVisibilityAndCollapseWithoutTouchingTheChildsFlags)
{
    Container* panel = Add<Container>(root, "panel", Rect{0, 0, 100, 100});
    Block* leaf = Add(panel, "leaf", Rect{10, 10, 20, 20});
    // Hiding the panel makes IsVisible false for the leaf while the leaf's own Visible flag stays
    // true, so showing the panel again brings the leaf back with nothing to restore on the child.
    panel->SetVisibility(false);
    EXPECT_FALSE(leaf->IsVisible());
    EXPECT_TRUE(leaf->Visible);
    panel->SetVisibility(true);
    EXPECT_TRUE(leaf->IsVisible());

    // Under a collapsed ancestor GetRect reports zero width while Rect keeps the stored size, and
    // IsInsideLocal follows the collapsed size, so even the origin misses.
    panel->SetCollapsedFlag(true);
    EXPECT_EQ(leaf->GetRect().width, 0) << "a collapsed ancestor leaves no room";
    EXPECT_EQ(leaf->Rect.width, 20) << "its own rectangle stays";
    EXPECT_FALSE(leaf->IsInsideLocal(0, 0));
    EXPECT_FALSE(leaf->IsInsideLocal(5, 5));
}

TEST_F(GuiTest, FocusClimbsTheAncestorsBeforeTheWidgetHearsIt)
{
    Container* panel = Add<Container>(root, "panel");
    Block* leaf = Add(panel, "leaf");
    for (Widget* widget : {static_cast<Widget*>(root), static_cast<Widget*>(panel)})
        Record(widget, "child_grab_focus()");
    Record(leaf, "focus_grab()");
    Record(leaf, "focus_lose()");
    Record(leaf, "visibility_changed()");

    // SetFocus on a widget that is not Focusable does nothing: no signal reaches any ancestor and
    // Focused stays false.
    leaf->SetFocus(true);
    EXPECT_TRUE(events.empty()) << "not focusable";
    EXPECT_FALSE(leaf->Focused);

    leaf->Focusable = true;
    // Once the leaf is focusable, child_grab_focus climbs from the nearest ancestor outward, panel
    // then root, each receiving the leaf, and the leaf emits focus_grab last.
    leaf->SetFocus(true);
    EXPECT_EQ(events,
              (Events{"panel:child_grab_focus():leaf", "root:child_grab_focus():leaf", "leaf:focus_grab():leaf"}));
    events.clear();
    // Hiding a focused widget first emits visibility_changed and then drops its focus.
    leaf->SetVisibility(false);
    EXPECT_EQ(events, (Events{"leaf:visibility_changed():leaf", "leaf:focus_lose():leaf"}));
}

TEST_F(GuiTest, AReleaseClicksOnlyWhileTheMouseIsOver)
{
    Block* button = Add(root, "button", Rect{0, 0, 10, 10});
    button->Pressable = true;
    RecordXY(button, "pressed()");
    RecordXY(button, "released()");
    Record(button, "clicked()");

    // Pressing and releasing while hovered gives pressed, released and clicked, and the press and
    // release coordinates pass through unchanged.
    button->SetHovered(true);
    button->SetPressed(true, 3, 4);
    button->SetPressed(false, 5, 6);
    EXPECT_EQ(events, (Events{"button:pressed():3,4", "button:released():5,6", "button:clicked():button"}));

    events.clear();
    // The pointer leaves between press and release, so released still fires with its coordinates
    // but clicked does not.
    button->SetPressed(true, 1, 1);
    button->SetHovered(false);
    button->SetPressed(false, 20, 20);
    EXPECT_EQ(events, (Events{"button:pressed():1,1", "button:released():20,20"}));
}

TEST_F(GuiTest, SizesFollowStretchAndTheMinimum)
{
    Block widget(40, 30);
    // After the updates, 40 by 30 is the computed size that the later SetWidth calls fall back to.
    widget.UpdateWidth();
    widget.UpdateHeight();
    // With horizontal stretch 0 a requested width is ignored: asking for 500 leaves the width at
    // 40.
    widget.SetWidth(500);
    EXPECT_EQ(widget.Rect.width, 40) << "stretch 0 keeps the computed width";
    // Stretch is clamped to 255. With stretch set, 500 is capped by MaxWidth at 200 and 10 is
    // raised to the computed minimum of 40.
    widget.SetHorizontalStretch(300);
    EXPECT_EQ(widget.HorizontalStretch, 255);
    widget.MaxWidth = 200;
    widget.SetWidth(500);
    EXPECT_EQ(widget.Rect.width, 200);
    widget.SetWidth(10);
    EXPECT_EQ(widget.Rect.width, 40);

    // ChangeSize shifts the minimum by the deltas: 40 minus 40 gives 0, which is stored as 1, and
    // the height delta of 0 leaves 30.
    widget.ChangeSize(-40, 0);
    EXPECT_EQ(widget.MinWidth, 1u) << "a width of 0 becomes 1";
    EXPECT_EQ(widget.MinHeight, 30u);
}

TEST_F(GuiTest, ColoursMultiplyChannelByChannelWithTheParents)
{
    struct Case
    {
        uint32_t parent;
        uint32_t own;
        bool enabled;
        uint32_t expected;
    };
    // Each channel, alpha included, is parent times own divided by 255. In the third case alpha
    // 0x80 by 0xFF gives 0x80, red 0xFF by 0x80 gives 0x80, green 0xFF by 0x40 gives 0x40 and blue
    // 0 by 0xFF gives 0, so 0x80804000. In both disabled cases the own green colour plays no part:
    // each colour channel comes out 0x7F, with the parent's alpha.
    for (const Case& c :
         {Case{0xFFFFFFFF, 0xFF00FF00, false, 0xFF7F7F7F}, Case{0x80FFFFFF, 0xFF00FF00, false, 0x807F7F7F},
          Case{0x80FFFF00, 0xFF8040FF, true, 0x80804000}})
    {
        root->SetEnabledColorValue(c.parent);
        Block* child = Add(root, "child");
        child->EnabledColor = c.own;
        child->SetEnabled(c.enabled);
        child->RefreshColors();
        EXPECT_EQ(child->Color, c.expected) << std::hex << c.parent << " " << c.own;
        // The child is deleted on every round so the next case starts from a fresh child under the
        // new root colour.
        delete child;
    }
}

TEST_F(GuiTest, AddingAChildTwoLevelsDownTellsEveryAncestor)
{
    Container* middle = Add<Container>(root, "middle");
    Container* inner = Add<Container>(middle, "inner");
    for (Widget* widget : {static_cast<Widget*>(root), static_cast<Widget*>(middle), static_cast<Widget*>(inner)})
        Record(widget, "add_child()");
    // add_child travels from the direct parent outward, and each ancestor receives the new child.
    Add(inner, "child");
    EXPECT_EQ(events, (Events{"inner:add_child():child", "middle:add_child():child", "root:add_child():child"}));
}

TEST_F(GuiTest, AMovedChildLeavesTheOldChainBeforeJoiningTheNew)
{
    Container* from = Add<Container>(root, "from");
    Container* to = Add<Container>(root, "to");
    Block* first = Add(to, "first");
    Block* moved = Add(from, "moved");
    Record(from, "remove_child()");
    Record(to, "add_child()");
    // Moving an attached child first emits remove_child on its old parent and then add_child on
    // the new one, and index 0 places it before the existing child.
    to->AddChild(0, moved);
    EXPECT_EQ(events, (Events{"from:remove_child():moved", "to:add_child():moved"}));
    EXPECT_EQ(to->Children, (std::vector<Widget*>{moved, first})) << "index 0 goes first";
    EXPECT_TRUE(from->Children.empty());
    Block* last = new Block;
    // An index past the end, here ~0u, appends.
    to->AddChild(~0u, last);
    EXPECT_EQ(to->Children.back(), last) << "a huge index appends";
    // Adding a child that this container already holds leaves it where it is rather than moving it
    // to the end.
    to->AddChild(~0u, moved);
    EXPECT_EQ(to->Children.front(), moved) << "a child already there stays in place";
}

TEST_F(GuiTest, CallInternsANewNameOnlyOnAWidgetWithSignals)
{
    Block* quiet = Add(root, "quiet");
    Block* talkative = Add(root, "talkative");
    Record(talkative, "clicked()");
    // The symbol table's Count shows whether Call interned the name: a widget with no connected
    // signals leaves the count unchanged, and one with a connected slot adds exactly one symbol.
    const uint32_t before = SYS::SymbolManager::Get().Count();
    quiet->Call("a name nobody interned before");
    EXPECT_EQ(SYS::SymbolManager::Get().Count(), before);
    talkative->Call("a name nobody interned before");
    EXPECT_EQ(SYS::SymbolManager::Get().Count(), before + 1);
}

TEST_F(GuiTest, ANativeSlotThatThrowsIsReportedAndEndsTheEmission)
{
    Block* widget = Add(root, "widget");
    // The throwing slot is connected before the recording one. The exception is caught and
    // reported as one error line, and the recording slot never runs.
    widget->ConnectSignal(SYS::Symbol("clicked()"), [](Widget*) { throw std::runtime_error("boom"); });
    Record(widget, "clicked()");
    widget->Click();
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(errors->lines.size(), 1u);
    EXPECT_NE(errors->lines[0].find("Call: Unknow error"), std::string::npos) << errors->lines[0];
}

TEST_F(GuiTest, DeletingAContainerDestroysItsChildrenFirst)
{
    Container* panel = Add<Container>(root, "panel");
    Block* a = Add(panel, "a");
    Block* b = Add(panel, "b");
    for (Widget* widget : {static_cast<Widget*>(panel), static_cast<Widget*>(a), static_cast<Widget*>(b)})
        Record(widget, "destroyed()");
    Record(root, "remove_child()");
    // The panel destroys its children in reverse order, b before a. Each child's remove_child
    // reaches root through the panel, then the panel itself is destroyed and removed, which leaves
    // root with no children.
    delete panel;
    EXPECT_EQ(events, (Events{"b:destroyed():b", "root:remove_child():b", "a:destroyed():a", "root:remove_child():a",
                              "panel:destroyed():panel", "root:remove_child():panel"}));
    EXPECT_TRUE(root->Children.empty());
}

TEST_F(GuiTest, ExclusiveContentKeepsOneChildShown)
{
    // With ExclusiveContent set, showing one child hides the others, so making third visible
    // clears first's Visible flag.
    root->ExclusiveContent = true;
    Block* first = Add(root, "first");
    // The flag is written directly here, so no exclusivity logic runs for second.
    Add(root, "second")->Visible = false;
    Block* third = Add(root, "third");
    third->Visible = false;
    third->SetVisibility(true);
    EXPECT_FALSE(first->Visible);
    EXPECT_TRUE(third->Visible);
}

TEST_F(GuiTest, LeavingANestedContainerUnhoversEveryHoveredDescendant)
{
    Container* panel = Add<Container>(root, "panel", Rect{0, 0, 200, 200});
    Container* inner = Add<Container>(panel, "inner", Rect{50, 50, 100, 100});
    Block* leaf = Add(inner, "leaf", Rect{10, 10, 20, 20});
    // Gives root a rectangle that contains both (65, 65) and (300, 300).
    root->Rect = Rect{0, 0, 640, 480};
    for (Widget* widget : {static_cast<Widget*>(panel), static_cast<Widget*>(inner), static_cast<Widget*>(leaf)})
    {
        Record(widget, "mouse_enter()");
        Record(widget, "mouse_leave()");
    }
    // The point (65, 65) lies inside panel, inside inner at offset (50, 50), and inside leaf at
    // local (15, 15) of inner. Enter signals go from the outermost widget inward.
    root->UpdateHover(65, 65);
    EXPECT_EQ(events, (Events{"panel:mouse_enter():panel", "inner:mouse_enter():inner", "leaf:mouse_enter():leaf"}));
    events.clear();
    // Moving outside the panel makes every hovered widget leave, again from the outside in.
    root->UpdateHover(300, 300);
    EXPECT_EQ(events, (Events{"panel:mouse_leave():panel", "inner:mouse_leave():inner", "leaf:mouse_leave():leaf"}));

    events.clear();
    root->UpdateHover(65, 65);
    events.clear();
    // Once inner is disabled, the next hover update makes it leave even though the point is still
    // over it. Its hovered child leaves with it, and panel stays hovered and emits nothing.
    inner->SetEnabled(false);
    root->UpdateHover(66, 66);
    EXPECT_EQ(events, (Events{"inner:mouse_leave():inner", "leaf:mouse_leave():leaf"}))
        << "a disabled container leaves, and so do its children";
}

TEST_F(GuiTest, FreeWidgetsLayOutToTheirMinimumInsideTheirContainer)
{
    Block* a = Add(root, "a", Rect{10, 5, 0, 0});
    a->MinWidth = 30;
    a->MinHeight = 20;
    Block* b = Add(root, "b", Rect{0, 40, 0, 0});
    b->MinWidth = 15;
    b->MinHeight = 10;
    Record(a, "recompute_layout()");
    Record(root, "recompute_layout()");
    // Each free child is sized to its minimum and the container grows to cover them all. a reaches
    // x 10 + 30 = 40 and y 5 + 20 = 25, and b reaches x 15 and y 40 + 10 = 50, so root becomes 40
    // by 50, with recompute_layout firing on root before a.
    root->RecomputeLayout();
    EXPECT_EQ(root->Rect.width, 40);
    EXPECT_EQ(root->Rect.height, 50);
    EXPECT_EQ(events, (Events{"root:recompute_layout():root", "a:recompute_layout():a"}));
}

TEST_F(GuiTest, AHitTestRefinesTheInsideTestAndEverySlotMustAgree)
{
    Block* round = Add(root, "round", Rect{0, 0, 20, 20});
    EXPECT_TRUE(round->IsInsideLocal(2, 2));
    EXPECT_FALSE(round->IsInsideLocal(-1, 2)) << "negative coordinates are outside";
    // The hit-test signal only narrows the rectangle test: every connected slot must return true,
    // and a point outside the 20 by 20 rectangle fails before any slot is asked.
    round->HitTestSignal = std::make_unique<GUI::WidgetHitTestSignal>();
    round->HitTestSignal->connect([](const Widget*, int x, int) { return x >= 5; });
    round->HitTestSignal->connect([](const Widget*, int, int y) { return y >= 5; });
    EXPECT_FALSE(round->IsInsideLocal(2, 10));
    EXPECT_FALSE(round->IsInsideLocal(10, 2));
    EXPECT_TRUE(round->IsInsideLocal(10, 10));
    EXPECT_FALSE(round->IsInsideLocal(25, 10)) << "the rectangle is tested first";
}

TEST_F(GuiTest, AnimationRunsOnlyOnShownEnabledAnimatedWidgets)
{
    Container* panel = Add<Container>(root, "panel");
    Block* leaf = Add(panel, "leaf");
    std::vector<float> steps;
    leaf->ConnectAnimateSignal([&steps](Widget*, float seconds) { steps.push_back(seconds); });
    // Only the 0.2 step arrives. At 0.1 the leaf is not yet animated, at 0.3 its panel is
    // disabled, and at 0.4 the leaf itself is hidden.
    root->Animate(0.1f);
    leaf->SetAnimated(true);
    root->Animate(0.2f);
    panel->SetEnabled(false);
    root->Animate(0.3f);
    panel->SetEnabled(true);
    leaf->Visible = false;
    root->Animate(0.4f);
    EXPECT_EQ(steps, std::vector<float>{0.2f});
}

TEST_F(GuiTest, PathsResolveAgainstTheDocumentsFolder)
{
    Block* widget = Add(root, "widget");
    // With no Document the path is only normalised, so img/../a.png collapses to a.png.
    EXPECT_EQ(widget->ResolvePath("img/../a.png"), "a.png") << "without a document";
    // The document is built without a DOM. Its Directory is the folder of the given path, relative
    // paths are joined to it and normalised, and absolute ones pass through unchanged.
    GUI::ParsedXML document("Interface/Menus/menu.ui", nullptr);
    widget->Document = &document;
    EXPECT_EQ(document.Directory, "Interface/Menus");
    EXPECT_EQ(widget->ResolvePath("../Textures/a.png"), "Interface/Textures/a.png");
    EXPECT_EQ(widget->ResolvePath("/data/a.png"), "/data/a.png");
    // Cleared because the document is a local that ends with the test while the widget stays in
    // the fixture's tree.
    widget->Document = nullptr;
}
