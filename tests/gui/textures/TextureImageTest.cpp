/*
 * Checks image pixel access and script editing of textures. GetPixel reads a loaded PNG only at
 * points inside it. A Lua script copies a frame's texture, edits the copy's image and uploads it.
 * The second case loads a resource list so "face" can be found by name, gives it to two frames,
 * and publishes one frame and a bare frame to Lua before running the script.
 */
#include "gui/GUI/TextureImage.h"

#include "display/Image.h"
#include "gui/GUI/Frame.h"
#include "gui/textures/GuiWidgetFixture.h"

namespace
{
class TextureImageTest : public ZephTest::GuiWidgetTest
{
};
} // namespace

TEST_F(TextureImageTest, PixelsUnderPointsInsideTheImageOnly)
{
    // Each pixel holds its x in the second byte and its y in the lowest, so each expected value
    // names the pixel read, as in (7, 3) giving 0xFF000703.
    WritePng("dots.png", 8, 4, [](uint32_t x, uint32_t y) { return 0xFF000000u | x << 8 | y; });
    DPY::Image* image = GUI::LoadImage("dots.png");
    ASSERT_EQ(image->width, 8u);
    const struct
    {
        float x, y;
        uint32_t expected;
    } cases[] = {
        {7.5f, 0.0f, 0xFF000700}, {7.99f, 3.99f, 0xFF000703}, {0.0f, 0.0f, 0xFF000000},
        {8.0f, 0.0f, 0},          {-0.1f, 0.0f, 0},           {0.0f, 4.0f, 0},
        {2.0f, -0.5f, 0},
    };
    // Coordinates are truncated (7.99, 3.99 reads pixel 7, 3). x of 8 or more, y of 4 or more, or
    // any negative coordinate answers 0.
    for (const auto& c : cases)
        EXPECT_EQ(GUI::GetPixel(SPM::V2d(c.x, c.y), *image), c.expected) << c.x << ", " << c.y;

    // A failed load still gives an image object, of width 0, for which GetPixel answers 0.
    DPY::Image* missing = GUI::LoadImage("missing.png");
    EXPECT_EQ(missing->width, 0u) << "an image that did not load stays empty";
    EXPECT_EQ(GUI::GetPixel(SPM::V2d(0, 0), *missing), 0u);
}

TEST_F(TextureImageTest, ScriptsEditTheImageOfACopyAndUploadIt)
{
    WritePng("skin/face.png", 16, 8, [](uint32_t, uint32_t) { return 0xFF0000FFu; });
    GUI::XMLResourceContainer* file =
        LoadResources("skin.xml", "<RCC><qresource><file>skin/face.png</file></qresource></RCC>");
    ASSERT_NE(file, nullptr);
    auto* first = Add(new GUI::Frame, GUI::Rect{0, 0, 16, 8});
    auto* second = Add(new GUI::Frame, GUI::Rect{0, 0, 16, 8});
    // The same texture is reached two ways, by FindTexture and through the texture handler.
    first->SetTexture(GUI::FindTexture("face"));
    second->SetTexture(GUI::TextureHandler::InstancePointer()->Get("face"));
    Publish(first, "first");
    // "bare" has no texture, so the script expects CopyTexture on it to give nil.
    Publish(new GUI::Frame, "bare");

    // 1.7 truncates to column 1. x = 16, x = -1 and y = 8 lie outside the 16 x 8 image and change
    // nothing, and Update with an empty table raises no error.
    ASSERT_EQ(Run("copy = first:CopyTexture()\n"
                  "image = copy:GetImage()\n"
                  "image:SetPixel(1.7, 2, 4278255360)\n"
                  "image:SetPixel(16, 0, 4278255360)\n"
                  "image:SetPixel(-1, 0, 4278255360)\n"
                  "image:SetPixel(0, 8, 4278255360)\n"
                  "copy:Update(image)\n"
                  "copy:Update({})\n"
                  "assert(bare:CopyTexture() == nil)"),
              "");
    LuaPlus::LuaObject image = lua->GetGlobals()["image"];
    // Script objects keep their native pointer under "__object", which is how the edited image is
    // checked from C++.
    auto* edited = static_cast<DPY::Image*>(image["__object"].GetUserData());
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetPixel(1, 2), 0xFF00FF00u) << "coordinates truncated";
    EXPECT_EQ(edited->GetPixel(15, 0), 0xFF0000FFu) << "x = width changes nothing";
    EXPECT_EQ(edited->GetPixel(0, 7), 0xFF0000FFu);

    LuaPlus::LuaObject copy = lua->GetGlobals()["copy"];
    auto* texture = static_cast<GUI::Texture*>(copy["__object"].GetUserData());
    EXPECT_NE(texture, first->Texture) << "a texture of its own";
    EXPECT_NE(texture->Properties, first->Texture->Properties) << "over a copy of the properties";
    // The copy has its own texture and properties but shares the display texture, so an Update
    // reaches every frame that shows "face".
    EXPECT_EQ(texture->DisplayTexture, second->Texture->DisplayTexture) << "sharing the image every user sees";

    EXPECT_NE(Run("image:SetPixel('a', 0, 0)").find("bad argument"), std::string::npos);
    EXPECT_NE(Run("copy.GetImage(image)").find("bad argument"), std::string::npos) << "an image is no texture";
    std::remove("skin/face.png");
    // Once the file is removed, GetImage on the copy answers nil.
    EXPECT_EQ(Run("assert(copy:GetImage() == nil)"), "") << "the file is gone";
}
