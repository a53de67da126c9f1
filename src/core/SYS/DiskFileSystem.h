#pragma once

#include "core/SYS/File.h"
#include "core/SYS/Singleton.h"

#include <functional>
#include <gc/gc_cpp.h>
#include <iosfwd>

namespace SYS
{
// A file on disk. A file that the collector reclaims without its being deleted
// still closes its descriptor.
class DiskFile : public SYS_File, public gc_cleanup
{
public:
    // Null when the path cannot be opened in that mode or is not a regular file
    // (a folder, a FIFO, a device: never waited on).
    static DiskFile* Open(const std::string& path, uint32_t mode);
    ~DiskFile() override;

    uint32_t Read(void* buffer, uint32_t size) override;
    uint32_t Write(const void* buffer, uint32_t size) override;
    uint32_t Seek(int32_t offset, int origin) override;
    uint32_t Tell() override;
    uint32_t GetSize() override;
    bool Flush() override { return true; }

private:
    DiskFile(int descriptor, uint32_t mode) : SYS_File(mode), descriptor_(descriptor) {}

    int descriptor_;
};
} // namespace SYS

// The disk through POSIX calls; every path goes through SYS::ResolvePath.
class SYS_PosixDiskFileSystem : public SYS::FileSystemWithMemFileSystem
{
public:
    bool SetCurrentDirectory(const std::string& path) override;
    bool GetCurrentDirectory(std::string& directory) override;
    bool IsDirectory(const std::string& path) override;
    bool CreateDirectory(const std::string& path) override;
    bool RemoveDirectory(const std::string& path) override;
    bool Exists(const std::string& path) override;
    bool DeleteFile(const std::string& path) override;
    bool RenameFile(const std::string& from, const std::string& to) override;
    bool ReplaceFile(const std::string& path, const void* bytes, size_t size) override;
    SYS_FindRecord* FindFirst(SYS_FindRecord& record, const std::string& pattern) override;
    SYS_FindRecord* FindNext(SYS_FindRecord& record) override;
    void FindClose(SYS_FindRecord& record) override;
    SYS_File* Open(const std::string& path, uint32_t mode) override;
};

// The process's disk file system; its memory file system is the current one.
class SYS_DiskFileSystem : public SYS_PosixDiskFileSystem, public SYS::Singleton<SYS_DiskFileSystem>
{
public:
    // Releases itself at the normal exit of the process.
    SYS_DiskFileSystem();
    // Stops the preloader while this file system can still serve it.
    ~SYS_DiskFileSystem() override;
};

namespace SYS
{
// Creates the disk file system (one reference) and makes its memory file system current.
void InitializeFileSystem();
// Writes what write puts in the stream to the disk file at path through a rename, so that the file
// is replaced whole or not at all. A writer that throws, or a file that cannot be replaced, is
// reported as what names the file and leaves the file as it was.
bool WriteDiskFileWhole(const std::string& path, const char* what, const std::function<void(std::ostream&)>& write);
// Replaces the disk file at path with what write puts in the descriptor of a new file beside it,
// renamed over it when write answers true; otherwise the file stays as it was.
bool ReplaceDiskFile(const std::string& path, const std::function<bool(int descriptor)>& write);
// Writes every byte, going on after interruptions; false on an error.
bool WriteAll(int descriptor, const void* bytes, size_t size);
} // namespace SYS
