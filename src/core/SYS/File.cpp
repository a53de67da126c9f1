#include "core/SYS/File.h"

#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Report.h"

SYS_FileSystem::SYS_FileSystem() = default;
SYS_FileSystem::~SYS_FileSystem() = default;

SYS_File* SYS_FileSystem::OpenFile(SYS_FileSystem& fileSystem, const std::string& path, uint32_t mode)
{
    SYS::Report(SYS::Debug, 200, "SYS_File: opening file '%s'", path.c_str());
    return fileSystem.Open(path, mode);
}

namespace SYS
{
SYS_FileSystem* CurrentFileSystem = nullptr;

bool SetCurrentDirectory(const std::string& path)
{
    return CurrentFileSystem && CurrentFileSystem->SetCurrentDirectory(path);
}

bool FileExists(const std::string& path)
{
    return !path.empty() && CurrentFileSystem && CurrentFileSystem->Exists(path);
}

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

FileSystemWithMemFileSystem::FileSystemWithMemFileSystem() : memFileSystem_(new SYS_MemFileSystem(*this)) {}

FileSystemWithMemFileSystem::~FileSystemWithMemFileSystem() = default;
} // namespace SYS
