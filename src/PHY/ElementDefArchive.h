/*
 * Declares the boost serialization form of each physics definition and the export keys of the
 * polymorphic kinds. Each serialize function names its fields in a fixed order, and both loading
 * and saving follow that order. Derived geoms and actors first pass their base through
 * base_object, then their own fields. Pointers such as MaterialDef, GeomDefTransformed, ActorDef1
 * and RootActor go through boost's object tracking, so a shared object is stored once and restored
 * as one object. Each unit that includes this header calls DefinitionArchivesRegistered during
 * static initialization.
 */
#pragma once

// Archive forms of the physics definitions: member names, their order and the export keys
// are the ".phy" file format. Loading and saving go through the same functions.

#include "PHY/ActorDef.h"
#include "PHY/ElementDef.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/Joints/JointDef.h"
#include "PHY/MaterialDef.h"
#include "math/SPM/Archive.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

// These bases are abstract, so boost must never try to construct one when it loads through a base
// pointer.
BOOST_SERIALIZATION_ASSUME_ABSTRACT(PHY::Geoms::GeomDef)
BOOST_SERIALIZATION_ASSUME_ABSTRACT(PHY::ActorDef)

namespace boost::serialization
{
template <class Archive> void serialize(Archive& ar, PHY::MaterialDef& m, unsigned)
{
    // Binary archives ignore these names, so reordering or inserting a field makes existing files
    // read into the wrong members.
    ar& make_nvp("BounceRatio", m.BounceRatio) & make_nvp("IsBounce", m.IsBounce) &
        make_nvp("minimumBounceRatio", m.minimumBounceRatio) &
        make_nvp("IsAnistropicFriction", m.IsAnistropicFriction) &
        make_nvp("StaticFrictionFront", m.StaticFrictionFront) &
        make_nvp("DynamicFrictionFront", m.DynamicFrictionFront) &
        make_nvp("StaticFrictionSide", m.StaticFrictionSide) & make_nvp("DynamicFrictionSide", m.DynamicFrictionSide) &
        make_nvp("FrontDirFriction", m.FrontDirFriction);
}

template <class Archive> void serialize(Archive& ar, PHY::Geoms::GeomDef& g, unsigned)
{
    // The material is archived as a pointer, so geoms that share one material still share it after
    // loading.
    ar& make_nvp("localMatrix", g.localMatrix) & make_nvp("MaterialDef", g.MaterialDef);
}

template <class Archive> void serialize(Archive& ar, PHY::Geoms::BoxDef& g, unsigned)
{
    // Every geom kind writes its base under the same "GeomDefClass" tag before its own fields.
    ar& make_nvp("GeomDefClass", base_object<PHY::Geoms::GeomDef>(g)) & make_nvp("Size", g.Size);
}

template <class Archive> void serialize(Archive& ar, PHY::Geoms::CapsuleDef& g, unsigned)
{
    ar& make_nvp("GeomDefClass", base_object<PHY::Geoms::GeomDef>(g)) & make_nvp("Rayon_", g.Rayon_) &
        make_nvp("Length_", g.Length_);
}

template <class Archive> void serialize(Archive& ar, PHY::Geoms::PlaneDef& g, unsigned)
{
    ar& make_nvp("GeomDefClass", base_object<PHY::Geoms::GeomDef>(g)) & make_nvp("Normal", g.Normal) &
        make_nvp("Distance", g.Distance);
}

template <class Archive> void serialize(Archive& ar, PHY::Geoms::RayDef& g, unsigned)
{
    ar& make_nvp("GeomDefClass", base_object<PHY::Geoms::GeomDef>(g)) & make_nvp("Origin", g.Origin) &
        make_nvp("Direction", g.Direction) & make_nvp("Length", g.Length);
}

template <class Archive> void serialize(Archive& ar, PHY::Geoms::SphereDef& g, unsigned)
{
    ar& make_nvp("GeomDefClass", base_object<PHY::Geoms::GeomDef>(g)) & make_nvp("Radius", g.Radius);
}

template <class Archive> void serialize(Archive& ar, PHY::Geoms::TransformDef& g, unsigned)
{
    // The held geom goes through a GeomDef pointer, so its export key restores the right kind; it
    // may itself be another transform.
    ar& make_nvp("GeomDefClass", base_object<PHY::Geoms::GeomDef>(g)) &
        make_nvp("GeomDefTransformed", g.GeomDefTransformed);
}

// A mesh whose arrays disagree would be refused at creation anyway; refusing it here
// drops the whole description instead of leaving an element without its mesh.
template <class Archive> void serialize(Archive& ar, PHY::Geoms::TriMeshDef& g, unsigned)
{
    ar& make_nvp("GeomDefClass", base_object<PHY::Geoms::GeomDef>(g)) & make_nvp("VerticesVector", g.VerticesVector) &
        make_nvp("IndicesVector", g.IndicesVector) & make_nvp("MaterialsVector", g.MaterialsVector) &
        make_nvp("NormalsVector", g.NormalsVector);
    // The check runs only while loading and only after all four arrays are read; the throw aborts
    // the whole archive read.
    if (Archive::is_loading::value && !g.HasConsistentArrays())
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error,
                                                "a mesh whose arrays disagree");
}

