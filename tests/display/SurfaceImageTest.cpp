/*
 * Checks how in-memory DPY::Image data becomes device textures through DPY_SurfaceApi, and checks
 * the free helpers that pick a texture's level count and pixel format. Filled and Dxt5Chain build
 * source images whose contents are known. Each fixture test creates storage, locks levels
 * read-only and compares the texels with those contents. Every lock is matched by an unlock before
 * the next lock or the end of the test. The TextureChoice tests call the choice helpers directly
 * and need no display.
 */
#include "NullDisplayFixture.h"

#include "display/Image.h"
#include "display/SurfaceApi.h"
#include "support/LogCapture.h"

using namespace GPU;

namespace
{
// Sets every pixel through SetPixel, so the stored bytes follow the format's own conversion of
// argb rather than a raw copy.
DPY::Image Filled(DPY::PixelFormat format, uint32_t width, uint32_t height, uint32_t argb)
{
    DPY::Image image;
    image.Create(format, width, height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            image.SetPixel(x, y, argb);
    return image;
}

// A DXT5 chain: the bytes of each level count up from the level's number.
DPY::Image Dxt5Chain(uint32_t edge, uint32_t mips)
{
    // Builds a level by hand instead of through Create. DXT5 stores 4x4 blocks of 16 bytes, so a
    // side is rounded up to whole blocks: side 6 gives 2 blocks, a pitch of 32 and 64 bytes, and
    // side 1 still gives one 16-byte block.
    const auto level = [](uint32_t side, uint32_t seed) {
        DPY::Image entry;
        entry.format = DPY::kFormatDXT5;
        entry.width = entry.height = side;
        const uint32_t blocks = (side + 3) / 4;
        entry.pitch = blocks * 16;
        entry.pixels.resize(size_t(blocks) * blocks * 16);
        for (size_t i = 0; i < entry.pixels.size(); ++i)
            entry.pixels[i] = uint8_t(seed + i);
        return entry;
    };
    DPY::Image image = level(edge, 0);
    for (uint32_t i = 1; i <= mips; ++i)
        image.mips.push_back(level(std::max(edge >> i, 1u), i));
    return image;
}
} // namespace

class SurfaceImageTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        // Each fixture test gets a device to create its textures on.
        CreateDisplay();
    }
};

TEST(TextureChoice, LevelCountsFollowTheFlagsAndTheImage)
{
    const DPY::Image wide = Filled(DPY::kFormat8888, 256, 64, 0xFFFFFFFF);
    // With the full-chain flag, halving 256x64 gives widths 256 to 4 and heights 64 to 1, which is
    // seven levels. Without the flag there is one level, and a 1x1 image has nothing to halve. An
    // image with its own mips keeps its count of eight plus one.
    EXPECT_EQ(DPY::TextureLevelCount(wide, DPY::kCreateFullChain), 7u) << "256x64 down to 4x1";
    EXPECT_EQ(DPY::TextureLevelCount(wide, 0), 1u);
    EXPECT_EQ(DPY::TextureLevelCount(Filled(DPY::kFormat8888, 1, 1, 0), DPY::kCreateFullChain), 1u);
    EXPECT_EQ(DPY::TextureLevelCount(Dxt5Chain(256, 8), DPY::kCreateFullChain), 9u) << "the image's own chain";
}

TEST(TextureChoice, FormatFollowsTranslucencyPrecisionAndTheDevice)
{
    struct Case
    {
        const char* what;
        DPY::Image image;
        uint32_t flags;
        bool a8r8g8b8, r8g8b8;
        DPY::PixelFormat chosen;
    };
    // Opaque 8888 and luminance drop to 565 unless the flags are 16. Translucent 8888 keeps 32
    // bits and falls to 4444 only when the device lacks A8R8G8B8. DXT5 keeps its format. 888 is
    // kept under flags 16 but becomes 8888 when the device lacks R8G8B8.
    const Case cases[] = {
        {"opaque 8888", Filled(DPY::kFormat8888, 4, 4, 0xFF102030), 0, true, true, DPY::kFormat565},
        {"opaque 8888 kept", Filled(DPY::kFormat8888, 4, 4, 0xFF102030), 16, true, true, DPY::kFormat8888},
        {"translucent 8888", Filled(DPY::kFormat8888, 4, 4, 0x80102030), 0, true, true, DPY::kFormat8888},
        {"translucent without 32-bit textures", Filled(DPY::kFormat8888, 4, 4, 0x80102030), 16, false, true,
         DPY::kFormat4444},
        {"DXT5", Dxt5Chain(8, 0), 0, true, true, DPY::kFormatDXT5},
        {"luminance kept", Filled(DPY::kFormatLUM8, 4, 4, 0), 16, true, true, DPY::kFormatLUM8},
        {"luminance", Filled(DPY::kFormatLUM8, 4, 4, 0), 0, true, true, DPY::kFormat565},
        {"888 kept", Filled(DPY::kFormat888, 4, 4, 0), 16, true, true, DPY::kFormat888},
        {"888 without 24-bit textures", Filled(DPY::kFormat888, 4, 4, 0), 16, true, false, DPY::kFormat8888},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DPY::ChooseTextureFormat(c.image, c.flags, c.a8r8g8b8, c.r8g8b8), c.chosen) << c.what;
    EXPECT_EQ(DPY::PixelFormatToD3D(DPY::kFormatLUM8), FMT_L8);
    // A format code that is not listed maps to A8R8G8B8 rather than failing.
    EXPECT_EQ(DPY::PixelFormatToD3D(42), FMT_A8R8G8B8);
}

