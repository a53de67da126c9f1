// Material layers over an island's extent, and the hot point search by name families.
#include "core/XML/Dom.h"
#include "core/XML/Platform.h"
#include "display/Image.h"
#include "math/CLN/AABox.h"
#include "simulation/animation/HotPoint.h"
#include "simulation/animation/LayeredMaterial.h"
#include "support/LogCapture.h"
#include "support/TemporaryDataFolder.h"
#include "support/XmlText.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace
{
// An island from (0, 0, 0) to (40, 10, 20): a 4 x 2 image gives one pixel per 10 x 10 cell.
CLN::AABox LayerIsland()
{
    CLN::AABox box;
    box.SetMinMax(SPM::V3d(0, 0, 0), SPM::V3d(40, 10, 20));
    return box;
}

DPY::Image* LayerImage(DPY::PixelFormat format, const std::vector<std::vector<uint8_t>>& pixels)
{
    // A 4 × 2 image whose first entries are filled in order, row by row: a fifth entry would start
    // the second row.
    auto* image = new DPY::Image;
    image->Create(format, 4, 2);
    // 3 bytes per pixel for 888, 4 for 8888.
    const size_t bytes = format == DPY::kFormat888 ? 3 : 4;
    for (size_t i = 0; i < pixels.size(); ++i)
        std::copy(pixels[i].begin(), pixels[i].end(), image->pixels.begin() + i * bytes);
    return image;
}

std::unique_ptr<LSD::LayerMaterialDef> Layer(DPY::Image* image, const std::string& attribute)
{
    auto layer = std::make_unique<LSD::LayerMaterialDef>();
    layer->image = image;
    layer->attribute = attribute;
    return layer;
}
} // namespace

// Points map to pixels by x / 10 for the column and z / 10 for the row: (15, 3, 5) reads column 1,
// row 0, the {64, 0, 0} pixel.
TEST(LayeredMaterialTest, PowerComesFromTheColourBytesOfTwentyFourAndThirtyTwoBitPixels)
{
    const CLN::AABox island = LayerIsland();
    // 888 pixels are stored red, green, blue; 8888 ones blue, green, red, alpha.
    auto rgb = Layer(LayerImage(DPY::kFormat888, {{0, 0, 128}, {64, 0, 0}, {64, 10, 0}, {0, 200, 7}}), "Grass");
    auto argb = Layer(LayerImage(DPY::kFormat8888, {{0, 0, 0xC8, 0xFF}, {0, 0, 0, 0xFF}, {9, 0, 0, 0x80}}), "Sand");
    const struct
    {
        const LSD::LayerMaterialDef& layer;
        SPM::V3d point;
        float power;
    } cases[] = {
        {*rgb, {5, 3, 5}, 128 / 255.0f},   // blue only
        {*rgb, {15, 3, 5}, 64 / 255.0f},   // red only: shifted down by 16
        {*rgb, {25, 0, 9}, 64 / 255.0f},   // red and green: the shift by 16 leaves red
        {*rgb, {35, 10, 0}, 200 / 255.0f}, // green and blue: the shift by 8 leaves green
        {*rgb, {5, 3, 15}, 0.0f},          // second row, all zero
        {*rgb, {40, 3, 20}, 0.0f},         // the far corner is inside, past the last pixel
        {*rgb, {41, 3, 5}, 0.0f},          // outside the island
        {*rgb, {5, 11, 5}, 0.0f},          // above it
        {*argb, {5, 0, 5}, 0xC8 / 255.0f}, // opaque red: alpha does not count
        {*argb, {15, 0, 5}, 0.0f},         // opaque black
        {*argb, {25, 0, 5}, 9 / 255.0f},   // translucent blue
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.layer.GetPower(c.point, island), c.power)
            << c.point.x << ", " << c.point.y << ", " << c.point.z;
    // A default layer has no image, and its power is 0 everywhere.
    EXPECT_EQ(LSD::LayerMaterialDef().GetPower({5, 0, 5}, island), 0.0f) << "no image";
}

