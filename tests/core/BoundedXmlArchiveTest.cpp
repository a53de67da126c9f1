#include "core/SYS/BoundedArchives.h"

#include <boost/archive/xml_oarchive.hpp>
#include <gtest/gtest.h>
#include <sstream>

// Boost checks the closing tag only when an XML archive goes; a damaged one must not end the
// program from the archive's destructor.
TEST(BoundedXmlArchive, ADamagedClosingTagLeavesTheObjectsRead)
{
    std::ostringstream written;
    {
        boost::archive::xml_oarchive archive(written);
        const int value = 42;
        archive << boost::serialization::make_nvp("Value", value);
    }
    const char* endings[] = {"", "</boost_serialisation>", "</boost_serialization", "<junk>"};
    for (const char* ending : endings)
    {
        std::string text = written.str();
        text.replace(text.find("</boost_serialization>"), std::string::npos, ending);
        std::istringstream stream(text);
        int value = 0;
        {
            SYS::BoundedXmlIArchive archive(stream);
            archive >> boost::serialization::make_nvp("Value", value);
        }
        EXPECT_EQ(value, 42) << "ending \"" << ending << "\"";
    }
}
