#pragma once

#include "core/SYS/Symbol.h"
#include "math/SPM/Mtx4.h"
#include "model/ClipDescriptors.h"
#include "model/EditableMesh.h"
#include "model/Model.h"
#include "model/ModelDef.h"
#include "model/Model_ABC.h"
#include "simulation/elements/Transform.h"

#include <cstdint>
#include <string>
#include <vector>

class VFX_EffectDefinition;

namespace PHY
{
class Element;
namespace Geoms
{
class Geom;
} // namespace Geoms
} // namespace PHY

namespace LSD
{
template <class Traits> class AbstractAddon;
template <class Traits> class AttributeHolder;
template <class Traits> class Element;
class AnimEventListener;
class KeywordSetHolder;

// What an element shows itself through: the model library's interface with keyword-driven
// animation and shading, tinted and highlighted drawing, effects on hot points, physics, add-on
// look-up and attachment to the element's transform. Colours are packed ARGB; 0xFFFFFFFF draws
// untinted. Models are made by their definitions and owned by their element or by the model
// that holds them. The defaults reach the model library's model through GetMDLModel and do
// nothing (or answer null, 0, false or an empty text) without one.
template <class Traits> class AbstractModel : public MDL::Model_ABC
{
public:
    AbstractModel() = default;
    AbstractModel(const AbstractModel&) = delete;
    AbstractModel& operator=(const AbstractModel&) = delete;
    // Deletes the collision mesh.
    ~AbstractModel() override;

    void SetAnimation(const MDL::ClipDescriptor& descriptor) override;
    void SetAnimationByName(const SYS::Symbol& name) override;
    void SetAnimationRatio(float ratio) override;
    void UpdateAnimation(float dt) override;
    void SetAnimationTime(float t) override;
    void Render() override { RenderWithColor(0xFFFFFFFFu); }
    void UpdateWorldMatrix() override;
    // The identity without a model library model.
    const SPM::Mtx4& GetMatrix() const override;

    // The model has something to draw.
    virtual bool IsValid() const = 0;
    // The local transform is not the identity.
    virtual bool IsTransformed() const = 0;
    // Whether the model or a model inside it has physics; SetHasPhysic records it and tells the
    // holding model.
    virtual bool HasPhysic() const { return false; }
    virtual void SetHasPhysic(bool hasPhysic);
    // The scene node of a hot point or bone, and of the node of that name in what is attached at
    // that hot point; null when there is none.
    virtual SPM::TNode* GetNode(SYS::Symbol name) = 0;
    virtual SPM::TNode* GetAddonNode(SYS::Symbol name) = 0;
    virtual void RenderWithColor(std::uint32_t color) = 0;
    // A second, additive and slightly nearer pass over the normally drawn model.
    virtual void RenderHighlight(std::uint32_t color) = 0;
    virtual void RenderPhysic(std::uint32_t /*color*/) {}
    virtual void CollidePhysic() {}
    virtual void ClearPhysicCollisions() {}
    virtual float GetMass() { return 0.0f; }
    virtual PHY::Element* GetPhysicElement() { return nullptr; }
    virtual PHY::Geoms::Geom* FindGeom(const std::string& /*name*/) { return nullptr; }
    virtual void SetPhysicPos(const SPM::V3d& /*position*/, bool /*relative*/) {}
    // Pitch, yaw and roll in degrees.
    virtual void SetPhysicAngle(const SPM::V3d& /*angles*/, bool /*relative*/) {}
    virtual void SetPhysicMatrix(const SPM::Mtx4& /*matrix*/, bool /*relative*/) {}
    virtual SPM::Mtx4 GetPhysicMatrix() { return SPM::Mtx4::GetIdentity(); }
    // One keyword-driven animation step of elapsed milliseconds; the listener hears of each
    // finished clip.
    virtual void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                  AnimEventListener& listener, std::uint32_t elapsedMilliseconds) = 0;
    virtual void SetAnimationName(const std::string& name) = 0;
    // Seconds.
    virtual float GetAnimDuration() = 0;
    virtual float GetAnimTime() = 0;
    virtual std::string GetCurrentClipName() = 0;
    virtual std::string DescribeAnimation() { return std::string(); }
    // Fills names with the model's clip names.
    virtual void GetClipNames(std::vector<std::string>& names) = 0;
    // Follows the element's keywords; true when the model's structure changed.
    virtual bool ApplyKeywords(Element<Traits>& element) = 0;
    virtual void PlayEffectOnHotPoint(VFX_EffectDefinition* /*effect*/, SYS::Symbol /*hotPoint*/) {}
    virtual void StopEffectOnHotPoint(VFX_EffectDefinition* /*effect*/, SYS::Symbol /*hotPoint*/) {}
    virtual void StopAllEffects() {}
    virtual void PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* /*effect*/, SYS::Symbol /*hotPoint*/) {}
    virtual void StopEffectOnHotPointWithAddons(VFX_EffectDefinition* /*effect*/, SYS::Symbol /*hotPoint*/) {}
    virtual void StopAllEffectsWithAddons() {}
    // The volume mouse picking tests; null when none.
    virtual CLN::Volume_ABC* GetPickingVolume() = 0;
    // The add-on holding the element of that name, or null.
    virtual AbstractAddon<Traits>* FindAddon(const std::string& /*elementName*/) { return nullptr; }
    // Hangs the model's scene under the transform's node (taken from any previous parent);
    // a null transform only unhangs it.
    virtual void AttachTo(Transform* transform);
    // The model library's model that is drawn, or null.
    virtual MDL::Model* GetMDLModel() = 0;
    // This model when its model library definition has that name, else null.
    virtual AbstractModel* FindModelByName(const std::string& name);

    // The model that holds this one (a union, an add-on holder), told when this one gains physics.
    AbstractModel* GetParent() const { return parent_; }
    void SetParent(AbstractModel* parent) { parent_ = parent; }
    // The triangles of the model library model drawn when first asked, ready for ray casts; kept
    // for the model's life.
    MDL::EditableMesh& GetCollisionMesh();

