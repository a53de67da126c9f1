#pragma once

#include "core/SYS/AsynchronousResourceLoader.h"
#include "core/SYS/File.h"
#include "core/SYS/MemFile.h"

// Serves every file opened for reading as a copy in memory and every file opened
// for writing as a memory buffer written back when flushed. While its loader runs,
// the files of the preload list are read ahead on the loader's thread.
class SYS_MemFileSystem : public SYS::FileSystemDecorator, public SYS::AsynchronousResourceLoader<SYS::ReadOnlyMemFile>
{
public:
    explicit SYS_MemFileSystem(SYS_FileSystem& decorated) : FileSystemDecorator(decorated) {}
    ~SYS_MemFileSystem() override;

    SYS_MemFileSystem* GetMemFileSystem() override { return this; }
    SYS_File* Open(const std::string& path, uint32_t mode) override;

    // A new copy at position 0, from the loader while it runs, else read now.
    SYS::ReadOnlyMemFile* OpenPreloadedFile(const std::string& path);
    SYS::ReadOnlyMemFile* Load(const std::string& name) override;

    // Appends the names of a preload list (a Boost XML archive holding the list
    // "files") to the queue; a list that cannot be read (a count larger than
    // the file holds among them) appends nothing and is reported.
    void LoadPreloadList(const std::string& path);
};
