#pragma once

#include "platform/gpu/ShaderCode.h"

#include <cstdint>
#include <string>

namespace GPU
{
// Compiled shaders kept on disk between runs, one file per key. A file that
// does not read back whole is treated as missing, so the shader is compiled
// again and the file rewritten; writes go through a rename, so a reader never
// sees half a file.
class ShaderCache
{
public:
    // The folder is the user's: the display gives one in the home folder. An empty one keeps nothing.
    explicit ShaderCache(std::string folder);

    // 64-bit FNV-1a, chained through seed.
    static uint64_t Hash(const void* data, size_t size, uint64_t seed = 0xcbf29ce484222325ull);
    static uint64_t Hash(const std::string& text, uint64_t seed = 0xcbf29ce484222325ull)
    {
        return Hash(text.data(), text.size(), seed);
    }
    // The code of a whole entry for this key; false for another key or any damage.
    static bool ReadEntry(const uint8_t* data, size_t size, uint64_t key, ShaderCode& code);
    static std::vector<uint8_t> MakeEntry(uint64_t key, const ShaderCode& code);

    bool Load(uint64_t key, ShaderCode& code) const;
    bool Store(uint64_t key, const ShaderCode& code) const;
    std::string PathOf(uint64_t key) const;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};
} // namespace GPU
