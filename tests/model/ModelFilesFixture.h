/*
 * File helpers for model tests: whole files read and written as raw bytes, Keyed for a new heap
 * item carrying its key, which the caller then owns, and ModelFiles, a test base that keeps a
 * TemporaryDataFolder alive.
 */
#pragma once

#include "core/SYS/Symbol.h"
#include "support/TemporaryDataFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace ZephTest
{
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

template <class T> T* Keyed(const char* key)
{
    T* item = new T;
    item->Key = SYS::Symbol(key);
    return item;
}


class ModelFiles : public ::testing::Test
{
private:
    TemporaryDataFolder folder_;
};

} // namespace ZephTest
