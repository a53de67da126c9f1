#pragma once

// Targets whose inputs name other files run in a data folder of their own, made
// current, so that names resolve inside it as the game's do.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace FuzzData
{
// Makes a folder after the pattern (ending in "XXXXXX") and enters it, or ends the run.
inline void Enter(std::string pattern)
{
    if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0)
        std::abort();
}

// Writes the bytes to a file of the data folder, or ends the run.
inline void Write(const char* name, const void* bytes, size_t size)
{
    FILE* file = std::fopen(name, "wb");
    if (!file)
        std::abort();
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);
}

inline void Write(const char* name, const std::string& text)
{
    Write(name, text.data(), text.size());
}
} // namespace FuzzData
