#pragma once

#include "model/ArchiveItem.h"
#include "model/Material.h"

#include <map>

namespace MDL
{

// A named set of materials, one per sub-geometry name; Materials[name] inserts a default one.
class Shading : public ArchiveItem
{
public:
    std::map<SYS::Symbol, Material> Materials;
};

} // namespace MDL
