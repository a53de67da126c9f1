#pragma once

// The archive form of an animation key: "Position" then "Rotation"; a track of keys nests it as "Value".

#include "math/SPM/Archive.h"
#include "model/AnimKey.h"

namespace boost::serialization
{

template <class Archive> void serialize(Archive& ar, MDL::AnimKey& k, unsigned)
{
    ar& make_nvp("Position", k.Position) & make_nvp("Rotation", k.Rotation);
}

} // namespace boost::serialization
