/*
 * Exercises a LuaPlus state running on the Boehm collector. The tests cover protected runs and
 * loads that leave the stack as it was, raw table access through LuaObject, coroutine threads,
 * stack restoration during exception unwinding, and DumpObject's Lua text with its limits on
 * shared, large and deep tables. They also check that every loader refuses binary chunks but still
 * takes source, when failing finalizers may run, and that the collector keeps pace. LuaFileTest
 * adds a throwaway folder for script files. TextFile collects DumpObject's output into one string.
 */
#include "platform/lua/LuaState.h"

#include "platform/lua/LuaAutoBlock.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaStateOutFile.h"
#include "support/LuaStateFixture.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gc/gc.h>
#include <gtest/gtest.h>
#include <string>

namespace
{
// Open empties the text, so each DumpObject on the same object starts again. The "n = nil" check
// below relies on this.
class TextFile : public LuaPlus::LuaStateOutFile
{
public:
    bool Open() override
    {
        text.clear();
        return true;
    }
    void Close() override {}
    void Print(const char* format, ...) override
    {
        char buffer[4096];
        va_list arguments;
        va_start(arguments, format);
        // vsnprintf stops at 4095 characters, so anything longer from a single Print is cut.
        std::vsnprintf(buffer, sizeof buffer, format, arguments);
        va_end(arguments);
        text += buffer;
    }
    std::string text;
};

using LuaStateTest = ZephTest::LuaStateFixture;

TEST_F(LuaStateTest, ProtectedRunsReturnTheErrorTextAndKeepTheStack)
{
    std::string error;
    const int top = state_->GetTop();
    EXPECT_EQ(state_->DoString("x = 1 + 2", &error), 0);
    EXPECT_EQ(state_->GetGlobal("x").GetInteger(), 3);
    EXPECT_NE(state_->DoString("error('boom')", &error), 0);
    EXPECT_NE(error.find("boom"), std::string::npos);
    EXPECT_NE(state_->DoString("this is not lua", &error), 0);
    EXPECT_NE(state_->DoFile("/nonexistent/file.lua", &error), 0);
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    // Neither the successes nor the failures leave values or error messages on the stack.
    EXPECT_EQ(state_->GetTop(), top);
}

TEST_F(LuaStateTest, LoadLeavesTheChunkUnrun)
{
    ASSERT_EQ(state_->LoadString("ran = true"), 0);
    EXPECT_TRUE(state_->Stack(-1).IsFunction());
    EXPECT_TRUE(state_->GetGlobal("ran").IsNil());
    // LoadString pushed the compiled chunk. Clearing the stack keeps it from outliving the test.
    state_->SetTop(0);
}

TEST_F(LuaStateTest, ObjectsReadAndWriteTablesRaw)
{
    LuaPlus::LuaObject table = state_->GetGlobals().CreateTable("t");
    // The string is built with an explicit length of 3 so the embedded zero survives. StrLen then
    // counts 3.
    table.SetNumber("n", 2.5).SetString("s", std::string("a\0b", 3)).SetBoolean("b", true).SetNumber(1, 10);
    EXPECT_EQ(table["n"].GetFloat(), 2.5f);
    EXPECT_EQ(table["s"].StrLen(), 3u);
    EXPECT_TRUE(table["b"].GetBoolean());
    EXPECT_EQ(table[1].GetInteger(), 10);
    EXPECT_TRUE(table["missing"].IsNil());
    // Indexing a number gives nil here rather than raising an error.
    EXPECT_TRUE(table["n"]["deeper"].IsNil());
    ASSERT_EQ(state_->DoString("setmetatable(t, {__index = function() error('ran') end})"), 0);
    // The __index function would raise 'ran' if it were called, so a nil result shows the read is
    // raw.
    EXPECT_TRUE(table["other"].IsNil());

    int count = 0;
    for (LuaPlus::LuaTableIterator it(table); it.IsValid(); it.Next())
        ++count;
    // n, s, b and [1]. A lookup of a missing key does not add an entry.
    EXPECT_EQ(count, 4);
    EXPECT_EQ(table, state_->GetGlobal("t"));
}

TEST_F(LuaStateTest, ThreadsResumeStepByStep)
{
    ASSERT_EQ(state_->DoString("steps = 0 function body() steps = 1 coroutine.yield() steps = 2 end"), 0);
    LuaPlus::LuaObject threadObject = state_->CreateThread();
    LuaPlus::LuaState* thread = threadObject.ToThread();
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(LuaPlus::LuaState::CastState(thread->GetCState()), thread);
    EXPECT_EQ(thread->GetMainState(), state_);
    EXPECT_EQ(LuaPlus::LuaState::CastState(state_->GetCState()), state_);

    // The function is pushed onto the thread's own stack, where CoResume(0) calls it with no
    // arguments.
    state_->GetGlobal("body").Push(thread->GetCState());
    // It runs up to coroutine.yield, so steps is 1. The second resume finishes the body and
    // returns 0.
    EXPECT_EQ(thread->CoResume(0), LUA_YIELD);
    EXPECT_EQ(state_->GetGlobal("steps").GetInteger(), 1);
    EXPECT_EQ(thread->CoResume(0), 0);
    EXPECT_EQ(state_->GetGlobal("steps").GetInteger(), 2);
}

TEST_F(LuaStateTest, StateSurvivesCollections)
{
    ASSERT_EQ(state_->DoString("t = {} for i = 1, 2000 do t[i] = ('v' .. i) end"), 0);
    for (int i = 0; i < 3; ++i)
    {
        // Forces a full Boehm collection between runs. The 2000 strings in t must still read back,
        // and each run leaves 500 new tables for the next collection to find.
        GC_gcollect();
        ASSERT_EQ(state_->DoString("for i = 1, 2000 do assert(t[i] == 'v' .. i) end local u = {} for i = 1, 500 do "
                                   "u[i] = {i} end"),
                  0);
    }
}

TEST_F(LuaStateTest, AutoBlockRestoresTheTopWhenAnExceptionPasses)
{
    const int top = state_->GetTop();
    try
    {
        // The block records the top, then the throw unwinds through its destructor after one value
        // was pushed.
        LuaPlus::LuaAutoBlock block(state_);
        lua_pushinteger(state_->GetCState(), 1);
        throw 1;
    }
    catch (int)
    {
    }
    EXPECT_EQ(state_->GetTop(), top);
}

TEST_F(LuaStateTest, DumpIsLuaThatRebuildsTheValue)
{
    ASSERT_EQ(state_->DoString("v = {b = 1.5, a = 'x\\n\"y\\0', [2] = true, [1] = {nested = {}}, ['not id'] = 3,"
                               " f = print, ['end'] = -0.1}\n v.self = v"),
              0);
    TextFile file;
    // v holds a function, a reference to itself, an escaped string with a zero, a key that is not
    // an identifier, a Lua keyword as a key, and -0.1. All of these must come back as readable
    // Lua.
    ASSERT_TRUE(state_->DumpObject(file, "copy", state_->GetGlobal("v")));
    EXPECT_EQ(file.text.rfind("copy = {\n", 0), 0u) << file.text;
    // Integer keys are written in ascending order and string keys alphabetically, whatever order
    // the constructor used.
    EXPECT_LT(file.text.find("[1] = "), file.text.find("[2] = "));
    EXPECT_LT(file.text.find("a = "), file.text.find("b = "));
    ASSERT_EQ(state_->DoString(file.text.c_str()), 0) << file.text;
    // The function and the self-reference are left out as nil. -0.1 compares equal, so enough
    // digits are written.
    ASSERT_EQ(state_->DoString("assert(copy.b == 1.5 and copy.a == v.a and copy[2] == true and copy['not id'] == 3)\n"
                               "assert(type(copy[1].nested) == 'table' and copy.f == nil and copy.self == nil)\n"
                               "assert(copy['end'] == -0.1)"),
              0);

    ASSERT_TRUE(state_->DumpObject(file, "n", state_->GetGlobal("missing")));
    EXPECT_EQ(file.text, "n = nil\n");
}

// Twenty-two levels of two fields naming the same table were four million
// paths; each table is written once and later meetings name where it went.
TEST_F(LuaStateTest, SharedTablesAreWrittenOnceAndTheTextIsBounded)
{
    ASSERT_EQ(state_->DoString("shared = {leaf = 1} for i = 1, 22 do shared = {a = shared, b = shared} end"), 0);
    TextFile file;
    ASSERT_TRUE(state_->DumpObject(file, "copy", state_->GetGlobal("shared")));
    // Writing each path in full would give 2^22, about four million, subtrees. With each table
    // written once, the text stays under 4000 characters.
    EXPECT_LT(file.text.size(), 4000u);
    EXPECT_NE(file.text.find("b = nil --[[the table of copy.a]]"), std::string::npos) << file.text.substr(0, 400);
    std::string error;
    ASSERT_EQ(state_->DoString(file.text.c_str(), &error), 0) << error;
    EXPECT_EQ(state_->DoString("local t = copy for i = 1, 22 do t = t.a end assert(t.leaf == 1)"), 0);

    ASSERT_EQ(state_->DoString("big = {} for i = 1, 1000 do big[i] = string.rep('x', 100) end"), 0);
    // With the last argument at 10000, a dump of about 100000 characters of strings stops short
    // and returns false. The text that was written lies between 9800 and 10000 characters.
    EXPECT_FALSE(state_->DumpObject(file, "big", state_->GetGlobal("big"), LuaPlus::LuaState::DUMP_ALPHABETICAL, 0,
                                    LuaPlus::LuaState::kNoMaximumDepth, 10000));
    EXPECT_LE(file.text.size(), 10000u);
    EXPECT_GT(file.text.size(), 9800u);
}

TEST_F(LuaStateTest, DeepTablesAreCutWhereLuaCanStillReadThemBack)
{
    ASSERT_EQ(state_->DoString("deep = {} local t = deep for i = 1, 20000 do t.next = {} t = t.next end"), 0);
    TextFile file;
    ASSERT_TRUE(state_->DumpObject(file, "copy", state_->GetGlobal("deep")));
    // Beyond some depth, the rest of the chain is written as nil with a comment, so the text stays
    // within what Lua's parser can nest.
    EXPECT_NE(file.text.find("nil --[[deeper"), std::string::npos);
    std::string error;
    EXPECT_EQ(state_->DoString(file.text.c_str(), &error), 0) << error;
    // At least three levels are kept before the cut.
    EXPECT_EQ(state_->DoString("assert(copy.next.next.next)"), 0);
}
} // namespace

