#pragma once

#include "simulation/animation/AnimSequence.h"
#include "simulation/models/AbstractModelDef.h"

#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace MDL
{
class Model;
class ModelBlendedDef;
} // namespace MDL
namespace PHY
{
class ElementDef;
}

namespace LSD
{
template <class Traits> class AbstractAddonDef;

// A definition that carries its own name.
template <class Traits> class BaseModelDef : public AbstractModelDef<Traits>
{
public:
    const std::string& GetName() const override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }

private:
    std::string name_;
};

// One model of the model library, with the animation sequences and shadings its element's
// keywords choose among; both maps are compiled from the model at the first CreateModel.
template <class Traits> class ModelDef : public BaseModelDef<Traits>
{
public:
    static ModelDef* Create(const std::string& modelName) { return new ModelDef(modelName); }

    explicit ModelDef(const std::string& modelName) : modelName(modelName) {}

    // A new model; null when the model library has none of that name.
    AbstractModel<Traits>* CreateModel() override;
    // Adds the animation sequences of the model's clips and its shadings by keywords.
    void CompileAlternatives(const MDL::Model& model);

    std::string modelName;
    bool compiled = false;
    std::string loadedName;
    AlternativeMap<AnimSequence<Traits>> animations;
    AlternativeMap<SYS::Symbol> shadings;
    bool oldTransition = false;
    bool multifile = false;
};

// Several models' meshes blended into one, each source a mesh with its own weight.
template <class Traits> class ModelBlendedDef : public ModelDef<Traits>
{
public:
    ModelBlendedDef();
    ~ModelBlendedDef() override;

    AbstractModel<Traits>* CreateModel() override;
    // The index of the new mesh, -1 when the model does not load; its clips and shadings join.
    int AddMesh(const std::string& modelName);

    MDL::ModelBlendedDef* blendedDefinition;

private:
    // The blended definition reads its sources' meshes while it lives.
    std::vector<std::unique_ptr<MDL::Model>> sources_;
};

// Alternatives chosen by the keywords of their names; "Normal" is the default.
template <class Traits> class ModelUnionDef : public BaseModelDef<Traits>
{
public:
    AbstractModel<Traits>* CreateModel() override;

    // Kept in the order they were read (the set of the design orders by address).
    std::vector<AbstractModelDef<Traits>*> alternatives;
};

// An element that shows nothing.
template <class Traits> class NullModelDef : public BaseModelDef<Traits>
{
public:
    AbstractModel<Traits>* CreateModel() override;
};

// A model with add-ons hung on its hot points; named as the model it wraps.
template <class Traits> class ModelWithAddonsDef : public AbstractModelDef<Traits>
{
public:
    ModelWithAddonsDef(AbstractModelDef<Traits>* innerDefinition, bool mainVisible)
        : inner(innerDefinition), mainModelVisible(mainVisible)
    {
    }

    AbstractModel<Traits>* CreateModel() override;
    const std::string& GetName() const override { return inner->GetName(); }
    void SetName(const std::string& name) override { inner->SetName(name); }

    AbstractModelDef<Traits>* inner;
    // In the order they were read.
    std::vector<AbstractAddonDef<Traits>*> addons;
    bool mainModelVisible;
};

// A model with a rigid-body physics element beside it; named as the model it wraps.
template <class Traits> class ModelWithPhysicDef : public BaseModelDef<Traits>
{
public:
    ModelWithPhysicDef(PHY::ElementDef* physicDefinition, AbstractModelDef<Traits>* innerDefinition)
        : physics(physicDefinition), inner(innerDefinition)
    {
    }

    AbstractModel<Traits>* CreateModel() override;
    const std::string& GetName() const override { return inner ? inner->GetName() : BaseModelDef<Traits>::GetName(); }
    void SetName(const std::string& name) override
    {
        if (inner)
            inner->SetName(name);
        else
            BaseModelDef<Traits>::SetName(name);
    }

    PHY::ElementDef* physics;
    AbstractModelDef<Traits>* inner;
};

// Where element definitions find the physics descriptions of their models (under "<models>/bin")
// and the images of their layered materials: the "Models" game path and the models' texture
// folder, which the engine sets at initialisation.
struct ModelPaths
{
    static ModelPaths& Current()
    {
        static ModelPaths paths;
        return paths;
    }

    std::string models;
    std::string textures;
};

// The readers of the model elements of an element definition. modelsPath is the "Models" game
// path, under which "bin/<name>.phy" physics descriptions lie.
template <class Traits> class ModelDefReader
{
public:
    explicit ModelDefReader(const std::string& modelsPath) : modelsPath_(modelsPath) {}

    // The root of an element definition: the union "Base" of the "model" child's alternatives
    // wrapped by its add-ons and physics, else the model named like the definition.
    AbstractModelDef<Traits>* ReadElementModel(const xercesc::DOMElement* definition,
                                               const std::string& definitionName) const;
    // "alternative", "single", "blended" or "none", named by "name" ("Normal") and wrapped by its
    // add-ons and physics; null for any other tag or a model that cannot be made.
    AbstractModelDef<Traits>* ReadModelDefinition(const xercesc::DOMElement* element) const;
    void ReadModelAlternatives(ModelUnionDef<Traits>& union_, const xercesc::DOMElement* element) const;
    AbstractModelDef<Traits>* ReadAddons(const xercesc::DOMElement* element,
                                         AbstractModelDef<Traits>* definition) const;
    AbstractModelDef<Traits>* ReadPhysicModel(const xercesc::DOMElement* element,
                                              AbstractModelDef<Traits>* definition) const;
    // The element's first "physicmodel": its "model" file (else an empty description), with the
    // element's own content, "isSpace", "category" and "collide" over it.
    PHY::ElementDef* ReadPhysicDescription(const xercesc::DOMElement* element) const;
    AbstractAddonDef<Traits>* ReadAddonDefinition(const xercesc::DOMElement* element,
                                                  const std::string& hotPoint) const;

private:
    // The blend descriptions, "transition" and "multifile" of a "single" or "blended" element.
    void ReadModelSettings(const xercesc::DOMElement* element, ModelDef<Traits>& definition) const;

    std::string modelsPath_;
};
} // namespace LSD
