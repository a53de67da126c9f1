#pragma once

#include "model/ArchiveItem.h"

#include <map>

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
    MDL::Geometry* defaultGeometry_ = nullptr;
    MDL::Shading* defaultShading_ = nullptr;
    AbstractClip* defaultClip_ = nullptr;
};

} // namespace MDL
