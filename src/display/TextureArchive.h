#pragma once

// The archive form of a texture is its name alone: "Parent" nests the loading part,
// "AbstractTexture" the interface, "Name" the name. Loading runs Load with the name,
// so an archived texture always comes back from the texture folders.

#include "display/Texture.h"

#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>

BOOST_SERIALIZATION_ASSUME_ABSTRACT(DPY::AbstractTexture)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(DPY::TextureDX9_ABC)

namespace boost::serialization
{
template <class Archive> void save(Archive& ar, const DPY::AbstractTexture& texture, unsigned)
{
    const std::string name = texture.Name();
    ar& make_nvp("Name", name);
}

template <class Archive> void load(Archive& ar, DPY::AbstractTexture& texture, unsigned)
{
    std::string name;
    ar& make_nvp("Name", name);
    texture.Load(name);
}

template <class Archive> void serialize(Archive& ar, DPY::AbstractTexture& texture, unsigned version)
{
    split_free(ar, texture, version);
}

template <class Archive> void serialize(Archive& ar, DPY::TextureDX9_ABC& texture, unsigned)
{
    ar& make_nvp("AbstractTexture", base_object<DPY::AbstractTexture>(texture));
}

template <class Archive> void serialize(Archive& ar, DPY::TextureDX9& texture, unsigned)
{
    ar& make_nvp("Parent", base_object<DPY::TextureDX9_ABC>(texture));
}

template <class Archive> void serialize(Archive& ar, DPY::TextureDX9CubeMap& texture, unsigned)
{
    ar& make_nvp("Parent", base_object<DPY::TextureDX9_ABC>(texture));
}
} // namespace boost::serialization

BOOST_CLASS_EXPORT_KEY2(DPY::TextureDX9, "DPY::TextureDX9")
BOOST_CLASS_EXPORT_KEY2(DPY::TextureDX9CubeMap, "DPY::TextureDX9CubeMap")

namespace DPY
{
// Defined beside the registrations: every program that archives textures links them.
bool TextureArchivesRegistered();
namespace
{
[[maybe_unused]] const bool kTextureArchivesRegistered = TextureArchivesRegistered();
} // namespace
} // namespace DPY
