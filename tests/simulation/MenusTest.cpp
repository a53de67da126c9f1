// The menus registry on the GUI's dialog stack, with the sample "Menus.ui".
#include "gui/GUI/Dialog.h"
#include "gui/GUI/DialogStack.h"
#include "gui/GUI/Layout.h"
#include "gui/GUI/Vocabulary.h"
#include "support/EngineFixture.h"
#include "support/LogCapture.h"

#include <vector>

namespace
{
class MenusTest : public SimTest::EngineTest
{
protected:
    void SetUp() override
    {
        // The base setup runs first, because the engine it builds supplies the menus.
        SimTest::EngineTest::SetUp();
        menus = &engine->GetSimulationMenus();
        stack = GUI::WindowHandler::InstancePointer()->Dialogs.get();
        // Emptied first, so each test starts from a bare stack.
        stack->PopAll();
        for (const char* name : {"MainMenu", "ConfirmExit"})
        {
            menus->LoadMenuInInterface("Menus.ui", name);
            GUI::Dialog* dialog = menus->FindMenu(name);
            ASSERT_NE(dialog, nullptr);
            // The menu's main widget: the first of its layout.
            GUI::Widget* target = dynamic_cast<GUI::LayoutWidgetItem*>(dialog->Container.Layout->ItemAt(0))->Widget;
            // Each visibility change of a menu's main widget appends that menu's name to notices.
            target->ConnectSignal(SYS::Symbol("visibility_changed()"),
                                  [this, name](GUI::Widget*) { notices.push_back(name); });
            targets.push_back(target);
        }
        main = menus->FindMenu("MainMenu");
        exit = menus->FindMenu("ConfirmExit");
        // Cleared so tests see only their own notices.
        notices.clear();
    }

    std::vector<GUI::Dialog*> Stacked() const
    {
        // Items are listed bottom first: pushing MainMenu and then ConfirmExit gives {main, exit}.
        return std::vector<GUI::Dialog*>(stack->Items.begin(), stack->Items.end());
    }

    SimTest::Menus* menus = nullptr;
    GUI::DialogStack* stack = nullptr;
    GUI::Dialog* main = nullptr;
    GUI::Dialog* exit = nullptr;
    std::vector<GUI::Widget*> targets;
    std::vector<std::string> notices;
};

TEST_F(MenusTest, ToggleTwiceLeavesTheStackAsItWasAndTheMenuHiddenTellingOnceEachTime)
{
    ASSERT_TRUE(menus->PushMenu("MainMenu"));
    EXPECT_TRUE(menus->ToggleMenu("ConfirmExit"));
    EXPECT_EQ(Stacked(), (std::vector<GUI::Dialog*>{main, exit}));
    EXPECT_TRUE(targets[1]->Visible);
    EXPECT_FALSE(menus->ToggleMenu("ConfirmExit"));
    EXPECT_EQ(Stacked(), std::vector<GUI::Dialog*>{main});
    EXPECT_FALSE(targets[1]->Visible);
    // Pushing MainMenu, then toggling ConfirmExit on and off again, gives three notices.
    EXPECT_EQ(notices, (std::vector<std::string>{"MainMenu", "ConfirmExit", "ConfirmExit"}))
        << "one notice per operation, also for the menu already visible";
}

TEST_F(MenusTest, SetMenuOnTheTopMenuKeepsItOnTopAndOpenCurrentMenuLeavesOnlyIt)
{
    menus->PushMenu("MainMenu");
    menus->PushMenu("ConfirmExit");
    EXPECT_TRUE(menus->SetMenu("ConfirmExit"));
    EXPECT_EQ(Stacked(), (std::vector<GUI::Dialog*>{main, exit}));
    EXPECT_TRUE(targets[1]->Visible);
    // Afterwards only main remains on the stack.
    menus->OpenCurrentMenu();
    EXPECT_EQ(Stacked(), std::vector<GUI::Dialog*>{main});
    menus->PopMenu();
    menus->PopMenu();
    // The second pop finds the stack already empty.
    EXPECT_TRUE(stack->Items.empty()) << "popping an empty stack does nothing";
    EXPECT_FALSE(targets[0]->Visible);
}

TEST_F(MenusTest, CloseMenuBelowTheTopTakesItOffTheStackAndLeavesTheTop)
{
    menus->PushMenu("ConfirmExit");
    menus->PushMenu("MainMenu");
    notices.clear();
    // ConfirmExit is below MainMenu when it is closed.
    menus->CloseMenu("ConfirmExit");
    EXPECT_EQ(Stacked(), std::vector<GUI::Dialog*>{main});
    EXPECT_TRUE(targets[0]->Visible);
    EXPECT_TRUE(notices.empty()) << "the top is not touched";
    ZephTest::LogCapture errors(SYS::Error);
    // Closing also unregisters the menu, so finding it fails and logs an error.
    EXPECT_EQ(menus->FindMenu("ConfirmExit"), nullptr);
    EXPECT_FALSE(menus->PushMenu("ConfirmExit"));
    // FindMenu and PushMenu each log one error.
    ASSERT_EQ(errors.lines.size(), 2u);
    EXPECT_NE(errors.lines[0].find("'ConfirmExit' is not a registered Menu."), std::string::npos) << errors.lines[0];
}

TEST_F(MenusTest, LoadingReportsAMissingOrOutsideFileAndReloadsIntoTheSameDialog)
{
    ZephTest::LogCapture errors(SYS::Error);
    menus->LoadMenuInInterface("Missing.ui", "Options");
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("Menus file 'Interface/Missing.ui' does not exist."), std::string::npos)
        << errors.lines[0];
    // The report also carries "404".
    EXPECT_NE(errors.lines[0].find("404"), std::string::npos);
    errors.lines.clear();
    // A name that climbs out of the interface folder is refused and makes no menu.
    menus->LoadMenuInInterface("../../../etc/passwd", "Options");
    EXPECT_FALSE(errors.lines.empty()) << "refused";
    errors.lines.clear();
    EXPECT_EQ(menus->FindMenu("Options"), nullptr) << "no menu made";
    errors.lines.clear();
    // Reloading an already loaded name fills the same dialog instead of making a new one.
    menus->LoadMenuInInterface("Menus.ui", "MainMenu");
    EXPECT_EQ(menus->FindMenu("MainMenu"), main);
    // In Lua, GetMenu gives nil for an unknown name and a table for a known one.
    EXPECT_EQ(Lua("assert(Menus:GetMenu('Nothing') == nil); assert(type(Menus:GetMenu('MainMenu')) == 'table')"), "");
    EXPECT_EQ(errors.lines.size(), 1u) << "GetMenu of an unknown name reports";
    // A non-string argument raises a Lua error.
    EXPECT_NE(Lua("Menus:GetMenu(1)"), "") << "a string only";
}
} // namespace
