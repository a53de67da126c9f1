/*
 * Checks how GUI resource files define textures, fonts and sounds. Each test writes images and an
 * XML description into the fixture's fresh data folder, loads the description through the resource
 * file cache, and inspects the returned container. Regions are checked by their four edges through
 * ExpectRegion. Lookups go through a container's own FindTexture and through the global
 * GUI::FindTexture, which searches loaded files and falls back on shared placeholder textures.
 * Refusals are counted in the log captured by the fixture.
 */
#include "gui/GUI/Font.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/textures/FontTableSupport.h"
#include "gui/textures/GuiTextureFixture.h"
#include "sound/SoundManager.h"

using GUI::TextureProperties;

namespace
{
class ResourceDefinitionTest : public ZephTest::GuiTextureTest
{
protected:
    // The region of a definition: left, top, right, bottom.
    static void ExpectRegion(const TextureProperties* properties, float left, float top, float right, float bottom,
                             const std::string& label)
    {
        // An ASSERT inside a void helper returns from the helper alone, so a missing definition
        // fails the test without stopping the loop that called it.
        ASSERT_NE(properties, nullptr) << label;
        EXPECT_FLOAT_EQ(properties->Left, left) << label;
        EXPECT_FLOAT_EQ(properties->Top, top) << label;
        EXPECT_FLOAT_EQ(properties->Right, right) << label;
        EXPECT_FLOAT_EQ(properties->Bottom, bottom) << label;
    }
};
} // namespace

TEST_F(ResourceDefinitionTest, OneImageSpreadOverAGridNamesEachCell)
{
    // 128 by 64 holds exactly four 32-pixel columns and two rows.
    WritePng("images/buttons.png", 128, 64);
    GUI::XMLResourceContainer* file = LoadResources(
        "gui.xml", "<RCC><qresource prefix=\"/Buttons\" spreadOnX=\"4\" spreadOnY=\"2\" width=\"32\" height=\"32\">"
                   "<file name=\"btn\">images/buttons.png</file></qresource></RCC>");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Textures.size(), 8u);
    for (int i = 0; i < 8; ++i)
    {
        // Cells are numbered row by row: btn5 is column 5 % 4 = 1 and row 5 / 4 = 1, so its region
        // runs from (32, 32) to (64, 64).
        const float x = float(32 * (i % 4)), y = float(32 * (i / 4));
        ExpectRegion(file->FindTexture("btn" + std::to_string(i), false), x, y, x + 32, y + 32,
                     "btn" + std::to_string(i));
    }
    EXPECT_EQ(file->FindTexture("btn0", false)->GetPath(), "images/buttons.png");
}

TEST_F(ResourceDefinitionTest, SpreadsOnYAloneOrWithAnEmptyRowStackVertically)
{
    WritePng("icons.png", 16, 64);
    // The first group has no spreadOnX and still makes three cells in one column. The second sets
    // spreadOnX to 0 and starts its column at y 4.
    GUI::XMLResourceContainer* file = LoadResources(
        "gui.xml", "<RCC><qresource spreadOnY=\"3\" width=\"16\" height=\"16\"><file name=\"icon\">icons.png</file>"
                   "</qresource><qresource spreadOnX=\"0\" spreadOnY=\"2\" y=\"4\" width=\"16\" height=\"10\">"
                   "<file name=\"bar\">icons.png</file></qresource></RCC>");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 3; ++i)
        ExpectRegion(file->FindTexture("icon" + std::to_string(i), false), 0, 16.0f * i, 16, 16.0f * i + 16,
                     "icon" + std::to_string(i));
    // Rows of height 10 from y 4 give bar0 spanning 4 to 14 and bar1 spanning 14 to 24, and
    // spreadOnY 2 stops before a bar2.
    ExpectRegion(file->FindTexture("bar0", false), 0, 4, 16, 14, "bar0");
    ExpectRegion(file->FindTexture("bar1", false), 0, 14, 16, 24, "bar1");
    EXPECT_EQ(file->FindTexture("bar2", false), nullptr);
}

