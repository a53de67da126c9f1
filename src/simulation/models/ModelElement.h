#pragma once

#include "model/Collider.h"
#include "model/Model_ABC.h"
#include "simulation/elements/Element.h"

#include <functional>
#include <string>

namespace CLN
{
class Segment;
}

namespace LSD
{
template <class Traits> class Level;

// A whole element (its model, keywords, animation and transform) shown through the model
// library's interface, for widgets that show models. One per element, made on first demand,
// published to Lua as a model and deleted with its element, so a script can never reach a
// stale one.
template <class Traits> class ModelElement : public MDL::Model_ABC, private ElementWatcher<Traits>
{
public:
    static ModelElement& Of(Element<Traits>& element);
    ~ModelElement() override;

    void SetAnimation(const MDL::ClipDescriptor& descriptor) override;
    void SetAnimationByName(const SYS::Symbol& name) override;
    // The keywords applied first: the volume of what the element shows now.
    CLN::Volume_ABC* GetBoundingVolume() override;
    void SetAnimationRatio(float /*ratio*/) override {}
    // The element's keyword animation advanced by the time, not scaled by "AnimSpeed".
    void UpdateAnimation(float seconds) override;
    // Taken as an elapsed time too.
    void SetAnimationTime(float seconds) override { UpdateAnimation(seconds); }
    void Render() override;
    void UpdateWorldMatrix() override;
    // Moves the element itself.
    void SetMatrix(const SPM::Mtx4& matrix) override;
    const SPM::Mtx4& GetMatrix() const override;
    virtual const SPM::Mtx4& GetWorldMatrix() const { return GetMatrix(); }

    Element<Traits>& GetElement() const { return element_; }

private:
    explicit ModelElement(Element<Traits>& element);
    void OnElementDestroyed(Element<Traits>& element) override;

    Element<Traits>& element_;
};

// A level shown through the model library's interface: its bounds, its agents and objects
// moved together.
template <class Traits> class ModelLevel : public MDL::Model_ABC
{
public:
    explicit ModelLevel(Level<Traits>& level) : level_(level) {}

    void SetAnimation(const MDL::ClipDescriptor& /*descriptor*/) override {}
    void SetAnimationByName(const SYS::Symbol& /*name*/) override {}
    CLN::Volume_ABC* GetBoundingVolume() override;
    void SetAnimationRatio(float /*ratio*/) override {}
    void UpdateAnimation(float /*dt*/) override {}
    void SetAnimationTime(float /*t*/) override {}
    void Render() override {}
    void UpdateWorldMatrix() override {}
    // Every agent, then every object, takes the matrix.
    void SetMatrix(const SPM::Mtx4& matrix) override;
    const SPM::Mtx4& GetMatrix() const override { return SPM::Mtx4::GetIdentity(); }
    virtual const SPM::Mtx4& GetWorldMatrix() const { return SPM::Mtx4::GetIdentity(); }

private:
    Level<Traits>& level_;
};

// The material name of the first face of the element's mesh that a long ray from origin along
// direction meets; "Nothing" without element, drawable model, hit or face names.
template <class Traits>
std::string GetGroundShaderName(const SPM::V3d& direction, Element<Traits>* element, const SPM::V3d& origin);

// The element under the mouse among the picking candidates, the first taken: a building gives
// the cell (cellAt) where the mouse ray meets its mesh and never itself; another element is
// given when it "CanBePointed"; else null.
template <class Traits>
Element<Traits>* PickElementUnderMouse(Element<Traits>* candidate, const CLN::Segment& mouseRay,
                                       const std::function<Element<Traits>*(const SPM::V3d&)>& cellAt);
} // namespace LSD
