// Opening and reading files that the preloader already holds. The race: the same
// bytes held in a hash map by path, looked up and copied out. The gain of
// preloading, which is no race: the same files read with open/read/close.
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/MemFileSystem.h"

#include <benchmark/benchmark.h>
#include <boost/filesystem.hpp>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <unordered_map>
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
        for (int i = 0; i < kFileCount; ++i)
        {
            paths_.push_back((folder_ / ("file" + std::to_string(i) + ".bin")).string());
            // Each file its own bytes, so that reading the wrong one shows.
            std::ofstream(paths_.back(), std::ios::binary) << std::string(kFileSize, static_cast<char>('a' + i));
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

// The preloader started on every file, with all of them loaded.
SYS_MemFileSystem& StartPreloading()
{
    SYS_MemFileSystem& memory = *SYS_DiskFileSystem::Instance().GetMemFileSystem();
    memory.Enqueue(Files().Paths());
    memory.StartLoading();
    return memory;
}

void StopPreloading(SYS_MemFileSystem& memory)
{
    memory.Stop();
    SYS_DiskFileSystem::Release();
}

// Every file's bytes read through the preloader, or empty when one cannot be opened.
std::string ReadAllPreloaded(SYS_MemFileSystem& memory)
{
    std::string all;
    std::vector<char> buffer(kFileSize);
    for (const std::string& path : Files().Paths())
    {
        const std::unique_ptr<SYS_File> file(memory.OpenPreloadedFile(path));
        if (!file || file->Read(buffer.data(), kFileSize) != kFileSize)
            return {};
        all.append(buffer.data(), kFileSize);
    }
    return all;
}

std::string ExpectedBytes()
{
    std::string all;
    for (int i = 0; i < kFileCount; ++i)
        all.append(kFileSize, static_cast<char>('a' + i));
    return all;
}

void PreloadedFiles_ours(benchmark::State& state)
{
    SYS_MemFileSystem& memory = StartPreloading();
    if (ReadAllPreloaded(memory) != ExpectedBytes())
    {
        StopPreloading(memory);
        return state.SkipWithError("the preloader gives other bytes than the files hold");
    }
    std::vector<char> buffer(kFileSize);
    for (auto _ : state)
        for (const std::string& path : Files().Paths())
        {
            const std::unique_ptr<SYS_File> file(memory.OpenPreloadedFile(path));
            benchmark::DoNotOptimize(file->Read(buffer.data(), kFileSize));
        }
    StopPreloading(memory);
    state.SetBytesProcessed(state.iterations() * kFileCount * kFileSize);
}

// The same bytes held in memory by path: a lookup and a copy per file.
void PreloadedFiles_reference(benchmark::State& state)
{
    std::unordered_map<std::string, std::vector<char>> held;
    std::string all;
    for (const std::string& path : Files().Paths())
    {
        std::ifstream file(path, std::ios::binary);
        std::vector<char>& bytes = held[path];
        bytes.resize(kFileSize);
        file.read(bytes.data(), kFileSize);
        all.append(bytes.data(), kFileSize);
    }
    if (all != ExpectedBytes())
        return state.SkipWithError("the held bytes differ from the files");
    std::vector<char> buffer(kFileSize);
    for (auto _ : state)
        for (const std::string& path : Files().Paths())
        {
            const std::vector<char>& bytes = held.find(path)->second;
            std::memcpy(buffer.data(), bytes.data(), bytes.size());
            benchmark::DoNotOptimize(buffer.data());
        }
    state.SetBytesProcessed(state.iterations() * kFileCount * kFileSize);
}

// The gain of preloading: files already in memory against reading them from disk.
void PreloadingGain_reference(benchmark::State& state)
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
BENCHMARK(PreloadedFiles_ours)->Name("PreloadingGain/ours");
BENCHMARK(PreloadingGain_reference)->Name("PreloadingGain/reference");
} // namespace
