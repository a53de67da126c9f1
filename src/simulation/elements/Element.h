#pragma once

#include "math/CLN/AABox.h"
#include "simulation/animation/Keywords.h"
#include "simulation/elements/AttributeHolder.h"
#include "simulation/elements/ElementWatcher.h"
#include "simulation/elements/Inventory.h"
#include "simulation/elements/Transform.h"
#include "world/AbstractTreeElement.h"
#include "world/WLD2Traits.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace SND
{
class SoundEmitter;
}

namespace LSD
{
template <class Traits> class AbstractModel;
template <class Traits> class EltDef_ABC;
template <class Traits> class Level;
template <class Traits> class Element;
template <class Traits> class Cell;

// An element's animation keywords, recomputed from its attributes when they changed.
class KeywordSetHolder
{
public:
    virtual void UpdateKeywords() = 0;
    virtual const KeywordSet& GetKeywords() const = 0;
    virtual bool AreKeywordsUpToDate() const = 0;

protected:
    ~KeywordSetHolder() = default;
};

// Told each time a model's clip finishes.
class AnimEventListener
{
public:
    virtual void OnAnimEvent() = 0;

protected:
    ~AnimEventListener() = default;
};

// What holds a model and places it.
template <class Traits> class ModelHolder
{
public:
    virtual AbstractModel<Traits>* GetModel() const = 0;
    virtual void SetPosition(const SPM::V3d& position) = 0;
    // Pitch, yaw and roll in degrees.
    virtual void SetAngles(const SPM::V3d& pitchYawRoll) = 0;

protected:
    ~ModelHolder() = default;
};

// Where an element's level of detail comes from: the camera's, for a sphere.
class LevelOfDetailSource
{
public:
    virtual float GetLevelOfDetail(const SPM::V3d& center, float radius) const = 0;

protected:
    ~LevelOfDetailSource() = default;
};

// Every name an element gets: "-" becomes "_" and the Latin-1 c cedilla (0xE7) "c".
std::string NormalizeElementName(std::string name);

// The base of everything that stands in a level: a node of the world's spatial tree, an
// attribute holder whose parent is its definition, a keyword holder, an animation listener and
// the holder of its model. It allocates nothing until used: a level holds up to 300,000 cells,
// each an element.
template <class Traits>
class Element : public WLD::Detail::AbstractTreeElement<WLD::WLD2Traits>,
                public AttributeHolder<Traits>,
                public KeywordSetHolder,
                public AnimEventListener,
                public ModelHolder<Traits>
{
public:
    using LuaPublishedClass = Element;

    Element() = default;
    // Tells its watchers, then frees the model and leaves its node's hierarchy and the tree.
    ~Element() override;

    // The world tree's operations.
    // The model's volume; a shared empty box when the model has none.
    const CLN::Volume_ABC& GetBoundingVolume() const override;
    void Render() override { DrawIfVisible(false); }
    bool IsPickable() const override;
    bool IsTransparent() const override;
    bool CastsShadow() const override;
    // From the camera's world position to the element's position; 0 at the camera.
    float GetViewDistance(SPM::Camera& camera) const override;

    // Once per frame: a non-static element runs its Lua "Compute" and refreshes its model, a
    // static one only computes its keywords once.
    virtual void Update();
    // The definition becomes its definition and attribute parent; the model made from the
    // definition's model definition hangs under its node.
    virtual void Initialize(EltDef_ABC<Traits>& definition, Level<Traits>& level);
    virtual void ResetState() {}
    // A level file's entry: "mtx", else "pos" and "angle"; "name"; "attributes".
    virtual void Load(const xercesc::DOMElement* entry, Level<Traits>& level);
    EltDef_ABC<Traits>* GetDef() const { return definition_; }
    // The model's picking volume; a shared empty box when the model has none.
    const CLN::Volume_ABC& GetPickingVolume() const;
    // The node's local matrix, the tree place and the sound emitters follow.
    virtual void SetMatrix(const SPM::Mtx4& matrix);
    // Pitch and roll kept, the yaw replaced.
    virtual void SetAngle(float yaw);
    virtual void RefreshModel();
    // Twice the larger horizontal half-extent of a box volume; 0 otherwise.
    virtual float GetRadius() const;
    virtual std::uint32_t GetColor() const { return 0xFF000000u; }
    // Only while "CanHaveLOD" and a source exists: the source's level of detail for the picking
    // volume's sphere, through ApplyLevelOfDetail.
    virtual void UpdateLOD();
    virtual void SetMoving(bool /*moving*/) {}
    // The level's cell under the element, null off the grid or without a level; a cell is its own.
    virtual Cell<Traits>* GetCell();
    // Moves by the current speed over speed milliseconds, in the direction turned by angle from
    // the yaw, sliding along what blocks it.
    virtual void MoveWithRelativeAngle(float angle, float speed);
    virtual void MoveForward(float speed) { MoveWithRelativeAngle(0.0f, speed); }
    virtual void MoveBackward(float speed) { MoveWithRelativeAngle(180.0f, speed); }
    // Stands on the cell, and the cells of its "OccupationRadius" square count it; nothing for a
    // passable element ("CanPassThrough").
    virtual void Occupy(Cell<Traits>* cell);
    virtual bool CanMoveTo(const SPM::V3d& /*target*/) const { return true; }
    virtual void OnRelativeMove(float /*angle*/, float /*speed*/, const SPM::V3d& /*target*/) {}
    virtual bool Contains(const Element* element) const { return element == this; }
    virtual void PlaceOn(Element& other);
    virtual float GetCurrentSpeed() const;
    virtual float GetRotationSpeed() const;
    virtual void Translate(const SPM::V3d& delta) { SetPosition(GetPosition() + delta); }
    // Faces the point: the stored yaw only; nothing when it lies straight beside (same z).
    virtual void TurnTowards(const SPM::V3d& point);
    virtual void SetStoredAngle(float yaw);
    virtual bool IsAgent() const { return false; }
    virtual bool IsObject() const { return false; }
    virtual void ReserveCell() {}
    virtual void ReleaseCell() {}
    // A static element refreshes its model once with the level's time step.
    virtual void RegisterIfStatic();
    // The definition this element's class finds under a name.
    virtual EltDef_ABC<Traits>* FindDefinition(const std::string& name) = 0;
    // The level's list of this element's kind.
    virtual void AddToLevelLists(Level<Traits>& /*level*/) {}
    virtual bool HasPhysic() const { return false; }
    virtual void OnInitialized(Level<Traits>& /*level*/) {}
    virtual void RenderModel(bool withOutline);
    virtual void MoveTo(Element* /*target*/) {}
    // Relocates the element when it is in the world tree.
    virtual void UpdateTreePosition();
    // The Lua task functions of agents; other elements answer nil or 0.
    virtual int AddAction(lua_State* state);
    virtual int GetNbrActions(lua_State* state);
    virtual int StopAllTasks(lua_State* /*state*/) { return 0; }
    virtual int StopCurrentTask(lua_State* /*state*/) { return 0; }
    virtual int FollowWithCamera(lua_State* /*state*/) { return 0; }
    virtual void AddTaskByName(const std::string& /*task*/, Element* /*target*/, const std::string& /*label*/) {}
    // Agents record the agent acting on them; other elements ignore it.
    virtual void SetActingAgent(Element* /*agent*/) {}
    virtual void SetMustStop(bool /*mustStop*/) {}
    // A new table under the element's name in parent ("anonymous_" and a counter when it has
    // none): "__object", "name", "def", the methods, and a metatable reading and writing
    // attributes.
    virtual LuaPlus::LuaObject CreateLuaObject(const LuaPlus::LuaObject& parent);
    virtual void RegisterLuaMethods(const LuaPlus::LuaObject& table);

    // Attribute holder: an attribute changed, so the keywords are out of date.
    void SetModified() override;
    // Keyword holder.
    void UpdateKeywords() override;
    const KeywordSet& GetKeywords() const override { return keywords_; }
    bool AreKeywordsUpToDate() const override { return keywordsComputed_; }
    bool HaveKeywordsChanged() const { return keywordsChanged_; }
    // Animation listener: "AnimCounterDone" counts finished clips.
    void OnAnimEvent() override;
    // Model holder.
    AbstractModel<Traits>* GetModel() const override { return model_; }
    void SetPosition(const SPM::V3d& position) override;
    void SetAngles(const SPM::V3d& pitchYawRoll) override;

    // The yaw brought into [0, 360), pitch and roll kept; the stored yaw takes it.
    // Towards the target on the ground as far as the cells let it (its height 0, or the mesh's
    // for "StickToGround"): true when it may stand at the target. With slide a refused move goes
    // on once along the grid line that stopped it.
    bool MoveAlongLine(const SPM::V3d& target, bool slide);
    // With "StickToGround" and a triangle: onto the level's agent mesh, at its height.
    void PlaceOnMesh();
    // The 8-way move: facing the octant's direction (octant x 45 degrees), forward by step
    // milliseconds; else a turn towards it of at most maxTurn degrees. Without a rotation speed the
    // move goes at once in that direction.
    void MoveOctant(int octant, float step, float maxTurn);

    void ForceAngle(float yaw);
    void TurnBy(float degrees) { ForceAngle(transform_.GetMatrixYaw() + degrees); }
    // Level of detail, keywords and the model's animation by the step in milliseconds; the
    // element enters the world tree once its model is valid.
    void UpdateModel(std::uint32_t timeStep);
    void AnimateModel(std::uint32_t timeStep);
    // Nothing without a model, for a shadow caster that casts none, or while "IsInvisible".
    void DrawIfVisible(bool withOutline);
    // "CurrentLODR32" takes the value; "CurrentLOD" its ceiling once it is neither its floor nor
    // its ceiling.
    void ApplyLevelOfDetail(float value);
    // The table's "Compute" called with the table; a Lua error is reported.
    void CallCompute();
    void AddKeywordGroup(const std::string& group);
    void ClearKeywordGroups() { keywordGroups_.clear(); }
    const std::set<std::string>& GetKeywordGroups() const { return keywordGroups_; }
    void EnableAnimation(bool enabled) { animationEnabled_ = enabled; }
    bool IsAnimationEnabled() const { return animationEnabled_; }

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = NormalizeElementName(name); }
    const LuaPlus::LuaObject& GetLuaObject() const { return luaObject_; }
    Level<Traits>* GetLevel() const { return level_; }
    Transform& GetTransform() { return transform_; }
    const SPM::Mtx4& GetMatrix() const { return transform_.node.GetLocalMatrix(); }
    const SPM::V3d& GetPosition() const { return transform_.node.GetLocalMatrix().pos; }
    float GetStoredAngle() const { return transform_.angle; }
    std::int32_t GetNavigationTriangle() const { return navigationTriangle_; }
    void SetNavigationTriangle(std::int32_t triangle) { navigationTriangle_ = triangle; }
    Element* GetBoundElement() const { return boundElement_; }
    void SetBoundElement(Element* target) { boundElement_ = target; }
    std::uint32_t GetRenderColor() const { return renderColor_; }
    void SetRenderColor(std::uint32_t color) { renderColor_ = color; }