TEST_F(ResourceDefinitionTest, SeveralImagesShareOneGridUpToTheFirstUnnamedFile)
{
    WritePng("a.png", 64, 64);
    WritePng("b.png", 64, 64);
    // With spreadOnX 2, each named file takes the next cell of the shared grid, and the group's
    // type and blockWidth apply to every member.
    GUI::XMLResourceContainer* file = LoadResources(
        "gui.xml", "<RCC><qresource spreadOnX=\"2\" width=\"20\" height=\"30\" type=\"Tile3x3\" blockWidth=\"5\">"
                   "<file name=\"first\">a.png</file><file name=\"second\">b.png</file><file>a.png</file>"
                   "<file name=\"fourth\">b.png</file></qresource></RCC>");
    ASSERT_NE(file, nullptr);
    ExpectRegion(file->FindTexture("first", false), 0, 0, 20, 30, "first");
    ExpectRegion(file->FindTexture("second", false), 20, 0, 40, 30, "second");
    EXPECT_EQ(file->FindTexture("second", false)->GetPath(), "b.png");
    EXPECT_EQ(file->FindTexture("second", false)->GetBlockWidth(), 5u) << "the group's block size";
    EXPECT_EQ(file->FindTexture("fourth", false), nullptr) << "the unnamed third file ends the group";
}

TEST_F(ResourceDefinitionTest, FileDefinitionsTakeTheirSizeTypeAndMirroring)
{
    // The group's path attribute is joined to each file's text, so panel.png is read from
    // skin/panel.png.
    WritePng("skin/panel.png", 128, 64);
    GUI::XMLResourceContainer* file = LoadResources(
        "gui.xml", "<RCC><qresource prefix=\"/Skin\" path=\"skin\"><file>panel.png</file>"
                   "<file name=\"square\" type=\"Tile3x3\" width=\"96\" height=\"96\">panel.png</file>"
                   "<file name=\"flat\" type=\"Tile3x3\" width=\"100\" height=\"10\">panel.png</file>"
                   "<file name=\"mirror\" x=\"10\" width=\"20\" height=\"5\" invert=\"xy\">panel.png</file>"
                   "<file name=\"tiles\" type=\"RepeatableBlock\" width=\"16\" height=\"16\">panel.png</file>"
                   "<file name=\"unknown\" type=\"tile3x3\">panel.png</file><file name=\"nothing\"/>"
                   "</qresource></RCC>");
    ASSERT_NE(file, nullptr);
    ExpectRegion(file->FindTexture("panel", false), 0, 0, 128, 64, "no size: the image's, the name the stem's");
    EXPECT_EQ(file->FindTexture("panel", false)->GetPath(), "skin/panel.png");
    EXPECT_EQ(file->FindTexture("panel", false)->GetTypeName(), "SingleBlock");

    // A Tile3x3 block is a third of each side, rounded up: 96 / 3 gives exactly 32, while 100 / 3
    // gives 34 and 10 / 3 gives 4.
    EXPECT_EQ(file->FindTexture("square", false)->GetBlockWidth(), 32u) << "a third of 96";
    EXPECT_EQ(file->FindTexture("square", false)->GetBlockHeight(), 32u);
    EXPECT_EQ(file->FindTexture("flat", false)->GetBlockWidth(), 34u) << "a third of 100, rounded up";
    EXPECT_EQ(file->FindTexture("flat", false)->GetBlockHeight(), 4u);

    // invert="xy" swaps both pairs of edges. The region x 10 to 30, y 0 to 5 is stored with left
    // 30, right 10, top 5 and bottom 0.
    ExpectRegion(file->FindTexture("mirror", false), 30, 5, 10, 0, "inverted in both directions");
    EXPECT_EQ(file->FindTexture("tiles", false)->GetTypeName(), "RepeatableBlock");
    EXPECT_EQ(file->FindTexture("unknown", false)->GetTypeName(), "SingleBlock") << "type names match exactly";
    EXPECT_EQ(file->FindTexture("nothing", false), nullptr) << "no image path";
}

