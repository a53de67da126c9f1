/*
 * Runs scripts from the fixtures' lua folder through LUA::Coroutine. Each Resume advances the
 * running script by one step. SetScript switches scripts only when the new one exists inside the
 * data folder, and a running script may choose the next one. Errors are logged once and end the
 * script, and the last test checks the string sink used to dump Lua values.
 */
#include "core/LUA/Binding.h"
#include "core/LUA/Coroutine.h"
#include "core/LUA/LuaStateOutFileString.h"
#include "platform/lua/LuaObject.h"
#include "support/LogCapture.h"
#include "support/LuaStateFixture.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
class FixtureScripts : public LUA::Coroutine
{
public:
    using LUA::Coroutine::Coroutine;
    // Scripts are looked up in the lua folder, relative to the current directory that the fixture
    // sets.
    std::string GetScriptDirectory() const override { return "lua"; }
};

// Scripts are found inside the data folder, the current directory.
class LuaCoroutineTest : public ZephTest::LuaStateFixture
{
protected:
    // previous_ is initialised before this body runs, so it holds the directory from before the
    // change.
    LuaCoroutineTest() { std::filesystem::current_path(ZEPH_FIXTURES); }
    ~LuaCoroutineTest() override { std::filesystem::current_path(previous_); }

    const std::filesystem::path previous_ = std::filesystem::current_path();
    int Steps() { return state_->GetGlobal("steps").GetInteger(); }
    size_t ErrorReports() const
    {
        size_t count = 0;
        for (const std::string& line : capture_.lines)
            count += line.find("Error running LUA script (") != std::string::npos;
        return count;
    }

    // Captures Error lines only; ErrorReports counts the script error reports among them.
    ZephTest::LogCapture capture_{SYS::Error};
    // coroutine_ is a member of this class, so it is destroyed before the base fixture's Lua
    // state.
    std::unique_ptr<FixtureScripts> coroutine_;
};

TEST_F(LuaCoroutineTest, ScriptAdvancesOneStepPerResume)
{
    coroutine_ = std::make_unique<FixtureScripts>(state_);
    coroutine_->Resume(); // no script: nothing happens
    coroutine_->SetScript("steps");
    EXPECT_EQ(coroutine_->GetScriptName(), "steps");
    for (int expected = 1; expected <= 3; ++expected)
    {
        coroutine_->Resume();
        EXPECT_EQ(Steps(), expected);
    }
    // After the third step the script has ended; a further Resume does nothing and reports no
    // error.
    EXPECT_FALSE(coroutine_->IsStarted());
    coroutine_->Resume();
    EXPECT_EQ(ErrorReports(), 0u);
}

TEST_F(LuaCoroutineTest, MissingScriptChangesNothing)
{
    coroutine_ = std::make_unique<FixtureScripts>(state_);
    coroutine_->SetScript("steps");
    coroutine_->Resume();
    LuaPlus::LuaState* thread = coroutine_->GetThreadState();
    // Neither a missing script nor one outside the data folder replaces the running script: its
    // name and thread stay the same, and the next Resume continues at step 2.
    coroutine_->SetScript("missing");
    // The file exists, but outside the data folder.
    coroutine_->SetScript("../../fixtures/lua/steps");
    EXPECT_EQ(coroutine_->GetScriptName(), "steps");
    EXPECT_EQ(coroutine_->GetThreadState(), thread);
    coroutine_->Resume();
    EXPECT_EQ(Steps(), 2);
}

TEST_F(LuaCoroutineTest, ScriptChosenByTheRunningScriptRunsNext)
{
    struct Chooser
    {
        int Choose(lua_State* lua)
        {
            // Called from inside the running script, this switches scripts during the run; the new
            // script starts at the next Resume.
            coroutine->SetScript(lua_tostring(lua, 1));
            return 0;
        }
        LUA::Coroutine* coroutine;
    };
    coroutine_ = std::make_unique<FixtureScripts>(state_);
    Chooser chooser{coroutine_.get()};
    LUA::RegisterCallee(state_->GetGlobals(), "chooseScript", &chooser, &Chooser::Choose);
    coroutine_->SetScript("handover");
    coroutine_->Resume();
    EXPECT_TRUE(state_->GetGlobal("handedOver").GetBoolean());
    EXPECT_EQ(coroutine_->GetScriptName(), "steps");
    coroutine_->Resume();
    EXPECT_EQ(Steps(), 1);
    EXPECT_EQ(ErrorReports(), 0u);
}

TEST_F(LuaCoroutineTest, ErrorsAreReportedOnceAndEndTheScript)
{
    for (const char* script : {"syntax", "runtime"})
    {
        // Each pass clears the log and resets steps, so after the loop the lines and the step
        // count come from the runtime script alone.
        capture_.lines.clear();
        state_->DoString("steps = 0");
        coroutine_ = std::make_unique<FixtureScripts>(state_);
        coroutine_->SetScript(script);
        // There are four resumes, but only the first reports an error, and afterwards the script
        // is no longer started.
        for (int i = 0; i < 4; ++i)
            coroutine_->Resume();
        EXPECT_EQ(ErrorReports(), 1u) << script;
        EXPECT_FALSE(coroutine_->IsStarted());
    }
    EXPECT_NE(capture_.lines[0].find("script failed"), std::string::npos) << capture_.lines[0];
    EXPECT_EQ(Steps(), 1);
}

TEST_F(LuaCoroutineTest, DumpStringCapturesLongLines)
{
    const std::string longText(2000, 'x');
    ASSERT_EQ(state_->DoString(("value = {text = '" + longText + "', n = 1}").c_str()), 0);
    LUA::LuaStateOutFileString capture;
    ASSERT_TRUE(state_->DumpObject(capture, "value", state_->GetGlobal("value")));
    // The 2000-character string comes out whole, and each key is written on its own tab-indented
    // line, with n before text.
    EXPECT_EQ(capture.GetText(), "value = {\n\tn = 1,\n\ttext = \"" + longText + "\",\n}\n");
    ASSERT_TRUE(state_->DumpObject(capture, "again", state_->GetGlobal("missing")));
    // Each dump replaces the text, and a missing global dumps as nil.
    EXPECT_EQ(capture.GetText(), "again = nil\n");
}
} // namespace
