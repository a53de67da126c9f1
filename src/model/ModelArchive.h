/*
 * Defines how model items are written and read with Boost.Serialization: each item writes its
 * ArchiveItem key first, then its own members, in the same order on saving and loading. Links
 * between items go through Reference, OptionalReference and ResourceMap, which store only keys and
 * resolve them through the Indexer on loading. Objects read through owning pointers pass through
 * Claim, so one object cannot end up with two owners that would both delete it. Several loaders
 * also check or adjust what they read: draw calls are checked against their mesh, composite
 * indices are remapped past dropped children, and definitions resolve their default names once
 * their maps are filled.
 */
#pragma once

// Archive forms of the model items: member names, their order and the export keys are the
// model archive format. Items refer to each other by key; a key is resolved through the
// indexer reading the archive, and names nothing (null) when that indexer has no item of
// the expected class under it.

#include "math/CLN/VolumeArchive.h"
#include "display/MeshArchive.h"
#include "display/ShaderConstantsArchive.h"
#include "display/ShaderHandler.h"
#include "math/SPM/Archive.h"
#include "model/AnimKeyArchive.h"
#include "model/CompositeClip.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/Indexer.h"
#include "model/MeshBounds.h"
#include "model/ModelDef.h"
#include "model/PivotDisplacementClip.h"
#include "model/PostureClip.h"
#include "model/SGGeometry.h"
#include "model/ShaderConstantsModifier.h"
#include "model/Shading.h"
#include "model/Skeleton.h"
#include "model/Skin.h"
#include "model/TriggerClip.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/access.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/scoped_ptr.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <cstdint>
#include <type_traits>

// Boost never constructs these classes itself. A pointer to one is read as the derived class named
// by its export key.
BOOST_SERIALIZATION_ASSUME_ABSTRACT(MDL::AbstractClip)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(MDL::AbstractPostureClip)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(MDL::ShaderConstantsModifier)

namespace MDL::ModelArchive
{
// Saves the item's key (the empty symbol for none); loads a key and resolves it.
template <class Archive, class T> void Reference(Archive& ar, const char* name, T*& item)
{
    // The same body serves both directions. On saving, this value is written; on loading, it is
    // overwritten by the key that is read.
    SYS::Symbol key = item ? item->Key : SYS::Symbol();
    ar& boost::serialization::make_nvp(name, key);
    // dynamic_cast gives null when the resolved item is of another class. A key that names a
    // skeleton where a skin is expected therefore leaves the reference empty rather than mistyped.
    if constexpr (Archive::is_loading::value)
        item = dynamic_cast<T*>(Indexer::Resolve(key));
}

// A reference written only when the flag, written first, says there is one.
template <class Archive, class T> void OptionalReference(Archive& ar, const char* flag, const char* name, T*& item)
{
    // On loading, the read flag replaces this value. When the flag is false, nothing follows it in
    // the stream, and the pointer is set to null so a reused object keeps no old link.
    bool present = item != nullptr;
    ar& boost::serialization::make_nvp(flag, present);
    if (present)
        Reference(ar, name, item);
    else
        item = nullptr;
}

// What an owner reads it deletes: a read that gives one object to two owners is refused.
template <class T> void Claim(T* owned)
{
    // A null pointer has nothing to own and passes. An object that ClaimForRead turns down becomes
    // an archive exception, which aborts the whole read.
    if (owned && !Indexer::ClaimForRead(owned))
        throw boost::archive::archive_exception(boost::archive::archive_exception::other_exception,
                                                "an owned item with two owners");
}

// A count, then the name and the reference of each entry in key order; an entry whose item
// is not found is left out on loading.
template <class Archive, class T>
void ResourceMap(Archive& ar, const std::string& prefix, std::map<SYS::Symbol, T*>& map)
{
    using boost::serialization::make_nvp;
    // Tag names come from the prefix. For example, "Geometry" gives GeometryCount and
    // GeometryResource, and each entry name is tagged Geometry.
    const std::string countName = prefix + "Count", resourceName = prefix + "Resource";
    // On loading, this count is replaced by the stored one.
    uint32_t count = static_cast<uint32_t>(map.size());
    ar& make_nvp(countName.c_str(), count);
    if constexpr (Archive::is_saving::value)
    {
        // std::map iterates in key order, so saved entries come out sorted by symbol.
        for (auto& [name, item] : map)
        {
            SYS::Symbol entry = name;
            ar& make_nvp(prefix.c_str(), entry);
            Reference(ar, resourceName.c_str(), item);
        }
    }
    else
    {
        // Loading replaces the whole map; entries that were there before are dropped here without
        // being deleted.
        map.clear();
        for (uint32_t index = 0; index < count; ++index)
        {
            SYS::Symbol entry;
            T* item = nullptr;
            ar& make_nvp(prefix.c_str(), entry);
            Reference(ar, resourceName.c_str(), item);
            // By this point the entry's name and key have both been read, so skipping it keeps the
            // stream in step.
            if (!item)
                continue;
            // Only clip maps claim their items, because an owner deletes the clips it holds;
            // geometries and shadings resolved here stay unclaimed.
            if constexpr (std::is_same_v<T, AbstractClip>)
                Claim(item);
            map[entry] = item;
        }
    }
}

} // namespace MDL::ModelArchive

