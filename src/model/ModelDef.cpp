#include "model/ModelDef.h"

#include "model/AbstractClip.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/Shading.h"

namespace MDL
{

namespace
{
template <class T> T* Find(const std::map<SYS::Symbol, T*>& map, SYS::Symbol name)
{
    const auto found = map.find(name);
    return found != map.end() ? found->second : nullptr;
}

template <class T> T* FindWithFallBack(const std::map<SYS::Symbol, T*>& map, SYS::Symbol name, T* resolvedDefault)
{
    if (T* named = Find(map, name))
        return named;
    if (resolvedDefault)
        return resolvedDefault;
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

ModelDef::~ModelDef()
{
    for (auto& entry : Animation)
        delete entry.second;
    Animation.clear();
}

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
    if (!HotPoints)
        HotPoints = new MDL::HotPoints;
    if (other.HotPoints)
        HotPoints->Merge(*other.HotPoints);
}

void ModelDef::VisitReferences(const Visitor& pre, const Visitor& post)
{
    VisitAll(Geometry, pre, post);
    VisitAll(Shading, pre, post);
    VisitAll(Animation, pre, post);
    if (HotPoints)
        HotPoints->Visit(pre, post);
}

} // namespace MDL
