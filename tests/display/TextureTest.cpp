/*
 * Tests DPY's texture layer: filter flag text, the reduction count derived from texture memory,
 * the per-folder size table, and TextureHandler loading files from its ordered search folders into
 * TextureDX9 and TextureDX9CubeMap objects. The TextureTest fixture creates two folders under a
 * per-process root in the working directory and registers them in order. It also resets
 * reductionCount to 0. Tests write PNG or text files into the folders, ask the handler by name,
 * and inspect sizes, formats, sampler state and log lines. Handler().Clear() between requests
 * forces the next Get to load again with the current reductionCount.
 */
#include "ImageTestSupport.h"
#include "NullDisplayFixture.h"
#include "support/LogCapture.h"

#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/File.h"
#include "display/Image.h"
#include "display/Surface.h"
#include "display/TextureArchive.h"
#include "display/TextureSizeCache.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/filesystem.hpp>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace GPU;
namespace fs = boost::filesystem;

TEST(TextureFilterNames, FlagsToText)
{
    struct Case
    {
        DPY::TextureFilter flags;
        const char* text;
    };
    // As these cases show, the low nibble is the min filter (1 linear, 2 anisotropic), the next is
    // mag (1 linear) and the third is mip (1 nearest, 2 linear). A part of 3 names nothing, as in
    // 0x313, which prints only magLinear.
    const Case cases[] = {
        {0x000, "point"},         {0x211, "minLinear|magLinear|mipLinear"},
        {0x212, "minAniso|magLinear|mipLinear"}, {0x313, "magLinear"},
        {0x100, "mipNearest"},    {0x011, "minLinear|magLinear"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DPY::FilterFlagsToString(c.flags), c.text) << std::hex << c.flags;
}

TEST(TextureFilterNames, TextToFlags)
{
    struct Case
    {
        const char* text;
        DPY::TextureFilter flags;
    };
    // Unknown words and empty pieces between bars are skipped. Matching is case sensitive, so
    // "Bilinear" gives 0. "trilinear" and "anisotropic" act as shorthands for full flag sets.
    const Case cases[] = {
        {"minLinear|magLinear|mipLinear", 0x211}, {"trilinear", 0x211}, {"bogus|magLinear", 0x010},
        {"", 0},      {"anisotropic", 0x212},     {"Bilinear", 0},      {"||mipNearest|", 0x100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DPY::StringToFilterFlags(c.text), c.flags) << '"' << c.text << '"';
}

TEST(TextureHandlerReduction, FromTextureMemory)
{
    struct Case
    {
        uint32_t bytes, count;
    };
    // 201326592 bytes is 192 MiB. At exactly that value the count is 0, and one byte less gives 1.
    // Less memory gives larger counts up to 6, and zero memory also gives 6.
    const Case cases[] = {
        {100u << 20, 1}, {5u << 20, 6}, {201326592, 0}, {201326591, 1}, {96u << 20, 1}, {12u << 20, 4}, {0, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DPY::ReductionForTextureMemory(c.bytes), c.count) << c.bytes;
}

TEST(TextureSizes, ParsesTriplesUntilTheFirstBadWord)
{
    // Each entry is a name, a width and a height. The second triple fails on "wide", which stops
    // the parse, so tree.png after it is never read.
    const auto table = DPY::ParseTextureSizes("rock.png 512 256\ngrass.png 64 wide\ntree.png 1 1");
    ASSERT_EQ(table.count("rock.png"), 1u);
    EXPECT_EQ(table.at("rock.png").width, 512);
    EXPECT_EQ(table.at("rock.png").height, 256);
    ASSERT_EQ(table.count("grass.png"), 1u) << "a name whose numbers cannot be read is listed";
    EXPECT_EQ(table.at("grass.png").width, 0);
    EXPECT_EQ(table.count("tree.png"), 0u) << "reading stops at the bad word";

    const auto tooLarge = DPY::ParseTextureSizes("big.png 70000 1");
    // 70000 exceeds 65535, so the width is stored as 0 like an unreadable number.
    EXPECT_EQ(tooLarge.at("big.png").width, 0) << "maxima are 16-bit";
}

// A display over the null device with a file system and two texture folders in the
// data folder (the working directory), removed afterwards.
class TextureTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        SYS::InitializeFileSystem();
        // The process id keeps the folder unique, so concurrent test processes do not share files.
        root = "texture-test-" + std::to_string(::getpid());
        fs::create_directories(root + "/first");
        fs::create_directories(root + "/second");
        CreateDisplay();
        DPY::TextureHandler& handler = DPY::TextureHandler::Instance();
        // reductionCount lives on the handler singleton and would otherwise carry over from an
        // earlier test and shrink its textures.
        handler.reductionCount = 0;
        handler.AddDirectory(root + "/first");
        handler.AddDirectory(root + "/second");
    }

    void TearDown() override
    {
        // Clears the size cache before the folders are deleted, so no cached table outlives its
        // files.
        DPY::ClearTextureSizeCache();
        NullDisplayTest::TearDown();
        fs::remove_all(root);
    }

    DPY::TextureHandler& Handler() { return *DPY::TextureHandler::InstancePointer(); }

    void WritePng(const std::string& path, uint32_t width, uint32_t height, uint32_t argb = 0xFF336699)
    {
        DPY::Image image;
        image.Create(DPY::kFormat8888, width, height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                image.SetPixel(x, y, argb);
        ASSERT_TRUE(image.SavePNG(root + "/" + path)) << path;
    }

    void WriteText(const std::string& path, const std::string& text)
    {
        // The temporary stream is flushed and closed at the end of the statement, before the file
        // is read.
        std::ofstream(root + "/" + path, std::ios::binary) << text;
    }

    // Returns null both when nothing loads and when the name resolves to a texture of another
    // type, such as a cube map.
    DPY::TextureDX9* Get2D(const std::string& name) { return dynamic_cast<DPY::TextureDX9*>(Handler().Get(name)); }

    std::string root;
};

TEST_F(TextureTest, PowerOfTwoReductionAndHighQualityNames)
{
    WritePng("first/stone.png", 300, 200);
    WritePng("first/stone_HI_.png", 300, 200);
    WritePng("first/dot.png", 1, 1);

    // With no reduction, 300x200 is rounded up to powers of two, giving 512x256.
    DPY::TextureDX9* plain = Get2D("stone");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->Width(), 512u);
    EXPECT_EQ(plain->Height(), 256u);

    // Clear drops the cached texture, so the next Get loads the file again under reductionCount 3.
    Handler().Clear();
    Handler().reductionCount = 3;
    DPY::TextureDX9* reduced = Get2D("stone");
    ASSERT_NE(reduced, nullptr);
    EXPECT_EQ(reduced->Width(), 256u) << "the width takes the second halving";
    EXPECT_EQ(reduced->Height(), 64u) << "the height takes the first and third";
    EXPECT_EQ(reduced->CreationFlags(), 0u);

    // A name ending in _HI_ is neither reduced nor converted: it keeps 512x256, creation flags 16
    // and 32-bit ARGB.
    DPY::TextureDX9* high = Get2D("stone_HI_");
    ASSERT_NE(high, nullptr);
    EXPECT_EQ(high->Width(), 512u);
    EXPECT_EQ(high->Height(), 256u);
    EXPECT_EQ(high->CreationFlags(), 16u);
    EXPECT_EQ(high->Storage()->Description().Format, FMT_A8R8G8B8) << "kept at high precision";
    EXPECT_EQ(reduced->Storage()->Description().Format, FMT_R5G6B5) << "an opaque image falls back to 16 bits";

    // With reductionCount 1 the 1x1 file cannot be halved. The warning is logged and the texture
    // keeps its size.
    Handler().reductionCount = 1;
    ZephTest::LogCapture log(SYS::Warning);
    DPY::TextureDX9* dot = Get2D("dot");
    ASSERT_NE(dot, nullptr) << "a failed reduction keeps the image";
    EXPECT_EQ(dot->Width(), 1u);
    bool reported = false;
    for (const std::string& line : log.lines)
        reported = reported || line.find("Cannot resize texture 'dot' (1 x 1)") != std::string::npos;
    EXPECT_TRUE(reported);
}

TEST_F(TextureTest, SizeCacheComposesTheTooBigText)
{
    // Each folder may hold a _texture_sizes.txt that lists maximum sizes per file name.
    WriteText("first/_texture_sizes.txt", "rock.png 512 256\n");
    const std::string folder = root + "/first/";
    EXPECT_EQ(DPY::CheckTextureSize(folder + "rock.png", 1024, 512), "Texture too big: 1024, 512 (max: 512, 256).");
    EXPECT_EQ(DPY::CheckTextureSize(folder + "rock.png", 512, 256), "");
    EXPECT_EQ(DPY::CheckTextureSize(folder + "grass.png", 1024, 1024), "") << "unlisted files get 1024 x 1024";
    EXPECT_EQ(DPY::CheckTextureSize(folder + "grass.png", 2048, 16), "Texture too big: 2048, 16 (max: 1024, 1024).");

    // Rewriting the file has no effect while the folder's table is cached. Only
    // ClearTextureSizeCache makes the next check read it again.
    WriteText("first/_texture_sizes.txt", "rock.png 4096 4096\n");
    EXPECT_NE(DPY::CheckTextureSize(folder + "rock.png", 1024, 512), "") << "a folder is read once per run";
    DPY::ClearTextureSizeCache();
    EXPECT_EQ(DPY::CheckTextureSize(folder + "rock.png", 1024, 512), "");
}

TEST_F(TextureTest, SearchOrderExtensionsAndCase)
{
    // The first folder's sky.dds is not a valid file, so the search goes on to second/sky.png, a
    // smaller green image.
    WriteText("first/sky.dds", "not a dds file");
    WritePng("second/sky.png", 4, 4, 0xFF00FF00);
    WritePng("first/sky.PNG.png", 8, 8);
    WritePng("second/wall.png", 2, 2);

    DPY::TextureDX9* sky = Get2D("sky");
    ASSERT_NE(sky, nullptr) << "an unreadable file sends the search on to the next folder";
    EXPECT_EQ(fs::path(sky->FileName()).filename().string(), "sky.png");
    EXPECT_NE(sky->FileName().find("second"), std::string::npos);

    DPY::TextureDX9* upper = Get2D("sky.PNG");
    ASSERT_NE(upper, nullptr);
    // The lookup did not stop at first/sky.png, which does not exist, but found sky.PNG.png in the
    // first folder.
    EXPECT_EQ(upper->Width(), 8u) << "'.PNG' is no known extension: 'sky.PNG.png' is found";

    // Both spellings return the same cached object.
    EXPECT_EQ(Handler().Get("Wall"), Handler().Get("wall")) << "names compare without case";
    EXPECT_EQ(Handler().Get(""), nullptr);
    EXPECT_EQ(Handler().Get("missing"), nullptr);
}

TEST_F(TextureTest, NamesLeavingTheDataFoldersAreNotLoaded)
{
    WritePng("first/inside.png", 2, 2);
    // Places a valid copy outside the data folders so that only the path check can refuse it.
    fs::path outside = fs::temp_directory_path() / ("zeph-outside-" + std::to_string(::getpid()) + ".png");
    fs::copy_file(root + "/first/inside.png", outside, fs::copy_option::overwrite_if_exists);

    ZephTest::LogCapture log(SYS::Error);
    DPY::TextureDX9 texture;
    // The leading ".." segments climb from the working directory to the file system root, where
    // the absolute temp path continues.
    const std::string escape = "../../../../../../../../../../.." + outside.string();
    EXPECT_FALSE(texture.Load(escape));
    EXPECT_FALSE(texture.IsLoaded());
    bool reported = false;
    for (const std::string& line : log.lines)
        reported = reported || line.find("Unable to load texture") != std::string::npos;
    EXPECT_TRUE(reported);
    EXPECT_FALSE(texture.LoadFromFile(outside.string())) << "an absolute path outside is refused";
    fs::remove(outside);
}

TEST_F(TextureTest, DirectoriesAreCheckedListedAndRemoved)
{
    WriteText("first/file.txt", "x");
    const size_t before = Handler().Directories().size();
    {
        ZephTest::LogCapture log(SYS::Warning);
        // A plain file and a missing folder each log one warning. Neither is added, as the
        // unchanged size below shows.
        Handler().AddDirectory(root + "/first/file.txt");
        Handler().AddDirectory(root + "/nowhere");
        ASSERT_EQ(log.lines.size(), 2u);
        EXPECT_NE(log.lines[0].find("is a filename, update your code !"), std::string::npos);
        EXPECT_NE(log.lines[1].find("does not exist"), std::string::npos);
    }
    EXPECT_EQ(Handler().Directories().size(), before);

    // Backslashes are turned into the native separator. The folder is already listed, and it is
    // added a second time.
    Handler().AddDirectory(root + "\\second");
    EXPECT_EQ(Handler().Directories().back(), root + "/second") << "the path is kept in native form";
    ASSERT_EQ(Handler().Directories().size(), before + 1) << "a folder may be listed twice";
    Handler().RemoveDirectoryNormalized(root + "\\second");
    ASSERT_EQ(Handler().Directories().size(), before);
    EXPECT_EQ(Handler().Directories()[0], root + "/first");
    EXPECT_EQ(Handler().Directories()[1], root + "/second") << "the first entry goes";
}

TEST_F(TextureTest, SamplerStatesFollowTheFilter)
{
    WritePng("first/grid.png", 8, 8);
    DPY::TextureDX9* texture = Get2D("grid");
    ASSERT_NE(texture, nullptr);

    // 0x212 asks for anisotropic min, linear mag and linear mip filtering. Anisotropy is capped at
    // 4 even though the device allows 16.
    texture->SetFilter(0x212);
    EXPECT_EQ(texture->MaxAnisotropy(), 4u) << "at most 4 of the device's 16";
    EXPECT_EQ(texture->MinFilter(), TEXF_ANISOTROPIC);
    EXPECT_EQ(texture->MipFilter(), TEXF_LINEAR);
    EXPECT_GT(texture->Storage()->LevelCount(), 1u) << "mip filtering gives the storage its levels";
    texture->SetWrap(TADDRESS_CLAMP);
    // Binding copies the texture and its address and filter states to stage 3 of the device.
    texture->Bind(3);
    Device* device = DPY_Api::InstancePointer()->Device();
    EXPECT_EQ(device->StageTexture(3), texture->Storage()->Texture());
    EXPECT_EQ(device->Sampler(3, SAMP_ADDRESSU), TADDRESS_CLAMP);
    EXPECT_EQ(device->Sampler(3, SAMP_ADDRESSV), TADDRESS_CLAMP);
    EXPECT_EQ(device->Sampler(3, SAMP_MINFILTER), TEXF_ANISOTROPIC);
    EXPECT_EQ(device->Sampler(3, SAMP_MAGFILTER), TEXF_LINEAR);
    EXPECT_EQ(device->Sampler(3, SAMP_MAXANISOTROPY), 4u);

    // Parts of 3 leave the min and mip filters as they were, while the mag part 0 sets point
    // filtering.
    texture->SetFilter(0x300 | 0x3);
    EXPECT_EQ(texture->MinFilter(), TEXF_ANISOTROPIC) << "min part 3 leaves the min filter";
    EXPECT_EQ(texture->MipFilter(), TEXF_LINEAR) << "mip part 0x300 leaves the mip filter";
    EXPECT_EQ(texture->MagFilter(), TEXF_POINT);

    // Binding null clears the stage and sets its colour operation to disabled.
    DPY::SetStageTexture(nullptr, 3);
    EXPECT_EQ(device->StageTexture(3), nullptr);
    EXPECT_EQ(device->StageState(3, TSS_COLOROP), TOP_DISABLE);

    {
        // Sets the handler's default filter for the scope. On exit it returns to the fixture's
        // bilinear default.
        DPY::ScopedTextureFilter anisotropic(DPY::kFilterAnisotropic);
        EXPECT_EQ(Handler().defaultFilter, DPY::kFilterAnisotropic);
    }
    EXPECT_EQ(Handler().defaultFilter, DPY::kFilterBilinear);
}

using TextureCapsTest = NullDisplayTest;

TEST_F(TextureCapsTest, AnisotropyWithoutAnisotropicMinification)
{
    // Filter caps are cleared before CreateDisplay, so the device reports no anisotropic
    // minification.
    machine->devices[DEVTYPE_HAL].TextureFilterCaps = 0;
    CreateDisplay();
    DPY::TextureDX9 texture;
    texture.SetFilter(0x212);
    // Without that cap, anisotropic min falls back to linear, while the anisotropy value is still
    // set.
    EXPECT_EQ(texture.MinFilter(), TEXF_LINEAR);
    EXPECT_EQ(texture.MaxAnisotropy(), 4u);
}

TEST_F(TextureTest, ImagesInMemoryAndSurfaces)
{
    DPY::Image odd;
    odd.Create(DPY::kFormat8888, 3, 4);
    DPY::TextureDX9 texture;
    // A width of 3 is not a power of two, so creation fails.
    EXPECT_FALSE(texture.CreateFromImage(odd, 1, DPY::kFilterBilinear)) << "not a power of two";

    DPY::Image square;
    square.Create(DPY::kFormat8888, 4, 4);
    ASSERT_TRUE(texture.CreateFromGuiImage(square));
    EXPECT_EQ(texture.Name(), "(gui)");
    EXPECT_EQ(texture.Width(), 4u);

    DPY::TextureDX9 mipped;
    ASSERT_TRUE(mipped.CreateFromImage(square, 1, DPY::kFilterTrilinear));
    // With only one level the trilinear request gets no mip filter.
    EXPECT_EQ(mipped.MipFilter(), TEXF_NONE) << "one level: no mip filter";

    DPY_Surface surface;
    // A 64x32 texture target surface. Attaching it makes the texture share the surface's storage
    // and take its size.
    ASSERT_TRUE(surface.Create(-1, 64, 32, 7, DPY_SurfaceApi::kTextureTarget));
    ASSERT_TRUE(texture.AttachSurface(surface));
    EXPECT_EQ(texture.Storage(), surface.Api());
    EXPECT_EQ(texture.Width(), 64u);
    EXPECT_EQ(texture.Height(), 32u);
    // Detaching leaves the texture without storage, so it reports as not loaded.
    texture.DetachSurface();
    EXPECT_FALSE(texture.IsLoaded());
}

TEST_F(TextureTest, ReloadSearchesAgainThenUsesTheFile)
{
    DPY::TextureDX9 texture;
    ZephTest::LogCapture log(SYS::Warning);
    // A texture that was never loaded has no file name, so the reload fails and its warning names
    // "(no filename)".
    EXPECT_FALSE(texture.Reload());
    ASSERT_FALSE(log.lines.empty());
    EXPECT_NE(log.lines.back().find("(no filename)"), std::string::npos);

    WritePng("second/brick.png", 4, 4);
    ASSERT_TRUE(texture.Load("brick"));
    texture.RememberWrap(TADDRESS_MIRROR);
    // An 8x8 brick now exists in the first folder, ahead of the loaded one in search order.
    WritePng("first/brick.png", 8, 8);
    ASSERT_TRUE(texture.Reload());
    EXPECT_EQ(texture.Width(), 8u) << "the name is searched again";
    EXPECT_EQ(texture.AddressMode(), TADDRESS_MIRROR) << "the remembered wrap is applied again";
}

TEST_F(TextureTest, ArchivedAsItsNameAndReloaded)
{
    WritePng("second/wall.png", 16, 8);
    // The handler owns this texture; only the pointer is written to the archive.
    DPY::AbstractTexture* saved = Handler().Get("wall");
    ASSERT_NE(saved, nullptr);

    std::ostringstream text;
    {
        boost::archive::xml_oarchive archive(text);
        archive << boost::serialization::make_nvp("Texture", saved);
    }
    // The archive holds the texture's name and its base-class parts, which the next checks find as
    // tags.
    EXPECT_NE(text.str().find("<Name>wall</Name>"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("<Parent"), std::string::npos);
    EXPECT_NE(text.str().find("<AbstractTexture"), std::string::npos);

    std::istringstream input(text.str());
    DPY::AbstractTexture* loaded = nullptr;
    {
        boost::archive::xml_iarchive archive(input);
        // Loading a pointer allocates a new texture, which finds wall.png by name in the folders.
        // The caller owns it, hence the delete at the end.
        archive >> boost::serialization::make_nvp("Texture", loaded);
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, saved);
    EXPECT_TRUE(loaded->IsLoaded());
    EXPECT_EQ(loaded->Name(), "wall");
    EXPECT_EQ(loaded->Width(), 16u);
    EXPECT_EQ(fs::path(loaded->FileName()).filename().string(), "wall.png");
    delete loaded;
}

uint16_t To565(uint32_t r, uint32_t g, uint32_t b)
{
    // Keeps the top 5, 6 and 5 bits. For example, 0x33 in each channel gives 6, 12 and 6, which
    // packs to 0x3186.
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}

TEST_F(TextureTest, CubeMapsLoadWithTheirLevelsOrFaceByFace)
{
    // The fixture is a two-level ARGB cube map; the expected colours of faces 3 and 5 below come
    // from it.
    fs::copy_file(ZephTest::FixturePath("cube_argb.dds"), root + "/first/env.dds");
    auto* cube = dynamic_cast<DPY::TextureDX9CubeMap*>(Handler().Get("env"));
    ASSERT_NE(cube, nullptr);
    ASSERT_TRUE(cube->IsLoaded());
    ASSERT_NE(cube->CubeTexture(), nullptr);
    EXPECT_EQ(cube->CubeTexture()->GetLevelCount(), 2u);
    EXPECT_EQ(cube->Width(), 2u);
    // Format reports the source as 888 while the device texture is stored as 565.
    EXPECT_EQ(cube->Format(), DPY::kFormat888);
    SurfaceDesc desc;
    cube->CubeTexture()->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, FMT_R5G6B5) << "an opaque cube map falls back to 16 bits like a 2D texture";
    // Face 3 holds 0xFF333333 at level 0.
    LockedRect locked;
    ASSERT_EQ(cube->CubeTexture()->LockCubeRect(3, 0, &locked, nullptr, 0), S_OK);
    uint16_t texel = 0;
    std::memcpy(&texel, locked.Bits, 2);
    cube->CubeTexture()->UnlockCubeRect(3, 0);
    EXPECT_EQ(texel, To565(0x33, 0x33, 0x33));

    Handler().Clear();
    // One reduction halves the 2-wide faces to 1. The second level is dropped, so one level
    // remains.
    Handler().reductionCount = 1;
    auto* reduced = dynamic_cast<DPY::TextureDX9CubeMap*>(Handler().Get("env"));
    ASSERT_NE(reduced, nullptr);
    ASSERT_TRUE(reduced->IsLoaded()) << "faces are resized one by one";
    EXPECT_EQ(reduced->Width(), 1u);
    EXPECT_EQ(reduced->CubeTexture()->GetLevelCount(), 1u);
    ASSERT_EQ(reduced->CubeTexture()->LockCubeRect(5, 0, &locked, nullptr, 0), S_OK);
    std::memcpy(&texel, locked.Bits, 2);
    reduced->CubeTexture()->UnlockCubeRect(5, 0);
    EXPECT_EQ(texel, To565(0x55, 0x55, 0x55)) << "face 5 keeps its colour";
}

TEST_F(TextureTest, CompressedCubeMapsBecomeArgb)
{
    fs::copy_file(ZephTest::FixturePath("cube_dxt1.dds"), root + "/first/sky.dds");
    // Clear inside the loop makes each pass load the file again under its own reductionCount.
    for (uint32_t reduction : {0u, 1u})
    {
        Handler().Clear();
        Handler().reductionCount = reduction;
        auto* cube = dynamic_cast<DPY::TextureDX9CubeMap*>(Handler().Get("sky"));
        ASSERT_NE(cube, nullptr) << reduction;
        ASSERT_NE(cube->CubeTexture(), nullptr) << reduction;
        EXPECT_EQ(cube->Width(), reduction == 0 ? 4u : 2u);
        SurfaceDesc desc;
        cube->CubeTexture()->GetLevelDesc(0, &desc);
        EXPECT_EQ(desc.Format, FMT_A8R8G8B8) << reduction;
        // Face f is the 565 colour 0x0800 * (f + 1): red f + 1 of 31, widened by repeating its top bits.
        for (uint32_t face = 0; face < 6; ++face)
        {
            LockedRect locked;
            ASSERT_EQ(cube->CubeTexture()->LockCubeRect(face, 0, &locked, nullptr, 0), S_OK);
            uint32_t pixel = 0;
            std::memcpy(&pixel, locked.Bits, 4);
            cube->CubeTexture()->UnlockCubeRect(face, 0);
            // Widens the 5-bit red value f + 1 to 8 bits. For example, face 4 gives 5 << 3 | 5 >>
            // 2, which is 41.
            const uint32_t red = (face + 1) << 3 | (face + 1) >> 2;
            // The reduction's box filter may round the average up by one.
            EXPECT_EQ(pixel & 0xFF00FFFFu, 0xFF000000u) << "face " << face << ", reduction " << reduction;
            EXPECT_NEAR(static_cast<double>(pixel >> 16 & 0xFF), red, reduction == 0 ? 0.0 : 1.0)
                << "face " << face << ", reduction " << reduction;
        }
    }
}

TEST_F(TextureTest, SampleGameTexturesLoadWithinTheirListedSizes)
{
    // Copies the sample game's textures into the first search folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(std::string(ZEPH_DATA) + "/Models/Textures"))
        if (fs::is_regular_file(entry.path()))
            fs::copy_file(entry.path(), root + "/first/" + entry.path().filename().string());
    // Each expected size is what loading gives under one reduction, and it must still pass
    // CheckTextureSize against the folder's listed maxima.
    Handler().reductionCount = 1;
    struct Case
    {
        const char* name;
        uint32_t width, height;
        Format format;
        bool cube;
    };
    const Case cases[] = {
        {"ground", 256, 128, FMT_R5G6B5, false},   {"rock", 512, 128, FMT_R5G6B5, false},
        {"glass", 64, 32, FMT_A8R8G8B8, false},    {"sun_HI_", 128, 128, FMT_A8R8G8B8, false},
        {"crate", 64, 64, FMT_DXT1, false},        {"sky", 16, 16, FMT_R5G6B5, true},
        {"snow", 32, 16, FMT_R5G6B5, false},
    };
    for (const Case& c : cases)
    {
        DPY::AbstractTexture* texture = Handler().Get(c.name);
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_TRUE(texture->IsLoaded()) << c.name;
        EXPECT_EQ(texture->Width(), c.width) << c.name;
        EXPECT_EQ(texture->Height(), c.height) << c.name;
        EXPECT_EQ(DPY::CheckTextureSize(texture->FileName(), c.width, c.height), "") << c.name;
        SurfaceDesc desc;
        // A cube map has no Storage, so its level description comes from the cube texture itself.
        if (c.cube)
            dynamic_cast<DPY::TextureDX9CubeMap&>(*texture).CubeTexture()->GetLevelDesc(0, &desc);
        else
            desc = dynamic_cast<DPY::TextureDX9&>(*texture).Storage()->Description();
        EXPECT_EQ(desc.Format, c.format) << c.name;
    }
}