    // Its table stored in table under its name, made first when it has none.
    void RegisterInTable(const LuaPlus::LuaObject& table);
    // The element's and, depth first, its child elements' AddToLevelLists.
    void AddToLevelListsWithChildren(Level<Traits>& level);
    void SetLevel(Level<Traits>* level) { level_ = level; }

    // The child's node under the target's hot point node (false when the target has no valid
    // model with that node), or under the target's transform for the symbol 0; its local matrix
    // becomes the identity and the target its parent element.
    static bool AttachToElement(Element& child, Element& target, SYS::Symbol hotPoint);
    // Out of its parent's node; keepPlacement keeps its world matrix as its local one.
    void DetachFromParentElement(bool keepPlacement);
    Element* GetParentElement() const { return parentElement_; }
    template <class Visit> void ForEachChildElement(Visit&& visit)
    {
        if (children_)
            for (Element* child : std::vector<Element*>(*children_))
                visit(*child);
    }

    // The movement flags keyword conditions test: each move of the frame counts in "IsWalking".
    void SetWalkingForward();
    void SetWalkingBackward();
    void SetRotatingRight();
    void SetRotatingLeft();
    void ClearMovementFlags();
    // The yaw turned by the degrees, through ForceAngle.
    void RotateBy(float degrees) { TurnBy(degrees); }
    // The world matrix of the valid model's node of that name; false without one.
    bool GetHotPointMatrix(const std::string& name, SPM::Mtx4& matrix);
    // "CastNoShadow" exists and is not 0.
    bool CastsNoShadow() const;

