#pragma once

#include "core/SYS/Symbol.h"

#include <boost/serialization/split_member.hpp>
#include <gc/gc_allocator.h>
#include <set>
#include <string>
#include <vector>

namespace MDL
{

class ArchiveItem;
class Indexer;

// The items of one archive file, at most one per key. It keeps them alive; clearing it
// deletes none.
class DataArchive
{
public:
    enum class Form
    {
        Binary,
        Xml
    };

    ArchiveItem* Find(SYS::Symbol key) const;
    // False, and nothing added, when the key is already held.
    bool Insert(ArchiveItem* item);
    void Clear() { items_.clear(); }
    size_t Size() const { return items_.size(); }

    // Reads an archive file in either form; every item read is added and becomes the
    // indexer's under its key, and the keys it refers to resolve through that indexer.
    // False, with a report, when the file cannot be read whole.
    bool Load(const std::string& path, Indexer& indexer);
    // Writes every item, referenced items first, replacing the file at once. The binary form
    // is this build's own; the XML form is the portable one.
    bool Save(const std::string& path, Form form) const;
    // Ascending dependency counts, so that an item comes after those it refers to; equal
    // counts by key text, so that the same items always write the same bytes.
    std::vector<ArchiveItem*> SortForSaving() const;

    // The archived form: a count, then each item as a pointer. Loading adds to the indexer
    // that resolves references.
    template <class Archive> void save(Archive& archive, unsigned) const;
    template <class Archive> void load(Archive& archive, unsigned);
    BOOST_SERIALIZATION_SPLIT_MEMBER()

private:
    struct KeyLess
    {
        bool operator()(const ArchiveItem* a, const ArchiveItem* b) const;
    };
    // Scanned by the collector: the set may hold the only pointers to its items.
    std::set<ArchiveItem*, KeyLess, traceable_allocator<ArchiveItem*>> items_;
};

} // namespace MDL