namespace
{
// A folder of its own for script files, removed with the test.
class LuaFileTest : public LuaStateTest
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the name must be a writable array. The
        // resulting folder is unique to this test.
        char name[] = "/tmp/zeph-lua-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder_ = name;
    }
    // The path is quoted for the shell, so the folder is removed even when the test failed.
    void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = folder_ + "/" + name;
        // The temporary stream is destroyed at the end of the statement, which closes it. The
        // bytes are on disk before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::string folder_;
};
} // namespace

TEST_F(LuaFileTest, EveryLoaderRefusesPrecompiledChunks)
{
    ASSERT_EQ(state_->DoString("binary = string.dump(function() ran = true end)"), 0);
    const LuaPlus::LuaObject dumped = state_->GetGlobal("binary");
    const std::string binary(dumped.GetString(), dumped.StrLen());
    // string.dump's output starts with the escape byte, the mark loaders check for binary chunks.
    ASSERT_EQ(binary[0], '\033');
    Write("mod.lua", binary);
    const std::string file = Write("chunk.luac", binary);
    // A '#' first line is skipped when a file is loaded, so this checks that the binary after it
    // is still refused.
    const std::string execLine = Write("exec.luac", "#!/usr/bin/lua\n" + binary);
    state_->GetGlobals().SetString("file", file);
    state_->GetGlobals().SetString("folder", folder_);

    const int top = state_->GetTop();
    // The leading '=' makes Lua use the chunk name as written, which gives the exact "buffer:"
    // prefix.
    EXPECT_EQ(state_->LoadBuffer(binary.data(), binary.size(), "=buffer"), LUA_ERRSYNTAX);
    EXPECT_EQ(LuaPlus::ErrorText(state_->GetCState()), "buffer: attempt to load a binary chunk");
    EXPECT_EQ(state_->LoadString(binary.c_str()), LUA_ERRSYNTAX);
    EXPECT_EQ(state_->LoadFile(file.c_str()), LUA_ERRSYNTAX);
    EXPECT_NE(state_->LoadFile(execLine.c_str()), 0) << "a binary chunk after an exec line";
    state_->SetTop(top);

    const char* const scripts[] = {
        "local f, message = loadstring(binary) assert(not f) error(message)",
        "local given = false local f, message = load(function() if not given then given = true return binary end end) "
        "assert(not f) error(message)",
        "local f, message = loadfile(file) assert(not f) error(message)",
        "dofile(file)",
        "package.path = folder .. '/?.lua' require('mod')",
    };
    for (const char* script : scripts)
    {
        EXPECT_NE(ZephTest::RunLua(state_, script).find("attempt to load a binary chunk"), std::string::npos) << script;
        // ran stays nil, so no route ran the chunk even partly.
        EXPECT_TRUE(state_->GetGlobal("ran").IsNil()) << script;
    }
}

