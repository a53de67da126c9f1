/*
 * Implements disk files and the disk file system over POSIX calls, with each path first passed
 * through ResolvePath. DiskFile wraps a descriptor that it opens only for regular files. A
 * directory search keeps a DirectoryScan in the record's handle from FindFirst through FindNext
 * until FindClose. Whole-file replacement writes a temporary beside the target, syncs it, renames
 * it over the target and syncs the folder, so the target holds either the old or the new content.
 * The singleton disk file system makes its memory file system the current one and releases itself
 * on the exit signal.
 */
#include "core/SYS/DiskFileSystem.h"

#include "core/SYS/GlobalSignals.h"
#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <fnmatch.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace SYS
{
// A directory being searched with a wildcard pattern.
class DirectoryScan
{
public:
    DirectoryScan(DIR* directory, std::string folder, std::string pattern)
        : directory_(directory), folder_(std::move(folder)), pattern_(std::move(pattern))
    {
    }
    ~DirectoryScan() { ::closedir(directory_); }

    // Fills the record with the next matching entry; false at the end.
    bool Next(SYS_FindRecord& record)
    {
        while (const dirent* entry = ::readdir(directory_))
        {
            const std::string name = entry->d_name;
            // FNM_CASEFOLD matches the pattern without regard to case; the . and .. entries are
            // never reported.
            if (name == "." || name == ".." || ::fnmatch(pattern_.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
                continue;
            struct stat status;
            const std::string path = folder_ + "/" + name;
            uint32_t attributes = SYS_FindRecord::kAttributeNormal;
            // An entry that cannot be stat'ed, such as a dangling link, is still reported, as a
            // normal file.
            if (::stat(path.c_str(), &status) == 0)
            {
                if (S_ISDIR(status.st_mode))
                    attributes = SYS_FindRecord::kAttributeDirectory;
                // Read-only here means this process lacks write access, whatever the mode bits
                // say.
                if (::access(path.c_str(), W_OK) != 0)
                    attributes |= SYS_FindRecord::kAttributeReadOnly;
            }
            record.name = name;
            record.attributes = attributes;
            return true;
        }
        return false;
    }

private:
    DIR* directory_;
    std::string folder_;
    std::string pattern_;
};

bool WriteAll(int descriptor, const void* bytes, size_t size)
{
    size_t done = 0;
    while (done < size)
    {
        const ssize_t count = ::write(descriptor, static_cast<const char*>(bytes) + done, size - done);
        // An interrupted write is retried; a zero count is treated as failure so the loop cannot
        // spin.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

namespace
{
bool SyncFolder(const std::string& folder)
{
    // Syncing the folder makes the rename itself durable.
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool synced = ::fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}
} // namespace

DiskFile* DiskFile::Open(const std::string& path, uint32_t mode)
{
    int flags = 0;
    switch (mode)
    {
    case SYS_File::kRead:
        flags = O_RDONLY;
        break;
    case SYS_File::kWrite:
        flags = O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case SYS_File::kReadWrite:
        flags = O_RDWR | O_CREAT;
        break;
    default:
        return nullptr;
    }
    // Opened without waiting, so that a FIFO is refused instead of blocking.
    const int descriptor = ::open(ResolvePath(path).c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
    if (descriptor < 0)
        return nullptr;
    struct stat status;
    // Non-blocking mode is cleared only after the type check, so later reads and writes block as
    // usual.
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        ::close(descriptor);
        return nullptr;
    }
    return new DiskFile(descriptor, mode);
}

DiskFile::~DiskFile()
{
    ::close(descriptor_);
}

uint32_t DiskFile::Read(void* buffer, uint32_t size)
{
    uint32_t done = 0;
    while (done < size)
    {
        const ssize_t count = ::read(descriptor_, static_cast<char*>(buffer) + done, size - done);
        if (count < 0 && errno == EINTR)
            continue;
        // A read error discards what was already read and reports 0.
        if (count < 0)
            return 0;
        // End of file: the short count is returned.
        if (count == 0)
            break;
        done += static_cast<uint32_t>(count);
    }
    return done;
}

uint32_t DiskFile::Write(const void* buffer, uint32_t size)
{
    // All or nothing: a partial write reports 0 bytes even though some bytes reached the file.
    return WriteAll(descriptor_, buffer, size) ? size : 0;
}

uint32_t DiskFile::Seek(int32_t offset, int origin)
{
    int whence = 0;
    switch (origin)
    {
    case kBegin:
        whence = SEEK_SET;
        break;
    case kCurrent:
        whence = SEEK_CUR;
        break;
    case kEnd:
        whence = SEEK_END;
        break;
    default:
        // An unknown origin returns 0 without moving the position.
        return 0;
    }
    // The 64-bit position is narrowed to 32 bits, so lseek's -1 on error comes back as 0xFFFFFFFF.
    return static_cast<uint32_t>(::lseek(descriptor_, offset, whence));
}

uint32_t DiskFile::Tell()
{
    return static_cast<uint32_t>(::lseek(descriptor_, 0, SEEK_CUR));
}

uint32_t DiskFile::GetSize()
{
    struct stat status;
    return ::fstat(descriptor_, &status) == 0 ? static_cast<uint32_t>(status.st_size) : 0;
}

void InitializeFileSystem()
{
    // Instance creates the singleton on first use, and its constructor ties its release to the
    // exit signal.
    CurrentFileSystem = SYS_DiskFileSystem::Instance().GetMemFileSystem();
}

bool WriteDiskFileWhole(const std::string& path, const char* what, const std::function<void(std::ostream&)>& write)
{
    std::ostringstream bytes;
    // The writer runs into memory first, so a writer that throws leaves the disk untouched.
    try
    {
        write(bytes);
    }
    catch (const std::exception& e)
    {
        return Fail(Error, 0, "%s \"%s\" cannot be written (%s)", what, path.c_str(), e.what());
    }
    const std::string text = bytes.str();
    // Writes straight to disk through a local object rather than through the current file system.
    SYS_PosixDiskFileSystem disk;
    if (!disk.ReplaceFile(path, text.data(), text.size()))
        return Fail(Error, 0, "%s \"%s\" cannot be written", what, path.c_str());
    return true;
}

bool ReplaceDiskFile(const std::string& path, const std::function<bool(int)>& write)
{
    std::string target = ResolvePath(path);
    // Through a symbolic link the file it names is replaced, and the link stays.
    if (char* real = ::realpath(target.c_str(), nullptr))
    {
        target = real;
        std::free(real);
    }
    struct stat status;
    // A missing target is accepted; an existing folder, device or other non-regular file is
    // refused.
    const bool exists = ::stat(target.c_str(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return false;
    const size_t slash = target.rfind('/');
    // Example: /a/b.txt gives /a, /b.txt gives /, and b.txt gives the current folder.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);

    // A temporary of this write's own, beside the target so that the rename
    // stays within one file system.
    std::string temporary = target + ".XXXXXX";
    // mkostemp replaces the six X characters with a unique suffix and creates the file
    // exclusively, so concurrent writers get distinct temporaries.
    const int descriptor = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Keeps the permission bits of the file being replaced, or uses 0644 for a new one; the chain
    // stops at the first failure.
    bool written = ::fchmod(descriptor, exists ? status.st_mode & 07777 : 0644) == 0 && write(descriptor) &&
                   ::fsync(descriptor) == 0;
    // The descriptor is closed even when writing failed, and a failing close also counts as a
    // failed write.
    written = ::close(descriptor) == 0 && written;
    // On any failure the temporary is removed and the target stays as it was.
    if (!written || std::rename(temporary.c_str(), target.c_str()) != 0)
    {
        ::unlink(temporary.c_str());
        return false;
    }
    // The file is already replaced at this point; false means only that the folder sync failed.
    return SyncFolder(folder);
}
} // namespace SYS

SYS_FindRecord::SYS_FindRecord() = default;
SYS_FindRecord::~SYS_FindRecord() = default;

bool SYS_PosixDiskFileSystem::SetCurrentDirectory(const std::string& path)
{
    return ::chdir(SYS::ResolvePath(path).c_str()) == 0;
}

bool SYS_PosixDiskFileSystem::GetCurrentDirectory(std::string& directory)
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return false;
    directory = buffer;
    return true;
}

bool SYS_PosixDiskFileSystem::IsDirectory(const std::string& path)
{
    struct stat status;
    return ::stat(SYS::ResolvePath(path).c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool SYS_PosixDiskFileSystem::CreateDirectory(const std::string& path)
{
    return ::mkdir(SYS::ResolvePath(path).c_str(), 0755) == 0;
}

bool SYS_PosixDiskFileSystem::RemoveDirectory(const std::string& path)
{
    return ::rmdir(SYS::ResolvePath(path).c_str()) == 0;
}

bool SYS_PosixDiskFileSystem::Exists(const std::string& path)
{
    struct stat status;
    // An empty path counts as absent and is never resolved.
    return !path.empty() && ::stat(SYS::ResolvePath(path).c_str(), &status) == 0;
}

bool SYS_PosixDiskFileSystem::DeleteFile(const std::string& path)
{
    return ::unlink(SYS::ResolvePath(path).c_str()) == 0;
}

bool SYS_PosixDiskFileSystem::RenameFile(const std::string& from, const std::string& to)
{
    return std::rename(SYS::ResolvePath(from).c_str(), SYS::ResolvePath(to).c_str()) == 0;
}

bool SYS_PosixDiskFileSystem::ReplaceFile(const std::string& path, const void* bytes, size_t size)
{
    return SYS::ReplaceDiskFile(path, [bytes, size](int descriptor) { return SYS::WriteAll(descriptor, bytes, size); });
}

SYS_FindRecord* SYS_PosixDiskFileSystem::FindFirst(SYS_FindRecord& record, const std::string& pattern)
{
    record.handle.reset();
    std::string native = pattern;
    // Backslashes become slashes, so Windows-style patterns split at the right place.
    std::replace(native.begin(), native.end(), '\\', '/');
    const size_t slash = native.rfind('/');
    std::string folder = slash == std::string::npos ? "." : SYS::ResolvePath(native.substr(0, slash));
    // An empty resolved folder stands for the root.
    if (folder.empty())
        folder = "/";
    std::string name = slash == std::string::npos ? native : native.substr(slash + 1);
    // "*.*" names every file on Windows, also those without a dot.
    if (name == "*.*")
        name = "*";
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return nullptr;
    // The scan owns the DIR handle and closes it when the record's handle is reset, here or in
    // FindClose.
    record.handle.reset(new SYS::DirectoryScan(directory, folder, name));
    // The first match comes through the same path as the later ones; null when nothing matches.
    return FindNext(record);
}

SYS_FindRecord* SYS_PosixDiskFileSystem::FindNext(SYS_FindRecord& record)
{
    // Null once the scan is exhausted or when none was started; the scan stays open until
    // FindClose or the next FindFirst resets it.
    return record.handle && record.handle->Next(record) ? &record : nullptr;
}

void SYS_PosixDiskFileSystem::FindClose(SYS_FindRecord& record)
{
    record.handle.reset();
}

SYS_File* SYS_PosixDiskFileSystem::Open(const std::string& path, uint32_t mode)
{
    return SYS::DiskFile::Open(path, mode);
}

SYS_DiskFileSystem::SYS_DiskFileSystem()
{
    SYS::ConnectOnExit([] { SYS_DiskFileSystem::Release(); });
}

SYS_DiskFileSystem::~SYS_DiskFileSystem()
{
    // The current pointer is cleared only while it still points here, so a file system made
    // current later is left in place.
    GetMemFileSystem()->Stop();
    if (SYS::CurrentFileSystem == GetMemFileSystem())
        SYS::CurrentFileSystem = nullptr;
}
