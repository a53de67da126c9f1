/*
 * Tests ShaderCache on disk. A ShaderCompiler built around the cache compiles a small pixel
 * function. The tests check that a compile writes one .shd entry and that a later compile reads it
 * back, that an entry cut short, emptied, altered or grown is refused by Load and rewritten whole
 * by the next compile, that an entry built in memory answers only its own key, and that a folder
 * that cannot be created still lets compiles succeed.
 */
#include "platform/gpu/ShaderCache.h"

#include "platform/gpu/ShaderCompiler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace GPU;

namespace
{
const char* const kCachedEffect = "float4 g_c;\nfloat4 PS(float2 uv : TEXCOORD0) : COLOR { return g_c * uv.x; }\n";

class ShaderCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The random seed and test name keep runs and tests from sharing a folder; it is cleared
        // before each test and again after it.
        folder = (std::filesystem::temp_directory_path() /
                  ("zeph-shader-cache-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        std::filesystem::remove_all(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // A new compiler each call, so a second call can get its code only through the cache, not from
    // state left in a compiler.
    bool Compile(const ShaderCache& cache, ShaderCode& code)
    {
        ShaderCompiler compiler(&cache);
        EffectDescription effect;
        std::string errors;
        return compiler.ReadEffect(kCachedEffect, {}, nullptr, effect, errors) &&
               compiler.Compile(effect, {"PS", {}}, "ps_2_0", code, errors);
    }

    std::vector<std::filesystem::path> Entries() const
    {
        std::vector<std::filesystem::path> entries;
        // Returns an empty list when the folder was never created.
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                entries.push_back(entry.path());
        return entries;
    }

    std::string folder;
};
} // namespace

TEST_F(ShaderCacheTest, CompiledCodeComesBackFromDisk)
{
    ShaderCache cache(folder);
    ShaderCode first, second;
    ASSERT_TRUE(Compile(cache, first));
    const auto entries = Entries();
    // Exactly one file shows the write left nothing beside the entry.
    ASSERT_EQ(entries.size(), 1u) << "one entry, no temporary left";
    EXPECT_EQ(entries[0].extension(), ".shd");
    // The same key reads the entry back: same code without the toolchain.
    ASSERT_TRUE(Compile(cache, second));
    EXPECT_EQ(second.Serialize(), first.Serialize());
    EXPECT_EQ(Entries().size(), 1u);
}

TEST_F(ShaderCacheTest, DamagedEntriesAreCompiledAgainAndRewritten)
{
    ShaderCache cache(folder);
    ShaderCode original;
    ASSERT_TRUE(Compile(cache, original));
    // The entry's stem is its key in hexadecimal, read back below with std::stoull in base 16.
    const std::filesystem::path path = Entries().at(0);
    const auto size = std::filesystem::file_size(path);
    const struct
    {
        const char* name;
        void (*damage)(const std::filesystem::path&, uintmax_t);
    } cases[] = {
        {"cut short", [](const std::filesystem::path& p, uintmax_t s) { std::filesystem::resize_file(p, s / 2); }},
        {"emptied", [](const std::filesystem::path& p, uintmax_t) { std::filesystem::resize_file(p, 0); }},
        {"a byte flipped",
         [](const std::filesystem::path& p, uintmax_t s)
         {
             std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
             // Overwrites the byte 10 from the end.
             file.seekp(std::streamoff(s - 10));
             file.put('\x7f');
         }},
        {"grown", [](const std::filesystem::path& p, uintmax_t s) { std::filesystem::resize_file(p, s + 7); }},
    };
    // Each case damages the entry that the previous case's compile rewrote at full size.
    for (const auto& c : cases)
    {
        c.damage(path, size);
        ShaderCode code;
        // Load refuses the damaged entry, so the compile below has to produce the code again.
        EXPECT_FALSE(cache.Load(std::stoull(path.stem().string(), nullptr, 16), code)) << c.name;
        ASSERT_TRUE(Compile(cache, code)) << c.name;
        EXPECT_EQ(code.Serialize(), original.Serialize()) << c.name;
        EXPECT_EQ(std::filesystem::file_size(path), size) << c.name << ": the entry is whole again";
    }
}

TEST_F(ShaderCacheTest, AnEntryAnswersOnlyItsOwnKey)
{
    ShaderCode code;
    code.glsl = "void zeph_main() {}\n";
    // MakeEntry and ReadEntry work on bytes in memory; the key is stored in the entry, so reading
    // it as 43 fails.
    const std::vector<uint8_t> entry = ShaderCache::MakeEntry(42, code);
    ShaderCode back;
    EXPECT_TRUE(ShaderCache::ReadEntry(entry.data(), entry.size(), 42, back));
    EXPECT_EQ(back.glsl, code.glsl);
    EXPECT_FALSE(ShaderCache::ReadEntry(entry.data(), entry.size(), 43, back));
    // No bytes at all are refused rather than read.
    EXPECT_FALSE(ShaderCache::ReadEntry(nullptr, 0, 42, back));
}

TEST_F(ShaderCacheTest, AFolderThatCannotBeMadeKeepsNothingButCompiles)
{
    // Creating a folder under /proc fails, so nothing is stored, yet Compile still returns code
    // and Store reports false.
    ShaderCache cache("/proc/zeph-cannot-write-here");
    ShaderCode code;
    EXPECT_TRUE(Compile(cache, code));
    EXPECT_FALSE(cache.Store(1, code));
}
