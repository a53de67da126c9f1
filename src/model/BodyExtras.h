#pragma once

#include <string>

namespace MDL
{

class Geometry;
class ModelDef;

// A model being read from its files: the name it was asked for, which begins every key, and the
// definition being built.
struct ModelLoadContext
{
    std::string Name;
    MDL::ModelDef* Definition = nullptr;
};

// Adds the body file's hot points and shadings to the context's definition. Hot points hang under
// their bone, under "none" when the bone index names no bone; hot points of all bodies accumulate.
// Each shading holds one material per sub-geometry of the geometry, by sub-geometry name, and
// replaces the definition's shading of its name; the first becomes the default. A file that
// cannot be opened adds nothing; a bad one adds nothing and is reported.
void ReadBodyExtras(const std::string& file, ModelLoadContext& context, const Geometry& geometry);

} // namespace MDL
