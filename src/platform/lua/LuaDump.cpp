// The dump is Lua source that rebuilds the value: "name = value" with tables
// written as constructors. Values Lua source cannot rebuild (functions, user
// data, threads, cycles, tables past the depth limit) are written as nil with
// a comment saying what they were.
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/LuaStateOutFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace LuaPlus
{
namespace
{
bool IsIdentifier(const char* text, size_t length)
{
    static const char* const reserved[] = {"and", "break",    "do",     "else", "elseif", "end",   "false",
                                           "for", "function", "if",     "in",   "local",  "nil",   "not",
                                           "or",  "repeat",   "return", "then", "true",   "until", "while"};
    if (length == 0 || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_'))
        return false;
    for (size_t i = 0; i < length; ++i)
        if (!(std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_'))
            return false;
    for (const char* word : reserved)
        if (std::strlen(word) == length && std::memcmp(word, text, length) == 0)
            return false;
    return true;
}

std::string QuotedString(const char* text, size_t length)
{
    std::string out = "\"";
    for (size_t i = 0; i < length; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c)
        {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 32 || c == 127)
            {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\%03u", c);
                out += escape;
            }
            else
                out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string NumberText(double number)
{
    if (std::isnan(number))
        return "(0/0)";
    if (std::isinf(number))
        return number > 0 ? "(1/0)" : "(-1/0)";
    // The shortest of the usual precisions that reads back as the same number.
    char text[40];
    for (int precision : {14, 17})
    {
        std::snprintf(text, sizeof text, "%.*g", precision, number);
        if (std::strtod(text, nullptr) == number)
            break;
    }
    return text;
}

constexpr unsigned kLoadableDepth = 190;

class Dumper
{
public:
    Dumper(lua_State* state, LuaStateOutFile& file, bool alphabetical, unsigned maxDepth)
        : state_(state), file_(file), alphabetical_(alphabetical), maxDepth_(maxDepth)
    {
    }

    // Writes the value on top of the stack.
    void WriteValue(int indent, unsigned depth)
    {
        const int index = lua_gettop(state_);
        switch (lua_type(state_, index))
        {
        case LUA_TNIL:
            file_.Print("nil");
            break;
        case LUA_TBOOLEAN:
            file_.Print("%s", lua_toboolean(state_, index) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            file_.Print("%s", NumberText(lua_tonumber(state_, index)).c_str());
            break;
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char* text = lua_tolstring(state_, index, &length);
            file_.Print("%s", QuotedString(text, length).c_str());
            break;
        }
        case LUA_TTABLE:
            WriteTable(index, indent, depth);
            break;
        default:
            file_.Print("nil --[[%s]]", luaL_typename(state_, index));
        }
    }

private:
    struct Key
    {
        int order; // numbers, then strings, then booleans
        double number;
        std::string text;
        int ref;
    };

    void WriteTable(int index, int indent, unsigned depth)
    {
        const void* identity = lua_topointer(state_, index);
        if (std::find(path_.begin(), path_.end(), identity) != path_.end())
        {
            file_.Print("nil --[[cycle]]");
            return;
        }
        // Lua's parser reads back only about 200 nested constructors, so a
        // deeper table is cut: the text stays loadable and the recursion
        // shallow. Each level also holds a key and a value on the stack.
        if (depth >= maxDepth_ || depth >= kLoadableDepth || !lua_checkstack(state_, 3))
        {
            file_.Print("nil --[[deeper than the dump's limit]]");
            return;
        }
        path_.push_back(identity);

        std::vector<Key> keys = CollectKeys(index);
        file_.Print("{\n");
        for (const Key& key : keys)
        {
            lua_rawgeti(state_, LUA_REGISTRYINDEX, key.ref);
            WriteIndent(indent + 1);
            WriteKey(key);
            file_.Print(" = ");
            lua_rawget(state_, index);
            WriteValue(indent + 1, depth + 1);
            lua_pop(state_, 1);
            file_.Print(",\n");
            luaL_unref(state_, LUA_REGISTRYINDEX, key.ref);
        }
        WriteIndent(indent);
        file_.Print("}");
        path_.pop_back();
    }

    std::vector<Key> CollectKeys(int index)
    {
        std::vector<Key> keys;
        lua_pushnil(state_);
        while (lua_next(state_, index))
        {
            lua_pop(state_, 1);
            Key key{3, 0, {}, LUA_NOREF};
            switch (lua_type(state_, -1))
            {
            case LUA_TNUMBER:
                key.order = 0;
                key.number = lua_tonumber(state_, -1);
                break;
            case LUA_TSTRING:
            {
                size_t length = 0;
                const char* text = lua_tolstring(state_, -1, &length);
                key.order = 1;
                key.text.assign(text, length);
                break;
            }
            case LUA_TBOOLEAN:
                key.order = 2;
                key.number = lua_toboolean(state_, -1);
                break;
            default:
                // Keys Lua source cannot name are left out.
                continue;
            }
            lua_pushvalue(state_, -1);
            key.ref = luaL_ref(state_, LUA_REGISTRYINDEX);
            keys.push_back(std::move(key));
        }
        if (alphabetical_)
            std::stable_sort(keys.begin(), keys.end(),
                             [](const Key& a, const Key& b)
                             {
                                 if (a.order != b.order)
                                     return a.order < b.order;
                                 return a.order == 1 ? a.text < b.text : a.number < b.number;
                             });
        return keys;
    }

    void WriteKey(const Key& key)
    {
        switch (key.order)
        {
        case 0:
            file_.Print("[%s]", NumberText(key.number).c_str());
            break;
        case 1:
            if (IsIdentifier(key.text.data(), key.text.size()))
                file_.Print("%s", key.text.c_str());
            else
                file_.Print("[%s]", QuotedString(key.text.data(), key.text.size()).c_str());
            break;
        default:
            file_.Print("[%s]", key.number != 0 ? "true" : "false");
        }
    }

    void WriteIndent(int indent)
    {
        if (indent > 0)
            file_.Print("%s", std::string(static_cast<size_t>(indent), '\t').c_str());
    }

    lua_State* state_;
    LuaStateOutFile& file_;
    bool alphabetical_;
    unsigned maxDepth_;
    std::vector<const void*> path_;
};
} // namespace

bool LuaState::DumpObject(LuaStateOutFile& file, const char* name, const LuaObject& value, unsigned flags,
                          int indentLevel, unsigned maxIndentLevel)
{
    if (!file.Open())
        return false;
    const int top = lua_gettop(state_);
    Dumper dumper(state_, file, (flags & DUMP_ALPHABETICAL) != 0, maxIndentLevel);
    for (int i = 0; i < indentLevel; ++i)
        file.Print("\t");
    if (name && *name)
        file.Print("%s = ", name);
    value.Push(state_);
    dumper.WriteValue(indentLevel, 0);
    file.Print("\n");
    lua_settop(state_, top);
    file.Close();
    return true;
}
} // namespace LuaPlus
