#pragma once

#include "simulation/animation/AlternativeMap.h"

namespace MDL
{
class Model;
}

namespace LSD
{
// Keys a model's shadings by the keywords of their names (DirtyWet under {Dirty, Wet}), so that
// a model shows the shading its element's keywords choose.
class ModelConstantSetCompiler
{
public:
    explicit ModelConstantSetCompiler(const MDL::Model& model) : model_(model) {}
    virtual ~ModelConstantSetCompiler() = default;

    // Adds every shading in symbol order (a later equal key set replaces an earlier one); the
    // default is left as it is.
    void Compile(AlternativeMap<SYS::Symbol>& shadings) const;

private:
    const MDL::Model& model_;
};
} // namespace LSD
