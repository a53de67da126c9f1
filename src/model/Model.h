#pragma once

#include "core/SYS/Symbol.h"
#include "math/SPM/TNode.h"
#include "model/AnimationPlayer.h"
#include "model/Body.h"
#include "model/EffectPlayer.h"
#include "model/Model_ABC.h"
#include "model/Shading.h"

#include <list>
#include <map>
#include <memory>
#include <set>

namespace MDL
{

class ModelDef;
class SkelPosture;

// Changes a posture after the animation placed it; nothing in the engine adds one yet.
class PostureModifier
{
public:
    virtual ~PostureModifier() = default;
    virtual void Apply(const void* argument, SkelPosture& posture) = 0;
};

// A run-time instance of a model definition: its place in a transform hierarchy, the geometry
// and posture it shows, its materials, hot points, effects, animation and attached models.
class Model : public Model_ABC, public HotPointNodes
{
public:
    // The node name of the model's root node in every lookup by name.
    static const SYS::Symbol& RootName();

    explicit Model(ModelDef* definition);
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;
    ~Model() override;

    void SetAnimation(const ClipDescriptor& descriptor) override;
    void SetAnimationByName(const SYS::Symbol& name) override;
    CLN::Volume_ABC* GetBoundingVolume() override;
    void SetAnimationRatio(float ratio) override;
    void UpdateAnimation(float dt) override;
    void SetAnimationTime(float t) override;
    void Render() override;
    void UpdateWorldMatrix() override;
    // Replaced by the pivot displacement at every animation update: owners place after animating.
    void SetMatrix(const SPM::Mtx4& matrix) override;
    const SPM::Mtx4& GetMatrix() const override;

    // Writes the newest record's result into the skeleton; nothing unless animated.
    virtual void ApplyAnimation();
    // Drops every running clip, stopping it; then plays the default clip when asked.
    virtual void ResetAnimation(bool playDefault);
    virtual const SPM::Mtx4& GetWorldMatrix();
    // Of the newest clip, 0 without one.
    virtual float GetAnimationDuration() const;

    // Takes the definition's hot points, default geometry, shading and clip.
    void SetDefinition(ModelDef* definition);
    ModelDef* GetDefinition() const { return definition_; }
    void AddHotPoint(const BoneDef& hotPoint);
    // The named geometry, else the default one, else the first; nothing without any.
    void SetGeometry(const SYS::Symbol& name);
    // A copy of the named shading's materials (same fall-backs); unchanged without any shading.
    void SetShading(const SYS::Symbol& name);
    // Hangs every hot point below its bone or hot point, else below the root node.
    void AttachHotPoints();
    // "ROOT", a hot point, or a bone of the skeleton; null for any other name.
    SPM::TNode* GetNode(const SYS::Symbol& name) const override;

    void ApplyPosture();
    // The root node takes the newest record's pivot displacement, the identity without records.
    void ApplyPivotDisplacement();
    // Bones take their world matrices as local ones, then each modifier runs in order.
    void ApplyPostureModifiers(const void* argument);
    void AddPostureModifier(PostureModifier* modifier) { postureModifiers_.push_back(modifier); }

    // Hangs other below a node of this model (the root node when the name is none); with
    // shareSkeleton other stops animating and skins with this model's posture.
    bool AttachModel(Model& other, const SYS::Symbol& nodeName, bool shareSkeleton);
    // False when other is not attached; gives other its own animation back.
    bool DetachModel(Model& other, const SYS::Symbol& nodeName);
    // Unlinks every attached model, which keep their flags and posture source.
    void DetachAllModels();

    SPM::TNode& GetRootNode() const { return *root_; }
    Body& GetBody() { return body_; }
    const Body& GetBody() const { return body_; }
    MDL::Shading& GetShading() { return shading_; }
    EffectPlayer& GetEffectPlayer() { return effectPlayer_; }
    AnimationPlayer& GetAnimationPlayer() { return animationPlayer_; }
    const AnimationPlayer& GetAnimationPlayer() const { return animationPlayer_; }
    SYS::Symbol GetCurrentClipName() const { return currentClipName_; }
    // Whether the player blends postures relative to the root rather than to each parent bone;
    // the element layer sets it from its definition.
    void SetModelSpaceBlending(bool modelSpace) { animationPlayer_.ModelSpaceBlending = modelSpace; }
    bool GetModelSpaceBlending() const { return animationPlayer_.ModelSpaceBlending; }
    const std::set<Model*>& GetAttachedModels() const { return attachedModels_; }

    bool Visible = true;
    bool Animated = true;

protected:
    // For models that choose their definition later (the blended model).
    Model();

    // The geometry of the body becomes this one, its skeleton bound, its volume cloned.
    void ShowGeometry(MDL::Geometry* geometry);

private:
    void DeleteBoundingVolume();

    ModelDef* definition_ = nullptr;
    SYS::Symbol currentClipName_;
    CLN::Volume_ABC* boundingVolume_ = nullptr;
    bool holdsDispatcher_ = false;
    // Its address is linked to by children: it must not move.
    std::unique_ptr<SPM::TNode> root_;
    Body body_;
    MDL::Shading shading_;
    std::map<SYS::Symbol, std::unique_ptr<Bone>> hotPointNodes_;
    EffectPlayer effectPlayer_;
    AnimationPlayer animationPlayer_;
    std::set<Model*> attachedModels_;
    std::list<PostureModifier*> postureModifiers_;
};

} // namespace MDL
