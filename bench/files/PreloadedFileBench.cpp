// Opening and reading files that the preloader already holds, against plain
// open/read/close of the same files.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/MemFileSystem.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFileCount = 32;
constexpr size_t kFileSize = 64 * 1024;

// kFileCount files of kFileSize bytes in a temporary folder, removed at exit.
class FileSet
{
public:
    FileSet()
    {
        folder_ = boost::filesystem::temp_directory_path() / boost::filesystem::unique_path("zeph-bench-%%%%-%%%%");
        boost::filesystem::create_directories(folder_);
        const std::string bytes(kFileSize, 'x');
        for (int i = 0; i < kFileCount; ++i)
        {
            paths_.push_back((folder_ / ("file" + std::to_string(i) + ".bin")).string());
            std::ofstream(paths_.back(), std::ios::binary) << bytes;
        }
    }
    ~FileSet()
    {
        boost::system::error_code error;
        boost::filesystem::remove_all(folder_, error);
    }
    const std::vector<std::string>& Paths() const { return paths_; }

private:
    boost::filesystem::path folder_;
    std::vector<std::string> paths_;
};

const FileSet& Files()
{
    static const FileSet files;
    return files;
}

void PreloadedFiles_ours(benchmark::State& state)
{
    SYS_DiskFileSystem& disk = SYS_DiskFileSystem::Instance();
    SYS_MemFileSystem& memory = *disk.GetMemFileSystem();
    memory.Enqueue(Files().Paths());
    memory.StartLoading();
    std::vector<char> buffer(kFileSize);
    for (auto _ : state)
        for (const std::string& path : Files().Paths())
        {
            const std::unique_ptr<SYS_File> file(memory.OpenPreloadedFile(path));
            benchmark::DoNotOptimize(file->Read(buffer.data(), kFileSize));
        }
    memory.Stop();
    SYS_DiskFileSystem::Release();
    state.SetBytesProcessed(state.iterations() * kFileCount * kFileSize);
}

void PreloadedFiles_reference(benchmark::State& state)
{
    std::vector<char> buffer(kFileSize);
    for (auto _ : state)
        for (const std::string& path : Files().Paths())
        {
            const int descriptor = ::open(path.c_str(), O_RDONLY);
            benchmark::DoNotOptimize(::read(descriptor, buffer.data(), kFileSize));
            ::close(descriptor);
        }
    state.SetBytesProcessed(state.iterations() * kFileCount * kFileSize);
}

BENCHMARK(PreloadedFiles_ours)->Name("PreloadedFiles/ours");
BENCHMARK(PreloadedFiles_reference)->Name("PreloadedFiles/reference");
} // namespace
