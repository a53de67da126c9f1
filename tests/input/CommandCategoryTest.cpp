/*
 * Exercises CommandCategory. Removing a command clears every per-type map and the shared
 * CommandManager. A command shared by name between categories lives until its last category is
 * destroyed and loses only the dying category's bindings. Key-code and mouse helpers bind controls
 * under the category's modifiers. A second fixture hands a category to Lua through
 * RegisterLuaMethods, runs callbacks in its manager's state, and checks key specs, callback
 * replacement, argument errors and removal from inside a callback, ending with the IPT table that
 * RegisterLuaTable publishes. Commands only answer IsTriggered for a frame in which their category
 * was updated.
 */
#include "core/LUA/LiveObjects.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandManager.h"
#include "input/InputTest.h"
#include "platform/lua/LuaObject.h"
#include "support/LuaStateFixture.h"

#include <memory>

namespace
{
using namespace ZephTest;

class CommandCategoryTest : public InputTest
{
protected:
    // Categories built without SetCommandManager register their commands in this manager, which is
    // why the tests below can check its maps after working only through a category.
    IPT::CommandManager& Default() { return devices_.GetDefaultCommandManager(); }
};

TEST_F(CommandCategoryTest, RemoveCommandTakesTheNameOutOfEveryMap)
{
    IPT::CommandCategory category("game");
    category.AddBinaryCommand("Move");
    // The same name now exists both as a binary and as an axis command, so the removal below must
    // find it in two maps.
    category.AddAxisCommand("Move", 1.0f);
    category.AddAnalogicCommand("Look");
    category.RemoveCommand("Move");
    EXPECT_TRUE(category.binaryCommands.empty());
    EXPECT_TRUE(category.axisCommands.empty());
    // Only "Move" is removed, so the unrelated analogic "Look" stays.
    EXPECT_EQ(category.analogicCommands.size(), 1u);
    EXPECT_TRUE(Default().GetBinaryCommands().empty()) << "only this category held it";
    EXPECT_TRUE(Default().GetAxisCommands().empty());
}

TEST_F(CommandCategoryTest, ASharedCommandLivesUntilItsLastCategoryGoes)
{
    auto first = std::make_unique<IPT::CommandCategory>("first");
    auto second = std::make_unique<IPT::CommandCategory>("second");
    IPT::BinaryCommand* jump = first->AddBinaryCommand("Jump");
    // The manager holds commands by name, so the second category gets the pointer the first one
    // created rather than a new command.
    EXPECT_EQ(second->AddBinaryCommand("Jump"), jump) << "one command by name";
    // Each binding is tagged with the category that added it; that tag is what lets the reset
    // below drop only the KEY_A binding.
    jump->AddControl(Key(kKeyA), first.get(), "");
    jump->AddControl(Key(kKeyB), second.get(), "");
    first.reset();
    // The manager still holds "Jump" because the second category refers to it.
    ASSERT_EQ(Default().GetBinaryCommands().count("Jump"), 1u);
    EXPECT_EQ(jump->GetControlsText(), "KEY_AZERTY_B") << "the destroyed category's binding went with it";
    Frame(1000,
          [&]
          {
              // B is the surviving category's key, so the command still triggers through it after
              // the first category is gone.
              Hold(kKeyB);
              second->Update();
              EXPECT_TRUE(jump->IsTriggered());
          });
    second.reset();
    // With no category left referring to it, the manager drops "Jump" too.
    EXPECT_TRUE(Default().GetBinaryCommands().empty());
}

TEST_F(CommandCategoryTest, KeyCodeAndMouseCommandsBindTheirControls)
{
    // The category is given a modifier list, and the Close binding below asks for CTRL from it.
    IPT::CommandCategory category("gui", "SHFT,ALT,CTRL");
    IPT::BinaryCommand* close = category.CreateKeyCodeCmdPressed("Close", kEscape, "CTRL");
    IPT::BinaryCommand* click = category.CreateMouseLeftCmdOn("Click", "");
    IPT::BinaryCommand* press = category.CreateMouseLeftCmdPressed("Press");
    IPT::BinaryCommand* release = category.CreateMouseLeftCmdReleased("Release");
    EXPECT_EQ(category.binaryCommands.size(), 4u);
    // Switch 0 is the mouse control that all three left-button helpers read.
    FakeSwitch& left = devices_.Mouse().Switch(0);
    Frame(1000,
          [&]
          {
              Hold(kEscape);
              // Press and Click both read this button, so the order in which the category polls
              // them decides which one sees it.
              left.on = true;
              category.Update();
              EXPECT_FALSE(close->IsTriggered()) << "needs CTRL";
              EXPECT_TRUE(press->IsTriggered());
              EXPECT_FALSE(click->IsTriggered()) << "the button was consumed by the press";
          });
    Frame(1020,
          [&]
          {
              left.on = false;
              category.Update();
              EXPECT_TRUE(release->IsTriggered());
          });
    // Escape is released in a frame of its own, so in the 1060 frame it goes down again and a
    // pressed binding can fire.
    Frame(1040, [&] { Hold(kEscape, false); });
    Frame(1060,
          [&]
          {
              Hold(kEscape);
              // Holding CTRL here makes the CTRL binding of Close apply, while the previous frame
              // had Escape alone.
              Hold(kLeftControl);
              category.Update();
              EXPECT_TRUE(close->IsTriggered()) << "with CTRL";
          });
}

// Categories handed to Lua, with callbacks in the manager's state.
class CommandCategoryLuaTest : public InputTest
{
protected:
    // The Lua state is set on the manager before the category is pointed at it. RegisterLuaMethods
    // fills the global table "category", so scripts call category:Method(...).
    CommandCategoryLuaTest()
    {
        manager_.luaState = lua_;
        category_->SetCommandManager(&manager_);
        category_->RegisterLuaMethods(lua_->GetGlobals().CreateTable("category"));
    }
    // RunLua gives the Lua error text, or an empty string when the chunk ran cleanly, which is
    // what the tests compare against.
    std::string Run(const std::string& code) { return RunLua(lua_, code); }
    // at throws for a missing name, so this helper is only used for commands the test expects to
    // exist.
    IPT::BinaryCommand* Command(const std::string& name) { return category_->binaryCommands.at(name); }
    // Whether a callback ran in a frame with the keys held; callbacks set "fired".
    bool FiresWith(std::vector<int32_t> held)
    {
        Run("fired = nil");
        Frame(now_ += 20,
              [&]
              {
                  devices_.Keyboard().down = {};
                  for (int32_t code : held)
                      Hold(code);
                  category_->Update();
              });
        devices_.Keyboard().down = {};
        return !lua_->GetGlobal("fired").IsNil();
    }