namespace boost::serialization
{
template <class Archive> void serialize(Archive& ar, MDL::ArchiveItem& item, unsigned)
{
    // Every item writes this first. Reference and Indexer::Resolve find items by this key.
    ar& make_nvp("Key", item.Key);
}

template <class Archive> void serialize(Archive& ar, MDL::BoneDef& bone, unsigned)
{
    ar& make_nvp("Name", bone.Name) & make_nvp("AttachTo", bone.AttachTo) & make_nvp("Matrix", bone.Matrix);
}

template <class Archive> void serialize(Archive& ar, MDL::BoneSkel& bone, unsigned)
{
    // ParentIndex and ChildrenIndexes are positions in the skeleton's Bones vector, written as
    // they stand.
    ar& make_nvp("BaseClass", base_object<MDL::BoneDef>(bone)) &
        make_nvp("ObjectToBoneMatrix", bone.ObjectToBoneMatrix) & make_nvp("ParentIndex", bone.ParentIndex) &
        make_nvp("ChildrenIndexes", bone.ChildrenIndexes);
}

template <class Archive> void serialize(Archive& ar, MDL::Skeleton& skeleton, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(skeleton)) & make_nvp("Bones", skeleton.Bones) &
        make_nvp("IndexMap", skeleton.IndexMap);
}

// Text archives write 8-bit numbers as numbers.
template <class Archive> void serialize(Archive& ar, MDL::VertexBoneInfluence& influence, unsigned)
{
    ar& make_nvp("BoneWeight", influence.BoneWeight) & make_nvp("BoneIndex", influence.BoneIndex);
}

template <class Archive> void serialize(Archive& ar, MDL::Skin& skin, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(skin)) &
        make_nvp("VertexBoneInfluence", skin.VertexBoneInfluence);
}

template <class Archive> void serialize(Archive& ar, MDL::HotPoints& hotPoints, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(hotPoints)) &
        make_nvp("hotPoints", hotPoints.hotPoints);
}

// A material's shader goes by its definition's name and is made again from it by the shader
// handler; its constants, when it has any, by their own form.
template <class Archive> void save(Archive& ar, const MDL::Material& material, unsigned)
{
    // Only the shader's definition name is stored, never the shader itself. A shader without a
    // definition saves an empty name.
    const DPY_Shader* shader = material.GetShader();
    const std::string name = shader && shader->definition ? shader->definition->name : std::string();
    // FindConstants may give null. A null pointer is written as such and reads back as null.
    const DPY::ShaderConstants* constants = material.FindConstants();
    ar << make_nvp("ShaderName", name) << make_nvp("Constants", constants);
}

template <class Archive> void load(Archive& ar, MDL::Material& material, unsigned)
{
    std::string name;
    DPY::ShaderConstants* constants = nullptr;
    // Boost allocates the constants read through this pointer. They are copied into the material
    // and then freed, so the material keeps its own copy.
    ar >> make_nvp("ShaderName", name) >> make_nvp("Constants", constants);
    DPY_ShaderHandler* handler = DPY_ShaderHandler::InstancePointer();
    // Without a shader handler, or with an empty name, the material gets no shader and the read
    // still succeeds.
    material.SetShader(handler && !name.empty() ? handler->CreateShader(name.c_str()) : nullptr);
    if (constants)
    {
        material.GetConstants() = *constants;
        delete constants;
    }
}