TEST_F(SurfaceImageTest, OpaqueImageBecomesA565TextureWithConvertedPixels)
{
    // Opaque pure red with flags 0 takes the 565 path, so the expected texel is red 31 shifted by
    // 11, which is 0xF800, with green and blue zero.
    const DPY::Image image = Filled(DPY::kFormat8888, 8, 4, 0xFFFF0000);
    DPY_SurfaceApi storage;
    ASSERT_TRUE(storage.CreateFromImage(&image, 0));
    EXPECT_EQ(storage.Description().Format, FMT_R5G6B5);
    EXPECT_EQ(storage.Description().Pool, POOL_MANAGED);
    EXPECT_EQ(storage.FormatCode(), int32_t(DPY::kFormat565));
    // LockForRead locks through the surface, so the matching unlock goes through Surface().
    const auto* texel = static_cast<const uint16_t*>(storage.LockForRead());
    ASSERT_NE(texel, nullptr);
    EXPECT_EQ(texel[0], 0xF800);
    storage.Surface()->UnlockRect();
    // A null image fails without creating anything.
    EXPECT_FALSE(storage.CreateFromImage(nullptr, 0));
    DPY::Image cube = image;
    cube.cube = true;
    EXPECT_FALSE(storage.CreateFromImage(&cube, 0)) << "cube maps are the texture's own";
}

TEST_F(SurfaceImageTest, CompressedChainIsCopiedBlockForBlock)
{
    const DPY::Image image = Dxt5Chain(256, 8);
    DPY_SurfaceApi storage;
    ASSERT_TRUE(storage.CreateFromImage(&image, DPY::kCreateFullChain));
    EXPECT_EQ(storage.Description().Format, FMT_DXT5);
    ASSERT_EQ(storage.LevelCount(), 9u);
    // Levels 0, 3 and 8 cover the largest level, a middle one and the 1x1 single-block level. Each
    // is compared byte for byte with its source level.
    for (uint32_t level : {0u, 3u, 8u})
    {
        LockedRect locked;
        ASSERT_EQ(storage.Texture()->LockRect(level, &locked, nullptr, LOCK_READONLY), S_OK);
        const DPY::Image& entry = level == 0 ? image : image.mips[level - 1];
        EXPECT_EQ(std::memcmp(locked.Bits, entry.pixels.data(), entry.pixels.size()), 0) << "level " << level;
        storage.Texture()->UnlockRect(level);
    }
    // Only the base level's pixels are compared after the read-back.
    const auto back = storage.ReadToImage();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->pixels, image.pixels) << "level 0 read back as it was written";
}

TEST_F(SurfaceImageTest, MipmapsAreGeneratedByReduction)
{
    // Left half white, right half black: the 1x1 level is grey.
    DPY::Image image = Filled(DPY::kFormat8888, 8, 8, 0xFFFFFFFF);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 4; x < 8; ++x)
            image.SetPixel(x, y, 0xFF000000);
    DPY_SurfaceApi storage;
    // kKeepHighPrecision keeps 8888, so texels compare as exact 32-bit words. Creating without
    // kCreateFullChain gives a single level.
    ASSERT_TRUE(storage.CreateFromImage(&image, DPY::kKeepHighPrecision));
    ASSERT_EQ(storage.LevelCount(), 1u);
    // Builds the chain from the given image: 8x8 gives sides 8, 4, 2 and 1, which is four levels.
    ASSERT_TRUE(storage.GenerateMipmaps(DPY::kKeepHighPrecision, &image));
    ASSERT_EQ(storage.LevelCount(), 4u);
    LockedRect locked;
    ASSERT_EQ(storage.Texture()->LockRect(1, &locked, nullptr, LOCK_READONLY), S_OK);
    // Level 1 is 4x4. Texel 0 averages white source columns 0 and 1, and texel 3 averages black
    // columns 6 and 7.
    EXPECT_EQ(static_cast<const uint32_t*>(locked.Bits)[0], 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.Bits)[3], 0xFF000000u);
    storage.Texture()->UnlockRect(1);
    ASSERT_EQ(storage.Texture()->LockRect(3, &locked, nullptr, LOCK_READONLY), S_OK);
    const uint32_t grey = static_cast<const uint32_t*>(locked.Bits)[0];
    // The blue byte of the 1x1 level averages equal counts of 255 and 0, giving 127.5. The
    // tolerance of 1 allows either rounding.
    EXPECT_NEAR(double(grey & 0xFF), 127.5, 1.0);
    storage.Texture()->UnlockRect(3);
    EXPECT_TRUE(storage.GenerateMipmaps(0, nullptr)) << "a chain exists already";
}

