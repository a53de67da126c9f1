/*
 * Checks how SYS::Symbol interns texts: the empty text is index zero, equal texts share one index
 * and one stored string, and a new text takes the next index in the order texts are first
 * interned. std::map sorts symbols in that same order. The interning table is shared by the whole
 * process, so every text here carries the "SymbolTest." prefix, and indices are compared with each
 * other or with SymbolManager's count, never with fixed numbers. The archive tests check that a
 * Symbol is written as its text and interned again when read.
 */
#include "core/SYS/Symbol.h"

#include <boost/archive/binary_iarchive.hpp>
#include <boost/archive/binary_oarchive.hpp>
#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
TEST(Symbol, EmptyTextIsIndexZero)
{
    EXPECT_EQ(SYS::Symbol().Index(), 0u);
    EXPECT_EQ(SYS::Symbol("").Index(), 0u);
    EXPECT_EQ(SYS::Symbol().GetString(), "");
}

TEST(Symbol, InterningIsCaseSensitiveAndOrdersByFirstInterning)
{
    const SYS::Symbol walk("SymbolTest.Walk");
    const SYS::Symbol lower("SymbolTest.walk");
    EXPECT_NE(walk, lower);
    EXPECT_EQ(walk, SYS::Symbol(std::string("SymbolTest.Walk")));
    EXPECT_EQ(walk.GetString(), "SymbolTest.Walk");

    std::map<SYS::Symbol, int> byName;
    // "SymbolTest.b" is interned before "SymbolTest.a", so it has the lower index, and the map
    // puts it first even though it sorts after "a" alphabetically.
    byName[SYS::Symbol("SymbolTest.b")] = 1;
    byName[SYS::Symbol("SymbolTest.a")] = 2;
    EXPECT_EQ(byName.begin()->first.GetString(), "SymbolTest.b");
}

TEST(Symbol, ManyTextsKeepTheirIndicesAndAddresses)
{
    std::vector<SYS::Symbol> symbols;
    std::vector<const std::string*> addresses;
    for (int i = 0; i < 10000; ++i)
    {
        symbols.emplace_back("SymbolTest.many." + std::to_string(i));
        // This is the address of the interned string, not of the Symbol in the vector, so later
        // vector reallocations do not move it. The second loop checks that table growth did not
        // move it either.
        addresses.push_back(&symbols.back().GetString());
    }
    for (int i = 0; i < 10000; ++i)
    {
        const SYS::Symbol again("SymbolTest.many." + std::to_string(i));
        ASSERT_EQ(again, symbols[i]);
        ASSERT_EQ(&again.GetString(), addresses[i]);
    }
    // Ten thousand new texts interned one after another take consecutive indices, so the last is
    // 9999 above the first.
    EXPECT_EQ(symbols.back().Index() - symbols.front().Index(), 9999u);
}

TEST(Symbol, FindSymbolInternsTheTextEvenWhenNotListed)
{
    const std::vector<SYS::Symbol> names = {SYS::Symbol("SymbolTest.Run_Start"), SYS::Symbol("SymbolTest.Run")};
    EXPECT_EQ(SYS::FindSymbol(names, "SymbolTest.Run_Start"), names[0]);

    // Count() is the index the next new text will receive. The suffix makes the unlisted text new,
    // so when FindSymbol interns it, it must take exactly that index.
    const uint32_t next = SYS::SymbolManager::Get().Count();
    const std::string unlisted = "SymbolTest.Run_End." + std::to_string(next);
    EXPECT_EQ(SYS::FindSymbol(names, unlisted), SYS::Symbol());
    EXPECT_EQ(SYS::Symbol(unlisted).Index(), next);

    EXPECT_EQ(SYS::FindSymbol(names, ""), SYS::Symbol());
}

struct Named
{
    SYS::Symbol name;
    template <class Archive> void serialize(Archive& archive, unsigned) { archive& BOOST_SERIALIZATION_NVP(name); }
};

TEST(Symbol, XmlArchiveCarriesTheTextNotTheIndex)
{
    std::ostringstream out;
    {
        boost::archive::xml_oarchive archive(out);
        const Named saved{SYS::Symbol("SymbolTest.saved")};
        archive << boost::serialization::make_nvp("named", saved);
    }
    ASSERT_NE(out.str().find("<Symbol>SymbolTest.saved</Symbol>"), std::string::npos) << out.str();

    // A reader that has interned other texts first gives the name its own index.
    std::string text = out.str();
    // 16 is the length of "SymbolTest.saved" and also of its replacement, so the rest of the
    // archive stays byte for byte the same.
    text.replace(text.find("SymbolTest.saved"), 16, "SymbolTest.fresh");
    const SYS::Symbol before("SymbolTest.first-in-reader");
    std::istringstream in(text);
    boost::archive::xml_iarchive archive(in);
    Named loaded;
    archive >> boost::serialization::make_nvp("named", loaded);
    EXPECT_EQ(loaded.name.GetString(), "SymbolTest.fresh");
    // The reader interned "SymbolTest.first-in-reader" just before loading, so the loaded text
    // takes the index right after it rather than any index it had when saved.
    EXPECT_EQ(loaded.name.Index(), before.Index() + 1);
}

TEST(Symbol, BinaryArchiveRoundTrip)
{
    std::stringstream stream;
    const Named saved{SYS::Symbol("SymbolTest.binary")};
    {
        boost::archive::binary_oarchive archive(stream);
        archive << saved;
    }
    Named loaded;
    boost::archive::binary_iarchive archive(stream);
    archive >> loaded;
    EXPECT_EQ(loaded.name, saved.name);
}
} // namespace
