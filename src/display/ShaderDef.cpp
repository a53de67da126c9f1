/*
 * Reads and writes a shader definition through an option file's "Shader", "TextureN" and
 * "ShaderParameters" sections, and maps preset, cull and address words to indices and back. Read
 * resets the constants and parameters, then fills sampler stages by loading each listed texture
 * through the texture handler, with that section's wrap and filter installed as the handler's
 * defaults only for the duration of the load. Write emits the same keys, with one texture section
 * per sampler whose stage is below the sampler count. Unknown words fall back to fixed indices, so
 * reading never yields an out-of-range preset, cull or address.
 */
#include "display/ShaderDef.h"

#include "core/SYS/Option.h"
#include "core/SYS/OptionHandle.h"
#include "display/Driver.h"
#include "display/ProgrammableEffect.h"
#include "display/TextureHandler.h"

#include <algorithm>
#include <boost/format.hpp>
#include <iterator>
#include <vector>

namespace
{
// Indexed by Preset values, so the order must follow the enum.
const char* const kPresetNames[DPY_ShaderDef::kPresetCount] = {"none",
                                                               "diffuse",
                                                               "raster",
                                                               "envmap",
                                                               "toon",
                                                               "depthshadow",
                                                               "constcolor",
                                                               "add2textures",
                                                               "modulate2textures",
                                                               "modulate2textures2X",
                                                               "modulatetextures",
                                                               "interface_picking"};
// By the driver's cull index: no culling, then the two windings.
const char* const kCullNames[3] = {"none", "back", "front"};
// By address mode less one: wrap, mirror, clamp.
const char* const kAddressNames[3] = {"repeat", "mirror", "clamp"};

// Linear, case-sensitive search returning the position of the first exact match; for example,
// "front" in kCullNames gives 2, and "Front" gives otherwise.
template <size_t N> int32_t IndexOf(const char* const (&words)[N], const std::string& word, int32_t otherwise)
{
    for (size_t i = 0; i < N; ++i)
        if (word == words[i])
            return int32_t(i);
    return otherwise;
}

// Stage 3 gives "Texture3". Read and Write both use it, and it also checks that a parsed section
// name is in canonical form.
std::string TextureSectionName(uint32_t stage)
{
    return (boost::format("Texture%d") % stage).str();
}

// The stages below count that have a "TextureN" section, in ascending order. Taken from the sections the
// file has, so that a huge count in a corrupt file costs nothing.
std::vector<uint32_t> TextureSectionStages(const SYS_OptionHandle& handle, int32_t count)
{
    std::vector<uint32_t> stages;
    SYS::OptionNameSignal sections;
    sections.connect(
        [&](const std::string& section)
        {
            // Only sections starting with "Texture" are considered, and the remainder must be
            // digits alone.
            const std::string digits = section.compare(0, 7, "Texture") == 0 ? section.substr(7) : std::string();
            // At most ten digits, so stoull cannot overflow a 64-bit value and never throws on
            // what passes.
            if (digits.empty() || digits.size() > 10 || digits.find_first_not_of("0123456789") != std::string::npos)
                return;
            const uint64_t stage = std::stoull(digits);
            // The round trip through TextureSectionName rejects leading zeros: "Texture03" parses
            // to 3 but formats as "Texture3", so it is skipped. A negative count is clamped to 0,
            // which admits no stage.
            if (stage < uint64_t(std::max(count, 0)) && TextureSectionName(uint32_t(stage)) == section)
                stages.push_back(uint32_t(stage));
        });
    handle.EnumerateSections(sections);
    // Sections arrive in the file's order, so the stages are sorted before being returned.
    std::sort(stages.begin(), stages.end());
    return stages;
}
} // namespace

DPY_ShaderDef::DPY_ShaderDef() : DPY_ShaderDef(kPresetNone) {}

// The driver's clockwise index is the one CullName spells "back".
DPY_ShaderDef::DPY_ShaderDef(int32_t presetIndex) : culling(DPY::kCullClockwise), preset(presetIndex) {}

DPY_ShaderDef::DPY_ShaderDef(const std::string& textureName) : DPY_ShaderDef(kPresetDiffuse)
{
    // When no texture handler exists or the texture fails to load, the definition stays "diffuse"
    // with no sampler.
    name = textureName;
    if (DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer())
        if (DPY::AbstractTexture* texture = textures->Get(textureName))
            constants.SetTexture(0, texture);
}

DPY_EffectDefDx9_ABC* DPY_ShaderDef::CreateEffectDef() const
{
    // The caller owns the returned effect; GetEffect either caches it or deletes it.
    return new DPY_ProgrammableEffectDefDx9;
}

std::string DPY_ShaderDef::GetTypeName() const
{
    return std::string();
}

int32_t DPY_ShaderDef::PresetFromString(const std::string& word)
{
    return IndexOf(kPresetNames, word, kPresetNone);
}

const char* DPY_ShaderDef::PresetName(int32_t presetIndex)
{
    return presetIndex >= 0 && presetIndex < kPresetCount ? kPresetNames[presetIndex] : kPresetNames[kPresetNone];
}

int32_t DPY_ShaderDef::CullFromString(const std::string& word)
{
    return IndexOf(kCullNames, word, DPY::kCullClockwise);
}

const char* DPY_ShaderDef::CullName(int32_t cull)
{
    // Any index outside 0..2 is written as "back".
    return cull >= 0 && cull < int32_t(std::size(kCullNames)) ? kCullNames[cull] : kCullNames[DPY::kCullClockwise];
}

