/*
 * Routes reads to in-memory copies, taken from the asynchronous loader while it runs or else
 * loaded at once, and routes writes to WritableMemFile buffers over the wrapped file system; every
 * file returned is owned by the caller.
 */
#include "core/SYS/MemFileSystem.h"

#include "core/SYS/BoundedArchives.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"

#include <boost/serialization/list.hpp>
#include <boost/serialization/string.hpp>
#include <fstream>
#include <list>

SYS_MemFileSystem::~SYS_MemFileSystem()
{
    // Before this object goes: the loader thread calls Load on it.
    Stop();
}

SYS_File* SYS_MemFileSystem::Open(const std::string& path, uint32_t mode)
{
    if (mode == SYS_File::kRead)
        return OpenPreloadedFile(path);
    auto file = std::make_unique<SYS::WritableMemFile>(mode);
    // Written through decorated_, so the write-back goes to the wrapped file system.
    return file->Open(path, decorated_) ? file.release() : nullptr;
}

SYS::ReadOnlyMemFile* SYS_MemFileSystem::OpenPreloadedFile(const std::string& path)
{
    if (IsRunning())
    {
        const SYS::ReadOnlyMemFile* loaded = WaitFor(path);
        // The loader keeps its own object; the caller gets a copy sharing its bytes.
        return loaded ? new SYS::ReadOnlyMemFile(*loaded) : nullptr;
    }
    return Load(path);
}

SYS::ReadOnlyMemFile* SYS_MemFileSystem::Load(const std::string& name)
{
    auto file = std::make_unique<SYS::ReadOnlyMemFile>();
    return file->Load(name, decorated_) ? file.release() : nullptr;
}

void SYS_MemFileSystem::LoadPreloadList(const std::string& path)
{
    std::list<std::string> names;
    try
    {
        std::ifstream stream(SYS::ResolvePath(path));
        // A missing list returns silently; only a failed parse is reported.
        if (!stream)
            return;
        // Bounded: a count the file cannot hold is refused before the list grows.
        SYS::BoundedXmlIArchive archive(stream);
        archive >> boost::serialization::make_nvp("files", names);
    }
    catch (const std::exception& error)
    {
        SYS::Report(SYS::Error, 0, "SYS: preload list '%s' cannot be read (%s)", path.c_str(), error.what());
        return;
    }
    Enqueue(names);
}
