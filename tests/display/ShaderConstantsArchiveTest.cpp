/*
 * Checks how ShaderConstants serialize through Boost archives. The XML output names each float
 * constant by its dictionary name, writes its four floats without a count, and lists samplers in
 * stage order. Loading through the bounded input archives maps each name back to an index using
 * only names the current dictionary already knows. Names it does not know load as index -1. Save
 * and Load wrap one archive each under the same "Constants" element name, and Sample builds the
 * shared test value from a dictionary scope.
 */
#include "display/ShaderConstantsArchive.h"

#include "core/SYS/BoundedArchives.h"
#include "display/ShaderDictionaryScope.h"

#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
using Constants = DPY::ShaderConstants;

// The inner scope destroys the output archive before text.str() is read, so the archive has
// finished writing its closing output.
template <class OArchive> std::string Save(const Constants& constants)
{
    std::stringstream text;
    {
        OArchive out(text);
        out << boost::serialization::make_nvp("Constants", constants);
    }
    return text.str();
}

// Reads the element under the same "Constants" name Save wrote, so the two helpers must keep that
// name in step.
template <class IArchive> Constants Load(const std::string& text)
{
    std::stringstream stream(text);
    IArchive in(stream);
    Constants constants;
    in >> boost::serialization::make_nvp("Constants", constants);
    return constants;
}

// Colour, a game constant and an index no name has; samplers at stages 0 and 2.
Constants Sample(DPY_ShaderConstantDictionary& dictionary)
{
    // Index 999 has no dictionary name, so it serializes with an empty name.
    Constants constants;
    constants.SetConstant(DPY::g_cConstColor, {1.0f, 0.5f, 0.25f, 1.0f});
    constants.SetConstant(dictionary.GetIndex("cTint"), {0.1f, 0.2f, 0.3f, 0.4f});
    constants.SetConstant(999, {7.0f, 8.0f, 9.0f, 10.0f});
    // Stage 2 is set before stage 0, so the ordered output below shows that samplers are kept by
    // stage, not by call order.
    constants.SetTexture(2, nullptr);
    constants.SetTexture(0, nullptr);
    return constants;
}

// Returns the text from the first `from` up to the next `to`, or an empty string when either is
// missing; a missing `from` makes the second find search from npos and also fail.
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const size_t start = text.find(from);
    const size_t end = text.find(to, start);
    return start == std::string::npos || end == std::string::npos ? "" : text.substr(start, end - start);
}
} // namespace

TEST(ShaderConstantsArchive, XmlNamesEachConstantAndWritesFourItemsWithoutACount)
{
    Dictionary run;
    const std::string text = Save<boost::archive::xml_oarchive>(Sample(run.dictionary));
    // Three float constants are counted: the colour, cTint and the nameless 999.
    EXPECT_NE(text.find("<F4Count>3</F4Count>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Name>g_cConstColor</Name>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Name>cTint</Name>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Name></Name>"), std::string::npos) << "an index without a name: " << text;
    const std::string colour = Between(text, "<Name>g_cConstColor</Name>", "<Name>cTint</Name>");
    // The colour's four floats are written as items with no count element, since the array's size
    // is fixed.
    EXPECT_EQ(colour.find("count"), std::string::npos) << colour;
    size_t items = 0;
    for (size_t at = colour.find("<item>"); at != std::string::npos; at = colour.find("<item>", at + 1))
        ++items;
    EXPECT_EQ(items, 4u) << colour;
    EXPECT_NE(text.find("<SamplerCount>2</SamplerCount>"), std::string::npos) << text;
    EXPECT_LT(text.find("<Stage>0</Stage>"), text.find("<Stage>2</Stage>")) << "stages in order";
}

TEST(ShaderConstantsArchive, LoadingFindsNamesWithoutAddingThem)
{
    std::string xml, binary;
    {
        // Sample is called twice on one dictionary, so cTint gets the same index in both archives;
        // the scope then ends so each reader starts from a dictionary that has not met cTint.
        Dictionary writer;
        xml = Save<boost::archive::xml_oarchive>(Sample(writer.dictionary));
        binary = Save<boost::archive::binary_oarchive>(Sample(writer.dictionary));
    }
    const struct
    {
        const char* what;
        bool binary;
    } cases[] = {{"xml", false}, {"binary", true}};
    for (const auto& c : cases)
    {
        // A later run that has not met "cTint" yet.
        Dictionary reader;
        const Constants loaded =
            c.binary ? Load<SYS::BoundedBinaryIArchive>(binary) : Load<SYS::BoundedXmlIArchive>(xml);
        // cTint is unknown to this reader and 999 had no name, so both load as index -1; because
        // setting an existing index replaces it, only one entry remains beside the colour.
        ASSERT_EQ(loaded.Constants().size(), 2u) << c.what << ": the unknown names share index -1";
        EXPECT_EQ(loaded.Constants()[0].index, uint32_t(DPY::g_cConstColor)) << c.what;
        EXPECT_EQ(loaded.Constants()[0].value, (std::array<float, 4>{1.0f, 0.5f, 0.25f, 1.0f})) << c.what;
        // Index -1 is stored as an unsigned 0xFFFFFFFF, which sorts last.
        EXPECT_EQ(loaded.Constants()[1].index, 0xFFFFFFFFu) << c.what << ": sorted after every other index";
        // GetIndex here hands out 24, the first index after the globals, which proves the load did
        // not register cTint.
        EXPECT_EQ(reader.dictionary.GetIndex("cTint"), 24) << c.what << ": loading added no name";
        ASSERT_EQ(loaded.Samplers().size(), 2u) << c.what;
        EXPECT_EQ(loaded.Samplers()[0].stage, 0u) << c.what;
        EXPECT_EQ(loaded.Samplers()[1].stage, 2u) << c.what;
        EXPECT_EQ(loaded.Samplers()[1].texture, nullptr) << c.what;
    }
}

TEST(ShaderConstantsArchive, KnownNamesComeBackUnderTheirIndex)
{
    Dictionary run;
    const Constants saved = Sample(run.dictionary);
    const Constants loaded = Load<SYS::BoundedXmlIArchive>(Save<boost::archive::xml_oarchive>(saved));
    ASSERT_EQ(loaded.Constants().size(), 3u);
    // In the same run cTint keeps its index 24 and its values survive the round trip.
    EXPECT_EQ(loaded.Constants()[1].index, 24u);
    EXPECT_EQ(loaded.Constants()[1].value, saved.Constants()[1].value);
    EXPECT_EQ(loaded.Constants()[2].index, 0xFFFFFFFFu) << "the nameless index 999 is not kept";
}
