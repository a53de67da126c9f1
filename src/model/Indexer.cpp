/*
 * Maps item keys to archive names, read from XML index files or set by registering items. It finds
 * archive files under each search path's "bin" folder and keeps the loaded DataArchives by name.
 * Create resolves a key by loading its archive on first use. reading_ is a stack of archives whose
 * Load is running, so lookups made during a load find them. registered_ marks the archives made by
 * RegisterItem, so ClearArchives can drop their index entries.
 */
#include "model/Indexer.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"
#include "core/XML/Platform.h"
#include "model/DataArchive.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <sys/stat.h>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace MDL
{
namespace
{
// False when stat fails, as for a missing path.
bool IsFolder(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

} // namespace

Indexer::Indexer() = default;

Indexer::~Indexer()
{
    // Stops Resolve from reaching an indexer that is being destroyed.
    if (resolving_ == this)
        resolving_ = nullptr;
}

bool Indexer::AddSearchPath(const std::string& directory)
{
    std::string resolved;
    // The resolved path is only checked; the directory is stored as given and resolved again at
    // each load.
    if (!SYS::ResolveDataPath(directory, resolved) || !IsFolder(resolved))
        return SYS::Fail(SYS::Warning, 404, "Adding MDL search path: %s does not exists or is not a directory",
                         directory.c_str());
    // Duplicates are kept; RemoveSearchPath removes only the first match.
    searchPaths_.push_back(directory);
    return true;
}

bool Indexer::RemoveSearchPath(const std::string& directory)
{
    const auto found = std::find(searchPaths_.begin(), searchPaths_.end(), directory);
    if (found == searchPaths_.end())
        return false;
    searchPaths_.erase(found);
    return true;
}

bool Indexer::ReadIndex(const std::string& file)
{
    // Initialisation failure returns false without a report.
    if (!XML::Initialize())
        return false;
    try
    {
        xercesc::XercesDOMParser parser;
        const xercesc::DOMDocument* document = XML::LoadFile(parser, file);
        if (!document)
            return false;
        const xercesc::DOMElement* root = document->getDocumentElement();
        // Another root element is accepted, with nothing read.
        if (XML::GetTagName(root) != "assets")
            return true;
        for (const xercesc::DOMElement* entry = XML::FindChildElement(root, "entry"); entry;
             entry = XML::FindNextSiblingElement(entry, "entry"))
        {
            const std::string key = XML::GetChildText(entry, "key", "");
            const std::string archive = XML::GetChildText(entry, "archive", "");
            // Entries lacking a key or an archive are skipped silently.
            if (key.empty() || archive.empty())
                continue;
            if (!SYS::StaysInsideFolder(archive))
            {
                SYS::Fail(SYS::Warning, 0, "MDL: index \"%s\": archive \"%s\" of \"%s\" leaves its folder; skipped",
                          file.c_str(), archive.c_str(), key.c_str());
                continue;
            }
            // A later entry with the same key replaces the earlier one.
            index_[SYS::Symbol(key)] = SYS::Symbol(archive);
        }
        return true;
    }
    catch (const std::exception& e)
    {
        return SYS::Fail(SYS::Error, 0, "MDL: index \"%s\" cannot be read (%s)", file.c_str(), e.what());
    }
    catch (...)
    {
        return SYS::Fail(SYS::Error, 0, "MDL: index \"%s\" cannot be read", file.c_str());
    }
}

SYS::Symbol Indexer::FindArchive(SYS::Symbol key) const
{
    const auto found = index_.find(key);
    return found == index_.end() ? SYS::Symbol() : found->second;
}

DataArchive* Indexer::FindLoaded(SYS::Symbol archive) const
{
    // The newest archive being read is searched first, so nested loads see the archive still in
    // progress.
    for (auto reading = reading_.rbegin(); reading != reading_.rend(); ++reading)
        if (reading->name == archive)
            return reading->archive;
    const auto found = archives_.find(archive);
    return found == archives_.end() ? nullptr : found->second.get();
}

DataArchive* Indexer::LoadArchive(SYS::Symbol archive)
{
    if (DataArchive* loaded = FindLoaded(archive))
        return loaded;
    const std::string& name = archive.GetString();
    // An empty name is rejected with the same report.
    if (name.empty() || !SYS::StaysInsideFolder(name))
    {
        SYS::Fail(SYS::Warning, 0, "MDL: archive \"%s\" leaves its folder; not read", name.c_str());
        return nullptr;
    }
    // Search paths are tried in the order they were added; a failing load moves on to the next
    // path.
    for (const std::string& searchPath : searchPaths_)
    {
        std::string path;
        if (!SYS::ResolveDataPath(searchPath + "/bin/" + name, path) || !IsFile(path))
            continue;
        auto read = std::make_unique<DataArchive>();
        // Pushed for the duration of Load, which receives this indexer and may look up this
        // archive.
        reading_.push_back({archive, read.get()});
        const bool loaded = read->Load(path, *this);
        reading_.pop_back();
        if (!loaded)
        {
            read->Clear();
            continue;
        }
        DataArchive* stored = read.get();
        archives_[archive] = std::move(read);
        return stored;
    }
    // Null when no search path holds a loadable file.
    return nullptr;
}

void Indexer::RegisterItem(SYS::Symbol archive, ArchiveItem* item)
{
    if (!item)
        return;
    // Only a newly made set is marked as registered, so an archive loaded from a file is never
    // marked.
    auto& set = archives_[archive];
    if (!set)
    {
        set = std::make_unique<DataArchive>();
        registered_.insert(archive);
    }
    set->Insert(item);
    // The key now points at this archive, replacing any entry read from an index.
    index_[item->Key] = archive;
    RememberItem(item);
}

void Indexer::ClearArchives()
{
    for (auto& [name, archive] : archives_)
        archive->Clear();
    archives_.clear();
    // Their items come back from their model files, which are no archives to read.
    for (auto entry = index_.begin(); entry != index_.end();)
        entry = registered_.count(entry->second) ? index_.erase(entry) : std::next(entry);
    registered_.clear();
}

ArchiveItem* Indexer::Create(const SYS::Symbol& key)
{
    const auto found = index_.find(key);
    // An unknown key gives null without loading anything.
    if (found == index_.end())
        return nullptr;
    DataArchive* archive = LoadArchive(found->second);
    return archive ? archive->Find(key) : nullptr;
}

ArchiveItem* Indexer::Resolve(SYS::Symbol key)
{
    // Null when no indexer is resolving or the key is the default symbol.
    return resolving_ && key != SYS::Symbol() ? resolving_->Get(key) : nullptr;
}

} // namespace MDL
