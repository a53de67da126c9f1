/*
 * Runs one model instance: a root transform node, a body of geometry and posture, hot-point nodes,
 * shading and an animation player, all set up from a ModelDef. SetDefinition builds hot points,
 * then the geometry, then shading, then the default clip. That order matters because ShowGeometry
 * attaches the hot points and a new clip binds to the skeleton of the current geometry. Each
 * animation update blends the newest player record and writes its posture and pivot to the bones
 * and the root. Other models can hang from named nodes and may borrow this model's posture, which
 * the destructor hands back.
 */
#include "model/Model.h"

#include "math/CLN/GeometricObject.h"
#include "math/CLN/RigidTransformation.h"
#include "model/AbstractClip.h"
#include "model/ClipDescriptors.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/ModelDef.h"

namespace MDL
{

const SYS::Symbol& Model::RootName()
{
    static const SYS::Symbol root("ROOT");
    return root;
}

Model::Model() : root_(std::make_unique<SPM::TNode>())
{
    effectPlayer_.SetOwner(this);
}

Model::Model(ModelDef* definition) : Model()
{
    SetDefinition(definition);
}

Model::~Model()
{
    DeleteBoundingVolume();
    // Releases the dispatcher reference taken by the first GetBoundingVolume call.
    if (holdsDispatcher_)
        CLN::RigidTransformationDispatcher::Release();
    // Hot points and bones unlink themselves; attached models leave the root's subtree, and a
    // model skinned with this posture animates itself again rather than read freed bones.
    for (Model* other : attachedModels_)
        if (other->body_.Posture.Source == &body_.Posture)
        {
            other->body_.Posture.Source = nullptr;
            other->Animated = true;
        }
    hotPointNodes_.clear();
    attachedModels_.clear();
    postureModifiers_.clear();
    root_->DetachAll();
}

void Model::SetDefinition(ModelDef* definition)
{
    // Setting the same definition again does nothing. A null definition drops the link but keeps
    // the current geometry, shading and clip.
    if (definition == definition_)
        return;
    definition_ = definition;
    if (!definition)
        return;
    // Hot points are rebuilt before the geometry, because ShowGeometry attaches them.
    hotPointNodes_.clear();
    if (definition->HotPoints)
        for (const BoneDef& hotPoint : definition->HotPoints->hotPoints)
            AddHotPoint(hotPoint);
    SetGeometry(definition->DefaultGeometry);
    SetShading(definition->DefaultShading);
    SetAnimationByName(definition->DefaultClip);
}

void Model::AddHotPoint(const BoneDef& hotPoint)
{
    auto node = std::make_unique<Bone>(&hotPoint);
    node->SetLocalMatrix(hotPoint.Matrix);
    hotPointNodes_[hotPoint.Name] = std::move(node);
}

void Model::SetGeometry(const SYS::Symbol& name)
{
    if (!definition_)
        return;
    if (MDL::Geometry* geometry = definition_->FindGeometry(name))
        ShowGeometry(geometry);
}

void Model::ShowGeometry(MDL::Geometry* geometry)
{
    // The posture is rebound only for a new geometry, while hot points and the bounding volume are
    // refreshed either way.
    if (geometry != body_.Geometry)
    {
        body_.Geometry = geometry;
        body_.Posture.Bind(geometry->Skeleton);
    }
    AttachHotPoints();
    DeleteBoundingVolume();
    // The model keeps its own clone, which GetBoundingVolume moves into world space on each call.
    if (geometry->BV)
        boundingVolume_ = geometry->BV->Clone();
    // Bones without a parent hang from the model's root, so the root's matrix moves them.
    for (size_t i = 0; i < body_.Posture.GetBoneCount(); ++i)
    {
        Bone& bone = body_.Posture.GetBone(i);
        if (!bone.GetParent())
            bone.SetParent(root_.get());
    }
}

void Model::SetShading(const SYS::Symbol& name)
{
    if (!definition_)
        return;
    if (const MDL::Shading* shading = definition_->FindShading(name))
    {
        shading_.Key = shading->Key;
        shading_.Materials = shading->Materials;
    }
}

void Model::AttachHotPoints()
{
    for (auto& [name, node] : hotPointNodes_)
    {
        // Each hot point moves under the node its definition names, falling back to the root when
        // that node is missing.
        SPM::TNode* target = node->Definition ? GetNode(node->Definition->AttachTo) : nullptr;
        // A hot point never hangs below itself.
        if (!target || target == node.get())
            target = root_.get();
        if (node->GetParent())
            node->GetParent()->RemoveChild(node.get());
        node->SetParent(target);
        node->Invalidate();
    }
}

SPM::TNode* Model::GetNode(const SYS::Symbol& name) const
{
    // Lookup goes root name first, then hot points, then bones of the current geometry's skeleton,
    // so a hot point hides a bone with the same name.
    if (name == RootName())
        return root_.get();
    const auto hotPoint = hotPointNodes_.find(name);
    if (hotPoint != hotPointNodes_.end())
        return hotPoint->second.get();
    const Skeleton* skeleton = body_.Geometry ? body_.Geometry->Skeleton : nullptr;
    if (!skeleton)
        return nullptr;
    const int index = skeleton->FindBone(name);
    if (index < 0 || size_t(index) >= body_.Posture.GetBoneCount())
        return nullptr;
    return &body_.Posture.GetBone(size_t(index));
}

void Model::SetAnimation(const ClipDescriptor& descriptor)
{
    if (!definition_)
        return;
    const SYS::Symbol name = descriptor.GetName();
    // The empty symbol never counts as the current clip, so a clip with an empty name is always
    // created anew.
    if (currentClipName_ != SYS::Symbol() && currentClipName_ == name)
    {
        // The same animation: only its parameters change.
        TransitionCoupleBlender* newest = animationPlayer_.GetNewest();
        if (newest && newest->Clip)
            descriptor.UpdateClip(*definition_, *newest->Clip);
        return;
    }
    // A descriptor that cannot build a clip leaves the current animation playing.
    AbstractClip* clip = descriptor.CreateClip(*definition_);
    if (!clip)
        return;
    if (body_.Geometry)
        clip->BindSkeleton(body_.Geometry->Skeleton);
    animationPlayer_.Play(name, clip);
    clip->Attach(this);
    currentClipName_ = name;
}

void Model::SetAnimationByName(const SYS::Symbol& name)
{
    SetAnimation(DefaultDescriptor(name));
}

void Model::UpdateAnimation(float dt)
{
    animationPlayer_.Time += dt;
    animationPlayer_.Update();
    ApplyAnimation();
}

void Model::SetAnimationTime(float t)
{
    animationPlayer_.Time = t;
    animationPlayer_.Update();
    ApplyAnimation();
}

void Model::SetAnimationRatio(float ratio)
{
    // With a duration of 4 and a ratio of 0.5, this seeks to time 2. With no clip the duration is
    // 0, so any ratio seeks to time 0.
    SetAnimationTime(GetAnimationDuration() * ratio);
}

float Model::GetAnimationDuration() const
{
    const auto& records = animationPlayer_.GetRecords();
    if (records.empty() || !records.back().Clip)
        return 0.0f;
    return records.back().Clip->GetDuration();
}

void Model::ApplyAnimation()
{
    // A model borrowing another's posture is not Animated, so it skips its own blending, pivot
    // included.
    if (!Animated)
        return;
    if (TransitionCoupleBlender* newest = animationPlayer_.GetNewest())
    {
        newest->Blend();
        if (newest->Clip && newest->Clip->IsPostureClip())
            ApplyPosture();
    }
    ApplyPivotDisplacement();
}

void Model::ApplyPosture()
{
    TransitionCoupleBlender* newest = animationPlayer_.GetNewest();
    if (!newest)
        return;
    // Bones follow their parents again, undoing the world-space mode that ApplyPostureModifiers
    // sets.
    for (size_t i = 0; i < body_.Posture.GetBoneCount(); ++i)
        body_.Posture.GetBone(i).SetIgnoreParent(false);
    body_.Posture.Apply(newest->Posture);
}

void Model::ApplyPivotDisplacement()
{
    const TransitionCoupleBlender* newest = animationPlayer_.GetNewest();
    // Without any record the root returns to identity, and either way this replaces whatever
    // matrix SetMatrix put there.
    root_->SetLocalMatrix(newest ? newest->Pivot : SPM::Mtx4::GetIdentity());
}

void Model::ResetAnimation(bool playDefault)
{
    animationPlayer_.Time = 0.0f;
    for (const TransitionCoupleBlender& record : animationPlayer_.GetRecords())
        if (record.Clip)
            record.Clip->StopPlaying();
    // Clips are told to stop before the records holding them are cleared.
    animationPlayer_.Clear();
    // Clearing the name lets the same clip be started afresh.
    currentClipName_ = SYS::Symbol();
    if (playDefault && definition_)
        SetAnimationByName(definition_->DefaultClip);
}

void Model::ApplyPostureModifiers(const void* argument)
{
    if (postureModifiers_.empty())
        return;
    // Each bone takes its world matrix as its local one and stops following its parent, so the
    // modifiers work in world space. The next ApplyPosture restores the parenting.
    for (size_t i = 0; i < body_.Posture.GetBoneCount(); ++i)
    {
        Bone& bone = body_.Posture.GetBone(i);
        const SPM::Mtx4 world = bone.GetWorldMatrix();
        bone.SetLocalMatrix(world);
        bone.SetIgnoreParent(true);
        bone.Invalidate();
    }
    for (PostureModifier* modifier : postureModifiers_)
        modifier->Apply(argument, body_.Posture);
}

void Model::SetMatrix(const SPM::Mtx4& matrix)
{
    root_->SetLocalMatrix(matrix);
}

const SPM::Mtx4& Model::GetMatrix() const
{
    return root_->GetLocalMatrix();
}

void Model::UpdateWorldMatrix()
{
    if (root_->IsDirty())
        root_->UpdateWorldMatrix();
}

const SPM::Mtx4& Model::GetWorldMatrix()
{
    return root_->GetWorldMatrix();
}

void Model::Render()
{
    const SPM::Mtx4& world = root_->GetWorldMatrix();
    if (Visible)
        body_.Render(world, shading_);
}

CLN::Volume_ABC* Model::GetBoundingVolume()
{
    // Without a stored volume, or without a source volume in the geometry, the stored one is
    // returned as it is.
    if (!boundingVolume_ || !body_.Geometry || !body_.Geometry->BV)
        return boundingVolume_;
    // The dispatcher is acquired once per model and released in the destructor.
    if (!holdsDispatcher_)
    {
        CLN::RigidTransformationDispatcher::Instance();
        holdsDispatcher_ = true;
    }
    const CLN::RigidTransformationExecutor move(root_->GetWorldMatrix());
    // Writes the geometry's volume, moved by the root's world matrix, into the model's clone.
    CLN::RigidTransformationDispatcher::InstancePointer()->Apply(*body_.Geometry->BV, *boundingVolume_, move);
    return boundingVolume_;
}

void Model::DeleteBoundingVolume()
{
    delete boundingVolume_;
    boundingVolume_ = nullptr;
}

bool Model::AttachModel(Model& other, const SYS::Symbol& nodeName, bool shareSkeleton)
{
    // A model that is already attached is first detached, which also turns a non-animated one back
    // to animating itself.
    if (attachedModels_.count(&other))
        DetachModel(other, nodeName);
    SPM::TNode* node = GetNode(nodeName);
    if (!node)
        node = root_.get();
    SPM::TNode& otherRoot = other.GetRootNode();
    if (otherRoot.GetParent())
        otherRoot.GetParent()->RemoveChild(&otherRoot);
    otherRoot.SetParent(node);
    otherRoot.Invalidate();
    attachedModels_.insert(&other);
    if (shareSkeleton)
    {
        other.Animated = false;
        other.body_.Posture.Source = &body_.Posture;
    }
    return true;
}

bool Model::DetachModel(Model& other, const SYS::Symbol& /*nodeName*/)
{
    if (!attachedModels_.count(&other))
        return false;
    // Unlinked from the node it really hangs from, whatever node the name gives now.
    SPM::TNode& otherRoot = other.GetRootNode();
    if (otherRoot.GetParent())
        otherRoot.GetParent()->RemoveChild(&otherRoot);
    attachedModels_.erase(&other);
    // A non-animated model goes back to animating itself with its own posture.
    if (!other.Animated)
    {
        other.Animated = true;
        other.body_.Posture.Source = nullptr;
    }
    return true;
}

void Model::DetachAllModels()
{
    // Unlike DetachModel, this leaves the Animated flag and the posture source of each model as
    // they are.
    for (Model* other : attachedModels_)
    {
        SPM::TNode& otherRoot = other->GetRootNode();
        if (otherRoot.GetParent())
            otherRoot.GetParent()->RemoveChild(&otherRoot);
    }
    attachedModels_.clear();
}

} // namespace MDL
