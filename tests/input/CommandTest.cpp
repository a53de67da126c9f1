/*
 * Exercises the command types directly. Binary commands trigger once per press and consume the
 * key, blocked input yields nothing, analogic commands take the largest positive value, and axis
 * commands sum weighted values clamped to their maximum speed. Also covered are the shared default
 * command, the controls text, and Lua callbacks attached through ConnectLuaCode. CommandTest's
 * category uses the default manager; CommandLuaTest gives its category a manager with a Lua state
 * of its own.
 */
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/CommandManager.h"
#include "input/InputTest.h"
#include "platform/lua/LuaObject.h"

#include <cfloat>

namespace
{
using namespace ZephTest;

class CommandTest : public InputTest
{
protected:
    IPT::CommandCategory category_{"game"};
};

TEST_F(CommandTest, BinaryCommandsTriggerOncePerKeyPress)
{
    IPT::BinaryCommand* jump = category_.AddBinaryCommand("Jump");
    IPT::BinaryCommand* fire = category_.AddBinaryCommand("Fire");
    // Both commands read the same key, so whichever is polled first consumes it in that frame.
    jump->AddControl(Key(kKeyA), &category_, "");
    fire->AddControl(Key(kKeyA), &category_, "");
    Frame(1000,
          [&]
          {
              Hold(kKeyA);
              category_.Update();
              EXPECT_TRUE(fire->IsTriggered()) << "the first polled takes the key";
              EXPECT_FALSE(jump->IsTriggered()) << "the key is consumed";
              EXPECT_FALSE(fire->IsTriggered()) << "polled twice";
          });
    Frame(1020,
          [&]
          {
              // A is still held from the previous frame and no longer counts as consumed, so Jump
              // gets its turn.
              category_.Update();
              EXPECT_TRUE(jump->IsTriggered()) << "a new frame";
          });
    Frame(1040,
          [&]
          {
              // No Update has run in this frame, so nothing triggers.
              EXPECT_FALSE(jump->IsTriggered()) << "not updated at this clock value";
              SetGameTime(1041);
              EXPECT_FALSE(jump->IsTriggered()) << "updated at a stale clock value";
          });
}

TEST_F(CommandTest, BlockedInputAnswersNothingAndConsumesNothing)
{
    IPT::BinaryCommand* jump = category_.AddBinaryCommand("Jump");
    IPT::AnalogicCommand* throttle = category_.AddAnalogicCommand("Throttle");
    jump->AddControl(Key(kKeyA), &category_, "");
    // GetAnalogic is the key read as an analog value, so a value command can use it.
    throttle->AddControl(Key(kKeyB)->GetAnalogic(), "", &category_);
    Frame(1000,
          [&]
          {
              Hold(kKeyA);
              Hold(kKeyB);
              // Input is blocked after the keys go down, so the update that follows must neither
              // report them nor consume them.
              devices_.BlockInput();
              category_.Update();
              EXPECT_FALSE(jump->IsTriggered());
              EXPECT_EQ(throttle->GetValue(), 0.0f);
              EXPECT_FALSE(Key(kKeyA)->IsConsumed());
              EXPECT_FALSE(Key(kKeyB)->IsConsumed());
          });
    EXPECT_TRUE(devices_.IsInputBlocked()) << "until the next frame's read";
    Frame(1020,
          [&]
          {
              category_.Update();
              // The block is lifted and A is still held and unconsumed, so Jump triggers.
              EXPECT_TRUE(jump->IsTriggered());
          });
}

TEST_F(CommandTest, AnalogicCommandsTakeTheLargestPositiveValue)
{
    FakeJoypad& joypad = devices_.Joypad(0);
    const struct
    {
        const char* message;
        std::vector<float> values;
        float expected;
    } rows[] = {
        {"0.3 and 0.7", {0.3f, 0.7f}, 0.7f},
        {"0.7 and 0.3", {0.7f, 0.3f}, 0.7f},
        {"a single -0.5", {-0.5f}, 0.0f},
        {"-0.5 and 0.2", {-0.5f, 0.2f}, 0.2f},
        {"nothing moved", {0.0f, 0.0f}, 0.0f},
    };
    int index = 0;
    for (const auto& row : rows)
    {
        // Each row needs a fresh name, since adding an existing name returns the old command with
        // its old controls.
        IPT::AnalogicCommand* command = category_.AddAnalogicCommand("Analogic" + std::to_string(index++));
        for (size_t axis = 0; axis < row.values.size(); ++axis)
        {
            joypad.Axis(static_cast<int32_t>(axis)).value = row.values[axis];
            command->AddControl(joypad.GetAnalogicControlAt(static_cast<int32_t>(axis)), "", &category_);
        }
        command->Update();
        EXPECT_EQ(command->GetValue(), row.expected) << row.message;
        // Axis 0 is expected consumed whenever the result is nonzero, even in rows where axis 1
        // supplied the value.
        EXPECT_EQ(joypad.Axis(0).IsConsumed(), row.expected != 0.0f) << row.message;
        // EndFrame clears consumption before the next row. Axis values carry over, but a row reads
        // only the axes its command binds.
        devices_.EndFrame();
    }
}

TEST_F(CommandTest, AxisCommandsSumWeightedValuesWithinTheirMaximumSpeed)
{
    FakeJoypad& joypad = devices_.Joypad(0);
    const struct
    {
        const char* message;
        float maxSpeed;
        float first, second;
        float expected;
    } rows[] = {
        {"0.8 and 0.6 clamped", 1.0f, 0.8f, 0.6f, 1.0f},
        {"-0.8 and -0.6 clamped", 1.0f, -0.8f, -0.6f, -1.0f},
        {"0.8 and -0.6", 1.0f, 0.8f, -0.6f, 0.8f - 0.6f},
        {"no limit", FLT_MAX, 0.8f, 0.6f, 0.8f + 0.6f},
    };
    int index = 0;
    for (const auto& row : rows)
    {
        // Both axes read 1.0, so the value is the sum of the weights clamped to ±maxSpeed. For
        // example 0.8 + 0.6 = 1.4, which is clamped to 1.0.
        IPT::AxisCommand* command = category_.AddAxisCommand("Axis" + std::to_string(index++), row.maxSpeed);
        joypad.Axis(0).value = 1.0f;
        joypad.Axis(1).value = 1.0f;
        command->AddWeightedControl(joypad.GetAnalogicControlAt(0), row.first, "", &category_);
        command->AddWeightedControl(joypad.GetAnalogicControlAt(1), row.second, "", &category_);
        command->Update();
        EXPECT_EQ(command->GetValue(), row.expected) << row.message;
        devices_.EndFrame();
    }
    // "Axis0" was created with speed 1.0 in the first row.
    EXPECT_EQ(category_.AddAxisCommand("Axis0", 5.0f)->GetMaxSpeed(), 1.0f) << "an existing command keeps its speed";
}

TEST_F(CommandTest, TheDefaultCommandNeverTriggers)
{
    // Default is a single shared instance, as the address check at the end shows, and it is
    // unaffected by clock or keys.
    IPT::BinaryCommand& standIn = IPT::BinaryCommand::Default();
    EXPECT_EQ(standIn.GetName(), "DefaultBinaryCommand");
    for (uint32_t time : {0u, 1000u})
    {
        SetGameTime(time);
        Hold(kKeyA);
        EXPECT_FALSE(standIn.IsTriggered()) << time;
    }
    EXPECT_EQ(&IPT::BinaryCommand::Default(), &standIn);
}

TEST_F(CommandTest, ControlsTextNamesTheBindings)
{
    IPT::BinaryCommand* binary = category_.AddBinaryCommand("Jump");
    binary->AddControl(Key(kKeyA), &category_, "");
    binary->AddControl(Key(kKeyB)->GetPressed(), &category_, "");
    IPT::AnalogicCommand* analogic = category_.AddAnalogicCommand("Look");
    // Axes 0 and 3 are shown as XLEFT and YDOWN. Analogic texts are joined with ", ", while binary
    // ones are joined with nothing.
    analogic->AddControl(devices_.Joypad(0).GetAnalogicControlAt(0), "", &category_);
    analogic->AddControl(devices_.Joypad(0).GetAnalogicControlAt(3), "", &category_);
    EXPECT_EQ(binary->GetControlsText(), "KEY_AKEY_AZERTY_B") << "0x30 is first named as a French key";
    EXPECT_EQ(analogic->GetControlsText(), "XLEFT, YDOWN");
    EXPECT_EQ(category_.AddAxisCommand("Turn", 1.0f)->GetControlsText(), "");
}

// Commands whose Lua callbacks run in a state of their own manager.
class CommandLuaTest : public InputTest
{
protected:
    // The manager gets its Lua state before the category refers to it.
    CommandLuaTest()
    {
        manager_.luaState = lua_;
        category_.SetCommandManager(&manager_);
    }
    double Number(const char* name) { return lua_->GetGlobal(name).GetNumber(); }

