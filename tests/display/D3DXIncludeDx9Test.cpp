/*
 * Tests the include handler that effect compilation reads through. The display header is served
 * from memory, quoted names resolve beside the file opened last, and closes must come in reverse
 * order. Missing, empty and escaping names fail, and cycles and over-deep chains fail the whole
 * effect. Names absent from the texture folders fall back to the Shaders folders of the data and
 * home folders. Each successful Open pushes onto a stack that Depth reports and Close pops, which
 * is why the tests check Depth for leaks. The fixture builds a texture folder with Shaders under a
 * per-process root and registers it with the texture handler.
 */
#include "display/D3DXIncludeDx9.h"

#include "NullDisplayFixture.h"
#include "core/SYS/DiskFileSystem.h"
#include "support/LogCapture.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

// Includes over the disk file system: a texture folder with its "Shaders", and an
// effect folder beside it, in the data folder (the working directory).
class D3DXIncludeDx9Test : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        SYS::InitializeFileSystem();
        // The process id makes the root unique, so test runs at the same time do not share files.
        root = "include-test-" + std::to_string(::getpid());
        fs::create_directories(root + "/maps/Shaders/nested");
        fs::create_directories(root + "/effects/parts");
        CreateDisplay();
        // Registered after the display is created. The Shaders folder inside it is what bracketed
        // and unresolved names search.
        DPY::TextureHandler::Instance().AddDirectory(root + "/maps");
    }
    void TearDown() override
    {
        NullDisplayTest::TearDown();
        // The files are removed only after the display is torn down.
        fs::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(root + "/" + path, std::ios::binary) << text;
    }
    std::string Open(DPY::D3DXIncludeDx9& include, GPU::IncludeType type, const std::string& name,
                     const void** data = nullptr)
    {
        const void* opened = nullptr;
        uint32_t bytes = 0;
        // Failure yields the marker text, so each test compares a single string.
        if (GPU::Failed(include.Open(type, name.c_str(), nullptr, &opened, &bytes)))
            return "<failed>";
        if (data)
            *data = opened;
        // The length comes from bytes, so the data need not end in a zero.
        return std::string(static_cast<const char*>(opened), bytes);
    }

    std::string root;
};

TEST_F(D3DXIncludeDx9Test, TheHeaderIsNeverReadFromDisk)
{
    Write("maps/Shaders/DPY_DX9.fxh", "float4 fromDisk;");
    DPY::D3DXIncludeDx9 include;
    const void* data = nullptr;
    const std::string text = Open(include, GPU::INCLUDE_LOCAL, "DPY_DX9.fxh", &data);
    // The served text starts with its own include guard and carries the bone array, even though a
    // file with that name sits on disk.
    EXPECT_EQ(text.rfind("#ifndef __DPY_DX9_FXH__\n#define __DPY_DX9_FXH__\n", 0), 0u);
    EXPECT_NE(text.find("float4x3 g_mWorldViewMatrixArray[40];"), std::string::npos);
    // The built-in header pushes nothing, so quoted names inside it do not resolve beside it.
    EXPECT_EQ(include.Depth(), 0u) << "nothing pushed";
    EXPECT_EQ(include.Close(data), GPU::S_OK);
    EXPECT_EQ(Open(include, GPU::INCLUDE_SYSTEM, "dpy_dx9.fxh"), "float4 fromDisk;")
        << "only the exact name is the header; another case is a file like any other";
}

TEST_F(D3DXIncludeDx9Test, QuotedNamesResolveBesideTheFileOpenedLast)
{
    Write("effects/common.fxh", "effects");
    Write("maps/Shaders/common.fxh", "maps");
    Write("maps/Shaders/nested/inner.fxh", "inner");
    Write("maps/Shaders/nested/common.fxh", "nested");
    DPY::D3DXIncludeDx9 include;
    // With nothing open, a quoted name stands as written; a bracketed one searches first.
    EXPECT_EQ(Open(include, GPU::INCLUDE_LOCAL, root + "/effects/common.fxh"), "effects");
    const void* outer = nullptr;
    // Bracketed: the search finds maps/Shaders/common.fxh before any name beside the file opened
    // last.
    EXPECT_EQ(Open(include, GPU::INCLUDE_SYSTEM, "common.fxh", &outer), "maps")
        << "the search candidate comes first for <>";
    const void* inner = nullptr;
    // Resolved beside maps/Shaders/common.fxh, the file opened last, giving
    // maps/Shaders/nested/inner.fxh.
    EXPECT_EQ(Open(include, GPU::INCLUDE_LOCAL, "nested/inner.fxh", &inner), "inner") << "beside maps/Shaders";
    EXPECT_EQ(Open(include, GPU::INCLUDE_LOCAL, "common.fxh"), "nested") << "beside nested/inner.fxh";
    // Four opens and no closes: the first path, the bracketed common, inner and nested common.
    EXPECT_EQ(include.Depth(), 4u);
}