int32_t DPY_ShaderDef::AddressFromString(const std::string& word)
{
    // IndexOf yields 0..2, and unknown words yield 0, so adding 1 gives the 1-based address mode:
    // "mirror" gives 2, and "wrapx" gives 1 (repeat).
    return IndexOf(kAddressNames, word, 0) + 1;
}

const char* DPY_ShaderDef::AddressName(int32_t address)
{
    // This is the inverse of AddressFromString; out-of-range modes are written as "repeat".
    return address >= 1 && address <= int32_t(std::size(kAddressNames)) ? kAddressNames[address - 1] : kAddressNames[0];
}

bool DPY_ShaderDef::Read(SYS_Option& option)
{
    // On this early false return, no member has been touched.
    if (!option.GetHandle() || !option.SetSection("Shader"))
        return false;
    name = option.GetString("name", "");
    effect = option.GetString("effect", "");
    preset = PresetFromString(option.GetString("preset", "none"));
    // A missing key gives an empty word, which falls back to the clockwise index.
    culling = CullFromString(option.GetString("culling", ""));
    const int32_t textureCount = option.GetInt("nNbrTextures", 0);

    // Constants are rebuilt from scratch, so samplers and float constants from an earlier state do
    // not survive a read.
    constants = DPY::ShaderConstants();
    // Only sections that exist are visited. Gaps are kept: with a count of 3 and sections Texture0
    // and Texture2, stages 0 and 2 are filled. Sections at or past the count are ignored.
    for (const uint32_t stage : TextureSectionStages(*option.GetHandle(), textureCount))
        if (option.SetSection(TextureSectionName(stage)))
            ReadTextureSection(option, stage);

    shaderParameters.clear();
    if (option.SetSection("ShaderParameters"))
    {
        SYS::OptionNameSignal keys;
        keys.connect(
            [&](const std::string& key)
            {
                int32_t value = -1;
                // Keys whose value cannot be read as an int32, or that is negative, are dropped.
                if (option.GetHandle()->Read(key, SYS::kOptionInt32, &value, 1) && value >= 0)
                    shaderParameters[key] = value;
            });
        // This enumerates the keys of the current section, which is "ShaderParameters" after the
        // SetSection above.
        option.GetHandle()->EnumerateKeys(keys);
    }
    return true;
}

bool DPY_ShaderDef::Write(SYS_Option& option) const
{
    if (!option.GetHandle() || !option.SetSection("Shader"))
        return false;
    // "type" is written first; ReadShaderFile uses it to pick the factory that will construct the
    // definition.
    option.SetString("type", GetTypeName());
    option.SetString("name", name);
    option.SetString("effect", effect);
    option.SetString("preset", PresetName(preset));
    option.SetString("culling", CullName(culling));
    const uint32_t textureCount = uint32_t(constants.Samplers().size());
    option.SetInt("nNbrTextures", int32_t(textureCount));
    for (const DPY::ShaderConstants::SamplerEntry& sampler : constants.Samplers())
    {
        // Stages at or past the sampler count are skipped, which mirrors Read. For example,
        // samplers at stages 0 and 5 give a count of 2, and only Texture0 is written.
        if (sampler.stage >= textureCount || !sampler.texture || !option.SetSection(TextureSectionName(sampler.stage)))
            continue;
        option.SetString("texture", sampler.texture->Name());
        // The wrap is stored as the texture's remembered 1-based address mode.
        option.SetString("wrap", AddressName(int32_t(sampler.texture->RememberedWrap())));
        option.SetString("filter", DPY::FilterFlagsToString(sampler.texture->RememberedFilter()));
    }
    return true;
}

namespace
{
// Puts the texture handler's defaults back however the load ends.
class SavedTextureDefaults
{
public:
    // Captures the handler's current defaults so the destructor can restore them.
    explicit SavedTextureDefaults(DPY::TextureHandler& handler)
        : handler_(handler), wrap_(handler.defaultWrap), filter_(handler.defaultFilter)
    {
    }
    // Because restoration happens here, every return path in ReadTextureSection, including the
    // early ones, leaves the handler's defaults as they were.
    ~SavedTextureDefaults()
    {
        handler_.defaultWrap = wrap_;
        handler_.defaultFilter = filter_;
    }
    // Non-copyable, so the restore runs exactly once per saved state.
    SavedTextureDefaults(const SavedTextureDefaults&) = delete;
    SavedTextureDefaults& operator=(const SavedTextureDefaults&) = delete;

private:
    DPY::TextureHandler& handler_;
    uint32_t wrap_;
    DPY::TextureFilter filter_;
};
} // namespace

void DPY_ShaderDef::ReadTextureSection(SYS_Option& option, uint32_t stage)
{
    DPY::TextureHandler* handler = DPY::TextureHandler::InstancePointer();
    if (!handler)
        return;
    // The defaults must be saved before either of them is changed below.
    const SavedTextureDefaults saved(*handler);
    const std::string wrap = option.GetString("wrap", "");
    // An empty or missing key keeps the handler's current default.
    if (!wrap.empty())
        handler->defaultWrap = uint32_t(AddressFromString(wrap));
    const std::string filter = option.GetString("filter", "");
    if (!filter.empty())
        handler->defaultFilter = DPY::StringToFilterFlags(filter);
    const std::string textureName = option.GetString("texture", "");
    if (textureName.empty())
        return;
    // Get runs while the section's wrap and filter are the defaults. A texture that fails to load
    // leaves the stage empty.
    if (DPY::AbstractTexture* texture = handler->Get(textureName))
        constants.SetTexture(stage, texture);
}