    // The element's sound source of that name, else one reserved from the group
    // "3DElementsSource" at the element's position (null when the group gives none), stopped,
    // at volume and pitch 1.
    SND::SoundEmitter* GetSoundSource(SYS::Symbol name);
    // The named sound (the default one when unknown) played from the start on the source.
    void PlaySoundOn(const std::string& sound, SYS::Symbol source);
    // Each source that plays in an enabled group stops.
    void StopAllSounds();
    const std::map<SYS::Symbol, SND::SoundEmitter*>& GetSoundSources() const { return soundSources_; }

    Inventory<Traits>& GetInventory() { return inventory_; }
    // The live element of the table at the argument, else null (nil, a foreign or dead table).
    static Element* FromLuaArgument(lua_State* state, int index);

    // Watchers are told when the element is destroyed; each Watch is matched by one Unwatch.
    void Watch(ElementWatcher<Traits>& watcher);
    void Unwatch(ElementWatcher<Traits>& watcher);

    // The camera's level of detail; none before there is a camera to ask.
    static inline const LevelOfDetailSource* levelOfDetail = nullptr;
    // The level engine's highlight switch: highlighted elements drawn a second time.
    static inline bool highlightEnabled = true;

    // Attribute names the element reads each frame, interned once.
    struct Names;
    static const Names& AttributeNames();

protected:
    std::string name_;
    LuaPlus::LuaObject luaObject_;
    EltDef_ABC<Traits>* definition_ = nullptr;
    AbstractModel<Traits>* model_ = nullptr;
    Level<Traits>* level_ = nullptr;
    Transform transform_;
    KeywordSet keywords_;
    std::set<std::string> keywordGroups_;
    bool keywordsChanged_ = true;
    bool keywordsComputed_ = false;
    bool animationEnabled_ = true;
    std::int32_t navigationTriangle_ = -1;
    Element* boundElement_ = nullptr;
    std::uint32_t renderColor_ = 0xFFFFFFFFu;
    Inventory<Traits> inventory_{*this};
    std::map<SYS::Symbol, SND::SoundEmitter*> soundSources_;

private:
    // The sources follow the element.
    void MoveSoundSources();
    // The sources stopped and handed back to their group.
    void ReleaseSoundSources();
    // Hangs the model's scene under the element's node.
    void AttachModel();
    // Out of the parent element's children, the parent forgotten.
    void LeaveParentElement();
    // The table's "__index": an attribute's value, 0 when missing.
    float LuaIndex(const std::string& key);
    // The table's "__newindex": a number sets the attribute, anything else is stored raw.
    int LuaNewIndex(lua_State* state);

    Element* parentElement_ = nullptr;
    // Made on the first attached child.
    std::unique_ptr<std::vector<Element*>> children_;
    // Made on the first Watch.
    std::unique_ptr<std::vector<ElementWatcher<Traits>*>> watchers_;
};
} // namespace LSD
