#pragma once

#include "core/SYS/SortedTable.h"

#include <cstdint>
#include <memory>
#include <string>

class SYS_MemFileSystem;

// An open file. Positions and sizes are 32-bit, as in the data formats.
class SYS_File
{
public:
    enum Mode : uint32_t
    {
        kRead = 0,
        kWrite = 1,     // creates or empties
        kReadWrite = 2, // opens or creates
    };
    enum Origin : int
    {
        kBegin = 0,
        kCurrent = 1,
        kEnd = 2,
    };

    explicit SYS_File(uint32_t mode) : mode_(mode) {}
    virtual ~SYS_File() = default;
    SYS_File(const SYS_File&) = delete;
    SYS_File& operator=(const SYS_File&) = delete;

    // Bytes read or written; 0 on failure.
    virtual uint32_t Read(void* buffer, uint32_t size) = 0;
    virtual uint32_t Write(const void* buffer, uint32_t size) = 0;
    // The new position.
    virtual uint32_t Seek(int32_t offset, int origin) = 0;
    virtual uint32_t Tell() = 0;
    virtual uint32_t GetSize() = 0;
    virtual bool Flush() = 0;

    uint32_t GetMode() const { return mode_; }

protected:
    uint32_t mode_;
};

namespace SYS
{
class DirectoryScan;
}

// One directory search: the entry found last and the search state.
struct SYS_FindRecord
{
    static constexpr uint32_t kAttributeReadOnly = 0x01;
    static constexpr uint32_t kAttributeDirectory = 0x10;
    static constexpr uint32_t kAttributeNormal = 0x80;

    SYS_FindRecord();
    ~SYS_FindRecord();

    std::string name;
    uint32_t attributes = 0;
    std::unique_ptr<SYS::DirectoryScan> handle;
};

// Opens files by path and offers directory operations.
class SYS_FileSystem
{
public:
    SYS_FileSystem();
    SYS_FileSystem(const SYS_FileSystem&) = delete;
    SYS_FileSystem& operator=(const SYS_FileSystem&) = delete;

    virtual bool SetCurrentDirectory(const std::string& path) = 0;
    virtual bool GetCurrentDirectory(std::string& directory) = 0;
    virtual bool IsDirectory(const std::string& path) = 0;
    virtual bool CreateDirectory(const std::string& path) = 0;
    virtual bool RemoveDirectory(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    // Replaces the target when it exists.
    virtual bool RenameFile(const std::string& from, const std::string& to) = 0;
    // The bytes become the whole content of path at once: readers and a crash at
    // any moment find the old version or the new one, never a part, also with
    // several writers. A file reached through a symbolic link is replaced at the
    // link's target; an existing file keeps its permission bits.
    virtual bool ReplaceFile(const std::string& path, const void* bytes, size_t size) = 0;
    // Wildcards "*" and "?" in the last element; null when nothing (more) matches.
    virtual SYS_FindRecord* FindFirst(SYS_FindRecord& record, const std::string& pattern) = 0;
    virtual SYS_FindRecord* FindNext(SYS_FindRecord& record) = 0;
    virtual void FindClose(SYS_FindRecord& record) = 0;
    virtual SYS_MemFileSystem* GetMemFileSystem() = 0;
    virtual ~SYS_FileSystem();
    // A new file owned by the caller, or null.
    virtual SYS_File* Open(const std::string& path, uint32_t mode) = 0;

    // The one way files are opened: traces the opening, then opens the rewritten path.
    static SYS_File* OpenFile(SYS_FileSystem& fileSystem, const std::string& path, uint32_t mode);

    // A path that begins (without regard to case) with one of the prefixes, longest
    // first, becomes the root path followed by the rest; "/" is put in front of a
    // relative path that has a folder before comparing. Both start empty, so that
    // paths pass unchanged.
    void RewritePath(std::string& path) const;
    void SetRootPath(const std::string& root) { rootPath_ = root; }
    void AddPathPrefix(const std::string& prefix);

private:
    std::string rootPath_;
    SYS_SortedTable prefixes_;
};

namespace SYS
{
// Forwards the directory operations to the file system it decorates.
class FileSystemDecorator : public SYS_FileSystem
{
public:
    explicit FileSystemDecorator(SYS_FileSystem& decorated) : decorated_(decorated) {}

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

    SYS_FileSystem& Decorated() { return decorated_; }

protected:
    SYS_FileSystem& decorated_;
};

// A file system that serves its reads through a memory file system decorating it.
class FileSystemWithMemFileSystem : public SYS_FileSystem
{
public:
    FileSystemWithMemFileSystem();
    ~FileSystemWithMemFileSystem() override;

    SYS_MemFileSystem* GetMemFileSystem() override { return memFileSystem_.get(); }

private:
    std::unique_ptr<SYS_MemFileSystem> memFileSystem_;
};

// The file system the program opens its files through; set at start-up.
extern SYS_FileSystem* CurrentFileSystem;

// Both false without a current file system; FileExists also for an empty path.
bool SetCurrentDirectory(const std::string& path);
bool FileExists(const std::string& path);
} // namespace SYS
