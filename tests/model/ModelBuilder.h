/*
 * Builds MDL::ModelDef objects in code for the model tests. A DefinitionBuilder allocates one
 * definition, the Add calls register geometries, shadings, clips and hot points in its maps under
 * their names, and Finish sets the default names and resolves them before handing the definition
 * to the caller. The builder deletes nothing it made. ConstantTag reads back the tag that
 * AddShading stores.
 */
#pragma once

#include "ModelTestSupport.h"
#include "display/ShaderConstants.h"
#include "math/CLN/AABox.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/ModelDef.h"
#include "model/Shading.h"

#include <string>
#include <vector>

namespace ZephTest
{
// Model definitions built in code. Geometries are named and hold sub-geometries "SG0", "SG1",
// ... (skinned where asked) over a skeleton of bones "b0", "b1", ... (none without parents)
// and a box from (-1, -1, -1) to (1, 1, 1).
struct DefinitionBuilder
{
    DefinitionBuilder() : definition(new MDL::ModelDef) {}

    MDL::Geometry* AddGeometry(const char* name, const std::vector<int>& parents, const std::vector<bool>& skinned)
    {
        auto* geometry = new MDL::Geometry;
        geometry->Key = SYS::Symbol(name);
        // An empty parent list leaves Skeleton unset, which lets a test build a geometry with no
        // skeleton at all.
        if (!parents.empty())
            geometry->Skeleton = MakeSkeleton(parents);
        auto* box = new CLN::AABox;
        box->SetMinMax({-1, -1, -1}, {1, 1, 1});
        geometry->BV = box;
        // One sub-geometry per entry of skinned, named by its index; a true entry gives it an
        // empty Skin.
        for (size_t i = 0; i < skinned.size(); ++i)
        {
            auto* subGeometry = new MDL::SGGeometry;
            if (skinned[i])
                subGeometry->Skin = new MDL::Skin;
            geometry->SubGeometries.emplace_back(SYS::Symbol("SG" + std::to_string(i)), subGeometry);
        }
        definition->Geometry[SYS::Symbol(name)] = geometry;
        return geometry;
    }

    // A shading whose material of each named sub-geometry holds constant 7 = (tag, i, 0, 0).
    MDL::Shading* AddShading(const char* name, float tag, const std::vector<const char*>& subGeometries)
    {
        auto* shading = new MDL::Shading;
        shading->Key = SYS::Symbol(name);
        for (size_t i = 0; i < subGeometries.size(); ++i)
            shading->Materials[SYS::Symbol(subGeometries[i])].GetConstants().SetConstant(7, {tag, float(i), 0, 0});
        definition->Shading[SYS::Symbol(name)] = shading;
        return shading;
    }

    template <class Clip> Clip* AddClip(const char* name, Clip* clip)
    {
        clip->Key = SYS::Symbol(name);
        definition->Animation[SYS::Symbol(name)] = clip;
        return clip;
    }

    void AddHotPoint(const char* name, const char* attachTo, const SPM::V3d& offset)
    {
        // The hot point set is created on first use, so definitions without hot points keep it
        // null.
        if (!definition->HotPoints)
            definition->HotPoints = new MDL::HotPoints;
        MDL::BoneDef hotPoint;
        hotPoint.Name = SYS::Symbol(name);
        hotPoint.AttachTo = SYS::Symbol(attachTo);
        // Identity rotation, so the hot point is only shifted by offset from the bone it attaches
        // to.
        hotPoint.Matrix = SPM::Mtx4(SPM::Mtx3::GetIdentity(), offset);
        definition->HotPoints->hotPoints.push_back(hotPoint);
    }

    // Resolves the defaults; the caller deletes the definition after its models.
    MDL::ModelDef* Finish(const char* geometry = "", const char* shading = "", const char* clip = "")
    {
        definition->DefaultGeometry = SYS::Symbol(geometry);
        definition->DefaultShading = SYS::Symbol(shading);
        definition->DefaultClip = SYS::Symbol(clip);
        definition->ResolveDefaults();
        return definition;
    }

    MDL::ModelDef* definition;
};

inline float ConstantTag(const MDL::Material& material)
{
    // Returns the first value of the material's first constant, the tag for a material filled by
    // AddShading, or -1 when the material has no constants.
    const DPY::ShaderConstants* constants = material.FindConstants();
    return constants && !constants->Constants().empty() ? constants->Constants().front().value[0] : -1.0f;
}
} // namespace ZephTest