TEST_F(D3DXIncludeDx9Test, ClosingOutOfOrderFails)
{
    Write("maps/Shaders/a.fxh", "a");
    Write("maps/Shaders/b.fxh", "b");
    DPY::D3DXIncludeDx9 include;
    const void *a = nullptr, *b = nullptr;
    ASSERT_EQ(Open(include, GPU::INCLUDE_SYSTEM, "a.fxh", &a), "a");
    ASSERT_EQ(Open(include, GPU::INCLUDE_SYSTEM, "b.fxh", &b), "b");
    // b was opened last, so only b may close first.
    EXPECT_EQ(include.Close(a), GPU::E_FAIL);
    EXPECT_EQ(include.Close(b), GPU::S_OK);
    EXPECT_EQ(include.Close(a), GPU::S_OK);
    // Both are closed and the stack is empty, so a third close of a fails.
    EXPECT_EQ(include.Close(a), GPU::E_FAIL) << "nothing left open";
}

TEST_F(D3DXIncludeDx9Test, MissingEmptyAndEscapingNamesFail)
{
    Write("maps/Shaders/empty.fxh", "");
    DPY::D3DXIncludeDx9 include;
    EXPECT_EQ(Open(include, GPU::INCLUDE_LOCAL, "missing.fxh"), "<failed>");
    {
        ZephTest::LogCapture log(SYS::Error);
        // An empty file counts as a failure and logs one error, unlike a missing file, which logs
        // nothing here.
        EXPECT_EQ(Open(include, GPU::INCLUDE_SYSTEM, "empty.fxh"), "<failed>");
        EXPECT_EQ(log.lines.size(), 1u);
    }
    {
        ZephTest::LogCapture log(SYS::Error);
        // Names that climb out through dots, and absolute ones, are refused and reported.
        EXPECT_EQ(Open(include, GPU::INCLUDE_LOCAL, "../../../../../../../../../etc/passwd"), "<failed>");
        EXPECT_EQ(Open(include, GPU::INCLUDE_LOCAL, "/etc/passwd"), "<failed>");
        EXPECT_FALSE(log.lines.empty()) << "leaving the data folders is reported";
    }
    // A failed open pushes nothing, so the stack is empty after the failures.
    EXPECT_EQ(include.Depth(), 0u);
}

// An effect compiles through the handler: its include of the header and of a file of its own.
TEST_F(D3DXIncludeDx9Test, EffectsCompileThroughTheHandler)
{
    Write("maps/Shaders/lighting.fxh", "#include \"DPY_DX9.fxh\"\nfloat4 Lit() { return g_cLightAmbient; }\n");
    DPY::D3DXIncludeDx9 include;
    GPU::ShaderCompiler compiler;
    GPU::EffectDescription effect;
    std::string errors;
    // The bracketed name resolves in maps/Shaders, and that file's quoted include of the header is
    // served from memory.
    ASSERT_TRUE(compiler.ReadEffect("#include <lighting.fxh>\nfloat4 PS() : COLOR { return Lit() * g_cConstColor; }\n",
                                    {}, &include, effect, errors))
        << errors;
    GPU::ShaderCode code;
    ASSERT_TRUE(compiler.Compile(effect, {"PS", {}}, "ps_2_0", code, errors)) << errors;
    EXPECT_NE(code.FindConstant("g_cLightAmbient"), nullptr);
    // The compiler closed each include it opened, so nothing is left on the stack.
    EXPECT_EQ(include.Depth(), 0u) << "every include closed";
}

