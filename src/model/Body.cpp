/*
 * Draws a body's geometry one sub-geometry at a time. Render walks the sub-geometries in order and
 * hands each to one Palette, which builds the skinning matrices only when the first skinned
 * sub-geometry comes and tracks which device matrices are still current, so later ones send as
 * little as they can. GetSkinningBone lets a posture with a source skin from the source's bones of
 * the same name.
 */
#include "model/Body.h"

#include "display/Color.h"
#include "display/Driver.h"
#include "display/Mesh.h"
#include "display/ShaderConstants.h"
#include "model/Geometry.h"
#include "model/Shading.h"
#include "platform/gpu/Types.h"

#include <algorithm>
#include <vector>

namespace MDL
{

namespace
{
void SetWorldMatrix(uint32_t index, const SPM::Mtx4& matrix)
{
    if (auto* driver = DPY::Driver::InstancePointer())
        driver->SetTransform(GPU::TS_WORLDMATRIX(index), matrix);
}

void SetConstColor(const DPY::Color& color)
{
    if (auto* constants = DPY_ShaderGlobalConstantStorage::InstancePointer())
        constants->SetFloat4(DPY::g_cConstColor, color.r, color.g, color.b, color.a);
}

const Material& FindMaterial(const Shading& shading, SYS::Symbol name)
{
    // A sub-geometry without material draws with an empty one; the shading stays as it is.
    static const Material empty;
    const auto found = shading.Materials.find(name);
    return found != shading.Materials.end() ? found->second : empty;
}

// The skinning palette, computed on the first skinned sub-geometry and sent whole once; a rigid
// sub-geometry overwrites matrix 0, which the next skinned one sends again.
class Palette
{
public:
    // Holds references only; it lives for one Render call, and matrices is the body's storage,
    // which Compute resizes.
    Palette(const Body& body, std::vector<SPM::Mtx4>& matrices) : body_(body), matrices_(matrices) {}

    void SendFor(const SGGeometry& subGeometry, size_t index, const SPM::Mtx4& world)
    {
        if (subGeometry.Skin)
            SendSkinned();
        else
            SendRigid(index, world);
    }

private:
    void SendSkinned()
    {
        if (!computed_)
            Compute();
        // Example with a skinned, a rigid and a skinned sub-geometry: the first sends every
        // matrix, the rigid one replaces matrix 0, and the third sends only matrix 0 again, since
        // matrices 1 on are still on the device.
        if (!sent_)
            for (size_t j = 0; j < matrices_.size(); ++j)
                SetWorldMatrix(uint32_t(j), matrices_[j]);
        else if (matrixZeroOverwritten_ && !matrices_.empty())
            SetWorldMatrix(0, matrices_[0]);
        sent_ = true;
        matrixZeroOverwritten_ = false;
    }

    void SendRigid(size_t index, const SPM::Mtx4& world)
    {
        // The bone test needs more than one bone, so with a single-bone posture every rigid
        // sub-geometry takes the world matrix.
        const size_t bones = body_.Posture.GetBoneCount();
        // A rigid sub-geometry with no bone of its index follows the model.
        if (bones > 1 && index < bones)
            SetWorldMatrix(0, body_.Posture.GetBone(index).GetWorldMatrix());
        else
            SetWorldMatrix(0, world);
        matrixZeroOverwritten_ = true;
    }

    void Compute()
    {
        // At most kMaxPaletteSize matrices, so bones past 256 get none; a posture with no bone
        // gives an empty palette and nothing is sent.
        const size_t count = std::min(body_.Posture.GetBoneCount(), Body::kMaxPaletteSize);
        matrices_.resize(count);
        for (size_t j = 0; j < count; ++j)
        {
            Bone& bone = body_.GetSkinningBone(j);
            const auto* definition = static_cast<const BoneSkel*>(bone.Definition);
            const SPM::Mtx4 objectToBone = definition ? definition->ObjectToBoneMatrix : SPM::Mtx4::GetIdentity();
            // Takes a vertex from object space into the bone's bind space, then out by the bone's
            // current world matrix; a bone without definition skips the bind step.
            matrices_[j] = objectToBone * bone.GetWorldMatrix();
        }
        computed_ = true;
    }

    const Body& body_;
    std::vector<SPM::Mtx4>& matrices_;
    bool computed_ = false;
    bool sent_ = false;
    bool matrixZeroOverwritten_ = false;
};
} // namespace

void Body::Render(const SPM::Mtx4& world, const Shading& shading)
{
    if (!Geometry)
        return;
    // Set before any sub-geometry draws and reset to opaque white after the loop.
    if (ConstColor != kNoConstColor)
        SetConstColor(DPY::Color(uint32_t(ConstColor)));
    Palette palette(*this, paletteStorage_);
    for (size_t i = 0; i < Geometry->SubGeometries.size(); ++i)
    {
        const auto& [name, subGeometry] = Geometry->SubGeometries[i];
        if (!subGeometry || !subGeometry->Activate())
            continue;
        palette.SendFor(*subGeometry, i, world);
        subGeometry->Draw(FindMaterial(shading, name));
        subGeometry->GetMesh()->Deactivate();
    }
    if (ConstColor != kNoConstColor)
        SetConstColor(DPY::Color(1.0f, 1.0f, 1.0f, 1.0f));
}

Bone& Body::GetSkinningBone(size_t j) const
{
    Bone& own = Posture.GetBone(j);
    const SkelPosture* source = Posture.Source;
    // Each fallback returns the posture's own bone: no source, a source without skeleton, a bone
    // without definition, or a name the source cannot find within its bone count.
    if (!source || !source->GetSkeleton() || !own.Definition)
        return own;
    const int index = source->GetSkeleton()->FindBone(own.Definition->Name);
    if (index < 0 || size_t(index) >= source->GetBoneCount())
        return own;
    return source->GetBone(size_t(index));
}

} // namespace MDL
