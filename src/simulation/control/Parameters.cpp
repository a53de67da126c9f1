/*
 * Shows the Parameters fields to Lua as the global table "parameters". Reads and writes go through
 * metamethods that look the key up in a fixed name table. A read pushes a boolean or a number
 * according to the parameter's kind. A write is applied only when the Lua value's type suits that
 * kind, with int parameters taking the floor of the number. Unknown names read as nil and ignore
 * writes.
 */
#include "simulation/control/Parameters.h"

#include "core/LUA/Binding.h"
#include "platform/lua/LuaState.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace LSD
{
namespace
{
// A parameter's Lua name and the Parameters field it reaches.
struct NamedParameter
{
    const char* name;
    Parameter Parameters::*member;
};

// Find scans this list in order with exact, case-sensitive names, so "displayFPS" finds nothing. A
// field missing from the list cannot be seen from Lua.
constexpr NamedParameter kNamedParameters[] = {
    {"DisplayFPS", &Parameters::displayFPS},
    {"DisplayProfiler", &Parameters::displayProfiler},
    {"RenderCells", &Parameters::renderCells},
    {"RenderPaths", &Parameters::renderPaths},
    {"DisplayLightDirection", &Parameters::displayLightDirection},
    {"RenderShadows", &Parameters::renderShadows},
    {"DisplayAttributes", &Parameters::displayAttributes},
    {"InverseCulling", &Parameters::inverseCulling},
    {"FastMode", &Parameters::fastMode},
    {"DisplayMouseInfo", &Parameters::displayMouseInfo},
    {"ClipMouse", &Parameters::clipMouse},
    {"IsAnimEngineDisabled", &Parameters::isAnimEngineDisabled},
    {"DisplayAnimList", &Parameters::displayAnimList},
    {"DisplayBoundingVolume", &Parameters::displayBoundingVolume},
    {"RenderNavigation", &Parameters::renderNavigation},
    {"RenderPicking", &Parameters::renderPicking},
    {"EnablePicking", &Parameters::enablePicking},
    {"RenderSpatialBinaryTree", &Parameters::renderSpatialBinaryTree},
    {"RenderInterface", &Parameters::renderInterface},
    {"UseCells", &Parameters::useCells},
    {"UseNavigationMesh", &Parameters::useNavigationMesh},
    {"GameSpeed", &Parameters::gameSpeed},
    {"NbrFramesMaxTime", &Parameters::nbrFramesMaxTime},
    {"NbrFramesAvgTime", &Parameters::nbrFramesAvgTime},
};

// A key that is not a string names no parameter.
Parameter* FindByKey(Parameters& parameters, lua_State* lua)
{
    return lua_type(lua, 2) == LUA_TSTRING ? parameters.Find(lua_tostring(lua, 2)) : nullptr;
}

// The floor of a number as an int parameter takes it: beyond the int's range it saturates;
// NaN has none, so the parameter keeps its value.
bool FloorToInt(double number, int32_t& result)
{
    // Examples: 2.7 gives 2, -2.5 gives -3, and 3e10 saturates to 2147483647.
    if (std::isnan(number))
        return false;
    const double floor = std::floor(number);
    if (floor <= double(std::numeric_limits<int32_t>::min()))
        result = std::numeric_limits<int32_t>::min();
    else if (floor >= double(std::numeric_limits<int32_t>::max()))
        result = std::numeric_limits<int32_t>::max();
    else
        result = static_cast<int32_t>(floor);
    return true;
}
} // namespace

bool Parameter::IsTrue() const
{
    // Bools are taken as they are; floats and ints count as true when non-zero.
    if (IsBool())
        return GetBool();
    return IsFloat() ? GetFloat() != 0.0f : GetInt() != 0;
}

Parameters::~Parameters()
{
    LUA::LiveObjects::Remove(this);
}

Parameter* Parameters::Find(const std::string& name)
{
    for (const NamedParameter& entry : kNamedParameters)
        if (name == entry.name)
            return &(this->*entry.member);
    return nullptr;
}

void Parameters::RegisterLuaTable(LuaPlus::LuaState& state)
{
    // Fields not held raw in the table are answered by Index and NewIndex through the metatable,
    // so Lua reads the current values without a copy.
    const LuaPlus::LuaObject table = state.GetGlobals().CreateTable("parameters");
    LUA::PublishObject(table, this);
    LuaPlus::LuaObject metaTable;
    metaTable.AssignNewTable(&state);
    LUA::RegisterMethod<Parameters>(metaTable, "__index", &Parameters::Index);
    LUA::RegisterMethod<Parameters>(metaTable, "__newindex", &Parameters::NewIndex);
    table.SetMetaTable(metaTable);
}

int Parameters::Index(lua_State* lua)
{
    // Stack index 1 is the table and 2 the key. Int and float parameters both reach Lua as
    // numbers.
    const Parameter* parameter = FindByKey(*this, lua);
    if (!parameter)
        lua_pushnil(lua);
    else if (parameter->IsBool())
        lua_pushboolean(lua, parameter->GetBool());
    else if (parameter->IsFloat())
        lua_pushnumber(lua, parameter->GetFloat());
    else
        lua_pushnumber(lua, parameter->GetInt());
    return 1;
}

int Parameters::NewIndex(lua_State* lua)
{
    Parameter* parameter = FindByKey(*this, lua);
    if (!parameter)
        return 0;
    // The value sits at index 3. A type that does not suit the parameter, such as a string, or a
    // number for a bool parameter, leaves it unchanged with no error. Nothing is stored raw in the
    // table, so later writes still come here.
    const int type = lua_type(lua, 3);
    int32_t integer = 0;
    if (parameter->IsBool() && type == LUA_TBOOLEAN)
        parameter->Set(lua_toboolean(lua, 3) != 0);
    else if (parameter->IsFloat() && type == LUA_TNUMBER)
        parameter->Set(static_cast<float>(lua_tonumber(lua, 3)));
    else if (parameter->IsInt() && type == LUA_TNUMBER && FloorToInt(lua_tonumber(lua, 3), integer))
        parameter->Set(integer);
    return 0;
}
} // namespace LSD
