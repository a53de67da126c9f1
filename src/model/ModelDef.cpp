/*
 * Looks resources up by name with fallbacks, merges another definition's clips and hot points,
 * runs the mesh-shader optimisation and hands every held item to archive visitors. Find and
 * FindWithFallBack back all lookups, and the fallback uses the pointers ResolveDefaults caches, so
 * before that call a missing name falls through to the first entry instead. ApplyOptimization runs
 * OptimizeMeshShaders, SaveOptimization and LoadOptimization in that order, all on the one
 * geometry OptimizedGeometry picks, then uploads the vertex buffers of every geometry.
 */
#include "model/ModelDef.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "model/AbstractClip.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/ModelManager.h"
#include "model/Shading.h"

#include <sys/stat.h>

namespace MDL
{

namespace
{
// Returns the stored pointer as is, so a name stored with null gives null just as an absent name
// does.
template <class T> T* Find(const std::map<SYS::Symbol, T*>& map, SYS::Symbol name)
{
    const auto found = map.find(name);
    return found != map.end() ? found->second : nullptr;
}

// A name stored with null counts as absent here and falls through to the default.
template <class T> T* FindWithFallBack(const std::map<SYS::Symbol, T*>& map, SYS::Symbol name, T* resolvedDefault)
{
    if (T* named = Find(map, name))
        return named;
    if (resolvedDefault)
        return resolvedDefault;
    // First in the map's key order, which is the ordering SYS::Symbol gives.
    return map.empty() ? nullptr : map.begin()->second;
}

template <class T>
void VisitAll(const std::map<SYS::Symbol, T*>& map, const ArchiveItem::Visitor& pre, const ArchiveItem::Visitor& post)
{
    for (const auto& entry : map)
        if (entry.second)
            entry.second->Visit(pre, post);
}
} // namespace

// Only the clips are deleted; geometries, shadings and hot points are left to whoever shares them.
ModelDef::~ModelDef()
{
    for (auto& entry : Animation)
        delete entry.second;
    Animation.clear();
}

// These are cached pointers: entries added or replaced after this call are not seen through them.
void ModelDef::ResolveDefaults()
{
    defaultGeometry_ = Find(Geometry, DefaultGeometry);
    defaultClip_ = Find(Animation, DefaultClip);
    defaultShading_ = Find(Shading, DefaultShading);
}

MDL::Geometry* ModelDef::FindGeometry(SYS::Symbol name) const
{
    return FindWithFallBack(Geometry, name, defaultGeometry_);
}

MDL::Shading* ModelDef::FindShading(SYS::Symbol name) const
{
    return FindWithFallBack(Shading, name, defaultShading_);
}

AbstractClip* ModelDef::FindClip(SYS::Symbol name) const
{
    return FindWithFallBack(Animation, name, defaultClip_);
}

void ModelDef::Merge(const ModelDef& other)
{
    for (const auto& [name, clip] : other.Animation)
        // Once this definition has a clip every later name finds it, so at most one is taken.
        // A clone: each definition deletes its own clips.
        if (!FindClip(name) && clip)
            Animation[name] = clip->Clone();
    // Hot points are created even when other has none, so after Merge this pointer is never null.
    if (!HotPoints)
        HotPoints = new MDL::HotPoints;
    if (other.HotPoints)
        HotPoints->Merge(*other.HotPoints);
}

void ModelDef::ApplyOptimization(const std::string& file)
{
    const std::string optimizationFile = file + ".optimization";
    // Without a model manager nothing is optimised, saved or loaded, but the buffers are still
    // uploaded.
    if (const ModelManager* manager = ModelManager::InstancePointer())
    {
        // The conditions short-circuit: the shaders are optimised only under the
        // OptimizeMeshShader switch, and saved only when that changed something and saving is
        // switched on.
        if (manager->OptimizeMeshShader && OptimizeMeshShaders() && manager->SaveOptimization)
            SaveOptimization(optimizationFile);
        struct stat status;
        // Loading comes after saving, so a file written just now is read straight back; a file
        // that does not exist once resolved is not loaded.
        if (manager->LoadOptimization && ::stat(SYS::ResolvePath(optimizationFile).c_str(), &status) == 0)
            LoadOptimization(optimizationFile);
    }
    // Every geometry is uploaded, not only the one the optimisation worked on.
    for (const auto& entry : Geometry)
        if (entry.second)
            entry.second->UploadVertexBuffers();
}

bool ModelDef::OptimizeMeshShaders()
{
    // Falls back to the resolved default shading, else the first one, when DefaultShading names
    // none.
    MDL::Shading* shading = FindShading(DefaultShading);
    MDL::Geometry* geometry = OptimizedGeometry();
    if (!shading || !geometry)
        return false;
    bool changed = false;
    // Sub-geometries are paired with materials by name; one without a material of its name is left
    // as it is.
    for (const auto& [name, subGeometry] : geometry->SubGeometries)
    {
        const auto material = shading->Materials.find(name);
        if (subGeometry && material != shading->Materials.end() && subGeometry->OptimizeMeshShader(material->second))
            changed = true;
    }
    return changed;
}

bool ModelDef::SaveOptimization(const std::string& file) const
{
    const MDL::Geometry* geometry = OptimizedGeometry();
    // Without a geometry the result of the warning is returned.
    return geometry ? geometry->SaveOptimization(file)
                    : SYS::Fail(SYS::Warning, 0, "MDL: model %s has no geometry to optimise", Key.GetString().c_str());
}

bool ModelDef::LoadOptimization(const std::string& file)
{
    MDL::Geometry* geometry = OptimizedGeometry();
    return geometry ? geometry->LoadOptimization(file)
                    : SYS::Fail(SYS::Warning, 0, "MDL: model %s has no geometry to optimise", Key.GetString().c_str());
}

MDL::Geometry* ModelDef::OptimizedGeometry() const
{
    // Unlike FindGeometry, this looks for the literal name "default" and ignores DefaultGeometry.
    if (MDL::Geometry* named = Find(Geometry, SYS::Symbol("default")))
        return named;
    return Geometry.empty() ? nullptr : Geometry.begin()->second;
}

// Geometries first, then shadings, clips and hot points; null entries are skipped.
void ModelDef::VisitReferences(const Visitor& pre, const Visitor& post)
{
    VisitAll(Geometry, pre, post);
    VisitAll(Shading, pre, post);
    VisitAll(Animation, pre, post);
    if (HotPoints)
        HotPoints->Visit(pre, post);
}

} // namespace MDL
