/*
 * Drives widgets through the Lua tables that Publish hands to the state. It covers signal slots,
 * coordinate and animation callbacks, argument type checks, child iteration, name search, queries,
 * container edits and loading from a ui document. Each test runs a Lua chunk with Run, expects it
 * to finish with no error text, then reads the globals the chunk set. Failures are checked by
 * looking for "bad argument" in the error text. Errors raised inside slots do not stop the chunk;
 * they reach the captured error lines instead.
 */
#include "GuiFixture.h"
#include "UiText.h"
#include "gui/GUI/WidgetLua.h"
#include "platform/lua/LuaObject.h"

using GUI::Container;
using GUI::Rect;
using GUI::Widget;

class GuiLuaTest : public GuiTest
{
protected:
    // Gives an empty string when GetString gives null, so a global that is not a string compares
    // as "".
    std::string Global(const char* name)
    {
        return lua->GetGlobal(name).GetString() ? lua->GetGlobal(name).GetString() : "";
    }
};

TEST_F(GuiLuaTest, SlotsRunInOrderBlockedOnesSkippedFailingOnesReported)
{
    Publish(Add(root, "button"), "button");
    // On the first click all three slots run, with the failing one between them. On the second,
    // last is blocked and skipped. On the third, first is disconnected and last runs again. The
    // log grows by "1button3", then "1button", then "3".
    ASSERT_EQ(Run(R"lua(
        log = ""
        first = button:Connect("clicked()", function(self) log = log .. "1" .. self:Name() end)
        button:Connect("clicked()", function() error("broken slot") end)
        last = button:Connect("clicked()", function() log = log .. "3" end)
        button:Click()
        last:block(true)
        blocked = last:blocked()
        button:Click()
        last:unblock()
        first:disconnect()
        button:Click()
        connected = tostring(first:connected()) .. tostring(last:connected())
    )lua"),
              "");
    EXPECT_EQ(Global("log"), "1button31button3");
    EXPECT_TRUE(lua->GetGlobal("blocked").GetBoolean());
    EXPECT_EQ(Global("connected"), "falsetrue");
    ASSERT_EQ(errors->lines.size(), 3u) << "one report a click";
    // The report names the signal and carries the Lua error message.
    EXPECT_NE(errors->lines[0].find("clicked()"), std::string::npos) << errors->lines[0];
    EXPECT_NE(errors->lines[0].find("broken slot"), std::string::npos) << errors->lines[0];
}

TEST_F(GuiLuaTest, CoordinateAndAnimationSlotsGetTheirNumbers)
{
    Publish(Add(root, "widget"), "widget");
    // CallXY truncates 3.7 and -4.2 toward zero, giving "3,-4". Connect with a number in place of
    // a function yields nil without raising.
    EXPECT_EQ(Run(R"lua(
        widget:ConnectXY("pressed()", function(self, x, y) at = x .. "," .. y end)
        widget:CallXY("pressed()", 3.7, -4.2)
        widget:SetAnimated(true)
        widget:ConnectOnAnimate(function(self, seconds) elapsed = seconds end)
        widget:Animate(0.5)
        nothing = widget:Connect("clicked()", 5)
    )lua"),
              "");
    EXPECT_EQ(Global("at"), "3,-4");
    EXPECT_EQ(lua->GetGlobal("elapsed").GetNumber(), 0.5);
    EXPECT_TRUE(lua->GetGlobal("nothing").IsNil());
}

TEST_F(GuiLuaTest, ArgumentsMustHaveTheirExactType)
{
    Publish(Add(root, "widget"), "widget");
    // Each call passes a value of the wrong Lua type, including a number in place of the method's
    // self; the numeric string '1' is refused as well.
    for (const char* call : {"widget:SetVisibility(1)", "widget:Call(5)", "widget:SetPosition('1', 2)",
                             "widget:Connect(5, function() end)", "widget.Show(5)"})
        EXPECT_NE(Run(call).find("bad argument"), std::string::npos) << call;
    EXPECT_TRUE(root->Children[0]->Visible) << "nothing changed";
}

