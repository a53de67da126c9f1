/*
 * Loads an element definition from a data path. Load resolves the path and checks that the file
 * exists, opens an archive stream and hands it to LoadFromStream. LoadFromStream picks the bounded
 * XML or binary archive, reads through the archive forms and rejects definitions whose transforms
 * form a cycle. Exceptions become reports with a null or false result, and the caller's pointer is
 * set only after a whole read. The unit also holds the export implementations that
 * DefinitionArchivesRegistered ties into every includer.
 */
#include "PHY/ElementDefSerializer.h"

#include "PHY/ElementDefArchive.h"
#include "core/SYS/ArchiveInputStream.h"
#include "core/SYS/BoundedArchives.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <exception>
#include <set>
#include <sys/stat.h>

// The writers are registered too: the generator and the tests save through the same
// functions that load.
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::Geoms::BoxDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::Geoms::CapsuleDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::Geoms::PlaneDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::Geoms::RayDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::Geoms::SphereDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::Geoms::TransformDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::Geoms::TriMeshDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::ActiveActorDef)
BOOST_CLASS_EXPORT_IMPLEMENT(PHY::PassiveActorDef)

bool PHY::DefinitionArchivesRegistered()
{
    // The return value does not matter; calling the function is what links this unit and its
    // registrations.
    return true;
}

namespace PHY
{
namespace
{
// A transform that holds itself, directly or through others, would recurse for ever
// when its geom is made.
bool HasTransformCycle(const ElementDef& definition)
{
    for (const auto& [actorName, actor] : definition.ActorDefMap)
        if (actor)
            for (const auto& [geomName, geom] : actor->GeomDefMap)
            {
                // Each top-level geom gets its own seen set, and revisiting any geom in the chain
                // is a cycle: transform A holding B holding A stops at the second A.
                std::set<const Geoms::GeomDef*> seen;
                for (const Geoms::GeomDef* held = geom; held; held = held->GetTransformedGeomDef())
                    if (!seen.insert(held).second)
                        return true;
            }
    return false;
}

template <class Archive> ElementDef* Read(std::istream& stream)
{
    Archive archive(stream);
    ElementDef* definition = nullptr;
    archive >> boost::serialization::make_nvp("ElementDef", definition);
    // A cycle is thrown as an archive error, so LoadFromStream reports it the same way as corrupt
    // input.
    if (definition && HasTransformCycle(*definition))
        throw boost::archive::archive_exception(boost::archive::archive_exception::input_stream_error,
                                                "a transform that holds itself");
    return definition;
}
} // namespace

ElementDef* ElementDefSerializer::Load(const std::string& path) const
{
    if (path.empty())
        return nullptr;
    std::string resolved;
    if (!SYS::ResolveDataPath(path, resolved))
        return nullptr;
    struct stat status;
    // stat only checks that the file exists; a missing file returns null before any stream is
    // opened.
    if (::stat(resolved.c_str(), &status) != 0)
        return nullptr;

    ElementDef* definition = nullptr;
    try
    {
        SYS::ArchiveInputStream stream(resolved);
        if (!LoadFromStream(stream, definition, path))
            return nullptr;
    }
    catch (const std::exception& e)
    {
        // This is reached when opening the stream throws; read errors are caught and reported
        // inside LoadFromStream.
        SYS::Fail(SYS::Error, 0, "PHY: physics description \"%s\" cannot be opened (%s)", path.c_str(), e.what());
        return nullptr;
    }
    return definition;
}

bool ElementDefSerializer::LoadFromStream(SYS::ArchiveInputStream& stream, ElementDef*& definition,
                                          const std::string& source) const
{
    try
    {
        ElementDef* read =
            stream.IsXml() ? Read<SYS::BoundedXmlIArchive>(stream) : Read<SYS::BoundedBinaryIArchive>(stream);
        if (!read)
            return SYS::Fail(SYS::Error, 0, "PHY: physics description \"%s\" holds no definition", source.c_str());
        definition = read;
        return true;
    }
    catch (const std::exception& e)
    {
        return SYS::Fail(SYS::Error, 0, "PHY: physics description \"%s\" is corrupt or truncated (%s); not loaded",
                         source.c_str(), e.what());
    }
}
} // namespace PHY