template <class Archive> void serialize(Archive& ar, PHY::ActorDef& a, unsigned)
{
    // GeomDefMap holds GeomDef pointers, so the export key written with each geom decides its kind
    // on load.
    ar& make_nvp("Name", a.Name) & make_nvp("GeomDefMap", a.GeomDefMap) & make_nvp("LocalMatrix", a.LocalMatrix);
}

template <class Archive> void serialize(Archive& ar, PHY::PassiveActorDef& a, unsigned)
{
    ar& make_nvp("PhysicEltDefClass", base_object<PHY::ActorDef>(a));
}

template <class Archive> void serialize(Archive& ar, PHY::ActiveActorDef& a, unsigned)
{
    ar& make_nvp("PhysicEltDefClass", base_object<PHY::ActorDef>(a)) & make_nvp("Mass", a.Mass) &
        make_nvp("CenterOfGravity", a.CenterOfGravity) & make_nvp("InertiaMatrix", a.InertiaMatrix);
}

template <class Archive> void serialize(Archive& ar, PHY::Joints::JointDef& j, unsigned)
{
    // The two actor pointers are tracked, so when they point into ActorDefMap they come back as
    // the same objects the map holds.
    ar& make_nvp("ActorDef1", j.ActorDef1) & make_nvp("ActorDef2", j.ActorDef2) &
        make_nvp("TransDOFTypeX", j.TransDOFTypeX) & make_nvp("TransDOFTypeY", j.TransDOFTypeY) &
        make_nvp("TransDOFTypeZ", j.TransDOFTypeZ) & make_nvp("RotDOFTypeX", j.RotDOFTypeX) &
        make_nvp("RotDOFTypeY", j.RotDOFTypeY) & make_nvp("RotDOFTypeZ", j.RotDOFTypeZ) &
        make_nvp("AnchorPosition", j.AnchorPosition) & make_nvp("AnchorDirection", j.AnchorDirection) &
        make_nvp("AnchorDirection2", j.AnchorDirection2) & make_nvp("Restitution", j.Restitution) &
        make_nvp("CFM", j.CFM) & make_nvp("ERP", j.ERP);
}

template <class Archive> void serialize(Archive& ar, PHY::ElementDef& e, unsigned)
{
    // RootActor comes after ActorDefMap, so when it is one of the map's actors it is stored as a
    // reference to that actor.
    ar& make_nvp("MaterialDefMap", e.MaterialDefMap) & make_nvp("ActorDefMap", e.ActorDefMap) &
        make_nvp("JointDefMap", e.JointDefMap) & make_nvp("RootActor", e.RootActor);
}
} // namespace boost::serialization

// These strings are written for polymorphic pointers; changing one stops archives written under
// the old key from loading.
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::GeomDef, "PHY::Geoms::GeomDef")
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::BoxDef, "PHY::Geoms::BoxDef")
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::CapsuleDef, "PHY::Geoms::CapsuleDef")
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::PlaneDef, "PHY::Geoms::PlaneDef")
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::RayDef, "PHY::Geoms::RayDef")
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::SphereDef, "PHY::Geoms::SphereDef")
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::TransformDef, "PHY::Geoms::TransformDef")
BOOST_CLASS_EXPORT_KEY2(PHY::Geoms::TriMeshDef, "PHY::Geoms::TriMeshDef")
BOOST_CLASS_EXPORT_KEY2(PHY::ActorDef, "PHY::ActorDef")
BOOST_CLASS_EXPORT_KEY2(PHY::ActiveActorDef, "PHY::ActiveActorDef")
BOOST_CLASS_EXPORT_KEY2(PHY::PassiveActorDef, "PHY::PassiveActorDef")

namespace PHY
{
// Defined beside the registrations: every program that archives definitions links them.
bool DefinitionArchivesRegistered();
namespace
{
// The call gives each including unit a reference to the object that implements the exports, so the
// linker keeps it; the value is not used.
[[maybe_unused]] const bool kDefinitionArchivesRegistered = DefinitionArchivesRegistered();
} // namespace
} // namespace PHY
