/*
 * Keeps compiled ShaderCode on disk, one file per 64-bit key named by the key in hex. An entry is
 * a fixed header followed by the serialized code. ReadEntry accepts it only when the magic, key,
 * payload size and payload hash all match and the code deserializes. Store writes a temporary file
 * and renames it into place.
 */
#include "platform/gpu/ShaderCache.h"

#include <SDL_log.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace GPU
{
namespace
{
constexpr char kMagic[4] = {'Z', 'S', 'C', '1'};
// Magic, key, payload hash and payload size, in that order and in host byte order.
constexpr size_t kHeaderSize = 4 + 8 + 8 + 4;
// A shader larger than this is not something we wrote.
constexpr size_t kMaxEntry = 64u << 20;
} // namespace

ShaderCache::ShaderCache(std::string folder) : folder_(std::move(folder)) {}

uint64_t ShaderCache::Hash(const void* data, size_t size, uint64_t seed)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    uint64_t hash = seed;
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= bytes[i];
        // Each byte is xored in before the multiply; callers chain several strings by passing one
        // result as the next seed.
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::vector<uint8_t> ShaderCache::MakeEntry(uint64_t key, const ShaderCode& code)
{
    const std::vector<uint8_t> payload = code.Serialize();
    const uint64_t check = Hash(payload.data(), payload.size());
    const uint32_t size = uint32_t(payload.size());
    std::vector<uint8_t> entry(kHeaderSize + payload.size());
    std::memcpy(entry.data(), kMagic, 4);
    std::memcpy(entry.data() + 4, &key, 8);
    std::memcpy(entry.data() + 12, &check, 8);
    std::memcpy(entry.data() + 20, &size, 4);
    if (!payload.empty())
        std::memcpy(entry.data() + kHeaderSize, payload.data(), payload.size());
    return entry;
}

bool ShaderCache::ReadEntry(const uint8_t* data, size_t size, uint64_t key, ShaderCode& code)
{
    if (!data || size < kHeaderSize || std::memcmp(data, kMagic, 4) != 0)
        return false;
    uint64_t storedKey, check;
    uint32_t payloadSize;
    std::memcpy(&storedKey, data + 4, 8);
    std::memcpy(&check, data + 12, 8);
    std::memcpy(&payloadSize, data + 20, 4);
    // The stored size must equal what follows the header, so cut or padded files fail before
    // hashing; a 124-byte file needs a stored size of 100.
    if (storedKey != key || payloadSize != size - kHeaderSize ||
        Hash(data + kHeaderSize, payloadSize) != check)
        return false;
    return code.Deserialize(data + kHeaderSize, payloadSize);
}

std::string ShaderCache::PathOf(uint64_t key) const
{
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.shd", static_cast<unsigned long long>(key));
    return folder_ + "/" + name;
}

bool ShaderCache::Load(uint64_t key, ShaderCode& code) const
{
    if (folder_.empty())
        return false;
    FILE* file = std::fopen(PathOf(key).c_str(), "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t got;
    // Reading stops once more than the largest allowed entry has been gathered, which bounds the
    // memory a huge file can take.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= kMaxEntry)
        bytes.insert(bytes.end(), buffer, buffer + got);
    std::fclose(file);
    if (ReadEntry(bytes.data(), bytes.size(), key, code))
        return true;
    // A missing file returned earlier without a warning; only files that exist but do not read
    // back give one.
    SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "Damaged shader cache entry %s is compiled again", PathOf(key).c_str());
    return false;
}

bool ShaderCache::Store(uint64_t key, const ShaderCode& code) const
{
    if (folder_.empty())
        return false;
    std::error_code error;
    // A folder that cannot be made is caught when the open below fails.
    std::filesystem::create_directories(folder_, error);
    const std::string path = PathOf(key);
    // The process id keeps two processes storing the same key from writing one temporary file.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    const std::vector<uint8_t> entry = MakeEntry(key, code);
    FILE* file = std::fopen(temporary.c_str(), "wb");
    bool written = file && std::fwrite(entry.data(), 1, entry.size(), file) == entry.size();
    if (file)
        written = std::fclose(file) == 0 && written;
    if (written)
        std::filesystem::rename(temporary, path, error);
    if (!written || error)
    {
        std::filesystem::remove(temporary, error);
        SDL_LogWarn(SDL_LOG_CATEGORY_RENDER, "Shader cache entry %s not written", path.c_str());
        return false;
    }
    return true;
}
} // namespace GPU
