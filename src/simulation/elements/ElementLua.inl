#pragma once

#include "core/LUA/Binding.h"
#include "display/Color.h"
#include "math/SPM/Quat.h"
#include "simulation/elements/Element.h"
#include "simulation/level/Level.h"
#include "sound/SoundEmitter.h"

#include <cmath>

// The functions of an element's Lua table; the table is the first argument of each.
namespace LSD
{
namespace ElementLuaDetail
{
inline void PushVector(lua_State* state, const SPM::V3d& v)
{
    lua_createtable(state, 0, 3);
    lua_pushnumber(state, v.x);
    lua_setfield(state, -2, "x");
    lua_pushnumber(state, v.y);
    lua_setfield(state, -2, "y");
    lua_pushnumber(state, v.z);
    lua_setfield(state, -2, "z");
}

inline float ReadField(lua_State* state, int table, const char* key)
{
    lua_getfield(state, table, key);
    const float value = static_cast<float>(lua_tonumber(state, -1));
    lua_pop(state, 1);
    return value;
}

// A table x, y, z or three numbers from index on; "bad argument" otherwise.
inline SPM::V3d ReadVector(lua_State* state, int index)
{
    if (lua_istable(state, index))
        return SPM::V3d(ReadField(state, index, "x"), ReadField(state, index, "y"), ReadField(state, index, "z"));
    return SPM::V3d(LUA::GetCheckedArgument<float>(state, index), LUA::GetCheckedArgument<float>(state, index + 1),
                    LUA::GetCheckedArgument<float>(state, index + 2));
}

// The rows right, up, at and pos, each a vector.
inline void PushMatrix(lua_State* state, const SPM::Mtx4& matrix)
{
    lua_createtable(state, 0, 4);
    PushVector(state, matrix.rot.right);
    lua_setfield(state, -2, "right");
    PushVector(state, matrix.rot.up);
    lua_setfield(state, -2, "up");
    PushVector(state, matrix.rot.at);
    lua_setfield(state, -2, "at");
    PushVector(state, matrix.pos);
    lua_setfield(state, -2, "pos");
}

inline SPM::V3d ReadRow(lua_State* state, int table, const char* key)
{
    lua_getfield(state, table, key);
    const SPM::V3d row = lua_istable(state, -1) ? ReadVector(state, lua_gettop(state)) : SPM::V3d::GetZero();
    lua_pop(state, 1);
    return row;
}

inline SPM::Mtx4 ReadMatrix(lua_State* state, int index)
{
    luaL_checktype(state, index, LUA_TTABLE);
    return SPM::Mtx4(
        SPM::Mtx3(ReadRow(state, index, "right"), ReadRow(state, index, "up"), ReadRow(state, index, "at")),
        ReadRow(state, index, "pos"));
}

// The element's pitch, yaw and roll in degrees.
template <class Traits> SPM::V3d GetAngles(const Element<Traits>& element)
{
    SPM::V3d angles;
    element.GetMatrix().rot.GetPitchYawRoll(&angles.x, &angles.y, &angles.z);
    return angles;
}
} // namespace ElementLuaDetail

template <class Traits> Element<Traits>* Element<Traits>::FromLuaArgument(lua_State* state, int index)
{
    void* object = GetNativeArgument(state, index);
    return LUA::LiveObjects::Contains(object, LUA::TypeTagOf<Element>()) ? static_cast<Element*>(object) : nullptr;
}

template <class Traits> void Element<Traits>::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    using namespace ElementLuaDetail;
    using Self = Element<Traits>;
    LUA::RegisterObjectFunction<Self>(table, "ForceAngle", [](Self& self, float angle) { self.ForceAngle(angle); });
    LUA::RegisterObjectFunction<Self>(table, "SetName",
                                      [](Self& self, const std::string& name)
                                      {
                                          self.SetName(name);
                                          if (!self.luaObject_.IsNil())
                                              self.luaObject_.SetString("name", self.name_);
                                      });
    LUA::RegisterObjectFunction<Self>(table, "GetName", [](Self& self) { return self.name_; });
    LUA::RegisterObjectFunction<Self>(table, "GetMatrix",
                                      [](Self& self, lua_State* state)
                                      {
                                          PushMatrix(state, self.GetMatrix());
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetMatrix",
                                      [](Self& self, lua_State* state)
                                      {
                                          self.SetMatrix(ReadMatrix(state, 2));
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "GetPos",
                                      [](Self& self, lua_State* state)
                                      {
                                          PushVector(state, self.GetPosition());
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetPos",
                                      [](Self& self, lua_State* state)
                                      {
                                          self.SetPosition(ReadVector(state, 2));
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "GetAngle",
                                      [](Self& self, lua_State* state)
                                      {
                                          PushVector(state, GetAngles(self));
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetAngle",
                                      [](Self& self, lua_State* state)
                                      {
                                          const SPM::V3d angles = ReadVector(state, 2);
                                          SPM::Mtx4 matrix = self.GetMatrix();
                                          matrix.rot.SetPitchYawRoll(angles.x, angles.y, angles.z);
                                          self.transform_.node.SetLocalMatrix(matrix);
                                          self.transform_.SyncAngle();
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetForceAngle",
                                      [](Self& self, lua_State* state)
                                      {
                                          self.SetAngles(ReadVector(state, 2));
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetUpVector",
                                      [](Self& self, lua_State* state)
                                      {
                                          const SPM::V3d up = ReadVector(state, 2);
                                          // No arc is built towards a vertical-less vector: the rotation stays.
                                          if (up.x == 0.0f && up.y == 0.0f)
                                              return 0;
                                          SPM::Quat arc;
                                          arc.SetRotationArc(self.GetMatrix().rot.up, up.GetNormalized());
                                          const SPM::Mtx4 turn(arc.GetMatrix(), SPM::V3d::GetZero());
                                          self.SetMatrix(self.GetMatrix() * turn);
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "GetOrientation",
                                      [](Self& self, lua_State* state)
                                      {
                                          PushVector(state, self.GetMatrix().rot.at);
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetOrientation",
                                      [](Self& self, lua_State* state)
                                      {
                                          const SPM::V3d up = ReadVector(state, 2);
                                          const SPM::V3d at = ReadVector(state, lua_istable(state, 2) ? 3 : 5);
                                          if (up.x == 0.0f && up.y == 0.0f)
                                              return 0;
                                          SPM::Mtx4 matrix = self.GetMatrix();
                                          matrix.rot.SetDirAtAndUp(at, up);
                                          self.SetMatrix(matrix);
                                          return 0;
                                      });
    const auto lookAt = [](Self& self, lua_State* state)
    {
        Self* other = FromLuaArgument(state, 2);
        if (other && other != &self)
            self.TurnTowards(other->GetPosition());
        return 0;
    };
    LUA::RegisterObjectFunction<Self>(table, "SetLookAt", lookAt);
    LUA::RegisterObjectFunction<Self>(table, "LookAt", lookAt);
    LUA::RegisterObjectFunction<Self>(
        table, "GetHotPoint",
        [](Self& self, lua_State* state)
        {
            SPM::Mtx4 matrix;
            if (!self.GetHotPointMatrix(LUA::GetCheckedArgument<std::string>(state, 2), matrix))
                return 0;
            PushVector(state, matrix.pos);
            PushVector(state, matrix.rot.at);
            PushVector(state, matrix.rot.up);
            return 3;
        });
    LUA::RegisterObjectFunction<Self>(
        table, "GetHotPointMatrix",
        [](Self& self, lua_State* state)
        {
            SPM::Mtx4 matrix;
            if (!self.GetHotPointMatrix(LUA::GetCheckedArgument<std::string>(state, 2), matrix))
                return 0;
            PushMatrix(state, matrix);
            return 1;
        });
    LUA::RegisterObjectFunction<Self>(table, "GetHotPointNode",
                                      [](Self& self, lua_State* state)
                                      {
                                          const SYS::Symbol name(LUA::GetCheckedArgument<std::string>(state, 2));
                                          SPM::TNode* node = self.model_ ? self.model_->GetNode(name) : nullptr;
                                          if (!node)
                                              return 0;
                                          lua_pushlightuserdata(state, node);
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "GetBoundingVolume",
                                      [](Self& self, lua_State* state)
                                      {
                                          SPM::V3d low, high;
                                          self.GetPickingVolume().GetBounds(low, high);
                                          PushVector(state, low);
                                          PushVector(state, high);
                                          return 2;
                                      });
    // Agents' task functions; other elements answer nothing or 0.
    LUA::RegisterObjectFunction<Self>(table, "AddAction",
                                      [](Self& self, lua_State* state) { return self.AddAction(state); });
    LUA::RegisterObjectFunction<Self>(table, "GetNbrActions",
                                      [](Self& self, lua_State* state) { return self.GetNbrActions(state); });
    LUA::RegisterObjectFunction<Self>(table, "StopAllTasks",
                                      [](Self& self, lua_State* state) { return self.StopAllTasks(state); });
    LUA::RegisterObjectFunction<Self>(table, "StopCurrentTask",
                                      [](Self& self, lua_State* state) { return self.StopCurrentTask(state); });
    LUA::RegisterObjectFunction<Self>(table, "FollowWithCamera",
                                      [](Self& self, lua_State* state) { return self.FollowWithCamera(state); });
    LUA::RegisterObjectFunction<Self>(table, "TypeName",
                                      [](Self& self)
                                      { return std::string(self.definition_ ? self.definition_->GetTypeName() : ""); });
    LUA::RegisterObjectFunction<Self>(table, "AddTask",
                                      [](Self& self, lua_State* state)
                                      {
                                          Self* target = FromLuaArgument(state, 3);
                                          if (lua_type(state, 2) == LUA_TSTRING && target)
                                              self.AddTaskByName(
                                                  lua_tostring(state, 2), target,
                                                  lua_type(state, 4) == LUA_TSTRING ? lua_tostring(state, 4) : "");
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(
        table, "Distance",
        [](Self& self, lua_State* state)
        {
            Self* other = FromLuaArgument(state, 2);
            if (!other)
                return 0;
            lua_pushnumber(state, std::sqrt(SPM::V3d::SquareDistance(self.GetPosition(), other->GetPosition())));
            return 1;
        });
    LUA::RegisterObjectFunction<Self>(table, "EnableAnimation",
                                      [](Self& self, bool enabled) { self.EnableAnimation(enabled); });
    LUA::RegisterObjectFunction<Self>(table, "SetAnimProgression",
                                      [](Self& self, float ratio)
                                      {
                                          if (self.model_)
                                              self.model_->SetAnimationRatio(ratio);
                                      });
    LUA::RegisterObjectFunction<Self>(table, "Animate",
                                      [](Self& self, float time)
                                      {
                                          if (self.model_ && self.model_->IsValid())
                                              self.model_->UpdateAnimation(
                                                  self.GetAttributeValue(AttributeNames().animSpeed) * time);
                                      });
    LUA::RegisterObjectFunction<Self>(table, "GetAnimDuration",
                                      [](Self& self) { return self.model_ ? self.model_->GetAnimDuration() : 0.0f; });
    LUA::RegisterObjectFunction<Self>(table, "GetAnimTime",
                                      [](Self& self) { return self.model_ ? self.model_->GetAnimTime() : 0.0f; });
    LUA::RegisterObjectFunction<Self>(table, "SuperimposeOn",
                                      [](Self& self, lua_State* state)
                                      {
                                          if (Self* other = FromLuaArgument(state, 2))
                                              self.PlaceOn(*other);
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "Teleport",
                                      [](Self& self, float x, float z)
                                      { self.SetPosition(SPM::V3d(x, self.GetPosition().y, z)); });
    LUA::RegisterObjectFunction<Self>(table, "GetAttributesTable",
                                      [](Self& self, lua_State* state)
                                      {
                                          self.PushAttributesTable(state);
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetAttributesTable",
                                      [](Self& self, lua_State* state)
                                      {
                                          luaL_checktype(state, 2, LUA_TTABLE);
                                          lua_pushnil(state);
                                          while (lua_next(state, 2))
                                          {
                                              if (lua_type(state, -2) == LUA_TSTRING &&
                                                  lua_type(state, -1) == LUA_TNUMBER)
                                                  self.SetAttribute(SYS::Symbol(lua_tostring(state, -2)),
                                                                    static_cast<float>(lua_tonumber(state, -1)));
                                              lua_pop(state, 1);
                                          }
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "ResetDefAttributes", [](Self& self) { self.ResetToDefinition(); });
    LUA::RegisterObjectFunction<Self>(table, "AttachElement",
                                      [](Self& self, lua_State* state)
                                      {
                                          Self* child = FromLuaArgument(state, 2);
                                          const SYS::Symbol hotPoint(lua_type(state, 3) == LUA_TSTRING
                                                                         ? SYS::Symbol(lua_tostring(state, 3))
                                                                         : SYS::Symbol());
                                          if (child)
                                              AttachToElement(*child, self, hotPoint);
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "DetachFromParentElement",
                                      [](Self& self, lua_State* state)
                                      {
                                          self.DetachFromParentElement(lua_toboolean(state, 2) != 0);
                                          return 0;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "IsBoundTo",
                                      [](Self& self, lua_State* state)
                                      {
                                          lua_pushboolean(state, self.boundElement_ &&
                                                                     self.boundElement_ == FromLuaArgument(state, 2));
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "ComputeModel",
                                      [](Self& self, int timeStep)
                                      { self.UpdateModel(static_cast<std::uint32_t>(timeStep)); });
    LUA::RegisterObjectFunction<Self>(table, "GetModel",
                                      [](Self& self, lua_State* state)
                                      {
                                          lua_pushlightuserdata(state, self.model_);
                                          return 1;
                                      });
    LUA::RegisterObjectFunction<Self>(table, "SetRenderColor",
                                      [](Self& self, const std::string& color)
                                      { self.SetRenderColor(DPY::StringToColor(color)); });
    LUA::RegisterObjectFunction<Self>(table, "PlaySound",
                                      [](Self& self, const std::string& source, const std::string& sound)
                                      { self.PlaySoundOn(sound, SYS::Symbol(source)); });
    LUA::RegisterObjectFunction<Self>(
        table, "CreateSoundSource",
        [](Self& self, lua_State* state)
        {
            return SND::SoundEmitter::PushLuaTable(
                state, self.GetSoundSource(SYS::Symbol(LUA::GetCheckedArgument<std::string>(state, 2))));
        });
    LUA::RegisterObjectFunction<Self>(table, "StopAllSounds", [](Self& self) { self.StopAllSounds(); });
    LUA::RegisterObjectFunction<Self>(table, "AddKeywordGroup",
                                      [](Self& self, const std::string& group) { self.AddKeywordGroup(group); });
}
} // namespace LSD
