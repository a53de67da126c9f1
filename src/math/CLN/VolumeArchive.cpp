// The binary and XML archives every volume is registered with.
#include "math/CLN/VolumeArchive.h"

#include "core/SYS/BoundedArchives.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

// Instantiates the export registrations of the six volumes for the binary and XML archives
// included above, so a Volume_ABC pointer can save and load them.
BOOST_CLASS_EXPORT_IMPLEMENT(CLN::Sphere)
BOOST_CLASS_EXPORT_IMPLEMENT(CLN::AABox)
BOOST_CLASS_EXPORT_IMPLEMENT(CLN::OBox)
BOOST_CLASS_EXPORT_IMPLEMENT(CLN::AACylinder)
BOOST_CLASS_EXPORT_IMPLEMENT(CLN::Frustum)
BOOST_CLASS_EXPORT_IMPLEMENT(CLN::Capsule)

bool CLN::VolumeArchivesRegistered()
{
    // The header's static initializer calls this, which links this file's registrations into every
    // program that includes the header.
    return true;
}
