#pragma once

// The archive form of shader constants: constants travel by name, since the indices past the
// global ones depend on the order in which a run met the names; textures by their own form.

#include "display/ShaderConstants.h"
#include "display/TextureArchive.h"

#include <array>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <string>

namespace boost::serialization
{
template <class Archive> void save(Archive& ar, const DPY::ShaderConstants& constants, unsigned)
{
    const DPY_ShaderConstantDictionary* dictionary = DPY_ShaderConstantDictionary::InstancePointer();
    const uint32_t floatCount = static_cast<uint32_t>(constants.Constants().size());
    ar << make_nvp("F4Count", floatCount);
    for (const DPY::ShaderConstants::Float4Entry& entry : constants.Constants())
    {
        const std::string name = dictionary ? dictionary->GetName(static_cast<int32_t>(entry.index)) : std::string();
        ar << make_nvp("Name", name);
        // A fixed array: four items, no count.
        for (const float& item : entry.value)
            ar << make_nvp("item", item);
    }
    const uint32_t samplerCount = static_cast<uint32_t>(constants.Samplers().size());
    ar << make_nvp("SamplerCount", samplerCount);
    for (const DPY::ShaderConstants::SamplerEntry& entry : constants.Samplers())
    {
        const DPY::AbstractTexture* texture = entry.texture;
        ar << make_nvp("Stage", entry.stage) << make_nvp("Value", texture);
    }
}

template <class Archive> void load(Archive& ar, DPY::ShaderConstants& constants, unsigned)
{
    constants = DPY::ShaderConstants();
    const DPY_ShaderConstantDictionary* dictionary = DPY_ShaderConstantDictionary::InstancePointer();
    uint32_t floatCount = 0;
    ar >> make_nvp("F4Count", floatCount);
    for (uint32_t index = 0; index < floatCount; ++index)
    {
        std::string name;
        std::array<float, 4> value{};
        ar >> make_nvp("Name", name);
        for (float& item : value)
            ar >> make_nvp("item", item);
        // A name this run has not met matches no constant.
        constants.SetConstant(dictionary ? dictionary->FindIndex(name) : -1, value);
    }
    uint32_t samplerCount = 0;
    ar >> make_nvp("SamplerCount", samplerCount);
    for (uint32_t index = 0; index < samplerCount; ++index)
    {
        uint32_t stage = 0;
        DPY::AbstractTexture* texture = nullptr;
        ar >> make_nvp("Stage", stage) >> make_nvp("Value", texture);
        constants.SetTexture(stage, texture);
    }
}
} // namespace boost::serialization

BOOST_SERIALIZATION_SPLIT_FREE(DPY::ShaderConstants)
