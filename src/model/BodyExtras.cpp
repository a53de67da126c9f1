/*
 * Reads a body file's hot points and shadings and hands them to a model definition. ReadBodyExtras
 * runs Read over every chunk and calls AddTo only when Read succeeds, so a bad file adds nothing.
 * Chunk order matters: the hot points of an MDLB chunk take their names and bones from the HOTN
 * and BONN lists read before it.
 */
#include "model/BodyExtras.h"

#include "display/MeshShader.h"
#include "display/ShaderConstants.h"
#include "display/ShaderHandler.h"
#include "display/TextureHandler.h"
#include "math/CLN/VolumeDesc.h"
#include "model/BodyFilePass.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/ModelDef.h"
#include "model/Shading.h"

namespace MDL
{
namespace
{
// One hot-point record: 4 unused bytes, the bone index and the matrix.
constexpr uint32_t kHotPointBytes = 56;
// The width of every fixed-text name field: shading names and stage names.
constexpr uint32_t kNameBytes = 128;

class BodyExtrasReader : public BodyFilePass
{
public:
    BodyExtrasReader(const std::string& path, const ModelLoadContext& context, const Geometry& geometry)
        : BodyFilePass(path), context_(context), geometry_(geometry)
    {
    }

    // False for a bad body, with a report, or a file that cannot be opened.
    bool Read();
    // Hands what was read to the definition.
    void AddTo(ModelDef& definition) const;

private:
    // A shading with its position in its TEXS chunk; index 0 marks the chunk's first.
    struct NamedShading
    {
        uint32_t index;
        std::string name;
        MDL::Shading* shading;
    };

    bool ReadHotPoints();
    bool ReadShadings();
    void ReadMaterial(const Geometry::SubGeometry& subGeometry, bool textured, const std::string& name,
                      Material& material) const;