template <class Archive> void serialize(Archive& ar, MDL::Material& material, unsigned version)
{
    // split_free sends saving and loading to the two functions above, because the two directions
    // do different work.
    split_free(ar, material, version);
}

template <class Archive> void serialize(Archive& ar, MDL::Shading& shading, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(shading)) & make_nvp("Materials", shading.Materials);
}

template <class Archive> void serialize(Archive& ar, MDL::MeshBuffers& buffers, unsigned)
{
    ar& make_nvp("BaseClass", base_object<MDL::ArchiveItem>(buffers)) & make_nvp("Data", buffers.Data);
}

template <class Archive> void serialize(Archive& ar, MDL::SGGeometry& geometry, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(geometry));
    // Stream order is skin flag, skin key, buffers key, then draw calls.
    MDL::ModelArchive::OptionalReference(ar, "HasSkin", "Skin", geometry.Skin);
    MDL::ModelArchive::Reference(ar, "Buffers", geometry.Buffers);
    ar& make_nvp("DrawCalls", geometry.DrawCalls);
    if constexpr (Archive::is_loading::value)
    {
        // GetMesh depends on the Buffers resolved just above. A draw call that FitsMesh rejects
        // aborts the read.
        const DPY_Mesh* mesh = geometry.GetMesh();
        for (const DPY_MeshShader& drawCall : geometry.DrawCalls)
            if (!MDL::FitsMesh(drawCall, mesh))
                throw archive::archive_exception(archive::archive_exception::other_exception,
                                                 "a draw call outside its mesh");
        // Owner is not archived, so each loaded draw call is pointed at its geometry's mesh here.
        for (DPY_MeshShader& drawCall : geometry.DrawCalls)
            drawCall.Owner = geometry.GetMesh();
    }
}

template <class Archive> void serialize(Archive& ar, MDL::Geometry& geometry, unsigned)
{
    using MDL::ModelArchive::Reference;
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(geometry));
    MDL::ModelArchive::OptionalReference(ar, "HasSkeleton", "Skeleton", geometry.Skeleton);
    // The sub-geometries are written with a count first, because each entry stores a name and a
    // key rather than an object.
    uint32_t count = static_cast<uint32_t>(geometry.SubGeometries.size());
    ar& make_nvp("SGCount", count);
    if constexpr (Archive::is_loading::value)
    {
        geometry.SubGeometries.clear();
        for (uint32_t index = 0; index < count; ++index)
        {
            // A key that does not resolve is still pushed, as a null pointer, unlike ResourceMap,
            // which drops the entry. Code walking SubGeometries must therefore skip null entries.
            MDL::Geometry::SubGeometry entry(SYS::Symbol(), nullptr);
            ar& make_nvp("SubGeometryName", entry.first);
            Reference(ar, "SubGeometry", entry.second);
            geometry.SubGeometries.push_back(entry);
        }
    }
    else
        for (MDL::Geometry::SubGeometry& entry : geometry.SubGeometries)
        {
            ar& make_nvp("SubGeometryName", entry.first);
            Reference(ar, "SubGeometry", entry.second);
        }
    ar& make_nvp("BV", geometry.BV);
}

template <class Archive> void serialize(Archive& ar, MDL::ModelDef& definition, unsigned)
{
    using MDL::ModelArchive::ResourceMap;
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(definition));
    // These maps hold keys only; the geometries, shadings and clips are archived as items of their
    // own.
    ResourceMap(ar, "Geometry", definition.Geometry);
    ResourceMap(ar, "Shading", definition.Shading);
    ResourceMap(ar, "Animation", definition.Animation);
    MDL::ModelArchive::OptionalReference(ar, "HasHotPoints", "HotPoints", definition.HotPoints);
    ar& make_nvp("DefaultGeometry", definition.DefaultGeometry) &
        make_nvp("DefaultShading", definition.DefaultShading) & make_nvp("DefaultClip", definition.DefaultClip);
    // ResolveDefaults runs only after the three maps and the three default names are all read.
    if constexpr (Archive::is_loading::value)
        definition.ResolveDefaults();
}