    // Declaration order matters. luaHolder_ comes first so lua_ can be read from it, and manager_
    // precedes category_ so that, with members destroyed in reverse, the category goes before the
    // manager and the state goes last.
    LuaStateHolder luaHolder_;
    LuaPlus::LuaState* lua_ = luaHolder_.state;
    IPT::CommandManager manager_;
    std::unique_ptr<IPT::CommandCategory> category_ = std::make_unique<IPT::CommandCategory>("level");
    uint32_t now_ = 1000;
};

TEST_F(CommandCategoryLuaTest, CreateKeyCmdBindsStringAndTableKeys)
{
    // The key table mixes specs that bind ('a', 'CTRL+b') with ones that bind nothing (7, 'CTRL+',
    // 'nokey'), and 'Nothing' passes a string where a function is expected.
    ASSERT_EQ(Run("assert(category:GetName() == 'level')\n"
                  "category:CreateKeyCmdOn('Fire', function() fired = true end, {'a', 'CTRL+b', 7, 'CTRL+', 'nokey'})\n"
                  "category:CreateKeyCmdPressed('Jump', function() end, 'KEY_SPACE')\n"
                  "category:CreateKeyCmdOn('Nothing', 'not a function', 'a')"),
              "");
    EXPECT_EQ(Command("Fire")->GetControlsText(), "KEY_AKEY_AZERTY_B") << "two keys bound";
    EXPECT_EQ(Command("Jump")->GetControlsText(), "KEY_SPACE");
    EXPECT_EQ(category_->binaryCommands.count("Nothing"), 0u) << "no callback: nothing made";
    // A alone fires through the unmodified 'a' binding.
    EXPECT_TRUE(FiresWith({kKeyA}));
    EXPECT_FALSE(FiresWith({kKeyB})) << "B needs CTRL";
    EXPECT_TRUE(FiresWith({kKeyB, kLeftControl}));
}

TEST_F(CommandCategoryLuaTest, CallingAgainKeepsTheBindingsAndReplacesTheCallback)
{
    // Calling CreateKeyCmdOn again for 'Fire' adds the ctrl+a binding to the existing one, and
    // only the newest function stays connected. During a call the global "command" holds the
    // command's name.
    ASSERT_EQ(Run("category:CreateKeyCmdOn('Fire', function() first = command end, 'a')\n"
                  "category:CreateKeyCmdOn('Fire', function() second = command end, 'ctrl+a')\n"
                  "category:CreateKeyCmdReleased('Drop', function() dropped = value end, 'nokey')"),
              "");
    EXPECT_EQ(Command("Fire")->GetControlsText(), "KEY_AKEY_A");
    EXPECT_EQ(Command("Drop")->GetControlsText(), "") << "an unknown key binds nothing";
    Frame(1000,
          [&]
          {
              Hold(kKeyA);
              // A is held without CTRL, so Fire fires through the first 'a' binding, yet only the
              // second callback runs.
              category_->Update();
          });
    EXPECT_TRUE(lua_->GetGlobal("first").IsNil());
    EXPECT_EQ(std::string(lua_->GetGlobal("second").GetString()), "Fire");
}

TEST_F(CommandCategoryLuaTest, BadArgumentsRaiseOrBindNothing)
{
    // A nil name raises a Lua error, while leaving out the keys still creates a command, one with
    // no bindings.
    EXPECT_NE(Run("category:CreateKeyCmdOn(nil, function() end, 'a')").find("bad argument"), std::string::npos);
    EXPECT_EQ(Run("category:CreateKeyCmdOn('NoKeys', function() end)"), "");
    EXPECT_EQ(Command("NoKeys")->GetControlsText(), "");
    EXPECT_NE(Run("category:RemoveCommand(3)").find("bad argument"), std::string::npos);
    category_.reset();
    // After the C++ category is destroyed, the Lua table's methods report a bad argument instead
    // of reaching it.
    EXPECT_NE(Run("category:GetName()").find("bad argument"), std::string::npos) << "a destroyed category";
}

TEST_F(CommandCategoryLuaTest, ACallbackMayRemoveCommandsOfItsOwnCategory)
{
    // The 'Once' callback removes its own command while the category is updating, so Update must
    // cope with the map changing under it.
    ASSERT_EQ(Run("category:CreateKeyCmdOn('Once', function() category:RemoveCommand('Once') end, 'a')\n"
                  "category:CreateKeyCmdOn('Other', function() end, 'b')"),
              "");
    Frame(1000,
          [&]
          {
              Hold(kKeyA);
              category_->Update();
          });
    EXPECT_EQ(category_->binaryCommands.count("Once"), 0u);
    EXPECT_EQ(category_->binaryCommands.count("Other"), 1u);
    // The removal reaches the manager as well, since no other category held 'Once'.
    EXPECT_EQ(manager_.GetBinaryCommands().count("Once"), 0u);
}

TEST_F(CommandCategoryLuaTest, TheIptTableReachesTheDevices)
{
    devices_.Mouse().x = 12;
    devices_.Mouse().y = 34;
    // IPT is set to a number first, to show that RegisterLuaTable installs its table over whatever
    // the global held.
    lua_->DoString("IPT = 5");
    manager_.RegisterLuaTable();
    // GetKeyName takes control names such as 'KEY_A' and returns an empty string for a plain
    // letter. With no key held, GetCurrentInputCode returns nil.
    EXPECT_EQ(Run("local x, y = IPT.Mouse:GetPos(); assert(x == 12 and y == 34)\n"
                  "IPT.Mouse:SetRelativeMode(true); assert(IPT.Mouse:IsInRelativeMode())\n"
                  "assert(IPT.Keyboard:GetKeyName('KEY_A') == 'Key 30')\n"
                  "assert(IPT.Keyboard:GetKeyName('a') == '')\n"
                  "assert(IPT.Keyboard:GetCurrentInputCode() == nil)"),
              "");
    // SetRelativeMode accepts only a boolean, and GetKeyName only a string.
    EXPECT_NE(Run("IPT.Mouse:SetRelativeMode(1)").find("bad argument"), std::string::npos);
    EXPECT_NE(Run("IPT.Keyboard:GetKeyName(5)").find("bad argument"), std::string::npos);
    Hold(kKeyA);
    Hold(0x10);
    EXPECT_EQ(Run("assert(IPT.Keyboard:GetCurrentInputControlName() == 'KEY_AZERTY_A')\n"
                  "assert(IPT.Keyboard:GetCurrentInputName() == 'Key 16')"),
              "");
    // With Escape held in addition to the two earlier keys, KEY_ESCAPE is the code that
    // GetCurrentInputCode reports.
    Hold(kEscape);
    EXPECT_EQ(Run("assert(IPT.Keyboard:GetCurrentInputCode() == 'KEY_ESCAPE')"), "");
}
} // namespace
