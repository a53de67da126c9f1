#pragma once

#include "model/ArchiveItem.h"

namespace MDL
{

// A named set of materials for a geometry's sub-geometries.
class Shading : public ArchiveItem
{
};

} // namespace MDL
