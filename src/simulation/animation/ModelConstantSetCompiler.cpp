/*
 * Fills an alternative map from a model definition's shadings, each keyed by the keywords split
 * from its name.
 */
#include "simulation/animation/ModelConstantSetCompiler.h"

#include "model/Model.h"
#include "model/ModelDef.h"

namespace LSD
{
void ModelConstantSetCompiler::Compile(AlternativeMap<SYS::Symbol>& shadings) const
{
    const MDL::ModelDef* definition = model_.GetDefinition();
    // A model without a definition adds nothing.
    if (!definition)
        return;
    for (const auto& [name, shading] : definition->Shading)
    {
        KeywordSet keywords;
        SplitKeywords(name.GetString(), keywords);
        shadings.alternatives[keywords] = name;
    }
}
} // namespace LSD