template <class Archive> void serialize(Archive& ar, MDL::PostureClipDef& definition, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(definition)) & make_nvp("Tracks", definition.Tracks) &
        make_nvp("TimeToSwitch", definition.TimeToSwitch) & make_nvp("Duration", definition.Duration) &
        make_nvp("IsLoop", definition.IsLoop) & make_nvp("CanSync", definition.CanSync);
}

template <class Archive> void serialize(Archive& ar, MDL::AbstractClip& clip, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(clip));
}

// Its track is not archived; a loaded one holds an empty track.
template <class Archive> void serialize(Archive& ar, MDL::PivotDisplacementClip& clip, unsigned)
{
    ar& make_nvp("ArchiveItem", base_object<MDL::ArchiveItem>(clip));
}

// Boost calls this to build a PivotDisplacementClip read through a pointer. Each loaded clip gets
// a new, empty PivotDisplacementClipDef.
template <class Archive>
void load_construct_data(Archive&, MDL::PivotDisplacementClip* clip, unsigned)
{
    ::new (clip) MDL::PivotDisplacementClip(new MDL::PivotDisplacementClipDef);
}

template <class Archive> void serialize(Archive& ar, MDL::AbstractPostureClip& clip, unsigned)
{
    ar& make_nvp("AbstractClip", base_object<MDL::AbstractClip>(clip));
}

template <class Archive> void serialize(Archive& ar, MDL::PostureClip& clip, unsigned)
{
    ar& make_nvp("AbstractPostureClip", base_object<MDL::AbstractPostureClip>(clip));
    // The definition is stored by key, so several clips can share one PostureClipDef.
    MDL::ModelArchive::Reference(ar, "Definition", clip.Definition);
}

template <class Archive> void serialize(Archive& ar, MDL::CompositeClip& clip, unsigned)
{
    using MDL::ModelArchive::Reference;
    ar& make_nvp("AbstractClip", base_object<MDL::AbstractClip>(clip));
    // On loading, this is the stored number of children, including those that will be dropped
    // below.
    uint32_t count = static_cast<uint32_t>(clip.Children.size());
    ar& make_nvp("NbrChildren", count);
    if constexpr (Archive::is_saving::value)
    {
        for (MDL::AbstractClip* child : clip.Children)
            Reference(ar, "SubTrack", child);
        // The two indices are positions in Children and are saved as they stand; -1 means none.
        ar& make_nvp("PostureClipIndex", clip.PostureClipIndex) &
            make_nvp("PivotDisplacementClipIndex", clip.PivotDisplacementClipIndex);
    }
    else
    {
        // A child that is not found is dropped (a composite plays every child it lists), and an
        // index naming it names none.
        std::vector<int32_t> kept;
        clip.Children.clear();
        for (uint32_t index = 0; index < count; ++index)
        {
            MDL::AbstractClip* child = nullptr;
            Reference(ar, "SubTrack", child);
            // A composite owns its children. A child already claimed elsewhere aborts the read.
            MDL::ModelArchive::Claim(child);
            // kept maps each stored position to its new one. For example, stored children A,
            // missing, C give kept {0, -1, 1} and Children {A, C}; a stored index 2 becomes 1, and
            // 1 becomes -1.
            kept.push_back(child ? static_cast<int32_t>(clip.Children.size()) : -1);
            if (child)
                clip.Children.push_back(child);
        }
        int32_t posture = -1, pivot = -1;
        ar& make_nvp("PostureClipIndex", posture) & make_nvp("PivotDisplacementClipIndex", pivot);
        for (int32_t* index : {&posture, &pivot})
        {
            // The bounds use the stored count, not the kept size, because the indices name stored
            // positions.
            if (*index < -1 || *index >= static_cast<int32_t>(count))
                throw archive::archive_exception(archive::archive_exception::other_exception,
                                                 "a composite clip index beyond its children");
            if (*index >= 0)
                *index = kept[*index];
        }
        clip.PostureClipIndex = posture;
        clip.PivotDisplacementClipIndex = pivot;
    }
}

template <class Archive> void serialize(Archive& ar, MDL::TriggerElt& element, unsigned)
{
    ar& make_nvp("Delay", element.Delay);
}

template <class Archive> void serialize(Archive& ar, MDL::TriggerVisualEffectElt& element, unsigned)
{
    ar& make_nvp("Parent", base_object<MDL::TriggerElt>(element)) & make_nvp("FX", element.FX) &
        make_nvp("HookName", element.HookName);
    // Runs after FX and HookName are read, so the definition is resolved from the loaded values.
    if constexpr (Archive::is_loading::value)
        element.ResolveDefinition();
}