TEST(LayeredMaterialTest, PowersByAttributeAndColoursOredFromThePalette)
{
    const CLN::AABox island = LayerIsland();
    LSD::LayeredMaterialDef material;
    const std::vector<uint8_t> half = {0, 0, 128}, full = {0, 0, 255}, none = {0, 0, 0};
    material.layers.push_back(Layer(LayerImage(DPY::kFormat888, {full, half}), "Grass"));
    material.layers.push_back(Layer(LayerImage(DPY::kFormat888, {half, full}), "Sand"));
    material.layers.push_back(Layer(LayerImage(DPY::kFormat888, {none, half}), "Grass"));
    // At (15, 0, 5) the first Grass layer reads half (128/255); the third Grass layer is not
    // consulted.
    EXPECT_FLOAT_EQ(material.GetPowerOf("Grass", {15, 0, 5}, island), 128 / 255.0f) << "the first layer of the name";
    EXPECT_FLOAT_EQ(material.GetPowerOf("Sand", {15, 0, 5}, island), 1.0f);
    // No layer is named Water, so its power is 0.
    EXPECT_EQ(material.GetPowerOf("Water", {15, 0, 5}, island), 0.0f);

    // Worked by hand: red 255 x 1, green 255 x 0 = 0 at the first pixel; then red 255 x 128/255
    // truncated = 128, green 255, blue 255 x 128/255 = 128.
    EXPECT_EQ(material.GetColor({5, 0, 5}, island), 0xFFFF0000u | uint32_t(255.0f * (128 / 255.0f)) << 8);
    // At pixel 1 the layers read half, full and half, giving red 0x80, green 0xFF and blue 0x80
    // under an opaque alpha.
    EXPECT_EQ(material.GetColor({15, 0, 5}, island), 0xFF80FF80u);
    // Outside the island every power is 0, and only the alpha byte remains.
    EXPECT_EQ(material.GetColor({50, 0, 5}, island), 0xFF000000u) << "outside: opaque black";

    // Layers are OR-ed, not added; the eighth restarts the palette at red.
    for (int k = 3; k < 7; ++k)
        material.layers.push_back(Layer(LayerImage(DPY::kFormat888, {none}), "Other"));
    material.layers.push_back(Layer(LayerImage(DPY::kFormat888, {{0, 0, 0}, full}), "Eighth"));
    // The eighth layer's full power gives red 0xFF, OR-ed with the first layer's 0x80; the result
    // is 0xFF, not an overflowing sum.
    EXPECT_EQ(material.GetColor({15, 0, 5}, island), 0xFFFFFF80u);
}

TEST(LayeredMaterialTest, LayersReadTheirImagesInsideTheDataFolderOnly)
{
    // The fixture's folder is the data folder that layer paths must stay inside.
    ZephTest::TemporaryDataFolder folder;
    std::filesystem::create_directories("Textures");
    DPY::Image image;
    image.Create(DPY::kFormat8888, 2, 1);
    image.SetPixel(0, 0, 0xFF000040u);
    image.SetPixel(1, 0, 0xFFFF0000u);
    ASSERT_TRUE(image.SavePNG("Textures/grass.png"));

    ZephTest::XmlText text(R"(<def><LayeredMaterial>
          <layer name="grass.png" attribute="Grass"/><layer name="missing.png" attribute="Rock"/>
          <layer attribute="Bare"/><layer name="../../etc/passwd" attribute="Out"/>
        </LayeredMaterial></def>)");
    LSD::LayeredMaterialDef material;
    ZephTest::LogCapture log(SYS::Error);
    // Image names are joined to the "Textures/" prefix before reading.
    material.ReadLayers(XML::FindChildElement(text.Root(), "LayeredMaterial"), "Textures/");
    // A missing file, a missing name and a refused path still leave a layer each, so there are 4.
    ASSERT_EQ(material.layers.size(), 4u);
    EXPECT_EQ(material.layers[1]->attribute, "Rock");
    CLN::AABox island;
    island.SetMinMax(SPM::V3d(0, 0, 0), SPM::V3d(2, 1, 1));
    // The island is 2 × 1, so the first pixel covers x 0 to 1 and the second x 1 to 2.
    EXPECT_FLOAT_EQ(material.GetPowerOf("Grass", {0.5f, 0, 0.5f}, island), 0x40 / 255.0f);
    EXPECT_FLOAT_EQ(material.GetPowerOf("Grass", {1.5f, 0, 0.5f}, island), 1.0f);
    // Layers without an image give 0, whatever caused the missing image.
    for (const char* attribute : {"Rock", "Bare", "Out"})
        EXPECT_EQ(material.GetPowerOf(attribute, {0.5f, 0, 0.5f}, island), 0.0f) << attribute;
    const auto refusals = std::count_if(
        log.lines.begin(), log.lines.end(),
        [](const std::string& line)
        { return line.find("'Textures/../../etc/passwd' leaves the data and home folders") != std::string::npos; });
    // The refused path is reported once.
    EXPECT_EQ(refusals, 1);
}