TEST_F(GuiLuaTest, EachHandOffIsANewTableOnTheSameWidget)
{
    Container* panel = Add<Container>(root, "panel");
    Publish(Add(panel, "leaf"), "leaf");
    // Each GetParent makes a new table, so a and b compare unequal, yet both reach panel. Hiding
    // through a shows in b, and leaf counts as hidden along with its parent.
    EXPECT_EQ(Run(R"lua(
        local a, b = leaf:GetParent(), leaf:GetParent()
        different = a ~= b
        a:Hide()
        hidden = not b:IsVisible() and not leaf:IsVisible()
        parentName = leaf:ParentName()
    )lua"),
              "");
    EXPECT_TRUE(lua->GetGlobal("different").GetBoolean());
    EXPECT_TRUE(lua->GetGlobal("hidden").GetBoolean());
    EXPECT_EQ(Global("parentName"), "panel");
}

TEST_F(GuiLuaTest, TheChildIteratorReadsTheListAtEachStep)
{
    Container* panel = Add<Container>(root, "panel");
    Add(panel, "a");
    Add(panel, "b");
    Publish(panel, "panel");
    Block* extra = new Block;
    extra->Name = "extra";
    Publish(extra, "extra");
    Publish(panel->Children[0], "leaf");
    // Adding extra while the loop is on "a" makes it come after "b", since each step reads the
    // list afresh. A leaf's iterator is still a function, and it returns nil at once.
    EXPECT_EQ(Run(R"lua(
        names = ""
        for child in panel:GetChildren() do
            names = names .. child:Name()
            if child:Name() == "a" then panel:Add(extra) end
        end
        leafNext = leaf:GetChildren()
        leafFirst = leafNext()
    )lua"),
              "");
    EXPECT_EQ(Global("names"), "abextra");
    EXPECT_TRUE(lua->GetGlobal("leafNext").IsFunction());
    EXPECT_TRUE(lua->GetGlobal("leafFirst").IsNil());
}

TEST_F(GuiLuaTest, FindMatchesWholeNames)
{
    Container* menu = Add<Container>(root, "menu");
    Add(menu, "PlayAgain");
    Add(menu, "Play");
    Publish(root, "root");
    // Patterns must match the whole name, so "Pla" finds nothing. "Pla.*" finds PlayAgain because
    // children are searched in list order after the widget itself. "r..t" matches root, and "(" is
    // an invalid pattern whose error pcall catches.
    EXPECT_EQ(Run(R"lua(
        exact = root:Find("Play"):Name()
        prefix = root:Find("Pla")
        wild = root:Find("Pla.*"):Name()
        self = root:Find("r..t"):Name()
        ok, message = pcall(root.Find, root, "(")
    )lua"),
              "");
    EXPECT_EQ(Global("exact"), "Play");
    EXPECT_TRUE(lua->GetGlobal("prefix").IsNil());
    EXPECT_EQ(Global("wild"), "PlayAgain") << "pre-order: the first match in list order";
    EXPECT_EQ(Global("self"), "root");
    EXPECT_FALSE(lua->GetGlobal("ok").GetBoolean());
    EXPECT_FALSE(Global("message").empty());
}

TEST_F(GuiLuaTest, ATableThatOutlivesItsWidgetRefusesEveryCall)
{
    Block* leaf = Add(root, "leaf");
    Publish(leaf, "leaf");
    // The widget is gone while its global table remains.
    delete leaf;
    EXPECT_NE(Run("leaf:Show()").find("bad argument"), std::string::npos);
    EXPECT_EQ(GUI::GetWidgetFromLua(lua->GetGlobal("leaf")), nullptr);
}