protected:
    MDL::Model* GetMDLModelOf() const { return const_cast<AbstractModel*>(this)->GetMDLModel(); }

private:
    MDL::EditableMesh* collisionMesh_ = nullptr;
    AbstractModel* parent_ = nullptr;
};
template <class Traits> AbstractModel<Traits>::~AbstractModel()
{
    delete collisionMesh_;
}

template <class Traits> void AbstractModel<Traits>::SetAnimation(const MDL::ClipDescriptor& descriptor)
{
    SetAnimationByName(descriptor.GetName());
}

template <class Traits> void AbstractModel<Traits>::SetAnimationByName(const SYS::Symbol& name)
{
    SetAnimationName(name.GetString());
}

template <class Traits> void AbstractModel<Traits>::SetAnimationRatio(float ratio)
{
    if (MDL::Model* model = GetMDLModel())
        model->SetAnimationRatio(ratio);
}

template <class Traits> void AbstractModel<Traits>::UpdateAnimation(float dt)
{
    if (MDL::Model* model = GetMDLModel())
        model->UpdateAnimation(dt);
}

template <class Traits> void AbstractModel<Traits>::SetAnimationTime(float t)
{
    if (MDL::Model* model = GetMDLModel())
        model->SetAnimationTime(t);
}

template <class Traits> void AbstractModel<Traits>::UpdateWorldMatrix()
{
    if (MDL::Model* model = GetMDLModel())
        model->UpdateWorldMatrix();
}

template <class Traits> const SPM::Mtx4& AbstractModel<Traits>::GetMatrix() const
{
    const MDL::Model* model = GetMDLModelOf();
    return model ? model->GetMatrix() : SPM::Mtx4::GetIdentity();
}

template <class Traits> void AbstractModel<Traits>::SetHasPhysic(bool hasPhysic)
{
    if (hasPhysic && parent_)
        parent_->SetHasPhysic(true);
}

template <class Traits> void AbstractModel<Traits>::AttachTo(Transform* transform)
{
    MDL::Model* model = GetMDLModel();
    if (!model)
        return;
    SPM::TNode& node = model->GetRootNode();
    if (SPM::TNode* parent = node.GetParent())
        parent->RemoveChild(&node);
    if (transform)
        node.SetParent(&transform->node);
}

template <class Traits> AbstractModel<Traits>* AbstractModel<Traits>::FindModelByName(const std::string& name)
{
    MDL::Model* model = GetMDLModel();
    if (!model || !model->GetDefinition())
        return nullptr;
    return model->GetDefinition()->Key == SYS::Symbol(name) ? this : nullptr;
}

template <class Traits> MDL::EditableMesh& AbstractModel<Traits>::GetCollisionMesh()
{
    if (!collisionMesh_)
    {
        collisionMesh_ = new MDL::EditableMesh;
        if (MDL::Model* model = GetMDLModel())
            if (const MDL::Geometry* geometry = model->GetBody().Geometry)
                collisionMesh_->AddGeometry(*geometry);
        collisionMesh_->BuildCollisionModel();
    }
    return *collisionMesh_;
}
} // namespace LSD
