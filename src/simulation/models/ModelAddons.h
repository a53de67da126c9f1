#pragma once

#include "simulation/elements/Element.h"
#include "simulation/models/ModelDelegates.h"

#include <string>
#include <vector>

namespace LSD
{
template <class Traits> class AbstractModelDef;

// A model hung on a hot point (or bone) of a main model: the model library links its scene under
// that node and may let it share the main model's posture.
template <class Traits> class AbstractAddon
{
public:
    explicit AbstractAddon(const std::string& hotPointName) : hotPoint(hotPointName) {}
    // Deleted through this base by the holder.
    virtual ~AbstractAddon() = default;

    virtual AbstractModel<Traits>* GetModel() const = 0;
    virtual void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes,
                                  AnimEventListener& listener, std::uint32_t elapsedMilliseconds) = 0;
    virtual void RenderWithColor(std::uint32_t color) = 0;
    virtual void RenderHighlight(std::uint32_t color) = 0;
    virtual AbstractAddon* FindAddon(const std::string& /*elementName*/) { return nullptr; }
    // True when the add-on's own model changed its structure.
    virtual bool ApplyKeywords(Element<Traits>& element) = 0;

    // Both models have something to draw: the add-on's hangs on the parent's hot point.
    void Attach();
    void Detach();

    AbstractModel<Traits>* parent = nullptr;
    SYS::Symbol hotPoint;
    bool needsAttachment = false;
    bool useParentAnimation = false;
    std::uint32_t rank = 0;
};

// An add-on showing a model of its own, which it deletes.
template <class Traits> class ModelAddon : public AbstractAddon<Traits>
{
public:
    ModelAddon(const std::string& hotPointName, AbstractModel<Traits>* addonModel)
        : AbstractAddon<Traits>(hotPointName), model(addonModel)
    {
    }
    ~ModelAddon() override { delete model; }

    AbstractModel<Traits>* GetModel() const override { return model; }
    void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes, AnimEventListener& listener,
                          std::uint32_t elapsedMilliseconds) override;
    void RenderWithColor(std::uint32_t color) override;
    void RenderHighlight(std::uint32_t color) override;
    bool ApplyKeywords(Element<Traits>& element) override;

    AbstractModel<Traits>* model;
};

// A place where another element of the level is bound by name; the bound element animates and
// draws itself and belongs to the level. It is let go when it is destroyed.
template <class Traits> class ElementAddon : public AbstractAddon<Traits>, private ElementWatcher<Traits>
{
public:
    ElementAddon(const std::string& hotPointName, const std::string& boundName)
        : AbstractAddon<Traits>(hotPointName), elementName(boundName)
    {
    }
    ~ElementAddon() override { Unbind(); }

    AbstractModel<Traits>* GetModel() const override;
    void AdvanceAnimation(KeywordSetHolder&, AttributeHolder<Traits>&, AnimEventListener&, std::uint32_t) override {}
    void RenderWithColor(std::uint32_t /*color*/) override {}
    void RenderHighlight(std::uint32_t /*color*/) override {}
    AbstractAddon<Traits>* FindAddon(const std::string& name) override { return name == elementName ? this : nullptr; }
    bool ApplyKeywords(Element<Traits>& /*element*/) override { return false; }

    // The element's model hangs at the hot point.
    void Bind(Element<Traits>& element);
    // Its model taken off the hot point, the element forgotten.
    void Unbind();
    Element<Traits>* GetBoundElement() const { return boundElement_; }

    std::string elementName;

private:
    void OnElementDestroyed(Element<Traits>& element) override;

    Element<Traits>* boundElement_ = nullptr;
};

// The element bound to the target's element add-on of that name: its model hangs at the add-on's
// hot point and it stands at the origin of it. Nothing (false) when the target's model has no
// such add-on or the element is bound already.
template <class Traits> bool BindTo(Element<Traits>& element, Element<Traits>& target, const std::string& addonName);
// The reverse, only for the element bound there: it keeps the world placement its model had.
template <class Traits>
bool UnbindFrom(Element<Traits>& element, Element<Traits>& target, const std::string& addonName);

