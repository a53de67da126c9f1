#pragma once

#include "core/SYS/Symbol.h"
#include "math/SPM/Mtx4.h"
#include "model/Model_ABC.h"

#include <cstdint>
#include <string>
#include <vector>

class VFX_EffectDefinition;

namespace MDL
{
class EditableMesh;
class Model;
} // namespace MDL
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
class Transform;

// What an element shows itself through: the model library's interface with keyword-driven
// animation and shading, tinted and highlighted drawing, effects on hot points, physics, add-on
// look-up and attachment to the element's transform. Colours are packed ARGB; 0xFFFFFFFF draws
// untinted. Models are made by their definitions and owned by their element or by the model
// that holds them.
template <class Traits> class AbstractModel : public MDL::Model_ABC
{
public:
    // The model has something to draw.
    virtual bool IsValid() const = 0;
    // The local transform is not the identity.
    virtual bool IsTransformed() const = 0;
    // Whether the model or a model inside it has physics; SetHasPhysic records it and tells the
    // holding model.
    virtual bool HasPhysic() const = 0;
    virtual void SetHasPhysic(bool hasPhysic) = 0;
    // The scene node of a hot point or bone, and of the node of that name in what is attached at
    // that hot point; null when there is none.
    virtual SPM::TNode* GetNode(SYS::Symbol name) = 0;
    virtual SPM::TNode* GetAddonNode(SYS::Symbol name) = 0;
    virtual void RenderWithColor(std::uint32_t color) = 0;
    // A second, additive and slightly nearer pass over the normally drawn model.
    virtual void RenderHighlight(std::uint32_t color) = 0;
    virtual void RenderPhysic(std::uint32_t color) = 0;
    virtual void CollidePhysic() = 0;
    virtual void ClearPhysicCollisions() = 0;
    virtual float GetMass() = 0;
    virtual PHY::Element* GetPhysicElement() = 0;
    virtual PHY::Geoms::Geom* FindGeom(const std::string& name) = 0;
    virtual void SetPhysicPos(const SPM::V3d& position, bool relative) = 0;
    // Pitch, yaw and roll in degrees.
    virtual void SetPhysicAngle(const SPM::V3d& angles, bool relative) = 0;
    virtual void SetPhysicMatrix(const SPM::Mtx4& matrix, bool relative) = 0;
    virtual SPM::Mtx4 GetPhysicMatrix() = 0;
    // One keyword-driven animation step of elapsed milliseconds; the listener hears of each
    // finished clip.
    virtual void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                  AnimEventListener& listener, std::uint32_t elapsedMilliseconds) = 0;
    virtual void SetAnimationName(const std::string& name) = 0;
    // Seconds.
    virtual float GetAnimDuration() = 0;
    virtual float GetAnimTime() = 0;
    virtual std::string GetCurrentClipName() = 0;
    virtual std::string DescribeAnimation() = 0;
    // Fills names with the model's clip names.
    virtual void GetClipNames(std::vector<std::string>& names) = 0;
    // Follows the element's keywords; true when the model's structure changed.
    virtual bool ApplyKeywords(Element<Traits>& element) = 0;
    virtual void PlayEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) = 0;
    virtual void StopEffectOnHotPoint(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) = 0;
    virtual void StopAllEffects() = 0;
    virtual void PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) = 0;
    virtual void StopEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) = 0;
    virtual void StopAllEffectsWithAddons() = 0;
    // The volume mouse picking tests; null when none.
    virtual CLN::Volume_ABC* GetPickingVolume() = 0;
    // The add-on holding the element of that name, or null.
    virtual AbstractAddon<Traits>* FindAddon(const std::string& elementName) = 0;
    // Hangs the model's scene under the transform's node (taken from any previous parent);
    // a null transform only unhangs it.
    virtual void AttachTo(Transform* transform) = 0;
    // The model library's model that is drawn, or null.
    virtual MDL::Model* GetMDLModel() = 0;
    // This model when its model library definition has that name, else null.
    virtual AbstractModel* FindModelByName(const std::string& name) = 0;
};
} // namespace LSD