TEST_F(ResourceDefinitionTest, PathsLeavingTheDataFolderDefineNothing)
{
    WritePng("inside.png", 8, 8);
    // "../outside.png" and the group path "../.." both point above the data folder, so of the
    // three files only inside.png becomes a texture.
    GUI::XMLResourceContainer* file =
        LoadResources("gui.xml", "<RCC><qresource><file>../outside.png</file><file>inside.png</file></qresource>"
                                 "<qresource path=\"../..\"><file name=\"far\">inside.png</file></qresource></RCC>");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Textures.size(), 1u);
    EXPECT_NE(file->FindTexture("inside", false), nullptr);
    EXPECT_EQ(file->FindTexture("far", false), nullptr);
    EXPECT_EQ(log_->lines.size(), 2u) << "each refusal is reported";

    // The same rule refuses a resource file outside the folder. A missing file and one whose XML
    // does not parse also give null rather than an empty container.
    EXPECT_EQ(LoadResources("../escape.xml", "<RCC/>"), nullptr);
    EXPECT_EQ(GUI::ResourceFileHandler::InstancePointer()->Get("missing.xml"), nullptr);
    WriteFile("broken.xml", "<RCC><qresource>");
    EXPECT_EQ(GUI::ResourceFileHandler::InstancePointer()->Get("broken.xml"), nullptr);
}

TEST_F(ResourceDefinitionTest, FontEntriesDefineTheirImageAndGlyphTable)
{
    WritePng("fonts/big.png", 64, 64);
    // With no font attribute, a font entry takes its glyph table from the .fnt file beside its
    // image, here fonts/big.fnt.
    WriteFile("fonts/big.fnt", ZephTest::HeaderLine(15, 1) + ZephTest::GlyphLine('A', 0, 0, 8, 12, 0, 0, 8));
    WritePng("fonts/small.png", 32, 32);
    // With a font attribute, the table is the .fnt of the same stem beside the attribute's file,
    // fonts/tables/small.fnt, while the image stays fonts/small.png.
    WriteFile("fonts/tables/small.fnt", ZephTest::HeaderLine(7, 0) + ZephTest::GlyphLine('A', 0, 0, 4, 6, 0, 0, 5));
    WritePng("fonts/lost.png", 32, 32);
    GUI::XMLResourceContainer* file = LoadResources(
        "gui.xml", "<RCC><qresource prefix=\"/Fonts\"><file>fonts/big.png</file>"
                   "<file name=\"Small\" font=\"fonts/tables/small.ttf\" defaultFont=\"true\">fonts/small.png</file>"
                   "<file defaultFont=\"true\">fonts/lost.png</file></qresource></RCC>");
    ASSERT_NE(file, nullptr);
    GUI::FontHandler& fonts = *GUI::FontHandler::InstancePointer();
    GUI::Font* big = fonts.Get("big");
    ASSERT_NE(big, nullptr) << "read from fonts/big.fnt";
    EXPECT_EQ(big->LineHeight, 16);
    EXPECT_EQ(big->CharWidth('A'), 9u);
    EXPECT_EQ(GUI::FontHandler::GetFontName(big), "big");

    GUI::Font* small = fonts.Get("Small");
    ASSERT_NE(small, nullptr) << "the table beside the font attribute's file";
    EXPECT_EQ(small->CharWidth('A'), 5u);
    EXPECT_EQ(file->Fonts, (std::vector<GUI::Font*>{big, small})) << "the file keeps the fonts it declared";
    // Both Small and lost ask to be the default. lost has no fonts/lost.fnt, so no font is made
    // for it and Small stays the default.
    EXPECT_EQ(GUI::DefaultFont, small) << "a font without its table is no default";
    EXPECT_EQ(fonts.Get("lost"), nullptr);
    EXPECT_NE(file->FindTexture("lost", false), nullptr) << "its image is still a texture";
}