template <class Archive> void serialize(Archive& ar, MDL::TriggerClip& clip, unsigned)
{
    ar& make_nvp("Parent", base_object<MDL::AbstractClip>(clip)) & make_nvp("Triggers", clip.Triggers) &
        make_nvp("Duration", clip.Duration) & make_nvp("IsLoop", clip.Loop);
    // A pointer read again gives the object already read.
    if constexpr (Archive::is_loading::value)
        for (MDL::TriggerElt* element : clip.Triggers)
            MDL::ModelArchive::Claim(element);
}

template <class Archive> void serialize(Archive& ar, MDL::ShaderConstantsModifier& clip, unsigned)
{
    ar& make_nvp("Parent", base_object<MDL::AbstractClip>(clip)) & make_nvp("AssociatedMesh", clip.AssociatedMesh);
}

template <class Archive> void serialize(Archive& ar, MDL::UVShiftClip& clip, unsigned)
{
    ar& make_nvp("Parent", base_object<MDL::ShaderConstantsModifier>(clip)) & make_nvp("Track", clip.Track) &
        make_nvp("IsLoop", clip.Loop);
}
} // namespace boost::serialization

// These strings are written into archives for polymorphic pointers. Changing one makes archives
// that hold the old string unreadable.
BOOST_CLASS_EXPORT_KEY2(MDL::ArchiveItem, "ArchiveItem")
BOOST_CLASS_EXPORT_KEY2(MDL::AbstractClip, "AbstractClip")
BOOST_CLASS_EXPORT_KEY2(MDL::PivotDisplacementClip, "PivotDisplacementClip")
BOOST_CLASS_EXPORT_KEY2(MDL::Geometry, "Geometry")
BOOST_CLASS_EXPORT_KEY2(MDL::SGGeometry, "SGGeometry")
BOOST_CLASS_EXPORT_KEY2(MDL::MeshBuffers, "Buffers")
BOOST_CLASS_EXPORT_KEY2(MDL::ModelDef, "Model")
BOOST_CLASS_EXPORT_KEY2(MDL::HotPoints, "HotPoints")
BOOST_CLASS_EXPORT_KEY2(MDL::Shading, "Shading")
BOOST_CLASS_EXPORT_KEY2(MDL::Skeleton, "Skeleton")
BOOST_CLASS_EXPORT_KEY2(MDL::Skin, "Skin")
BOOST_CLASS_EXPORT_KEY2(MDL::PostureClipDef, "PostureClipDef")
BOOST_CLASS_EXPORT_KEY2(MDL::PostureClip, "PostureClip")
BOOST_CLASS_EXPORT_KEY2(MDL::TriggerClip, "TriggerClip")
BOOST_CLASS_EXPORT_KEY2(MDL::TriggerElt, "TriggerElt")
BOOST_CLASS_EXPORT_KEY2(MDL::TriggerVisualEffectElt, "TriggerVFX")
BOOST_CLASS_EXPORT_KEY2(MDL::CompositeClip, "CompositeClip")
BOOST_CLASS_EXPORT_KEY2(MDL::AbstractPostureClip, "AbstractPostureClip")
BOOST_CLASS_EXPORT_KEY2(MDL::ShaderConstantsModifier, "ShaderConstantsModifier")
BOOST_CLASS_EXPORT_KEY2(MDL::UVShiftClip, "UVShiftClip")
BOOST_CLASS_EXPORT_KEY2(MDL::Material, "Material")
BOOST_CLASS_EXPORT_KEY2(MDL::BoneSkel, "SkeletonBone")

// Boost deletes an object whose read failed part way. An owner read part way gives up the clips
// it resolved by key first: they belong to the archive being read, not to it.
template <> inline void boost::serialization::access::destroy(const MDL::ModelDef* definition)
{
    const_cast<MDL::ModelDef*>(definition)->Animation.clear();
    delete definition;
}
template <> inline void boost::serialization::access::destroy(const MDL::CompositeClip* clip)
{
    // As with the definition's Animation map, Children is emptied so that deleting the clip leaves
    // the resolved children alone.
    const_cast<MDL::CompositeClip*>(clip)->Children.clear();
    delete clip;
}
