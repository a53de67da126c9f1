#pragma once

#include "model/ArchiveItem.h"

#include <map>
#include <string>

namespace MDL
{

class AbstractClip;
class Geometry;
class HotPoints;
class Shading;

// The shared description models are built from: named geometries, shadings and clips, the
// default names among them, and hot points. It owns its clips; the rest is shared.
class ModelDef : public ArchiveItem
{
public:
    ModelDef() = default;
    ModelDef(const ModelDef&) = delete;
    ModelDef& operator=(const ModelDef&) = delete;
    ~ModelDef() override;

    // Looks the default names up (null when absent); run once the maps are final.
    void ResolveDefaults();
    // Takes a clone of other's first clip when this definition has none, and other's hot points.
    void Merge(const ModelDef& other);

    // After a model file is read: optimises, saves and loads the mesh shader ranges as the model
    // manager's switches say, in file + ".optimization", then moves the vertex buffers to hardware.
    void ApplyOptimization(const std::string& file);
    // Lets the default shading's D3DX effects split the draw calls of the optimised geometry by
    // pass; true when any changed. Nothing without a shading.
    bool OptimizeMeshShaders();
    // The optimised geometry's draw ranges and indices, to and from an optimisation file.
    bool SaveOptimization(const std::string& file) const;
    bool LoadOptimization(const std::string& file);

    // The entry of the name when present and not null, else the resolved default, else the
    // first entry in key order, else null.
    MDL::Geometry* FindGeometry(SYS::Symbol name) const;
    MDL::Shading* FindShading(SYS::Symbol name) const;
    AbstractClip* FindClip(SYS::Symbol name) const;

    MDL::Geometry* GetDefaultGeometry() const { return defaultGeometry_; }
    MDL::Shading* GetDefaultShading() const { return defaultShading_; }
    AbstractClip* GetDefaultClip() const { return defaultClip_; }

    std::map<SYS::Symbol, MDL::Geometry*> Geometry;
    std::map<SYS::Symbol, MDL::Shading*> Shading;
    std::map<SYS::Symbol, AbstractClip*> Animation;
    MDL::HotPoints* HotPoints = nullptr;
    SYS::Symbol DefaultGeometry;
    SYS::Symbol DefaultShading;
    SYS::Symbol DefaultClip;

protected:
    void VisitReferences(const Visitor& pre, const Visitor& post) override;

private:
    // The geometry named "default", else the first one.
    MDL::Geometry* OptimizedGeometry() const;

    MDL::Geometry* defaultGeometry_ = nullptr;
    MDL::Shading* defaultShading_ = nullptr;
    AbstractClip* defaultClip_ = nullptr;
};

} // namespace MDL