TEST_F(ResourceDefinitionTest, AFontDeclaredTwiceLoadsFromTheFirstDeclaration)
{
    WritePng("one/face.png", 16, 16);
    WriteFile("one/face.fnt", ZephTest::HeaderLine(9, 0));
    WriteFile("two/face.fnt", ZephTest::HeaderLine(19, 0));
    GUI::XMLResourceContainer* file =
        LoadResources("gui.xml", "<RCC><qresource><file>one/face.png</file></qresource></RCC>");
    ASSERT_NE(file, nullptr);
    GUI::FontHandler& fonts = *GUI::FontHandler::InstancePointer();
    // One name is registered with two image paths. The first registration wins, so the height read
    // is one/face.fnt's 9, not two/face.fnt's 19.
    fonts.RegisterFontFile("face", "one/face.png");
    fonts.RegisterFontFile("face", "two/face.png");
    GUI::Font* face = fonts.Get("FACE");
    ASSERT_NE(face, nullptr) << "names ignore case";
    EXPECT_EQ(face->NominalHeight, 9);
    EXPECT_EQ(fonts.Get("other"), nullptr) << "never declared";
}

TEST_F(ResourceDefinitionTest, NamesFindTheirTexturesOrThePlaceholders)
{
    WritePng("a.png", 40, 40);
    // b.xml is loaded before A.xml, and both define Shared with different x.
    GUI::XMLResourceContainer* second =
        LoadResources("b.xml", "<RCC><qresource><file name=\"Shared\" x=\"20\" width=\"8\" height=\"8\">a.png</file>"
                               "<file name=\"Panel\" width=\"4\" height=\"4\">a.png</file></qresource></RCC>");
    GUI::XMLResourceContainer* first =
        LoadResources("A.xml", "<RCC><qresource><file name=\"Shared\" x=\"10\" width=\"8\" height=\"8\">a.png</file>"
                               "</qresource></RCC>");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    GUI::Texture* shared = GUI::FindTexture("Shared");
    ASSERT_NE(shared, nullptr);
    EXPECT_FLOAT_EQ(shared->Properties->Left, 10.0f) << "A.xml comes first in case-insensitive order";
    EXPECT_EQ(shared->Width, 8);
    EXPECT_NE(shared->DisplayTexture, nullptr);

    const TextureProperties* panel = second->FindTexture("Panel", false);
    // "PANEL" is looked up before any exact-case lookup has been cached. After the handler's cache
    // is cleared, the exact name is cached first, and another case must still find it.
    EXPECT_EQ(GUI::FindTexture("PANEL")->Properties, panel) << "another case before the exact name was cached";
    GUI::TextureHandler::InstancePointer()->Clear();
    EXPECT_EQ(GUI::FindTexture("Panel")->Properties, panel);
    EXPECT_EQ(GUI::FindTexture("pAnEl")->Properties, panel) << "another case after it";

    // The name "nil" maps to the empty placeholder, which has no image and zero width, but as a
    // property value it means no texture at all. An unknown name gives the 8-pixel missing
    // placeholder both ways.
    EXPECT_EQ(GUI::FindTexture("nil"), GUI::EmptyTexture);
    EXPECT_EQ(GUI::TextureFromPropertyValue("nil"), nullptr);
    EXPECT_EQ(GUI::FindTexture("nowhere"), GUI::MissingTexture);
    EXPECT_EQ(GUI::TextureFromPropertyValue("nowhere"), GUI::MissingTexture);
    EXPECT_EQ(GUI::EmptyTexture->DisplayTexture, nullptr);
    EXPECT_EQ(GUI::EmptyTexture->Width, 0);
    ASSERT_NE(GUI::MissingTexture->DisplayTexture, nullptr);
    EXPECT_EQ(GUI::MissingTexture->Width, 8);
    EXPECT_EQ(GUI::MissingTexture->DisplayTexture->Width(), 8u);
}

TEST_F(ResourceDefinitionTest, SoundGroupsGoToTheSoundManager)
{
    SND::SoundManager& sounds = SND::SoundManager::Instance();
    // A sound element inside a group goes to the sound manager and adds no texture to the
    // container.
    GUI::XMLResourceContainer* file = LoadResources(
        "ui/gui.xml", "<RCC><qresource prefix=\"/Sounds\"><sound name=\"click\"><file>click.wav</file></sound>"
                      "</qresource></RCC>");
    ASSERT_NE(file, nullptr);
    const SND::SoundBufferProperties* click = sounds.GetDescription("click");
    EXPECT_NE(click, nullptr);
    EXPECT_TRUE(file->Textures.empty());
    // The fixture's teardown leaves the sound manager alone, so this test releases it.
    SND::SoundManager::Release();
}