    const ModelLoadContext& context_;
    const Geometry& geometry_;
    std::vector<std::string> hotPointNames_;
    std::vector<std::string> boneNames_;
    bool hasHotPoints_ = false;
    std::vector<BoneDef> hotPoints_;
    std::vector<NamedShading> shadings_;
};

bool BodyExtrasReader::Read()
{
    return ReadChunks(
        [this](uint32_t id)
        {
            if ((id == SYS_ChunkFile::MakeId("HOTN") && !data_.ReadStringList(hotPointNames_)) ||
                (id == SYS_ChunkFile::MakeId("BONN") && !data_.ReadStringList(boneNames_)))
                return Refuse("name list cut short");
            return (id != SYS_ChunkFile::MakeId("MDLB") || ReadHotPoints()) &&
                   (id != SYS_ChunkFile::MakeId("TEXS") || ReadShadings());
        });
}

bool BodyExtrasReader::ReadHotPoints()
{
    int32_t unusedBytes = 0, count = 0;
    // Skips 4 bytes, a counted run of unused bytes and the bounding volume; ReadCount then checks
    // that count records of 56 bytes fit, which is why the reads below go unchecked.
    if (!data_.Skip(4) || !data_.ReadCount(unusedBytes, 1) || !data_.Skip(uint32_t(unusedBytes)) ||
        !data_.Skip(CLN::VolumeDesc::kFileSize) || !data_.ReadCount(count, kHotPointBytes))
        return Refuse("header does not hold its hot points");
    // Stays true once any MDLB chunk has had a hot point.
    hasHotPoints_ = hasHotPoints_ || count > 0;
    for (int32_t index = 0; index < count; ++index)
    {
        uint32_t unused = 0;
        int32_t bone = -1;
        BoneDef hotPoint;
        data_.Read(unused);
        data_.Read(bone);
        data_.Read(hotPoint.Matrix);
        // A hot point past the end of the HOTN list gets an empty name; one whose bone index is
        // out of range or names an empty string keeps AttachTo as BoneDef leaves it.
        hotPoint.Name = SYS::Symbol(size_t(index) < hotPointNames_.size() ? hotPointNames_[index] : std::string());
        if (bone >= 0 && size_t(bone) < boneNames_.size() && !boneNames_[bone].empty())
            hotPoint.AttachTo = SYS::Symbol(boneNames_[bone]);
        hotPoints_.push_back(hotPoint);
    }
    return true;
}

bool BodyExtrasReader::ReadShadings()
{
    const bool named = IsAtLeast(version_, 1, 7);
    // Example with three sub-geometries at version 1.7: each shading takes 128 + 4 + 3 × 128 = 516
    // bytes, and count × 516 is compared with the chunk's remaining bytes in 64 bits.
    const uint64_t shadingBytes = (named ? kNameBytes : 0) + 4 + uint64_t(kNameBytes) * geometry_.SubGeometries.size();
    uint32_t count = 0;
    if (!data_.Read(count) || count * shadingBytes > data_.Remaining())
        return Refuse("more shadings than the chunk holds");
    for (uint32_t index = 0; index < count; ++index)
    {
        std::string name;
        uint32_t texturedCount = 0;
        if (named)
            data_.ReadFixedText(kNameBytes, name);
        data_.Read(texturedCount);
        auto* shading = new MDL::Shading;
        for (size_t subGeometry = 0; subGeometry < geometry_.SubGeometries.size(); ++subGeometry)
        {
            std::string stageName;
            data_.ReadFixedText(kNameBytes, stageName);
            const Geometry::SubGeometry& entry = geometry_.SubGeometries[subGeometry];
            // The first texturedCount sub-geometries are textured; materials go by sub-geometry
            // name, so of two sub-geometries with one name the later one's material stays.
            ReadMaterial(entry, subGeometry < texturedCount, stageName, shading->Materials[entry.first]);
        }
        // Unnamed shadings, which includes all of them before version 1.7, are named by their
        // index in the chunk, such as Shading0.
        if (name.empty())
            name = "Shading" + std::to_string(index);
        shading->Key = SYS::Symbol(context_.Name + "/Shading/" + name);
        shadings_.push_back({index, name, shading});
    }
    return true;
}

// The name is the texture of a textured sub-geometry and the shader of the others; without a
// name the sub-geometry's own draw call names the shader.
void BodyExtrasReader::ReadMaterial(const Geometry::SubGeometry& subGeometry, bool textured, const std::string& name,
                                    Material& material) const
{
    std::string shaderName = name;
    if (shaderName.empty() && subGeometry.second && !subGeometry.second->DrawCalls.empty())
        shaderName = subGeometry.second->DrawCalls.front().ShaderName;
    DPY_ShaderHandler* shaders = DPY_ShaderHandler::InstancePointer();
    // Without a shader handler the material gets a null shader.
    material.SetShader(shaders ? shaders->CreateShaderFromString(shaderName) : nullptr);
    DPY::ShaderConstants constants;
    DPY::TextureHandler* textures = DPY::TextureHandler::InstancePointer();
    if (textured && textures && !name.empty())
        if (DPY::AbstractTexture* texture = textures->Get(name))
            constants.SetTexture(0, texture);
    // The constants are replaced whole, so texture slot 0 is the only one set here.
    material.GetConstants() = constants;
}

void BodyExtrasReader::AddTo(ModelDef& definition) const
{
    if (hasHotPoints_)
    {
        if (!definition.HotPoints)
            definition.HotPoints = new MDL::HotPoints;
        // The key is set again for every body, and its hot points are appended to those already
        // there.
        definition.HotPoints->Key = SYS::Symbol(context_.Name + "/HotPoints");
        definition.HotPoints->hotPoints.insert(definition.HotPoints->hotPoints.end(), hotPoints_.begin(),
                                               hotPoints_.end());
    }
    for (const NamedShading& shading : shadings_)
    {
        definition.Shading[SYS::Symbol(shading.name)] = shading.shading;
        // Index 0 counts within each TEXS chunk, so every chunk's first shading resets the
        // defaults and the last such chunk read wins.
        if (shading.index == 0)
        {
            definition.DefaultShading = SYS::Symbol(shading.name);
            definition.DefaultGeometry = SYS::Symbol("default");
            definition.DefaultClip = SYS::Symbol("Stand");
        }
    }
}
} // namespace

void ReadBodyExtras(const std::string& file, ModelLoadContext& context, const Geometry& geometry)
{
    BodyExtrasReader reader(file, context, geometry);
    // Without a definition the file is not read at all.
    if (context.Definition && reader.Read())
        reader.AddTo(*context.Definition);
}

} // namespace MDL