TEST_F(SurfaceImageTest, RegeneratingReadsLevelZeroBack)
{
    const DPY::Image image = Filled(DPY::kFormat8888, 4, 4, 0xFF336699);
    DPY_SurfaceApi storage;
    ASSERT_TRUE(storage.CreateFromImage(&image, DPY::kKeepHighPrecision));
    // Takes no image and reads level 0 back from the texture, so a 4x4 source yields sides 4, 2
    // and 1.
    ASSERT_TRUE(storage.RegenerateMipmaps(DPY::kKeepHighPrecision));
    ASSERT_EQ(storage.LevelCount(), 3u);
    LockedRect locked;
    ASSERT_EQ(storage.Texture()->LockRect(2, &locked, nullptr, LOCK_READONLY), S_OK);
    const uint32_t reduced = static_cast<const uint32_t*>(locked.Bits)[0];
    // The box filter adds 0.5 before rounding to even: a byte may move up by one per reduction.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(double((reduced >> shift) & 0xFF), double((0xFF336699u >> shift) & 0xFF), 2.0) << shift;
    storage.Texture()->UnlockRect(2);
}

TEST_F(SurfaceImageTest, UploadsWithoutImageOrTextureAreReported)
{
    // Collects error-level log lines for the life of the capture.
    ZephTest::LogCapture log(SYS::Error);
    DPY_SurfaceApi storage;
    const DPY::Image image = Filled(DPY::kFormat8888, 4, 4, 0xFFFFFFFF);
    // No texture exists before CreateFromImage, so the upload fails and logs the first expected
    // line.
    EXPECT_FALSE(storage.UploadImage(&image));
    ASSERT_TRUE(storage.CreateFromImage(&image, DPY::kKeepHighPrecision));
    // A single-level texture with a null image fails here. This logs the second line, which is why
    // exactly two lines are expected.
    EXPECT_FALSE(storage.GenerateMipmaps(0, nullptr));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("Uploading a texture on a NULL or discarded image."), std::string::npos);
    EXPECT_NE(log.lines[1].find("Generating mipmaps on a NULL or discarded image."), std::string::npos);
}

TEST_F(SurfaceImageTest, UploadImageReplacesEveryLevel)
{
    const DPY::Image first = Filled(DPY::kFormat8888, 8, 8, 0xFF000000);
    const DPY::Image second = Filled(DPY::kFormat8888, 8, 8, 0xFF00FF00);
    DPY_SurfaceApi storage;
    // The full chain of 8x8 has level 2 at 2x2. Its first texel turning green after UploadImage
    // shows that the lower levels are rewritten along with level 0.
    ASSERT_TRUE(storage.CreateFromImage(&first, DPY::kKeepHighPrecision | DPY::kCreateFullChain));
    ASSERT_TRUE(storage.UploadImage(&second));
    LockedRect locked;
    ASSERT_EQ(storage.Texture()->LockRect(2, &locked, nullptr, LOCK_READONLY), S_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.Bits)[0], 0xFF00FF00u);
    storage.Texture()->UnlockRect(2);
}

TEST_F(SurfaceImageTest, ReadBackOfCopiesAndTargets)
{
    DPY_SurfaceApi copy;
    // A framebuffer copy destination reads back as a 565 image with the requested 4x2 size.
    ASSERT_TRUE(copy.Create(2, 4, 2, DPY_SurfaceApi::kFbCopyDest));
    const auto image = copy.ReadToImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->format, DPY::kFormat565);
    EXPECT_EQ(image->width, 4u);
    EXPECT_EQ(image->height, 2u);
    DPY_SurfaceApi target;
    ASSERT_TRUE(target.Create(0, 4, 4, DPY_SurfaceApi::kTextureTarget));
    // Render targets and depth surfaces both give a null image from ReadToImage.
    EXPECT_EQ(target.ReadToImage(), nullptr) << "the lock of a render target fails";
    DPY_SurfaceApi depth;
    ASSERT_TRUE(depth.Create(0, 4, 4, DPY_SurfaceApi::kDepth));
    EXPECT_EQ(depth.ReadToImage(), nullptr);
}
