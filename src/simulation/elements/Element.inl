#pragma once

#include "core/LUA/Binding.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "framework/Application.h"
#include "framework/GameEngine.h"
#include "math/CLN/OBox.h"
#include "math/SPM/Camera.h"
#include "math/SPM/InvSqrt.h"
#include "math/SPM/Scalar.h"
#include "simulation/control/GlobalLua.h"
#include "simulation/elements/AttributeHolder.inl"
#include "simulation/elements/Element.h"
#include "simulation/elements/EltDef.h"
#include "simulation/level/World.h"
#include "simulation/models/AbstractModel.h"
#include "simulation/models/AbstractModelDef.h"
#include "sound/SoundEmitter.h"
#include "sound/SoundEmitterGroup.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace LSD
{
template <class Traits> struct Element<Traits>::Names
{
    SYS::Symbol noPicking{"NoPicking"};
    SYS::Symbol isTransparent{"IsTransparent"};
    SYS::Symbol isStatic{"IsStatic"};
    SYS::Symbol updateModelFromLua{"UpdateModelFromLUA"};
    SYS::Symbol animSpeed{"AnimSpeed"};
    SYS::Symbol animCounterDone{"AnimCounterDone"};
    SYS::Symbol canHaveLod{"CanHaveLOD"};
    SYS::Symbol currentLod{"CurrentLOD"};
    SYS::Symbol currentLodR32{"CurrentLODR32"};
    SYS::Symbol castNoShadow{"CastNoShadow"};
    SYS::Symbol isInvisible{"IsInvisible"};
    SYS::Symbol isHighlighted{"IsHighlighted"};
    SYS::Symbol useOutline{"UseOutline"};
    SYS::Symbol currentSpeed{"CurrentSpeed"};
    SYS::Symbol rotationSpeed{"RotationSpeed"};
};

template <class Traits> const typename Element<Traits>::Names& Element<Traits>::AttributeNames()
{
    static const Names names;
    return names;
}

template <class Traits> Element<Traits>::~Element()
{
    if (watchers_)
    {
        // A watcher may unwatch other elements while told, never this one: take the list first.
        const std::unique_ptr<std::vector<ElementWatcher<Traits>*>> watchers = std::move(watchers_);
        for (ElementWatcher<Traits>* watcher : *watchers)
            watcher->OnElementDestroyed(*this);
    }
    LUA::LiveObjects::Remove(static_cast<Element*>(this));
    ReleaseSoundSources();
    delete model_;
    model_ = nullptr;
    LeaveParentElement();
    ForEachChildElement([](Element& child) { child.parentElement_ = nullptr; });
    transform_.node.DetachAll();
    luaObject_ = LuaPlus::LuaObject();
    LeaveTree();
}

template <class Traits> void Element<Traits>::Watch(ElementWatcher<Traits>& watcher)
{
    if (!watchers_)
        watchers_ = std::make_unique<std::vector<ElementWatcher<Traits>*>>();
    watchers_->push_back(&watcher);
}

template <class Traits> void Element<Traits>::Unwatch(ElementWatcher<Traits>& watcher)
{
    if (!watchers_)
        return;
    const auto found = std::find(watchers_->begin(), watchers_->end(), &watcher);
    if (found != watchers_->end())
        watchers_->erase(found);
}

namespace ElementDetail
{
// What an element without a model volume answers; only elements with a model are asked.
inline const CLN::AABox& EmptyBoundingBox()
{
    static const CLN::AABox box;
    return box;
}
inline const CLN::AABox& EmptyPickingBox()
{
    static const CLN::AABox box;
    return box;
}
} // namespace ElementDetail

template <class Traits> const CLN::Volume_ABC& Element<Traits>::GetBoundingVolume() const
{
    const CLN::Volume_ABC* volume = model_ ? model_->GetBoundingVolume() : nullptr;
    return volume ? *volume : ElementDetail::EmptyBoundingBox();
}

template <class Traits> const CLN::Volume_ABC& Element<Traits>::GetPickingVolume() const
{
    const CLN::Volume_ABC* volume = model_ ? model_->GetPickingVolume() : nullptr;
    return volume ? *volume : ElementDetail::EmptyPickingBox();
}

template <class Traits> bool Element<Traits>::IsPickable() const
{
    return !this->HasNonZeroAttribute(AttributeNames().noPicking);
}

template <class Traits> bool Element<Traits>::IsTransparent() const
{
    return AbstractTreeElement::IsTransparent() || this->HasNonZeroAttribute(AttributeNames().isTransparent);
}

template <class Traits> bool Element<Traits>::CastsShadow() const
{
    return model_ && model_->GetMDLModel();
}

template <class Traits> float Element<Traits>::GetViewDistance(SPM::Camera& camera) const
{
    const float square = SPM::V3d::SquareDistance(GetPosition(), camera.Node.GetWorldMatrix().pos);
    // InvSqrt(0) is infinite: the camera's own place is at distance 0, not NaN.
    return square > 0.0f ? square * SPM::InvSqrt(square) : 0.0f;
}

template <class Traits> void Element<Traits>::Update()
{
    const Names& names = AttributeNames();
    if (!this->HasNonZeroAttribute(names.isStatic))
    {
        CallCompute();
        if (!this->HasNonZeroAttribute(names.updateModelFromLua))
            UpdateModel(level_ ? level_->timeStep : 0);
        return;
    }
    if (!model_)
        return;
    UpdateLOD();
    if (keywordsComputed_)
        return;
    UpdateKeywords();
    if (model_->ApplyKeywords(*this))
        UpdateTreePosition();
}

template <class Traits> void Element<Traits>::CallCompute()
{
    if (luaObject_.IsNil())
        return;
    lua_State* state = luaObject_.GetCState();
    luaObject_.Push(state);
    lua_pushstring(state, "Compute");
    lua_rawget(state, -2);
    if (!lua_isfunction(state, -1))
    {
        lua_pop(state, 2);
        return;
    }
    lua_insert(state, -2);
    if (lua_pcall(state, 1, 0, 0) != 0)
    {
        const char* error = lua_tostring(state, -1);
        SYS::Report(SYS::Error, 0, "Lua: %s", error ? error : "");
        lua_pop(state, 1);
    }
}

template <class Traits> void Element<Traits>::Initialize(EltDef_ABC<Traits>& definition, Level<Traits>& level)
{
    definition_ = &definition;
    level_ = &level;
    this->SetParent(&definition);
    if (AbstractModelDef<Traits>* modelDef = definition.GetModelDef())
        model_ = modelDef->CreateModel();
    AttachModel();
    navigationTriangle_ = level.FindNavigationTriangle(GetPosition());
    OnInitialized(level);
}

template <class Traits> void Element<Traits>::AttachModel()
{
    if (model_)
        model_->AttachTo(&transform_);
}

template <class Traits> void Element<Traits>::Load(const xercesc::DOMElement* entry, Level<Traits>& /*level*/)
{
    if (const xercesc::DOMElement* mtx = XML::FindChildElement(entry, "mtx"))
    {
        SPM::Mtx4 matrix = SPM::Mtx4::GetIdentity();
        SPM::Mtx4::ReadXml(matrix, mtx);
        matrix.rot.right.Normalize();
        matrix.rot.up.Normalize();
        matrix.rot.at.Normalize();
        SetMatrix(matrix);
    }
    else
    {
        SPM::V3d position = SPM::V3d::GetZero();
        SPM::V3d angles = SPM::V3d::GetZero();
        SPM::V3d::ReadXml(position, XML::FindChildElement(entry, "pos"));
        SPM::V3d::ReadXml(angles, XML::FindChildElement(entry, "angle"));
        SetAngles(angles);
        SetPosition(position);
    }
    AttachModel();
    std::string name;
    if (XML::GetAttribute(entry, "name", name))
        SetName(name);
    ReadAttributesXml(*this, entry);
    if (level_)
        navigationTriangle_ = level_->FindNavigationTriangle(GetPosition());
    keywordGroups_.clear();
}

template <class Traits> void Element<Traits>::SetMatrix(const SPM::Mtx4& matrix)
{
    transform_.node.SetLocalMatrix(matrix);
    UpdateTreePosition();
    MoveSoundSources();
}

template <class Traits> void Element<Traits>::SetPosition(const SPM::V3d& position)
{
    static const SYS::Symbol stickToGround("StickToGround");
    SPM::V3d placed = position;
    if (navigationTriangle_ != -1 && level_ && this->HasNonZeroAttribute(stickToGround))
        navigationTriangle_ = level_->LocateTriangle(level_->agentMesh, placed, navigationTriangle_);
    transform_.SetPosition(placed);
    UpdateTreePosition();
    MoveSoundSources();
}

template <class Traits> void Element<Traits>::SetAngles(const SPM::V3d& pitchYawRoll)
{
    transform_.angle = pitchYawRoll.y;
    transform_.SetAngles(pitchYawRoll);
}

template <class Traits> void Element<Traits>::SetAngle(float yaw)
{
    float pitch = 0.0f, roll = 0.0f;
    GetMatrix().rot.GetPitchYawRoll(&pitch, nullptr, &roll);
    SPM::Mtx4 matrix = GetMatrix();
    matrix.rot.SetPitchYawRoll(pitch, yaw, roll);
    transform_.node.SetLocalMatrix(matrix);
    transform_.SyncAngle();
}

template <class Traits> void Element<Traits>::SetStoredAngle(float yaw)
{
    transform_.angle = yaw;
    transform_.SyncAngle();
}

template <class Traits> void Element<Traits>::ForceAngle(float yaw)
{
    const float normalized = SPM::NormalizeAngle(yaw);
    float pitch = 0.0f, roll = 0.0f;
    GetMatrix().rot.GetPitchYawRoll(&pitch, nullptr, &roll);
    SetAngles(SPM::V3d(pitch, normalized, roll));
}

template <class Traits> void Element<Traits>::TurnTowards(const SPM::V3d& point)
{
    const SPM::V3d& position = GetPosition();
    const float dz = point.z - position.z;
    const float dx = point.x - position.x;
    if (std::fabs(dz) <= 1e-9f)
        return;
    SetStoredAngle(SPM::RadiansToDegrees(std::atan2(dx, dz)));
}

template <class Traits> void Element<Traits>::PlaceOn(Element& other)
{
    SetPosition(other.GetPosition());
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    other.GetMatrix().rot.GetPitchYawRoll(&pitch, &yaw, &roll);
    SetAngles(SPM::V3d(pitch, yaw, roll));
}

template <class Traits> float Element<Traits>::GetCurrentSpeed() const
{
    return this->GetAttributeValue(AttributeNames().currentSpeed);
}

template <class Traits> float Element<Traits>::GetRotationSpeed() const
{
    return this->GetAttributeValue(AttributeNames().rotationSpeed);
}

template <class Traits> float Element<Traits>::GetRadius() const
{
    if (!model_)
        return 0.0f;
    const CLN::Volume_ABC* volume = model_->GetBoundingVolume();
    SPM::V3d halfSize;
    if (const auto* box = dynamic_cast<const CLN::AABox*>(volume))
        halfSize = box->HalfSize;
    else if (const auto* oriented = dynamic_cast<const CLN::OBox*>(volume))
        halfSize = oriented->HalfSize;
    else
        return 0.0f;
    return 2.0f * std::max(halfSize.x, halfSize.z);
}

template <class Traits> void Element<Traits>::ApplyLevelOfDetail(float value)
{
    const Names& names = AttributeNames();
    this->SetAttribute(names.currentLodR32, value);
    const float current = this->GetAttributeValue(names.currentLod);
    if (current != std::floor(value) && current != std::ceil(value))
        this->SetAttribute(names.currentLod, std::ceil(value));
}

template <class Traits> void Element<Traits>::UpdateLOD()
{
    if (!levelOfDetail || !this->HasNonZeroAttribute(AttributeNames().canHaveLod))
        return;
    const CLN::Sphere& sphere = GetPickingVolume().GetBoundingSphere();
    ApplyLevelOfDetail(levelOfDetail->GetLevelOfDetail(sphere.Center, sphere.Radius));
}

template <class Traits> void Element<Traits>::RegisterIfStatic()
{
    if (this->HasNonZeroAttribute(AttributeNames().isStatic))
        UpdateModel(level_ ? level_->timeStep : 0);
}

template <class Traits> void Element<Traits>::UpdateTreePosition()
{
    if (WLD::Detail::TreeCell* cell = GetTreeCell())
        cell->tree->InsertFrom(cell->tree->Relocate(*this), *this);
}

template <class Traits> void Element<Traits>::SetModified()
{
    keywordsChanged_ = true;
    keywordsComputed_ = false;
}

template <class Traits> void Element<Traits>::UpdateKeywords()
{
    if (keywordsComputed_)
        return;
    const KeywordDefinitions* definitions = KeywordDefinitions::Current();
    LuaPlus::LuaState* lua = GlobalLuaState();
    if (definitions && lua)
        CollectKeywords(*definitions, *this, keywordGroups_, keywords_, *lua);
    else
        keywords_.clear();
    keywordsComputed_ = true;
}

template <class Traits> void Element<Traits>::AddKeywordGroup(const std::string& group)
{
    keywordGroups_.insert(group);
    keywordsComputed_ = false;
    UpdateKeywords();
}

template <class Traits> void Element<Traits>::OnAnimEvent()
{
    const SYS::Symbol counter = AttributeNames().animCounterDone;
    this->SetAttribute(counter, this->GetAttributeValue(counter) + 1.0f);
}

template <class Traits> void Element<Traits>::AnimateModel(std::uint32_t timeStep)
{
    UpdateLOD();
    UpdateKeywords();
    const bool changed = model_->ApplyKeywords(*this);
    if (animationEnabled_)
    {
        const float scaled = this->GetAttributeValue(AttributeNames().animSpeed) * static_cast<float>(timeStep);
        // Truncated; a negative or NaN product is no time at all.
        const std::uint32_t elapsed = scaled > 0.0f ? static_cast<std::uint32_t>(scaled) : 0u;
        model_->AdvanceAnimation(*this, *this, *this, elapsed);
    }
    if (changed)
        UpdateTreePosition();
}

template <class Traits> void Element<Traits>::UpdateModel(std::uint32_t timeStep)
{
    if (!model_)
        return;
    AnimateModel(timeStep);
    if (model_->IsValid())
    {
        keywordsChanged_ = false;
        if (!GetTreeCell())
            if (auto* world = World<Traits>::Current)
                if (WLD::Detail::SpatialBinaryTree* tree = world->GetTree())
                    tree->Insert(*this);
    }
}

template <class Traits> void Element<Traits>::RefreshModel()
{
    SetModified();
    UpdateKeywords();
    if (model_)
        AnimateModel(0);
    SetAngle(transform_.GetMatrixYaw());
    if (model_ && model_->IsValid())
        AttachModel();
    keywordsChanged_ = false;
}

template <class Traits> void Element<Traits>::DrawIfVisible(bool withOutline)
{
    if (!model_)
        return;
    GAF::GameEngine* engine = GAF::Application.engine;
    if (engine && engine->InShadowPass() && CastsNoShadow())
        return;
    if (!this->HasNonZeroAttribute(AttributeNames().isInvisible))
        RenderModel(withOutline);
}

template <class Traits> void Element<Traits>::RenderModel(bool /*withOutline*/)
{
    model_->RenderWithColor(renderColor_);
    const Names& names = AttributeNames();
    auto* world = World<Traits>::Current;
    if (world && highlightEnabled && this->HasNonZeroAttribute(names.isHighlighted) &&
        !this->HasNonZeroAttribute(names.useOutline))
        model_->RenderHighlight(world->highlightColor);
}
} // namespace LSD