    // The state outlives the commands, the manager its categories.
    LuaStateHolder luaHolder_;
    LuaPlus::LuaState* lua_ = luaHolder_.state;
    IPT::CommandManager manager_;
    IPT::CommandCategory category_{"game"};
};

TEST_F(CommandLuaTest, ValueCallbacksRunAtEveryUpdateWithTheValue)
{
    IPT::AnalogicCommand* throttle = category_.AddAnalogicCommand("Throttle");
    throttle->AddControl(devices_.Joypad(0).GetAnalogicControlAt(0), "", &category_);
    // While the code runs, the global "value" holds the command's value and "command" its name.
    throttle->ConnectLuaCode(&manager_, "calls = (calls or 0) + 1; last = value; name = command");
    devices_.Joypad(0).Axis(0).value = 0.5f;
    Frame(1000, [&] { category_.Update(); });
    EXPECT_EQ(Number("last"), 0.5);
    devices_.Joypad(0).Axis(0).value = 0.0f;
    Frame(1020, [&] { category_.Update(); });
    // Value commands call back on every update, even when the value is 0.
    EXPECT_EQ(Number("last"), 0.0) << "0 is passed too";
    EXPECT_EQ(Number("calls"), 2.0);
    EXPECT_EQ(std::string(lua_->GetGlobal("name").GetString()), "Throttle");
    EXPECT_TRUE(lua_->GetGlobal("command").IsNil()) << "cleared after the call";
    EXPECT_TRUE(lua_->GetGlobal("value").IsNil());
}

TEST_F(CommandLuaTest, BinaryCallbacksGetZeroAndReplaceEachOther)
{
    IPT::BinaryCommand* jump = category_.AddBinaryCommand("Jump");
    jump->AddControl(Key(kKeyA), &category_, "");
    // The second ConnectLuaCode replaces the first, and a binary command passes 0 as its value.
    jump->ConnectLuaCode(&manager_, "first = value");
    jump->ConnectLuaCode(&manager_, "second = value");
    Frame(1000,
          [&]
          {
              Hold(kKeyA);
              category_.Update();
          });
    EXPECT_TRUE(lua_->GetGlobal("first").IsNil());
    EXPECT_EQ(Number("second"), 0.0);
}

TEST_F(CommandLuaTest, CodeThatDoesNotCompileIsReportedAtEveryFiring)
{
    IPT::AnalogicCommand* throttle = category_.AddAnalogicCommand("Throttle");
    // No control is bound, yet the code is attempted at each update, and each failed compile logs
    // a line.
    throttle->ConnectLuaCode(&manager_, "this is not lua");
    Frame(1000, [&] { category_.Update(); });
    Frame(1020, [&] { category_.Update(); });
    ASSERT_EQ(capture_.lines.size(), 2u);
    EXPECT_NE(capture_.lines[1].find("IPT Lua Error: "), std::string::npos) << capture_.lines[1];
}

TEST_F(CommandLuaTest, ACodeStringCompilesOncePerState)
{
    IPT::AnalogicCommand* throttle = category_.AddAnalogicCommand("Throttle");
    // A chunk compiled again at each firing would be a new function each time.
    lua_->DoString("seen = {}");
    // debug.getinfo(1, 'f').func is the function being run, so a single table key means one
    // compiled function was reused.
    throttle->ConnectLuaCode(&manager_, "seen[debug.getinfo(1, 'f').func] = true");
    Frame(1000, [&] { category_.Update(); });
    Frame(1020, [&] { category_.Update(); });
    lua_->DoString("distinct = 0; for _ in pairs(seen) do distinct = distinct + 1 end");
    EXPECT_EQ(Number("distinct"), 1.0);
}

TEST_F(CommandLuaTest, AnErroringCallbackIsReportedAndLeavesItsGlobals)
{
    IPT::AnalogicCommand* throttle = category_.AddAnalogicCommand("Throttle");
    // An error thrown by the callback is logged with its message, and the "command" global it was
    // given is left set.
    throttle->ConnectLuaCode(&manager_, "error('out of fuel')");
    Frame(1000, [&] { category_.Update(); });
    ASSERT_EQ(capture_.lines.size(), 1u);
    EXPECT_NE(capture_.lines[0].find("IPT Lua Error: "), std::string::npos) << capture_.lines[0];
    EXPECT_NE(capture_.lines[0].find("out of fuel"), std::string::npos) << capture_.lines[0];
    EXPECT_EQ(std::string(lua_->GetGlobal("command").GetString()), "Throttle");
}

TEST_F(CommandLuaTest, TheDefaultManagerRunsNoLua)
{
    // "gui" has no manager of its own, so callbacks connected through its default manager neither
    // run nor log.
    IPT::CommandCategory gui("gui");
    IPT::AnalogicCommand* scroll = gui.AddAnalogicCommand("gui::scroll");
    scroll->ConnectLuaCode(gui.GetCommandManager(), "ran = true");
    Frame(1000, [&] { gui.Update(); });
    EXPECT_TRUE(lua_->GetGlobal("ran").IsNil());
    EXPECT_TRUE(capture_.lines.empty());
}
} // namespace