TEST(HotPointTest, NameFamiliesFollowObjectGenderAndAction)
{
    using Families = std::vector<std::vector<std::string>>;
    // Each family is shown as its first and last name, e.g. "Sit_0..Sit_7".
    const auto first = [](const Families& families)
    {
        std::vector<std::string> firsts;
        for (const auto& family : families)
            firsts.push_back(family.front() + ".." + family.back());
        return firsts;
    };
    // With an object and the third argument true, the families run object, Women, plain action and
    // then Agent.
    EXPECT_EQ(first(LSD::HotPointNameFamilies("Sit", "Sofa", true)),
              (std::vector<std::string>{"Sit_Sofa_0..Sit_Sofa_7", "Sit_Women_0..Sit_Women_7", "Sit_0..Sit_7",
                                        "Agent_0..Agent_7"}));
    // Without an object or that flag, only the plain action and Agent families remain.
    EXPECT_EQ(first(LSD::HotPointNameFamilies("Sit", "", false)),
              (std::vector<std::string>{"Sit_0..Sit_7", "Agent_0..Agent_7"}));
}

TEST(HotPointTest, NearestAcceptedCandidateOfTheFirstFamilyThatHasAny)
{
    const auto at = [](float x, float z) { return SPM::Mtx4(SPM::Mtx3::GetIdentity(), SPM::V3d(x, 0, z)); };
    std::map<std::string, SPM::Mtx4> model = {{"Sit_0", at(0, 0)},   {"Sit_1", at(10, 0)}, {"Sit_Sofa_2", at(50, 0)},
                                              {"Agent_0", at(1, 1)}, {"Lie_0", at(4, 0)},  {"Lie_1", at(-4, 0)}};
    // Stands in for a model's lookup: the named matrix, or none when the name is absent.
    const auto find = [&model](const std::string& name) -> std::optional<SPM::Mtx4>
    {
        const auto found = model.find(name);
        return found == model.end() ? std::nullopt : std::optional<SPM::Mtx4>(found->second);
    };
    const auto any = [](const SPM::Mtx4&) { return true; };
    const auto eastOnly = [](const SPM::Mtx4& m) { return m.pos.x > 5; };
    const auto none = [](const SPM::Mtx4&) { return false; };
    // Traces: from x = 9, Sit_0 is 9 away and Sit_1 is 1; from x = 5 both are 5, so the earlier
    // name wins; with a filter nothing passes, the unfiltered nearest is used; Sit_Sofa_2 at x =
    // 50 wins over the nearer Sit_0 because its family comes first.
    const struct
    {
        const char* action;
        const char* object;
        std::function<bool(const SPM::Mtx4&)> filter;
        SPM::V3d agent;
        const char* found;
    } cases[] = {
        {"Sit", "", any, {9, 0, 0}, "Sit_1"},          // nearer to Sit_1
        {"Sit", "", any, {5, 0, 0}, "Sit_0"},          // a tie keeps the earlier
        {"Sit", "", eastOnly, {0, 0, 0}, "Sit_1"},     // the filtered pass
        {"Sit", "", none, {9, 0, 0}, "Sit_1"},         // nothing passes: the unfiltered pass
        {"Sit", "Sofa", any, {0, 0, 0}, "Sit_Sofa_2"}, // the object's family only
        {"Lie", "", any, {-3, 0, 0}, "Lie_1"},         {"Jump", "", any, {0, 0, 0}, "Agent_0"},
    };
    for (const auto& c : cases)
    {
        LSD::HotPoint result;
        ASSERT_TRUE(LSD::FindNearestHotPoint(LSD::HotPointNameFamilies(c.action, c.object, false), find, c.filter,
                                             c.agent, result))
            << c.action;
        EXPECT_TRUE(result.valid);
        // Lie from x = −3 finds Lie_1 at distance 1 over Lie_0 at 7; Jump has no names of its own
        // and falls through to Agent_0.
        EXPECT_EQ(result.name, c.found) << c.action << " from " << c.agent.x;
        EXPECT_EQ(result.matrix.pos, model.at(c.found).pos);
    }
    // With no names left no family has a candidate, so the search fails.
    model.clear();
    LSD::HotPoint kept(at(7, 7), "Kept");
    EXPECT_FALSE(LSD::FindNearestHotPoint(LSD::HotPointNameFamilies("Sit", "", false), find, any, {}, kept));
    EXPECT_EQ(kept.name, "Kept") << "nothing found leaves the result";
}
