/*
 * Boost serialization for CLN's volumes. Free serialize functions write each volume's members by
 * name, beginning with its Volume_ABC base, and export keys register the six concrete types under
 * fixed strings. Including the header also forces the registrations in VolumeArchive.cpp to be
 * linked.
 */
#pragma once

// Archive forms of the volumes: member names, their order and the export keys are the
// file format. A Volume_ABC pointer in an archive may hold any of the six volumes.

#include "math/CLN/Volumes.h"
#include "math/SPM/Archive.h"

#include <boost/serialization/assume_abstract.hpp>
#include <boost/serialization/export.hpp>

// Tells Boost never to construct Volume_ABC itself when loading; only the exported concrete types
// are built.
BOOST_SERIALIZATION_ASSUME_ABSTRACT(CLN::Volume_ABC)

namespace boost::serialization
{
// The base has nothing to archive, but the base_object calls below still go through it so that
// Boost links each concrete type to Volume_ABC for pointer loading.
template <class Archive> void serialize(Archive&, CLN::Volume_ABC&, unsigned) {}

template <class Archive> void serialize(Archive& ar, CLN::Segment& s, unsigned)
{
    ar& make_nvp("Origin", s.Origin) & make_nvp("Direction", s.Direction) & make_nvp("Length", s.Length);
}

template <class Archive> void serialize(Archive& ar, CLN::Sphere& s, unsigned)
{
    // SquareRadius is archived, not recomputed, so a loaded sphere keeps the stored value even if
    // it disagrees with Radius.
    ar& make_nvp("Volume_ABC", base_object<CLN::Volume_ABC>(s)) & make_nvp("Center", s.Center) &
        make_nvp("Radius", s.Radius) & make_nvp("SquareRadius", s.SquareRadius);
}

template <class Archive> void serialize(Archive& ar, CLN::AABox& b, unsigned)
{
    // No separate center is archived: the box's center is BoundingSphere.Center, which is also
    // where the visibility box test reads it.
    ar& make_nvp("Volume_ABC", base_object<CLN::Volume_ABC>(b)) & make_nvp("BoundingSphere", b.BoundingSphere) &
        make_nvp("HalfSize", b.HalfSize);
}

template <class Archive> void serialize(Archive& ar, CLN::OBox& b, unsigned)
{
    ar& make_nvp("Volume_ABC", base_object<CLN::Volume_ABC>(b)) & make_nvp("BoundingSphere", b.BoundingSphere) &
        make_nvp("HalfSize", b.HalfSize) & make_nvp("Orientation", b.Orientation);
}

template <class Archive> void serialize(Archive& ar, CLN::AACylinder& c, unsigned)
{
    ar& make_nvp("Volume_ABC", base_object<CLN::Volume_ABC>(c)) & make_nvp("BoundingSphere", c.BoundingSphere) &
        make_nvp("HalfHeight", c.HalfHeight) & make_nvp("Radius", c.Radius);
}

template <class Archive> void serialize(Archive& ar, CLN::Frustum& f, unsigned)
{
    ar& make_nvp("Volume_ABC", base_object<CLN::Volume_ABC>(f)) & make_nvp("BoundingSphere", f.BoundingSphere) &
        make_nvp("HalfSize", f.HalfSize) & make_nvp("Plane", f.Plane);
}

template <class Archive> void serialize(Archive& ar, CLN::Capsule& c, unsigned)
{
    ar& make_nvp("Volume_ABC", base_object<CLN::Volume_ABC>(c)) & make_nvp("BoundingSphere", c.BoundingSphere) &
        make_nvp("Segment", c.Segment) & make_nvp("Radius", c.Radius);
}
} // namespace boost::serialization

// Archives hold these key strings, not the C++ names, so changing a string makes earlier archives
// fail to load that type.
BOOST_CLASS_EXPORT_KEY2(CLN::Volume_ABC, "CLN::Volume_ABC")
BOOST_CLASS_EXPORT_KEY2(CLN::Sphere, "CLN::Sphere")
BOOST_CLASS_EXPORT_KEY2(CLN::AABox, "CLN::AABox")
BOOST_CLASS_EXPORT_KEY2(CLN::OBox, "CLN::OBox")
BOOST_CLASS_EXPORT_KEY2(CLN::AACylinder, "CLN::AACylinder")
BOOST_CLASS_EXPORT_KEY2(CLN::Frustum, "CLN::Frustum")
BOOST_CLASS_EXPORT_KEY2(CLN::Capsule, "CLN::Capsule")

namespace CLN
{
// Defined beside the registrations: every program that archives volumes links them.
bool VolumeArchivesRegistered();
namespace
{
[[maybe_unused]] const bool kVolumeArchivesRegistered = VolumeArchivesRegistered();
} // namespace
} // namespace CLN
