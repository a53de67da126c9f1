/*
 * Opens files through a file system after mapping known path prefixes onto a root path. The
 * prefixes sit in a sorted table whose order puts longer prefixes first. This lets RewritePath
 * take the first match as the longest one. Every path that enters through OpenFile,
 * SetCurrentDirectory or FileExists is rewritten first. The decorator then forwards directory
 * calls unchanged.
 */
#include "core/SYS/File.h"

#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Report.h"

#include <cstring>
#include <strings.h>

namespace
{
// Longer prefixes first; prefixes of equal length are equal when they differ in case only.
int ComparePrefix(const void* key, const void* record)
{
    // The key is the plain text, while each table record is a SYS_DynArray holding a prefix's
    // characters.
    const char* text = static_cast<const char*>(key);
    const char* prefix = static_cast<const char*>(static_cast<const SYS_DynArray*>(record)->data);
    const size_t keyLength = std::strlen(text);
    const size_t prefixLength = std::strlen(prefix);
    // For example, key "/maps/" (6 characters) against "/m/" (3) returns -1, so the key sorts
    // before the shorter prefix.
    if (keyLength != prefixLength)
        return keyLength > prefixLength ? -1 : 1;
    return strcasecmp(text, prefix);
}

const char* PrefixAt(const SYS_SortedTable& table, uint32_t position)
{
    return static_cast<const char*>(
        static_cast<const SYS_DynArray*>(table.Record(table.RecordAtPosition(position)))->data);
}
} // namespace

SYS_FileSystem::SYS_FileSystem()
{
    prefixes_.InitStringTable();
    prefixes_.SetCompare(ComparePrefix);
}

SYS_FileSystem::~SYS_FileSystem()
{
    prefixes_.Destroy();
}

// Rewrites a copy, so the caller's path stays as given. The file returned belongs to the caller,
// and null means the open failed.
SYS_File* SYS_FileSystem::OpenFile(SYS_FileSystem& fileSystem, const std::string& path, uint32_t mode)
{
    SYS::Report(SYS::Debug, 200, "SYS_File: opening file '%s'", path.c_str());
    std::string rewritten = path;
    fileSystem.RewritePath(rewritten);
    return fileSystem.Open(rewritten, mode);
}

void SYS_FileSystem::AddPathPrefix(const std::string& prefix)
{
    // Where the new prefix lands is decided by the table's compare function set in the
    // constructor.
    prefixes_.Insert(prefix.c_str());
}

void SYS_FileSystem::RewritePath(std::string& path) const
{
    if (path.empty() || rootPath_.empty() || prefixes_.Count() == 0)
        return;
    // Absolute paths, bare file names and paths holding ":" are compared as they are. For example,
    // "maps/a.txt" is compared as "/maps/a.txt".
    const bool asIs = path[0] == '/' || path.find('/') == std::string::npos || path.find(':') != std::string::npos;
    const std::string working = asIs ? path : "/" + path;
    // Positions follow the sorted order, so a longer prefix is tried before any shorter one that
    // also matches.
    for (int32_t position = 0; position < prefixes_.Count(); ++position)
    {
        const char* prefix = PrefixAt(prefixes_, static_cast<uint32_t>(position));
        const size_t length = std::strlen(prefix);
        if (strncasecmp(working.c_str(), prefix, length) == 0)
        {
            // With prefix "/maps/", "/maps/a.txt" becomes the root path followed by "a.txt". When
            // no prefix matches, path is left as passed, without the added "/".
            path = rootPath_ + working.substr(length);
            return;
        }
    }
}

namespace SYS
{
SYS_FileSystem* CurrentFileSystem = nullptr;

bool SetCurrentDirectory(const std::string& path)
{
    if (!CurrentFileSystem)
        return false;
    std::string rewritten = path;
    CurrentFileSystem->RewritePath(rewritten);
    return CurrentFileSystem->SetCurrentDirectory(rewritten);
}

bool FileExists(const std::string& path)
{
    if (path.empty() || !CurrentFileSystem)
        return false;
    std::string rewritten = path;
    CurrentFileSystem->RewritePath(rewritten);
    return CurrentFileSystem->Exists(rewritten);
}

// Forwards without rewriting, since the free functions and OpenFile have already rewritten the
// path.
bool FileSystemDecorator::SetCurrentDirectory(const std::string& path)
{
    return decorated_.SetCurrentDirectory(path);
}

bool FileSystemDecorator::GetCurrentDirectory(std::string& directory)
{
    return decorated_.GetCurrentDirectory(directory);
}

bool FileSystemDecorator::IsDirectory(const std::string& path)
{
    return decorated_.IsDirectory(path);
}

bool FileSystemDecorator::CreateDirectory(const std::string& path)
{
    return decorated_.CreateDirectory(path);
}

bool FileSystemDecorator::RemoveDirectory(const std::string& path)
{
    return decorated_.RemoveDirectory(path);
}

bool FileSystemDecorator::Exists(const std::string& path)
{
    return decorated_.Exists(path);
}

bool FileSystemDecorator::DeleteFile(const std::string& path)
{
    return decorated_.DeleteFile(path);
}

bool FileSystemDecorator::RenameFile(const std::string& from, const std::string& to)
{
    return decorated_.RenameFile(from, to);
}

bool FileSystemDecorator::ReplaceFile(const std::string& path, const void* bytes, size_t size)
{
    return decorated_.ReplaceFile(path, bytes, size);
}

SYS_FindRecord* FileSystemDecorator::FindFirst(SYS_FindRecord& record, const std::string& pattern)
{
    return decorated_.FindFirst(record, pattern);
}

SYS_FindRecord* FileSystemDecorator::FindNext(SYS_FindRecord& record)
{
    return decorated_.FindNext(record);
}

void FileSystemDecorator::FindClose(SYS_FindRecord& record)
{
    decorated_.FindClose(record);
}

// The memory file system gets this object as the file system it wraps, and it lives exactly as
// long as this object.
FileSystemWithMemFileSystem::FileSystemWithMemFileSystem() : memFileSystem_(new SYS_MemFileSystem(*this)) {}

// Defined here, where SYS_MemFileSystem is a complete type, so the unique_ptr can destroy it.
FileSystemWithMemFileSystem::~FileSystemWithMemFileSystem() = default;
} // namespace SYS