TEST_F(GuiLuaTest, QueriesAnswerAsTheWidgetDoes)
{
    Container* panel = Add<Container>(root, "panel", Rect{7, 9, 30, 40});
    Publish(panel, "panel");
    Publish(Add(panel, "leaf", Rect{0, 0, 10, 10}), "leaf");
    // With nothing focused, GetFocusedChild gives back the very table it was called on. The colour
    // text is read as alpha, red, green and blue pairs, and a collapsed parent makes its child
    // report width 0.
    EXPECT_EQ(Run(R"lua(
        focusedIsSelf = rawequal(panel:GetFocusedChild(), panel)
        x, y = panel:Position()
        panel:SetEnabledColor("FF102030")
        text, red, green, blue, alpha = panel:GetEnabledColor()
        before = leaf:Width()
        panel:SetCollapsed(true)
        after = leaf:Width()
        layout = panel:GetLayout()
    )lua"),
              "");
    EXPECT_TRUE(lua->GetGlobal("focusedIsSelf").GetBoolean());
    EXPECT_EQ(lua->GetGlobal("x").GetNumber(), 7);
    EXPECT_EQ(lua->GetGlobal("y").GetNumber(), 9);
    EXPECT_EQ(lua->GetGlobal("red").GetNumber(), 0x10);
    EXPECT_EQ(lua->GetGlobal("green").GetNumber(), 0x20);
    EXPECT_EQ(lua->GetGlobal("blue").GetNumber(), 0x30);
    EXPECT_EQ(lua->GetGlobal("alpha").GetNumber(), 0xFF);
    EXPECT_EQ(lua->GetGlobal("before").GetNumber(), 10);
    EXPECT_EQ(lua->GetGlobal("after").GetNumber(), 0) << "collapsed widgets are 0 wide";
    EXPECT_TRUE(lua->GetGlobal("layout").IsNil());
}

TEST_F(GuiLuaTest, ContainersAddRemoveAndClearWidgetTables)
{
    Container* panel = Add<Container>(root, "panel");
    Publish(panel, "panel");
    Block* loose = new Block;
    Publish(loose, "loose");
    // Adding a number is ignored without an error, so only loose becomes a child.
    EXPECT_EQ(Run("panel:Add(loose); panel:Add(42)"), "");
    ASSERT_EQ(panel->Children.size(), 1u);
    EXPECT_EQ(Run("panel:Remove(loose)"), "");
    EXPECT_TRUE(panel->Children.empty());
    EXPECT_EQ(loose->Parent, nullptr);
    // Clear deletes the children, so loose's table refuses calls afterward.
    EXPECT_EQ(Run("panel:Add(loose); panel:Clear()"), "");
    EXPECT_TRUE(panel->Children.empty());
    EXPECT_NE(Run("loose:Show()").find("bad argument"), std::string::npos) << "cleared children are gone";
}

TEST_F(GuiLuaTest, LoadFromXMLMakesANamedWidgetOfTheSameDocument)
{
    GUI::ParsedXML* document = ZephTest::ParseUi(R"(<ui version="5.0">
        <widget class="QWidget" name="Menu"/><widget class="QWidget" name="Extra"/></ui>)");
    Widget* menu = document->CreateWidget(root, "Menu");
    Publish(menu, "menu");
    Publish(Add(root, "plain"), "plain");
    // The loaded widget's table sees the tag set on menu's Root table and has no parent. A missing
    // name, or a widget with no document, gives nil.
    EXPECT_EQ(Run(R"lua(
        menu.Root.tag = "menu's root"
        extra = menu:LoadFromXML("Extra")
        tag = extra.Root.tag
        noParent = extra:GetParent() == nil
        missing = menu:LoadFromXML("Absent")
        plainLoad = plain:LoadFromXML("Extra")
    )lua"),
              "");
    EXPECT_EQ(Global("tag"), "menu's root") << "the new table shares the caller's root table";
    EXPECT_TRUE(lua->GetGlobal("noParent").GetBoolean());
    EXPECT_TRUE(lua->GetGlobal("missing").IsNil());
    EXPECT_TRUE(lua->GetGlobal("plainLoad").IsNil()) << "a widget made in code has no document";
    // The loaded widget has no parent, so nothing else deletes it.
    delete GUI::GetWidgetFromLua(lua->GetGlobal("extra"));
}
