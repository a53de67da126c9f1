// The dump is Lua source that rebuilds the value: "name = value" with tables
// written as constructors. Values Lua source cannot rebuild (functions, user
// data, threads, cycles, tables past the depth limit) are written as nil with
// a comment saying what they were. Each table is written once: a table met
// again is nil with a comment naming where it was written, so tables sharing
// sub-tables cost their size, not the number of paths to them.
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"
#include "platform/lua/LuaStateOutFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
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
    Dumper(lua_State* state, LuaStateOutFile& file, bool alphabetical, unsigned maxDepth, size_t maxBytes)
        : state_(state), file_(file), alphabetical_(alphabetical), maxDepth_(maxDepth), maxBytes_(maxBytes)
    {
    }

    // Writes the value on top of the stack, found at path.
    void WriteValue(const std::string& path, int indent, unsigned depth)
    {
        const int index = lua_gettop(state_);
        switch (lua_type(state_, index))
        {
        case LUA_TNIL:
            Write("nil");
            break;
        case LUA_TBOOLEAN:
            Write(lua_toboolean(state_, index) ? "true" : "false");
            break;
        case LUA_TNUMBER:
            Write(NumberText(lua_tonumber(state_, index)));
            break;
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char* text = lua_tolstring(state_, index, &length);
            Write(QuotedString(text, length));
            break;
        }
        case LUA_TTABLE:
            WriteTable(path, index, indent, depth);
            break;
        default:
            Write(std::string("nil --[[") + luaL_typename(state_, index) + "]]");
        }
    }

    // Text past the byte limit is dropped, once it is reached.
    void Write(const std::string& text)
    {
        if (cut_)
            return;
        if (written_ + text.size() > maxBytes_)
        {
            cut_ = true;
            return;
        }
        written_ += text.size();
        file_.Print("%s", text.c_str());
    }

    bool IsCut() const { return cut_; }

private:
    struct Key
    {
        int order; // numbers, then strings, then booleans
        double number;
        std::string text;
        int ref;
    };

    void WriteTable(const std::string& path, int index, int indent, unsigned depth)
    {
        const void* identity = lua_topointer(state_, index);
        if (std::find(path_.begin(), path_.end(), identity) != path_.end())
        {
            Write("nil --[[cycle]]");
            return;
        }
        if (const auto written = writtenAt_.find(identity); written != writtenAt_.end())
        {
            Write("nil --[[the table of " + written->second + "]]");
            return;
        }
        // Lua's parser reads back only about 200 nested constructors, so a
        // deeper table is cut: the text stays loadable and the recursion
        // shallow. Each level also holds a key and a value on the stack.
        if (depth >= maxDepth_ || depth >= kLoadableDepth || !lua_checkstack(state_, 3))
        {
            Write("nil --[[deeper than the dump's limit]]");
            return;
        }
        writtenAt_.emplace(identity, path);
        path_.push_back(identity);

        std::vector<Key> keys = CollectKeys(index);
        Write("{\n");
        for (const Key& key : keys)
        {
            lua_rawgeti(state_, LUA_REGISTRYINDEX, key.ref);
            WriteIndent(indent + 1);
            Write(KeyText(key));
            Write(" = ");
            lua_rawget(state_, index);
            WriteValue(path + PathStep(key), indent + 1, depth + 1);
            lua_pop(state_, 1);
            Write(",\n");
            luaL_unref(state_, LUA_REGISTRYINDEX, key.ref);
        }
        WriteIndent(indent);
        Write("}");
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

    static std::string KeyText(const Key& key)
    {
        switch (key.order)
        {
        case 0:
            return "[" + NumberText(key.number) + "]";
        case 1:
            if (IsIdentifier(key.text.data(), key.text.size()))
                return key.text;
            return "[" + QuotedString(key.text.data(), key.text.size()) + "]";
        default:
            return key.number != 0 ? "[true]" : "[false]";
        }
    }

    // The key as it follows a table's path: ".name" or "[key]".
    static std::string PathStep(const Key& key)
    {
        const std::string text = KeyText(key);
        return text[0] == '[' ? text : "." + text;
    }

    void WriteIndent(int indent)
    {
        if (indent > 0)
            Write(std::string(static_cast<size_t>(indent), '\t'));
    }

    lua_State* state_;
    LuaStateOutFile& file_;
    bool alphabetical_;
    unsigned maxDepth_;
    size_t maxBytes_;
    size_t written_ = 0;
    bool cut_ = false;
    std::vector<const void*> path_;
    std::unordered_map<const void*, std::string> writtenAt_;
};
} // namespace

bool LuaState::DumpObject(LuaStateOutFile& file, const char* name, const LuaObject& value, unsigned flags,
                          int indentLevel, unsigned maxIndentLevel, size_t maxBytes)
{
    if (!file.Open())
        return false;
    const int top = lua_gettop(state_);
    Dumper dumper(state_, file, (flags & DUMP_ALPHABETICAL) != 0, maxIndentLevel, maxBytes);
    dumper.Write(std::string(static_cast<size_t>(std::max(indentLevel, 0)), '\t'));
    const std::string path = name && *name ? name : "the value";
    if (name && *name)
        dumper.Write(path + " = ");
    value.Push(state_);
    dumper.WriteValue(path, indentLevel, 0);
    dumper.Write("\n");
    lua_settop(state_, top);
    file.Close();
    return !dumper.IsCut();
}
} // namespace LuaPlus