namespace LSD
{
template <class Traits> void Element<Traits>::RegisterInTable(const LuaPlus::LuaObject& table)
{
    if (luaObject_.IsNil())
        luaObject_ = CreateLuaObject(table);
    else
        table.SetObject(name_.c_str(), luaObject_);
}

namespace ElementDetail
{
// Unnamed elements are numbered for the whole process.
inline std::uint64_t anonymousCount = 0;
} // namespace ElementDetail

template <class Traits> LuaPlus::LuaObject Element<Traits>::CreateLuaObject(const LuaPlus::LuaObject& parent)
{
    if (name_.empty())
        name_ = "anonymous_" + std::to_string(ElementDetail::anonymousCount++);
    LuaPlus::LuaObject table = parent.CreateTable(name_.c_str());
    LUA::PublishObject<Element>(table, this);
    table.SetString("name", name_);
    if (definition_ && definition_->GetLuaObject().GetState() == parent.GetState())
        table.SetObject("def", definition_->GetLuaObject());
    RegisterLuaMethods(table);
    inventory_.RegisterLuaMethods(table.CreateTable("Inventory"));
    LuaPlus::LuaObject metaTable;
    metaTable.AssignNewTable(parent.GetState());
    LUA::RegisterMethod<Element>(metaTable, "__index", &Element::LuaIndex);
    LUA::RegisterMethod<Element>(metaTable, "__newindex", &Element::LuaNewIndex);
    table.SetMetaTable(metaTable);
    return table;
}

template <class Traits> float Element<Traits>::LuaIndex(const std::string& key)
{
    return this->GetAttributeValue(SYS::Symbol(key));
}

template <class Traits> int Element<Traits>::LuaNewIndex(lua_State* state)
{
    if (lua_type(state, 3) == LUA_TNUMBER)
    {
        this->SetAttribute(SYS::Symbol(LUA::GetStringArgument(2, state)), static_cast<float>(lua_tonumber(state, 3)));
        return 0;
    }
    lua_settop(state, 3);
    lua_rawset(state, 1);
    return 0;
}

template <class Traits> void Element<Traits>::AddToLevelListsWithChildren(Level<Traits>& level)
{
    AddToLevelLists(level);
    ForEachChildElement([&level](Element& child) { child.AddToLevelListsWithChildren(level); });
}

template <class Traits> bool Element<Traits>::AttachToElement(Element& child, Element& target, SYS::Symbol hotPoint)
{
    if (hotPoint != SYS::Symbol())
    {
        SPM::TNode* node = target.model_ && target.model_->IsValid() ? target.model_->GetNode(hotPoint) : nullptr;
        if (!node)
            return false;
        child.transform_.node.SetParent(node);
    }
    else
        target.transform_.AddChild(child.transform_.node);
    child.transform_.node.SetLocalMatrix(SPM::Mtx4::GetIdentity());
    child.LeaveParentElement();
    child.parentElement_ = &target;
    if (!target.children_)
        target.children_ = std::make_unique<std::vector<Element*>>();
    target.children_->push_back(&child);
    return true;
}

template <class Traits> void Element<Traits>::DetachFromParentElement(bool keepPlacement)
{
    SPM::TNode& node = transform_.node;
    if (keepPlacement)
        node.SetLocalMatrix(SPM::Mtx4(node.GetWorldMatrix()));
    if (SPM::TNode* parent = node.GetParent())
        parent->RemoveChild(&node);
    LeaveParentElement();
}

template <class Traits> void Element<Traits>::LeaveParentElement()
{
    if (!parentElement_)
        return;
    std::vector<Element*>& siblings = *parentElement_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parentElement_ = nullptr;
}
} // namespace LSD

