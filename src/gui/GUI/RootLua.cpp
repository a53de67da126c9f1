// The Lua table of a root: its methods, and its widgets by name pattern.
#include "core/LUA/Binding.h"
#include "core/LUA/ScriptFiles.h"
#include "core/SYS/FileDialog.h"
#include "core/SYS/Report.h"
#include "display/TextureHandler.h"
#include "gui/GUI/FilePaths.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/Root.h"
#include "gui/GUI/WidgetLua.h"
#include "gui/GUI/WindowHandler.h"
#include "input/DeviceManager.h"

#include <boost/regex.hpp>
#include <map>

namespace GUI
{
namespace
{
// The registry key of each state's metatable of root tables.
const char kRootMetaTableKey = 0;
// The largest number of keys whose patterns stay compiled.
constexpr size_t kCompiledKeyLimit = 512;

// Reads the table's "__object" field and returns it as a Root only while the live-object registry
// holds that pointer under Root's type tag, so a table whose root is gone, or which holds some
// other object, yields null.
Root* RootOf(lua_State* state, int index)
{
    lua_getfield(state, index, "__object");
    void* object = lua_touserdata(state, -1);
    lua_pop(state, 1);
    return LUA::LiveObjects::Contains(object, LUA::TypeTagOf<Root>()) ? static_cast<Root*>(object) : nullptr;
}

// Keys are widget name patterns; a script asks for the same few names every frame.
const boost::regex& CompiledKey(const std::string& key)
{
    // Shared by every Lua state and never emptied one key at a time: reaching the limit clears the
    // whole map, so the returned reference stays valid only until a later call with a new key.
    static std::map<std::string, boost::regex> compiled;
    const auto found = compiled.find(key);
    if (found != compiled.end())
        return found->second;
    if (compiled.size() >= kCompiledKeyLimit)
        compiled.clear();
    // Compilation happens before the insert, so a key that is not a valid Perl-syntax pattern
    // throws boost::regex_error and is never stored.
    return compiled.emplace(key, boost::regex(key, boost::regex::perl)).first->second;
}

// Pushes the widget's new table, its "Root" the table at rootIndex, or nil.
int PushWidget(lua_State* state, Widget* widget, int rootIndex)
{
    if (!widget)
    {
        lua_pushnil(state);
        return 1;
    }
    LuaPlus::LuaState* wrapper = LuaPlus::LuaState::CastState(state);
    // The widget's table is given the table at rootIndex as its root.
    Widget::CreateLuaObject(widget, LuaPlus::LuaObject(wrapper, rootIndex)).Push(state);
    return 1;
}

// A regular expression error becomes a Lua error with the library's message.
template <class Find> Widget* FindOrRaise(lua_State* state, Find find)
{
    std::string message;
    try
    {
        return find();
    }
    catch (const boost::regex_error& error)
    {
        // Only the text is copied out. luaL_error is raised after the catch block has ended, so
        // the Lua error does not leave through an active C++ handler. luaL_error never returns, so
        // the final return is never reached.
        message = error.what();
    }
    luaL_error(state, "%s", message.c_str());
    return nullptr;
}

// __index: a method, else the first widget of the tree whose whole name matches the key.
int Index(lua_State* state)
{
    // Upvalue 1 is the methods table, searched with a raw get so this __index is not entered
    // again.
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(1));
    // A method is returned as it is. A non-string key, a number for example, returns nil from that
    // lookup and is never used as a pattern.
    if (!lua_isnil(state, -1) || lua_type(state, 2) != LUA_TSTRING)
        return 1;
    lua_pop(state, 1);
    Root* root = RootOf(state, 1);
    if (!root)
    {
        // A table whose root no longer lives gives nil, not an error.
        lua_pushnil(state);
        return 1;
    }
    const std::string key = lua_tostring(state, 2);
    Widget* found = FindOrRaise(state,
                                [&]
                                {
                                    // regex_match must cover the whole name. The key "Button.*"
                                    // finds "ButtonOk", but "Ok" does not; the first match in
                                    // FindFirstWidgetIf's order below the root's container wins.
                                    const boost::regex& pattern = CompiledKey(key);
                                    return FindFirstWidgetIf([&](Widget* widget)
                                                             { return boost::regex_match(widget->Name, pattern); },
                                                             &root->Container);
                                });
    return PushWidget(state, found, 1);
}

// Argument 2 is the name and optional argument 3 a widget to start from; without a widget the
// search covers the root's own container. Any regex_error from the lookup becomes a Lua error.
int Find(Root& self, lua_State* state)
{
    const std::string name = luaL_checkstring(state, 2);
    Widget* start = GetWidgetFromLua(state, 3);
    Widget* from = start ? start : &self.Container;
    return PushWidget(state, FindOrRaise(state, [&] { return FindWidgetByName(from, name); }), 1);
}

int FindParent(Root& self, lua_State* state)
{
    const std::string name = luaL_checkstring(state, 2);
    Widget* start = GetWidgetFromLua(state, 3);
    Widget* from = start ? start : &self.Container;
    // Only ancestors are tested, beginning with the start's parent, so the start widget never
    // matches itself. This pattern is compiled on each call, outside the key cache.
    Widget* found = FindOrRaise(state,
                                [&]() -> Widget*
                                {
                                    const boost::regex pattern(name, boost::regex::perl);
                                    for (Widget* parent = from->Parent; parent; parent = parent->Parent)
                                        if (boost::regex_match(parent->Name, pattern))
                                            return parent;
                                    return nullptr;
                                });
    return PushWidget(state, found, 1);
}

int LoadWidget(Root&, lua_State* state)
{
    const std::string file = luaL_checkstring(state, 2);
    const std::string name = luaL_checkstring(state, 3);
    WindowHandler* handler = WindowHandler::InstancePointer();
    // A missing window handler, a file that does not parse, or a name the document lacks each
    // gives nil.
    ParsedXML* document = handler ? handler->ParseUiFile(file) : nullptr;
    Widget* widget = document ? document->LoadWidget(name, LuaPlus::LuaState::CastState(state)) : nullptr;
    return PushWidget(state, widget, 1);
}

int Children(Root&, lua_State* state)
{
    // A non-widget argument gives nil instead of an iterator.
    Widget* widget = GetWidgetFromLua(state, 2);
    if (!widget)
    {
        lua_pushnil(state);
        return 1;
    }
    return PushChildIterator(state, widget, 1);
}

// A script's path taken from the container's document folder, then confined.
std::string DocumentFile(Root& self, const std::string& path)
{
    return LUA::ScriptFile(self.Container.ResolvePath(path));
}

int InterpretXmlWithExternalStyleSheet(Root& self, lua_State* state)
{
    // Both the document and its style sheet are resolved against the container's document folder.
    const std::string xml = DocumentFile(self, LUA::GetCheckedArgument<std::string>(state, 2));
    const std::string xsl = DocumentFile(self, LUA::GetCheckedArgument<std::string>(state, 3));
    return LUA::PushInterpretedFile(state, xml, xsl);
}

int InterpretXmlStringWithExternalStyleSheet(Root& self, lua_State* state)
{
    const std::string text = LUA::GetCheckedArgument<std::string>(state, 2);
    // The XML text is used as it stands; only the style sheet name goes through DocumentFile.
    return LUA::PushInterpretedString(state, text, DocumentFile(self, LUA::GetCheckedArgument<std::string>(state, 3)));
}

void ReloadTexture(Root&, std::string file)
{
    // Textures are looked up by the file's stem, so a path with an empty stem does nothing.
    const std::string key = FileStem(file);
    if (key.empty())
        return;
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    // A missing texture handler is reported the same way as a texture that was never loaded.
    if (DPY::AbstractTexture* texture = textures ? textures->Get(key) : nullptr)
        texture->Reload();
    else
        SYS::Report(SYS::Warning, 404, "Cannot reload texture: %s (not loaded)", key.c_str());
}

// The file dialog's choice, nil when cancelled. Arguments: filter ("*.*"), default extension, file name.
int AskFileName(lua_State* state, SYS::FileDialogMode mode)
{
    const std::string filter = luaL_optstring(state, 2, "*.*");
    const std::string extension = luaL_optstring(state, 3, "");
    // Holds the proposed file name going in, and is what gets pushed once the dialog is accepted.
    boost::filesystem::path path(luaL_optstring(state, 4, ""));
    IPT::DeviceManager* devices = IPT::DeviceManager::Get();
    // Without a device manager the dialog gets no owner window.
    if (!SYS::ShowFileDialog(filter, devices ? devices->GetWindow() : nullptr, extension, path, mode))
    {
        lua_pushnil(state);
        return 1;
    }
    lua_pushstring(state, path.string().c_str());
    return 1;
}

void SetEscapeSignal(Root& self, lua_State* state)
{
    // Argument 2 is stored as given, with no type check; the LuaObject keeps a reference to it.
    self.EscapeFunction = LuaPlus::LuaObject(LuaPlus::LuaState::CastState(state), 2);
}

void RegisterMethods(const LuaPlus::LuaObject& methods)
{
    using LUA::RegisterObjectFunction;
    // Each method receives the root as its first argument; those that push nothing return 0.
    RegisterObjectFunction<Root>(methods, "Find", &Find);
    RegisterObjectFunction<Root>(methods, "FindParent", &FindParent);
    RegisterObjectFunction<Root>(methods, "StartDragging",
                                 [](Root& self, lua_State* state)
                                 {
                                     self.StartDragging(GetWidgetFromLua(state, 2));
                                     return 0;
                                 });
    RegisterObjectFunction<Root>(methods, "StopDragging",
                                 [](Root& self, lua_State* state)
                                 {
                                     self.StopDragging(GetWidgetFromLua(state, 2));
                                     return 0;
                                 });
    RegisterObjectFunction<Root>(methods, "RecomputeLayout", [](Root& self) { self.Container.RecomputeLayout(); });
    RegisterObjectFunction<Root>(methods, "LoadWidget", &LoadWidget);
    RegisterObjectFunction<Root>(methods, "Children", &Children);
    RegisterObjectFunction<Root>(methods, "InterpretXMLWithExternalStyleSheet", &InterpretXmlWithExternalStyleSheet);
    RegisterObjectFunction<Root>(methods, "InterpretXMLStringWithExternalStyleSheet",
                                 &InterpretXmlStringWithExternalStyleSheet);
    RegisterObjectFunction<Root>(methods, "ReloadTexture", &ReloadTexture);
    RegisterObjectFunction<Root>(methods, "GetOpenFileName",
                                 [](Root&, lua_State* state) { return AskFileName(state, SYS::kOpenFileDialog); });
    RegisterObjectFunction<Root>(methods, "GetSaveFileName",
                                 [](Root&, lua_State* state) { return AskFileName(state, SYS::kSaveFileDialog); });
    RegisterObjectFunction<Root>(methods, "GetWidth", [](Root& self) { return self.Width; });
    RegisterObjectFunction<Root>(methods, "GetHeight", [](Root& self) { return self.Height; });
    RegisterObjectFunction<Root>(methods, "SetEscapeSignal",
                                 [](Root& self, lua_State* state)
                                 {
                                     SetEscapeSignal(self, state);
                                     return 0;
                                 });
}

// The metatable every root table of the state shares: __index over the methods.
void PushMetaTable(LuaPlus::LuaState* state)
{
    lua_State* lua = state->GetCState();
    // The address of kRootMetaTableKey is the registry key, so each Lua state builds the metatable
    // once, on its first root, and reuses it after that.
    lua_pushlightuserdata(lua, const_cast<char*>(&kRootMetaTableKey));
    lua_rawget(lua, LUA_REGISTRYINDEX);
    // On both paths the metatable is left on top of the stack for the caller.
    if (lua_istable(lua, -1))
        return;
    lua_pop(lua, 1);
    LuaPlus::LuaObject methods;
    methods.AssignNewTable(state);
    RegisterMethods(methods);
    lua_newtable(lua);
    methods.Push(lua);
    // The methods table is not itself the metatable. It is bound as the __index closure's upvalue,
    // so a key that is not a method falls through to the widget search.
    lua_pushcclosure(lua, &Index, 1);
    lua_setfield(lua, -2, "__index");
    lua_pushlightuserdata(lua, const_cast<char*>(&kRootMetaTableKey));
    // A copy is stored in the registry and the original stays on the stack as the result.
    lua_pushvalue(lua, -2);
    lua_rawset(lua, LUA_REGISTRYINDEX);
}
} // namespace

LuaPlus::LuaObject Root::CreateLuaObject(LuaPlus::LuaState* state)
{
    // A null state falls back to the root's own LuaState.
    LuaPlus::LuaState* target = state ? state : LuaState;
    LuaPlus::LuaObject table;
    // No array slots and one hash slot.
    table.AssignNewTable(target, 0, 1);
    LUA::PublishObject(table, this);
    lua_State* lua = target->GetCState();
    table.Push(lua);
    PushMetaTable(target);
    // setmetatable pops the metatable and the next pop removes the table. The returned LuaObject
    // keeps its own reference to the table.
    lua_setmetatable(lua, -2);
    lua_pop(lua, 1);
    return table;
}
} // namespace GUI
