#pragma once

#include "effects/ComponentElt.h"

#include <memory>

class VFX_ModelDefinition;

namespace MDL
{
class Model;
}

// An animated model at the component's position, tinted and faded by the definition's
// colour record and drawn with its blend factors.
class VFX_ComponentElt_Model : public VFX_ComponentElt
{
public:
    explicit VFX_ComponentElt_Model(VFX_ModelDefinition* definition);
    ~VFX_ComponentElt_Model() override;

    bool Start() override;
    void Update(int32_t step) override;
    void Render(float scale) override;
    float GetRadius() override;
    void Stop(bool atOnce) override;
    void Reset() override;

    // Null when the file name gave no model.
    MDL::Model* GetModel() const { return model_.get(); }

private:
    const VFX_ModelDefinition& modelDef_;
    std::unique_ptr<MDL::Model> model_;
    uint32_t animationTime_ = 0;
};
