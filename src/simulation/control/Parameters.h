#pragma once

#include "core/SYS/Singleton.h"

#include <cstdint>
#include <lua.hpp>
#include <string>
#include <variant>

namespace LuaPlus
{
class LuaState;
}

namespace LSD
{
// One named switch or number; its type never changes after construction.
class Parameter
{
public:
    explicit Parameter(bool value) : value_(value) {}
    explicit Parameter(float value) : value_(value) {}
    explicit Parameter(int32_t value) : value_(value) {}

    // A bool as it stands; a float or an int is true when it is not zero.
    bool IsTrue() const;
    bool IsBool() const { return std::holds_alternative<bool>(value_); }
    bool IsFloat() const { return std::holds_alternative<float>(value_); }
    bool IsInt() const { return std::holds_alternative<int32_t>(value_); }
    // The value of the parameter's own type; code writes only that type.
    bool GetBool() const { return std::get<bool>(value_); }
    float GetFloat() const { return std::get<float>(value_); }
    int32_t GetInt() const { return std::get<int32_t>(value_); }
    void Set(bool value) { std::get<bool>(value_) = value; }
    void Set(float value) { std::get<float>(value_) = value; }
    void Set(int32_t value) { std::get<int32_t>(value_) = value; }

private:
    std::variant<bool, float, int32_t> value_;
};

// The simulation's run-time switches and numbers: debug displays, picking, shadows, cells and
// navigation meshes, the game speed and the frame-statistics windows. Code reads the members;
// scripts read and write them by name through the global table "parameters".
class Parameters : public SYS::Singleton<Parameters>
{
public:
    Parameters() = default;
    ~Parameters() override;

    // The global table "parameters" of the state: reading a parameter's name gives its value
    // (nil for any other key), writing one converts the value to the parameter's type or
    // leaves it unchanged; nothing is ever stored in the table itself.
    void RegisterLuaTable(LuaPlus::LuaState& state);
    // The parameter of that name, null when there is none.
    Parameter* Find(const std::string& name);

    Parameter displayFPS{false};
    Parameter displayProfiler{false};
    Parameter renderCells{false};
    Parameter renderPaths{false};
    Parameter displayLightDirection{false};
    Parameter renderShadows{true};
    Parameter displayAttributes{false};
    Parameter inverseCulling{false};
    Parameter fastMode{false};
    Parameter displayMouseInfo{false};
    Parameter clipMouse{false};
    Parameter isAnimEngineDisabled{false};
    Parameter displayAnimList{false};
    Parameter displayBoundingVolume{false};
    Parameter renderNavigation{false};
    Parameter renderPicking{false};
    Parameter enablePicking{true};
    Parameter renderSpatialBinaryTree{false};
    Parameter renderInterface{true};
    Parameter useCells{true};
    Parameter useNavigationMesh{true};
    Parameter gameSpeed{1.0f};
    Parameter nbrFramesMaxTime{int32_t(200)};
    Parameter nbrFramesAvgTime{int32_t(50)};
    // A script the level engine runs as a demo when it is not empty.
    std::string scriptName;

private:
    // Lua "__index" (table, key) and "__newindex" (table, key, value).
    int Index(lua_State* lua);
    int NewIndex(lua_State* lua);
};
} // namespace LSD
