#include "GLDeviceFixture.h"

using namespace GPU;

TEST_F(GLDeviceTest, PixelExactScreenQuadCoversExactlyItsPixels)
{
    device->Clear(0, nullptr, CLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG2);
    device->SetTextureStageState(0, TSS_COLORARG2, TA_DIFFUSE);
    DrawScreenQuad(3, 5, 19, 27, 0xFF20C040);
    ExpectImage(
        ReadBackBuffer(),
        [](uint32_t x, uint32_t y) { return x >= 3 && x < 19 && y >= 5 && y < 27 ? 0xFF20C040u : 0xFF000000u; }, 0,
        "quad coverage");
}

TEST_F(GLDeviceTest, TexelsMapOneToOneOntoPixelsWithPointFiltering)
{
    const auto pattern = [](uint32_t x, uint32_t y) { return Argb(255, x * 8, y * 8, (x ^ y) * 8); };
    Texture* texture = MakeTexture(kSize, kSize, pattern);
    device->SetTexture(0, texture);
    device->SetTextureStageState(0, TSS_COLOROP, TOP_SELECTARG1);
    DrawScreenQuad(0, 0, kSize, kSize, 0xFFFFFFFF);
    ExpectImage(ReadBackBuffer(), pattern, 0, "texel per pixel");
    device->SetTexture(0, nullptr);
    texture->Release();
}
