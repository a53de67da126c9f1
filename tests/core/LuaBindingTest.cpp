/*
 * Tests the Lua binding layer: a native object is published into a Lua table, its methods are
 * registered, and scripts call them. The calls check argument types exactly, convert numbers by
 * truncation, push results back, refuse objects that are no longer live and turn native exceptions
 * into Lua errors. A callee registered together with its object needs no self. The last test calls
 * Lua functions from C++ and checks that errors become exceptions and the stack is left as it was
 * found.
 */
#include "core/LUA/Binding.h"
#include "platform/lua/LuaFunction.h"
#include "support/LuaStateFixture.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace
{
// Its methods have many different signatures so that each kind of argument and result conversion
// is exercised; the fields record what a call set.
class Target
{
public:
    void SetFlag(bool value) { flag = value; }
    void SetInt(int value) { number = value; }
    void SetPair(const std::string& a, int b) { text = a + ":" + std::to_string(b); }
    void SetText(const char* value) { text = value; }
    void SetShort(unsigned short value) { number = value; }
    float Sum(float a, float b, float c) const noexcept { return a + b + c; }
    // The returned string holds a zero byte in the middle, and Lua sees only ab, as a test below
    // checks.
    std::string WithZero() const { return std::string("ab\0cd", 5); }
    unsigned int Big() const { return 4000000000u; }
    void Throw() { throw std::runtime_error("native failure"); }
    // Takes the raw Lua state and returns the argument count as its one result; in a method call
    // self is counted too.
    int Raw(lua_State* state)
    {
        lua_pushinteger(state, lua_gettop(state));
        return 1;
    }

    bool flag = false;
    int number = 0;
    std::string text;
};

// A second published type, used to show that an object of the wrong type is refused as self.
class Other
{
public:
    int value = 7;
};

std::string Twice(const std::string& text)
{
    return text + text;
}

class LuaBindingTest : public ZephTest::LuaStateFixture
{
protected:
    void SetUp() override
    {
        LuaPlus::LuaObject table = state_->GetGlobals().CreateTable("obj");
        // Links the obj table to target_, so calls made through the table reach that object.
        LUA::PublishObject(table, &target_);
        LUA::RegisterMethod<Target>(table, "SetFlag", &Target::SetFlag);
        LUA::RegisterMethod<Target>(table, "SetInt", &Target::SetInt);
        LUA::RegisterMethod<Target>(table, "SetPair", &Target::SetPair);
        LUA::RegisterMethod<Target>(table, "SetText", &Target::SetText);
        LUA::RegisterMethod<Target>(table, "SetShort", &Target::SetShort);
        LUA::RegisterMethod<Target>(table, "Sum", &Target::Sum);
        LUA::RegisterMethod<Target>(table, "WithZero", &Target::WithZero);
        LUA::RegisterMethod<Target>(table, "Big", &Target::Big);
        LUA::RegisterMethod<Target>(table, "Throw", &Target::Throw);
        LUA::RegisterMethod<Target>(table, "Raw", &Target::Raw);
        LuaPlus::LuaObject other = state_->GetGlobals().CreateTable("other");
        LUA::PublishObject(other, &other_);
        LUA::RegisterFunction(state_->GetGlobals(), "Twice", &Twice);
    }
    void TearDown() override
    {
        // Both members are taken off the live list before the fixture that holds them is
        // destroyed.
        LUA::LiveObjects::Remove(&target_);
        LUA::LiveObjects::Remove(&other_);
    }

    // RunLua returns the error text, or an empty string on success.
    std::string Run(const std::string& code) { return ZephTest::RunLua(state_, code); }

    Target target_;
    Other other_;
};

TEST_F(LuaBindingTest, ArgumentsAreCheckedByExactTypeAndConverted)
{
    struct Case
    {
        const char* code;
        const char* error; // empty when the call succeeds
    };
    // Lua numbers a method call's arguments after self: argument 2 shows as #1.
    const Case cases[] = {
        {"obj:SetFlag(1)", "bad argument #1 to 'SetFlag' (bad argument)"},
        {"obj.SetFlag(obj, 1)", "bad argument #2 to 'SetFlag' (bad argument)"},
        {"obj:SetFlag(nil)", "bad argument #1"},
        {"obj:SetText(5)", "bad argument #1 to 'SetText'"},
        {"obj:SetInt('5')", "bad argument #1"},
        {"obj:SetInt()", "bad argument #1"},
        {"obj:SetPair('a', 'b')", "bad argument #2"},
        {"obj.SetInt(5)",
         "bad argument #1 to 'SetInt' (must be userdata or a table with a userdata member called __object)"},
        {"obj.SetInt({}, 5)", "The table does not have a userdata member called __object."},
        {"obj.SetInt(other, 5)", "bad argument #1 to 'SetInt' (bad argument)"},
        {"obj:SetFlag(true)", ""},
        {"obj:SetInt(3, 'extra ignored')", ""},
    };
    // A number is not accepted for a bool, a string is not accepted for an int, and nil or a
    // missing argument is refused; extra arguments are ignored. When a method is called with a
    // dot, self is argument 1 and SetFlag's flag is argument 2.
    for (const Case& c : cases)
    {
        const std::string error = Run(c.code);
        if (*c.error)
            EXPECT_NE(error.find(c.error), std::string::npos) << c.code << " gave: " << error;
        else
            EXPECT_EQ(error, "") << c.code;
    }
    // Only the two successful calls changed target_: SetFlag(true) and SetInt(3).
    EXPECT_TRUE(target_.flag);
    EXPECT_EQ(target_.number, 3);
}

TEST_F(LuaBindingTest, NumbersTruncateTowardZero)
{
    // 1e300 is clamped to INT_MAX, while 65537.5 comes out as 1, which is 65537 modulo 65536.
    const std::pair<const char*, int> cases[] = {
        {"obj:SetInt(2.9)", 2}, {"obj:SetInt(-2.9)", -2}, {"obj:SetInt(1e300)", INT_MAX}, {"obj:SetShort(65537.5)", 1}};
    for (const auto& [code, expected] : cases)
    {
        EXPECT_EQ(Run(code), "");
        EXPECT_EQ(target_.number, expected) << code;
    }
}

TEST_F(LuaBindingTest, ResultsArePushed)
{
    EXPECT_EQ(Run("assert(obj:Sum(1, 2, 3.5) == 6.5)"), "");
    EXPECT_EQ(Run("assert(obj:WithZero() == 'ab')"), "");
    EXPECT_EQ(Run("assert(obj:Big() == 4000000000)"), "");
    EXPECT_EQ(Run("assert(Twice('ab') == 'abab')"), "");
    // Raw sees self and the two arguments, so the top of the stack is 3.
    EXPECT_EQ(Run("assert(obj:Raw(1, 2) == 3)"), "");
    EXPECT_EQ(Run("obj:SetPair('x', 4)"), "");
    EXPECT_EQ(target_.text, "x:4");
}

TEST_F(LuaBindingTest, DestroyedObjectIsRefused)
{
    LUA::LiveObjects::Remove(&target_);
    // Once the object is off the live list, calls through its table are refused and target_ stays
    // unchanged.
    EXPECT_NE(Run("obj:SetInt(4)").find("calling 'SetInt' on bad self (bad argument)"), std::string::npos);
    EXPECT_EQ(target_.number, 0);
}

TEST_F(LuaBindingTest, NativeExceptionBecomesLuaError)
{
    EXPECT_EQ(Run("local ok, message = pcall(obj.Throw, obj)\n"
                  "assert(not ok and message:find('native failure'))"),
              "");
}

TEST_F(LuaBindingTest, CalleeCarriesItsObject)
{
    // The callee carries target_ itself, so the script passes no self and Raw counts only the two
    // arguments.
    LUA::RegisterCallee(state_->GetGlobals(), "Count", &target_, &Target::Raw);
    EXPECT_EQ(Run("assert(Count('a', 'b') == 2)"), "");
}

TEST_F(LuaBindingTest, FailingCallbackThrowsAndRestoresTheStack)
{
    ASSERT_EQ(Run("function fails(x) error('callback failed: ' .. tostring(x)) end\n"
                  "function answer(a, b) return a == b end"),
              "");
    // The stack height is recorded so the calls below can be checked to leave nothing behind,
    // whether they fail or succeed.
    const int top = state_->GetTop();
    LuaPlus::LuaFunctionVoid fails(state_->GetGlobal("fails"));
    try
    {
        fails(std::string("x"));
        FAIL() << "no exception";
    }
    catch (const LuaPlus::LuaException& error)
    {
        EXPECT_NE(std::string(error.what()).find("callback failed: x"), std::string::npos);
    }
    EXPECT_EQ(state_->GetTop(), top);

    LuaPlus::LuaFunction<bool> answer(state_->GetGlobal("answer"));
    LuaPlus::LuaObject one;
    one.AssignNumber(state_, 1);
    EXPECT_TRUE(answer(one, one));
    // Lua's == does not convert between numbers and strings, so 1 and '1' compare unequal.
    EXPECT_FALSE(answer(one, std::string("1")));
    EXPECT_EQ(state_->GetTop(), top);

    // Wrapping a global that is nil throws at construction, before any call is made.
    EXPECT_THROW(LuaPlus::LuaFunctionVoid(state_->GetGlobal("nothing")), LuaPlus::LuaException);
}
} // namespace
