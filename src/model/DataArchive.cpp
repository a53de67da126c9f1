// The binary and XML archives, and their bounded readers, every model item class is
// registered with.
#include "model/DataArchive.h"

#include "core/SYS/ArchiveInputStream.h"
#include "core/SYS/BoundedArchives.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Report.h"
#include "model/ModelArchive.h"

#include <algorithm>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <exception>
#include <ostream>
#include <utility>

// Registers each class under its name, so that an item written through an ArchiveItem pointer is
// read back as its own class. A class left out here cannot be written or read through a base
// pointer.
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::ArchiveItem)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::PivotDisplacementClip)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::Geometry)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::SGGeometry)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::MeshBuffers)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::ModelDef)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::HotPoints)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::Shading)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::Skeleton)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::Skin)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::PostureClipDef)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::PostureClip)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::TriggerClip)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::TriggerElt)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::TriggerVisualEffectElt)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::CompositeClip)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::UVShiftClip)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::Material)
BOOST_CLASS_EXPORT_IMPLEMENT(MDL::BoneSkel)

namespace MDL
{
template <class Archive> void DataArchive::load(Archive& archive, unsigned)
{
    // Resolving() is the indexer that Load's scope installed. When load runs outside Load it is
    // null, and items are only inserted.
    Indexer* indexer = Indexer::Resolving();
    uint32_t count = 0;
    archive >> boost::serialization::make_nvp("count", count);
    // The count is checked by the bounded archive before the loop, so a corrupt count fails
    // instead of looping.
    archive.CheckCount(count, "items");
    for (uint32_t index = 0; index < count; ++index)
    {
        ArchiveItem* item = nullptr;
        archive >> boost::serialization::make_nvp("item", item);
        // An item whose key is already held is neither inserted nor given to the indexer.
        if (Insert(item) && indexer)
            indexer->RememberItem(item);
    }
}

template <class Archive> void DataArchive::save(Archive& archive, unsigned) const
{
    // Items are written in dependency order, so that when the archive is read, items come before
    // the ones that refer to them.
    const std::vector<ArchiveItem*> items = SortForSaving();
    const uint32_t count = static_cast<uint32_t>(items.size());
    archive << boost::serialization::make_nvp("count", count);
    for (ArchiveItem* item : items)
        archive << boost::serialization::make_nvp("item", item);
}

bool DataArchive::KeyLess::operator()(const ArchiveItem* a, const ArchiveItem* b) const
{
    // Ordering by key makes the set hold at most one item per key.
    return a->Key < b->Key;
}

ArchiveItem* DataArchive::Find(SYS::Symbol key) const
{
    // This is a linear scan over the set.
    for (ArchiveItem* item : items_)
        if (item->Key == key)
            return item;
    return nullptr;
}

bool DataArchive::Insert(ArchiveItem* item)
{
    return item && items_.insert(item).second;
}

bool DataArchive::Load(const std::string& path, Indexer& indexer)
{
    // The scope makes the indexer the one Resolving() returns while the archive is read.
    Indexer::ResolvingScope scope(indexer);
    try
    {
        SYS::ArchiveInputStream stream(path);
        if (stream.IsXml())
        {
            SYS::BoundedXmlIArchive archive(stream);
            // The name "Datas" must match the one Save writes for the XML form.
            archive >> boost::serialization::make_nvp("Datas", *this);
        }
        else
        {
            SYS::BoundedBinaryIArchive archive(stream);
            archive >> *this;
        }
        return true;
    }
    catch (const std::exception& e)
    {
        // Any exception from the stream or an archive ends the load here. Items inserted before it
        // stay in the archive.
        return SYS::Fail(SYS::Error, 0, "MDL: model archive \"%s\" cannot be read (%s)", path.c_str(), e.what());
    }
}

bool DataArchive::Save(const std::string& path, Form form) const
{
    return SYS::WriteDiskFileWhole(path, "MDL: model archive",
                                   [this, form](std::ostream& bytes)
                                   {
                                       if (form == Form::Xml)
                                       {
                                           // Each archive lives only inside its branch, so it
                                           // finishes writing (the XML closing tags included)
                                           // before the lambda returns the stream to be written
                                           // out.
                                           boost::archive::xml_oarchive archive(bytes);
                                           archive << boost::serialization::make_nvp("Datas", *this);
                                       }
                                       else
                                       {
                                           boost::archive::binary_oarchive archive(bytes);
                                           archive << *this;
                                       }
                                   });
}

std::vector<ArchiveItem*> DataArchive::SortForSaving() const
{
    std::vector<std::pair<int, ArchiveItem*>> counted;
    for (ArchiveItem* item : items_)
        counted.emplace_back(item->CountDependencies(), item);
    // For example, an item with no dependencies comes before one with a single dependency.
    std::sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) {
        if (a.first != b.first)
            return a.first < b.first;
        // Ties are ordered by the key's text, which gives the same order on every run.
        return a.second->Key.GetString() < b.second->Key.GetString();
    });
    std::vector<ArchiveItem*> sorted;
    for (const auto& entry : counted)
        sorted.push_back(entry.second);
    return sorted;
}

} // namespace MDL