TEST_F(LuaFileTest, LoadersStillTakeSourceText)
{
    // The '#' line is skipped. loadfile passes 'x' through ..., while dofile passes nothing, so
    // the chunk returns 'file'.
    const std::string file = Write("source.lua", "#!/usr/bin/lua\nreturn (...) or 'file'");
    Write("module.lua", "return {name = ...}");
    state_->GetGlobals().SetString("file", file);
    state_->GetGlobals().SetString("folder", folder_);
    const char* const scripts[] = {
        "assert(loadstring('return 1')() == 1)",
        "local pieces = {'return ', '2'} local i = 0 "
        "assert(load(function() i = i + 1 return pieces[i] end)() == 2)",
        "assert(loadfile(file)('x') == 'x')",
        "assert(dofile(file) == 'file')",
        "package.path = folder .. '/?.lua' assert(require('module').name == 'module')",
        "local f, message = loadfile(folder .. '/missing.lua') assert(not f and message:find('cannot open'))",
        "local f, message = loadstring('x = = 1', '=named') assert(not f and message:find('^named:1:'))",
    };
    for (const char* script : scripts)
        EXPECT_EQ(ZephTest::RunLua(state_, script), "") << script;
}

TEST_F(LuaStateTest, FinalizerErrorsOnlyRunInsideProtectedCalls)
{
    const char* const leaveFailingFinalizer =
        "local p = newproxy(true) getmetatable(p).__gc = function() error('finalizer failed') end";
    ASSERT_EQ(state_->DoString(leaveFailingFinalizer), 0);
    // Native code allocating on the state outside any call never runs it.
    LuaPlus::LuaObject table = state_->GetGlobals().CreateTable("t");
    for (int i = 0; i < 20000; ++i)
        table.SetString(std::to_string(i).c_str(), std::string(64, 'x'));
    // A later protected call or collection does, and gives its error.
    std::string error;
    // Up to 100 protected runs, each allocating 1000 tables, until one reports the finalizer's
    // error.
    for (int i = 0; i < 100 && error.empty(); ++i)
        state_->DoString("local t = {} for i = 1, 1000 do t[i] = {i} end", &error);
    EXPECT_NE(error.find("finalizer failed"), std::string::npos) << error;

    // The first proxy has already been finalized, so a fresh one is needed for CollectGarbage to
    // fail.
    ASSERT_EQ(state_->DoString(leaveFailingFinalizer), 0);
    EXPECT_NE(state_->CollectGarbage(&error), 0);
    EXPECT_NE(error.find("finalizer failed"), std::string::npos) << error;
    // The state stays usable after a failing finalizer.
    EXPECT_EQ(state_->DoString("x = 1"), 0);
}

TEST_F(LuaStateTest, CollectorKeepsUpWithALongCallEnteredAfterAQuietOne)
{
    ASSERT_EQ(state_->DoString("function churn() for i = 1, 200000 do local t = {i} end end"), 0);
    ASSERT_EQ(state_->DoString("x = 1"), 0);
    // Nothing is allocated between the calls, so the collector is still held when churn starts.
    lua_State* lua = state_->GetCState();
    lua_getglobal(lua, "churn");
    // LUA_GCCOUNT gives kilobytes in use, so the check below allows under 2 MB.
    ASSERT_EQ(state_->ProtectedCall(0, 0), 0);
    // 200,000 tables stay about 8 MB when nothing collects them.
    EXPECT_LT(lua_gc(lua, LUA_GCCOUNT, 0), 2048);
}
