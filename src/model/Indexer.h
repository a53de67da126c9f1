#pragma once

#include "core/SYS/ResourceManager.h"
#include "core/SYS/Symbol.h"
#include "model/ArchiveItem.h"

#include <boost/noncopyable.hpp>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace MDL
{

class DataArchive;

// Serves archive items by key: from the living ones, else from the archive file that
// "index.xml" names for the key, read from the "bin" folder of its search paths.
class Indexer : private boost::noncopyable, public SYS::ResourceManager<ArchiveItem, SYS::Symbol>
{
public:
    Indexer();
    ~Indexer() override;

    // False, with a report, for a path that is not a folder.
    bool AddSearchPath(const std::string& directory);
    // False when the path is not one of the search paths.
    bool RemoveSearchPath(const std::string& directory);
    std::string GetFirstSearchPath() const { return searchPaths_.empty() ? std::string() : searchPaths_.front(); }
    const std::vector<std::string>& GetSearchPaths() const { return searchPaths_; }

    // Adds the "entry" elements (an item "key", its "archive" relative to a "bin" folder)
    // of an "assets" file; a file whose root is another counts as read. False for a file
    // that cannot be parsed.
    bool ReadIndex(const std::string& file);
    // The archive the index names for the key; the empty symbol when none.
    SYS::Symbol FindArchive(SYS::Symbol key) const;

    // The archive of that name, read from the first search path whose "bin" folder reads
    // it; null when none does. An archive being read is never read again.
    DataArchive* LoadArchive(SYS::Symbol archive);
    // The item becomes part of the archive, which the index names for its key until the
    // archives are cleared: such an archive has no file to read again.
    void RegisterItem(SYS::Symbol archive, ArchiveItem* item);
    // Called for every item an archive file gives: it is served while the file is read.
    void RememberItem(ArchiveItem* item) { Store(item->Key, item); }
    // Frees every loaded archive; the index (but for the keys of registered items) and the
    // search paths stay.
    void ClearArchives();

    // The item of the key for the archive being read, through the indexer that reads it;
    // null outside a read.
    static ArchiveItem* Resolve(SYS::Symbol key);
    static Indexer* Resolving() { return resolving_; }

    // False when the object already has an owner in the read under way (the outermost one
    // with the nested reads it makes).
    static bool ClaimForRead(const void* owned) { return claimed_.insert(owned).second; }

    // Makes the indexer the one that resolves references while it lives; scopes nest.
    class ResolvingScope
    {
    public:
        explicit ResolvingScope(Indexer& indexer) : previous_(resolving_)
        {
            if (!previous_)
                claimed_.clear();
            resolving_ = &indexer;
        }
        ~ResolvingScope()
        {
            resolving_ = previous_;
            if (!previous_)
                claimed_.clear();
        }
        ResolvingScope(const ResolvingScope&) = delete;
        ResolvingScope& operator=(const ResolvingScope&) = delete;

    private:
        Indexer* previous_;
    };

protected:
    ArchiveItem* Create(const SYS::Symbol& key) override;

private:
    struct Reading
    {
        SYS::Symbol name;
        DataArchive* archive;
    };

    DataArchive* FindLoaded(SYS::Symbol archive) const;

    std::map<SYS::Symbol, SYS::Symbol> index_;
    std::map<SYS::Symbol, std::unique_ptr<DataArchive>> archives_;
    // The archives whose files are being read, innermost last: their items are served
    // before the files are complete.
    std::vector<Reading> reading_;
    std::vector<std::string> searchPaths_;
    // Archives made of registered items rather than read from a file.
    std::set<SYS::Symbol> registered_;

    static inline Indexer* resolving_ = nullptr;
    static inline std::set<const void*> claimed_;
};

} // namespace MDL
