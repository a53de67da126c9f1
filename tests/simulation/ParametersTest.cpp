// The engine parameters through the Lua table "parameters", and "execute_quietly".
#include "simulation/control/Parameters.h"

#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"
#include "simulation/control/QuietShell.h"
#include "support/LuaStateFixture.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Each test gets a new Lua state with the "parameters" table bound to parameters_, and the state
// is destroyed after the test.
class ParametersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        lua_ = LuaPlus::LuaState::Create();
        parameters_.RegisterLuaTable(*lua_);
    }
    void TearDown() override { LuaPlus::LuaState::Destroy(lua_); }

    // tostring of the expression after the statements.
    std::string After(const std::string& statements, const std::string& expression)
    {
        // The result goes through a global so any value type can be compared as text. A Lua error
        // is returned as "error: ..." so that a failing case shows the message.
        const std::string error = ZephTest::RunLua(lua_, statements + "\n__result = tostring(" + expression + ")");
        return error.empty() ? lua_->GetGlobal("__result").GetString() : "error: " + error;
    }

    LSD::Parameters parameters_;
    LuaPlus::LuaState* lua_ = nullptr;
};

TEST_F(ParametersTest, ReadsGiveTheValuesAndWritesKeepEachParametersType)
{
    struct Case
    {
        const char* statements;
        const char* expression;
        const char* expected;
    };
    // Writes convert to each parameter's own type. true becomes 1. Numbers are floored (10.7 to
    // 10, -2.5 to -3), and 1e300 is clamped to the largest int. NaN and strings are ignored,
    // leaving the default. 1 and nil become true and false. Unknown names are not stored, not even
    // raw, and index 1 is nil.
    const Case cases[] = {
        {"", "parameters.RenderShadows", "true"},
        {"", "parameters.GameSpeed", "1"},
        {"", "parameters.NbrFramesMaxTime", "200"},
        {"", "parameters.NbrFramesAvgTime", "50"},
        {"parameters.GameSpeed = 2", "parameters.GameSpeed", "2"},
        {"parameters.GameSpeed = 0.5", "parameters.GameSpeed", "0.5"},
        {"parameters.GameSpeed = true", "parameters.GameSpeed", "1"},
        {"parameters.NbrFramesMaxTime = 10.7", "parameters.NbrFramesMaxTime", "10"},
        {"parameters.NbrFramesMaxTime = -2.5", "parameters.NbrFramesMaxTime", "-3"},
        {"parameters.NbrFramesMaxTime = 1e300", "parameters.NbrFramesMaxTime", "2147483647"},
        {"parameters.NbrFramesMaxTime = 0/0", "parameters.NbrFramesMaxTime", "200"},
        {"parameters.NbrFramesAvgTime = '7'", "parameters.NbrFramesAvgTime", "50"},
        {"parameters.UseCells = 1", "parameters.UseCells", "true"},
        {"parameters.UseCells = false", "parameters.UseCells", "false"},
        {"parameters.FastMode = nil", "parameters.FastMode", "false"},
        {"parameters.Unknown = 3", "parameters.Unknown", "nil"},
        {"parameters.Unknown = 3", "rawget(parameters, 'Unknown')", "nil"},
        {"", "parameters[1]", "nil"},
    };
    for (const Case& test : cases)
    {
        // A new Parameters is registered on the same state for each case, so every case starts
        // from the defaults rather than from what earlier cases wrote.
        LSD::Parameters fresh;
        fresh.RegisterLuaTable(*lua_);
        EXPECT_EQ(After(test.statements, test.expression), test.expected) << test.statements;
    }
}

TEST_F(ParametersTest, CodeReadsWhatScriptsWroteAndTruthOfNumbers)
{
    ASSERT_EQ(ZephTest::RunLua(lua_, "parameters.DisplayFPS = true; parameters.GameSpeed = 0"), "");
    // Writes from Lua reach the C++ object. A number is true when it is not zero: GameSpeed 0 is
    // false, while the default 50 is true.
    EXPECT_TRUE(parameters_.displayFPS.IsTrue());
    EXPECT_FALSE(parameters_.gameSpeed.IsTrue()) << "a number is true when it is not zero";
    EXPECT_TRUE(parameters_.nbrFramesAvgTime.IsTrue());
    EXPECT_EQ(parameters_.Find("GameSpeed"), &parameters_.gameSpeed);
    // Find is case-sensitive.
    EXPECT_EQ(parameters_.Find("gamespeed"), nullptr);
}

TEST(QuietShellTest, RunsTheCommandThroughTheInterpreterOfComspecAndGivesItsExitCode)
{
    const std::string interpreter = testing::TempDir() + "zeph-interpreter.sh";
    // Answers like "CMD.EXE /c command".
    std::ofstream(interpreter) << "#!/bin/sh\n[ \"$1\" = /c ] || exit 99\nexec /bin/sh -c \"$2\"\n";
    ASSERT_EQ(std::system(("chmod +x " + interpreter).c_str()), 0);
    const char* saved = std::getenv("COMSPEC");
    // The value is copied because setenv may overwrite the string getenv returned.
    const std::string kept = saved ? saved : "";
    setenv("COMSPEC", interpreter.c_str(), 1);
    EXPECT_EQ(LSD::ExecuteQuietly("exit 3"), 3);
    EXPECT_EQ(LSD::ExecuteQuietly("true"), 0);
    unsetenv("COMSPEC");
    // With COMSPEC unset, the call returns ENOENT instead of an exit code.
    EXPECT_EQ(LSD::ExecuteQuietly("exit 3"), ENOENT) << "no program CMD.EXE here: the error number";
    if (saved)
        setenv("COMSPEC", kept.c_str(), 1);
    std::remove(interpreter.c_str());
}
} // namespace
