// The binary and XML archives, and their bounded readers, every texture class is registered with.
#include "display/TextureArchive.h"

#include "core/SYS/BoundedArchives.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>

BOOST_CLASS_EXPORT_IMPLEMENT(DPY::TextureDX9)
BOOST_CLASS_EXPORT_IMPLEMENT(DPY::TextureDX9CubeMap)

bool DPY::TextureArchivesRegistered()
{
    return true;
}