// How an add-on is made for each model.
template <class Traits> class AbstractAddonDef
{
public:
    virtual ~AbstractAddonDef() = default;
    virtual AbstractAddon<Traits>* CreateAddon() = 0;
};

template <class Traits> class ModelAddonDef : public AbstractAddonDef<Traits>
{
public:
    ModelAddonDef(AbstractModelDef<Traits>* modelDefinition, const std::string& hotPointName, bool parentAnimation,
                  std::uint32_t addonRank)
        : model(modelDefinition), hotPoint(hotPointName), useParentAnimation(parentAnimation), rank(addonRank)
    {
    }

    // An add-on even when the definition makes no model.
    AbstractAddon<Traits>* CreateAddon() override;

    AbstractModelDef<Traits>* model;
    std::string hotPoint;
    bool useParentAnimation;
    std::uint32_t rank;
};

template <class Traits> class ElementAddonDef : public AbstractAddonDef<Traits>
{
public:
    ElementAddonDef(const std::string& hotPointName, const std::string& boundName)
        : hotPoint(hotPointName), elementName(boundName)
    {
    }

    AbstractAddon<Traits>* CreateAddon() override { return new ElementAddon<Traits>(hotPoint, elementName); }

    std::string hotPoint;
    std::string elementName;
};

// A main model (the delegate) with add-ons on its hot points; it owns both. When the main model
// switches to another model library model (a union), the add-ons move to its hot points.
template <class Traits> class ModelWithAddons : public ModelDelegate<Traits>
{
public:
    ModelWithAddons() = default;
    ~ModelWithAddons() override;

    bool IsValid() const override;
    void UpdateAnimation(float dt) override;
    void AdvanceAnimation(KeywordSetHolder& keywords, AttributeHolder<Traits>& attributes, AnimEventListener& listener,
                          std::uint32_t elapsedMilliseconds) override;
    void SetAnimationName(const std::string& name) override;
    void RenderWithColor(std::uint32_t color) override;
    void RenderHighlight(std::uint32_t color) override;
    bool ApplyKeywords(Element<Traits>& element) override;
    SPM::TNode* GetAddonNode(SYS::Symbol name) override;
    void RenderPhysic(std::uint32_t color) override;
    void CollidePhysic() override;
    void ClearPhysicCollisions() override;
    float GetMass() override;
    PHY::Geoms::Geom* FindGeom(const std::string& name) override;
    // Add-ons always receive absolute values, placed at their hot points.
    void SetPhysicPos(const SPM::V3d& position, bool relative) override;
    void SetPhysicAngle(const SPM::V3d& angles, bool relative) override;
    void SetPhysicMatrix(const SPM::Mtx4& matrix, bool relative) override;
    void PlayEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopEffectOnHotPointWithAddons(VFX_EffectDefinition* effect, SYS::Symbol hotPoint) override;
    void StopAllEffectsWithAddons() override;
    AbstractAddon<Traits>* FindAddon(const std::string& elementName) override;
    // Among the add-ons only: never the main model.
    AbstractModel<Traits>* FindModelByName(const std::string& name) override;
    AbstractModel<Traits>* GetDelegate() const override { return main_; }

    // The main model (possibly null), its body drawn or not.
    void SetMainModel(AbstractModel<Traits>* main, bool mainVisible);
    // Takes the add-on, attached to the main model, after those of lower or equal rank.
    void AddAddon(AbstractAddon<Traits>* addon);
    const std::vector<AbstractAddon<Traits>*>& GetAddons() const { return addons_; }

private:
    // The models of the add-ons that have one (and physics, when asked), in order.
    template <class Visit> void ForEachAddonModel(bool withPhysicOnly, Visit visit) const;

    AbstractModel<Traits>* main_ = nullptr;
    MDL::Model* attachedTo_ = nullptr;
    // By ascending rank, then in the order they were added.
    std::vector<AbstractAddon<Traits>*> addons_;
};

template <class Traits> class ModelWithAddonsDef;
} // namespace LSD