// An include already open in the chain, or a chain past the depth bound, fails with a report
// naming the files, and the effect fails to compile as with a missing include.
TEST_F(D3DXIncludeDx9Test, IncludeCyclesAndDeepChainsFailTheEffect)
{
    Write("maps/Shaders/self.fxh", "#include \"self.fxh\"\n");
    Write("maps/Shaders/a.fxh", "#include \"b.fxh\"\n");
    Write("maps/Shaders/b.fxh", "#include \"a.fxh\"\n");
    // deep0 includes deep1, and so on up to the last file, which ends the chain: more files than
    // the bound allows to nest.
    for (size_t level = 0; level <= DPY::D3DXIncludeDx9::kMaximumDepth; ++level)
        Write("maps/Shaders/deep" + std::to_string(level) + ".fxh",
              "#include \"deep" + std::to_string(level + 1) + ".fxh\"\n");
    Write("maps/Shaders/deep" + std::to_string(DPY::D3DXIncludeDx9::kMaximumDepth + 1) + ".fxh", "float4 x;\n");
    const struct
    {
        const char* root;
        const char* report;
    } rows[] = {
        {"self.fxh", "include cycle '"},
        {"a.fxh", "include cycle '"},
        {"deep0.fxh", "includes nest deeper than 32"},
    };
    for (const auto& row : rows)
    {
        ZephTest::LogCapture log(SYS::Error);
        DPY::D3DXIncludeDx9 include;
        GPU::ShaderCompiler compiler;
        GPU::EffectDescription effect;
        std::string errors;
        EXPECT_FALSE(
            compiler.ReadEffect("#include \"" + std::string(row.root) + "\"\nfloat4 PS() : COLOR { return 1; }\n", {},
                                &include, effect, errors))
            << row.root;
        // Exactly one report per failure, which means a cycle or an over-deep chain is reported
        // once and not once for each level it unwinds.
        ASSERT_EQ(log.lines.size(), 1u) << row.root;
        EXPECT_NE(log.lines[0].find(row.report), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(row.root), std::string::npos) << log.lines[0];
        // A fresh handler per row, and each must be empty again after the failed read.
        EXPECT_EQ(include.Depth(), 0u) << row.root << ": every include closed";
    }
}

// Effect files live in "Shaders" of the data folder, else of the home folder: their includes are found there
// after the texture folders.
TEST_F(D3DXIncludeDx9Test, NamesTheTextureFoldersLackResolveBesideTheEffectFiles)
{
    // The directory and XDG_DATA_HOME are changed below and restored at the end. Only EXPECT
    // checks lie between, so the restore always runs.
    const fs::path saved = fs::current_path();
    const char* savedHome = std::getenv("XDG_DATA_HOME");
    const std::string home = savedHome ? savedHome : "";
    fs::current_path(root);
    // The home folder's Shaders become root/xdg/Zeph/Shaders.
    setenv("XDG_DATA_HOME", (fs::current_path() / "xdg").c_str(), 1);
    fs::create_directories("Shaders");
    fs::create_directories("xdg/Zeph/Shaders");
    // Added relative to the new working directory, so maps here is root/maps.
    DPY::TextureHandler::Instance().AddDirectory("maps");
    std::ofstream("maps/Shaders/all.fxh") << "maps";
    std::ofstream("Shaders/all.fxh") << "data";
    std::ofstream("Shaders/data.fxh") << "data";
    std::ofstream("xdg/Zeph/Shaders/data.fxh") << "home";
    std::ofstream("xdg/Zeph/Shaders/home.fxh") << "home";
    DPY::D3DXIncludeDx9 include;
    // Both kinds of include use the same three-folder order.
    for (const GPU::IncludeType type : {GPU::INCLUDE_LOCAL, GPU::INCLUDE_SYSTEM})
    {
        const void* data = nullptr;
        EXPECT_EQ(Open(include, type, "all.fxh", &data), "maps") << "the texture folders first";
        // Each open is closed at once, so the next name resolves with nothing open beside it.
        include.Close(data);
        EXPECT_EQ(Open(include, type, "data.fxh", &data), "data") << "then the data folder's Shaders";
        include.Close(data);
        EXPECT_EQ(Open(include, type, "home.fxh", &data), "home") << "then the home folder's";
        include.Close(data);
    }
    // A name that climbs out of the Shaders folders gives an empty result even though the file
    // exists.
    EXPECT_EQ(DPY::D3DXIncludeDx9::FindInShaderFolders("../Shaders/data.fxh"), "") << "climbing out";
    if (savedHome)
        setenv("XDG_DATA_HOME", home.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    fs::current_path(saved);
}
