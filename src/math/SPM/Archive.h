/*
 * Boost.Serialization overloads for the math types, written as free functions so the math headers
 * need no serialization code. The same function both saves and loads, because `operator&` reads or
 * writes depending on the archive. Composite types delegate to the overloads of their members, so
 * a transform is stored as `rot` (itself `right`, `up`, `at`, each `x`, `y`, `z`) followed by
 * `pos`. A linear track is stored through its `Track_ABC` base, whose keys go through the generic
 * `Key<T>` overload.
 */
#pragma once

// Archive forms of the math types: the member names and their order are the file format.

#include "math/SPM/Mtx4.h"
#include "math/SPM/Plane.h"
#include "math/SPM/Quat.h"
#include "math/SPM/Track.h"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/vector.hpp>

namespace boost::serialization
{

template <class Archive> void serialize(Archive& ar, SPM::V2d& v, unsigned)
{
    // `make_nvp` gives each value its element name in XML archives, while binary and text archives
    // keep only the order.
    ar& make_nvp("x", v.x) & make_nvp("y", v.y);
}

template <class Archive> void serialize(Archive& ar, SPM::V3d& v, unsigned)
{
    ar& make_nvp("x", v.x) & make_nvp("y", v.y) & make_nvp("z", v.z);
}

template <class Archive> void serialize(Archive& ar, SPM::Quat& q, unsigned)
{
    ar& make_nvp("ImaginaryPart", q.ImaginaryPart) & make_nvp("RealPart", q.RealPart);
}

template <class Archive> void serialize(Archive& ar, SPM::Mtx3& m, unsigned)
{
    ar& make_nvp("right", m.right) & make_nvp("up", m.up) & make_nvp("at", m.at);
}

template <class Archive> void serialize(Archive& ar, SPM::Mtx4& m, unsigned)
{
    // The nested overloads for `Mtx3` and `V3d` are used here, so the archive holds nine rotation
    // floats and then three position floats.
    ar& make_nvp("rot", m.rot) & make_nvp("pos", m.pos);
}

template <class Archive> void serialize(Archive& ar, SPM::Plane& p, unsigned)
{
    ar& make_nvp("Normal", p.Normal) & make_nvp("Distance", p.Distance);
}

template <class Archive, class T> void serialize(Archive& ar, SPM::Key<T>& k, unsigned)
{
    ar& make_nvp("Value", k.Value) & make_nvp("InvDeltaTime", k.InvDeltaTime) & make_nvp("Time", k.Time);
}

// Key rates are recomputed around every save and load, so a file's "InvDeltaTime" never counts.
template <class Archive, class K, class T> void serialize(Archive& ar, SPM::Track_ABC<K, T>& track, unsigned)
{
    // When loading, this call runs on the track's old contents, and only the call after the read
    // fixes the rates of the loaded keys.
    track.UpdateKeys();
    ar& make_nvp("Keys", track.Keys) & make_nvp("InterpolationType", track.InterpolationType) &
        make_nvp("Loop", track.Loop) & make_nvp("Duration", track.Duration);
    track.UpdateKeys();
}

template <class Archive, class T> void serialize(Archive& ar, SPM::TrackLinear<T>& track, unsigned)
{
    // The derived track stores nothing of its own; `base_object` puts all of its data under a
    // single `Track_ABC` element.
    ar& make_nvp("Track_ABC", base_object<SPM::Track_ABC<SPM::Key<T>, T>>(track));
}

} // namespace boost::serialization