namespace LSD
{
template <class Traits> int Element<Traits>::AddAction(lua_State* state)
{
    lua_pushnil(state);
    return 1;
}

template <class Traits> int Element<Traits>::GetNbrActions(lua_State* state)
{
    lua_pushnumber(state, 0);
    return 1;
}

namespace ElementDetail
{
struct MovementNames
{
    SYS::Symbol walking{"IsWalking"};
    SYS::Symbol forward{"IsWalkingForward"};
    SYS::Symbol backward{"IsWalkingBackward"};
    SYS::Symbol right{"IsRotatingRight"};
    SYS::Symbol left{"IsRotatingLeft"};
};
inline const MovementNames& Movement()
{
    static const MovementNames names;
    return names;
}
} // namespace ElementDetail

template <class Traits> void Element<Traits>::SetWalkingForward()
{
    this->SetAttribute(ElementDetail::Movement().forward, 1.0f);
    this->AddToAttribute(ElementDetail::Movement().walking, 1.0f);
}

template <class Traits> void Element<Traits>::SetWalkingBackward()
{
    this->SetAttribute(ElementDetail::Movement().backward, 1.0f);
    this->AddToAttribute(ElementDetail::Movement().walking, 1.0f);
}

template <class Traits> void Element<Traits>::SetRotatingRight()
{
    this->SetAttribute(ElementDetail::Movement().right, 1.0f);
    this->AddToAttribute(ElementDetail::Movement().walking, 1.0f);
}

template <class Traits> void Element<Traits>::SetRotatingLeft()
{
    this->SetAttribute(ElementDetail::Movement().left, 1.0f);
    this->AddToAttribute(ElementDetail::Movement().walking, 1.0f);
}

template <class Traits> void Element<Traits>::ClearMovementFlags()
{
    const ElementDetail::MovementNames& names = ElementDetail::Movement();
    for (const SYS::Symbol& flag : {names.forward, names.backward, names.right, names.left, names.walking})
        this->SetAttribute(flag, 0.0f);
}

template <class Traits> bool Element<Traits>::GetHotPointMatrix(const std::string& name, SPM::Mtx4& matrix)
{
    if (!model_ || !model_->IsValid())
        return false;
    SPM::TNode* node = model_->GetNode(SYS::Symbol(name));
    if (!node)
        return false;
    matrix = node->GetWorldMatrix();
    return true;
}

template <class Traits> bool Element<Traits>::CastsNoShadow() const
{
    return this->HasNonZeroAttribute(AttributeNames().castNoShadow);
}

template <class Traits> SND::SoundEmitter* Element<Traits>::GetSoundSource(SYS::Symbol name)
{
    const auto found = soundSources_.find(name);
    if (found != soundSources_.end())
        return found->second;
    SND::SoundManager* manager = SND::SoundManager::InstancePointer();
    if (!manager)
        return nullptr;
    SND::SoundEmitterGroup* group = manager->GetEmitterManager().GetOrCreateGroup("3DElementsSource");
    SND::SoundEmitter* emitter = group->GetEmitter(true);
    if (!emitter)
        return nullptr;
    emitter->Reserve();
    soundSources_[name] = emitter;
    MoveSoundSources();
    if (!luaObject_.IsNil())
    {
        lua_State* state = luaObject_.GetCState();
        LuaPlus::LuaObject sources = luaObject_.GetByName("SoundSources");
        if (!sources.IsTable())
            sources = luaObject_.CreateTable("SoundSources");
        SND::SoundEmitter::PushLuaTable(state, emitter);
        const LuaPlus::LuaObject emitterTable(luaObject_.GetState(), -1);
        lua_pop(state, 1);
        sources.SetObject(name.GetString().c_str(), emitterTable);
    }
    if (group->IsEnabled() && emitter->HasValidSource())
        emitter->Stop();
    emitter->SetVolume(1.0f);
    emitter->SetPitch(1.0f);
    return emitter;
}

template <class Traits> void Element<Traits>::PlaySoundOn(const std::string& sound, SYS::Symbol source)
{
    if (SND::SoundEmitter* emitter = GetSoundSource(source))
        emitter->PlaySound(sound);
}

template <class Traits> void Element<Traits>::StopAllSounds()
{
    for (const auto& [name, emitter] : soundSources_)
        if (emitter->IsPlayable() && emitter->IsPlaying())
            emitter->Stop();
}

template <class Traits> void Element<Traits>::MoveSoundSources()
{
    const SPM::V3d& position = GetPosition();
    for (const auto& [name, emitter] : soundSources_)
        if (emitter->HasValidSource())
            alSource3f(emitter->GetSource(), AL_POSITION, position.x, position.y, position.z);
}

template <class Traits> void Element<Traits>::ReleaseSoundSources()
{
    StopAllSounds();
    for (const auto& [name, emitter] : soundSources_)
        emitter->free = true;
    soundSources_.clear();
}
} // namespace LSD

#include "simulation/elements/ElementLua.inl"
#include "simulation/elements/ElementMovement.inl"
#include "simulation/elements/Inventory.inl"
