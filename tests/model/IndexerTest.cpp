/*
 * Tests for MDL::Indexer, which maps asset keys to archive file names through an XML index and
 * serves items from archives under a search path's bin folder. The fixture creates Models and
 * Models/bin relative to the current directory and adds Models as a search path. ReadIndex writes
 * and reads an index, and WriteArchive saves real binary archives so that Get goes through actual
 * file loading. The tests cover search path checks, which index entries count, caching of read
 * archives until ClearArchives, and archives whose items refer to each other.
 */
#include "model/Indexer.h"

#include "ModelFilesFixture.h"
#include "model/DataArchive.h"
#include "model/Geometry.h"
#include "model/ModelDef.h"
#include "model/Skeleton.h"
#include "support/LogCapture.h"

#include <sys/stat.h>

namespace
{
using namespace ZephTest;
using MDL::DataArchive;
using SYS::Symbol;

// ASSERT_TRUE only returns from this helper, so after a failed save the calling test goes on with
// no file.
void WriteArchive(const std::string& path, std::initializer_list<MDL::ArchiveItem*> items)
{
    DataArchive archive;
    for (MDL::ArchiveItem* item : items)
        archive.Insert(item);
    ASSERT_TRUE(archive.Save(path, DataArchive::Form::Binary));
}

std::string Index(const std::string& entries)
{
    // Wraps entries in an assets root; the test on other.xml shows that entries under any other
    // root are ignored.
    return "<?xml version=\"1.0\"?>\n<assets>" + entries + "</assets>\n";
}

std::string Entry(const std::string& key, const std::string& archive)
{
    return "<entry><key>" + key + "</key><archive>" + archive + "</archive></entry>";
}

class IndexerFiles : public ModelFiles
{
protected:
    // mkdir results are ignored, so folders that already exist do not stop the fixture.
    IndexerFiles()
    {
        ::mkdir("Models", 0755);
        ::mkdir("Models/bin", 0755);
        EXPECT_TRUE(indexer.AddSearchPath("Models"));
    }

    void ReadIndex(const std::string& entries)
    {
        WriteBytes("Models/index.xml", Index(entries));
        ASSERT_TRUE(indexer.ReadIndex("Models/index.xml"));
    }

    MDL::Indexer indexer;
};
} // namespace

TEST_F(IndexerFiles, SearchPathsMustBeFolders)
{
    ZephTest::LogCapture log(SYS::Warning);
    WriteBytes("plain", "x");
    EXPECT_FALSE(indexer.AddSearchPath("missing"));
    EXPECT_FALSE(indexer.AddSearchPath("plain"));
    // One warning for each refused path; only the first is checked for its wording.
    ASSERT_EQ(2u, log.lines.size());
    EXPECT_NE(std::string::npos,
              log.lines[0].find("Adding MDL search path: missing does not exists or is not a directory"));
    EXPECT_NE(std::string::npos, log.lines[0].find("404"));
    EXPECT_EQ(std::vector<std::string>{"Models"}, indexer.GetSearchPaths());
    EXPECT_EQ("Models", indexer.GetFirstSearchPath());
    // Removing the only path empties the list, and a second removal of it fails.
    EXPECT_TRUE(indexer.RemoveSearchPath("Models"));
    EXPECT_FALSE(indexer.RemoveSearchPath("Models"));
    EXPECT_EQ("", indexer.GetFirstSearchPath());
}

TEST_F(IndexerFiles, IndexEntries)
{
    ReadIndex(Entry("a", "first.bin") + Entry("a", "second.bin") + "<other><key>b</key><archive>x</archive></other>" +
              "<entry><key>c</key></entry>" + Entry("d", "") + Entry("", "y") + Entry("e", "sub/e.bin"));
    const struct
    {
        const char* key;
        const char* archive;
        const char* why;
    } cases[] = {
        {"a", "second.bin", "a later entry replaces an earlier one"},
        {"b", "", "only entry elements count"},
        {"c", "", "an entry without an archive is skipped"},
        {"d", "", "an empty archive is skipped"},
        {"e", "sub/e.bin", "archives may sit in sub-folders"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Symbol(c.archive), indexer.FindArchive(Symbol(c.key))) << c.why;

    // The capture starts after the first read, so only the three refused names below are counted.
    ZephTest::LogCapture log(SYS::Warning | SYS::Error);
    // Parent steps with either slash and absolute paths are each refused.
    ReadIndex(Entry("up", "../outside.bin") + Entry("root", "/etc/outside.bin") + Entry("back", "..\\outside.bin"));
    for (const char* key : {"up", "root", "back"})
        EXPECT_EQ(Symbol(), indexer.FindArchive(Symbol(key))) << key << ": names that leave the folder are refused";
    EXPECT_EQ(3u, log.lines.size());

    WriteBytes("Models/other.xml", "<?xml version=\"1.0\"?>\n<other>" + Entry("f", "f.bin") + "</other>");
    // A well-formed file with another root reads as a success but adds no keys.
    EXPECT_TRUE(indexer.ReadIndex("Models/other.xml")) << "another root counts as read";
    EXPECT_EQ(Symbol(), indexer.FindArchive(Symbol("f")));
    WriteBytes("Models/broken.xml", "<assets><entry>");
    EXPECT_FALSE(indexer.ReadIndex("Models/broken.xml"));
    EXPECT_FALSE(indexer.ReadIndex("Models/none.xml"));
    // Reads add to the map instead of replacing it: "a" from the first index survives the second
    // index and both failed reads.
    EXPECT_EQ(Symbol("second.bin"), indexer.FindArchive(Symbol("a"))) << "a failed read keeps what was read";
}

TEST_F(IndexerFiles, ServesItemsFromTheArchiveTheIndexNames)
{
    auto* skeleton = Keyed<MDL::Skeleton>("skeleton");
    WriteArchive("Models/bin/hero.bin", {skeleton, Keyed<MDL::Skeleton>("other")});
    ReadIndex(Entry("skeleton", "hero.bin") + Entry("other", "hero.bin") + Entry("absent", "hero.bin") +
              Entry("lost", "lost.bin"));

    ZephTest::LogCapture log(SYS::Warning | SYS::Error);
    // Get loads the archive from disk, so the result is a new object and not the skeleton written.
    MDL::ArchiveItem* first = indexer.Get(Symbol("skeleton"));
    ASSERT_NE(nullptr, dynamic_cast<MDL::Skeleton*>(first));
    EXPECT_NE(skeleton, first);
    // Read once: the file is gone, the archive is kept.
    std::remove("Models/bin/hero.bin");
    EXPECT_NE(nullptr, indexer.Get(Symbol("other")));
    EXPECT_EQ(first, indexer.Get(Symbol("skeleton")));
    EXPECT_EQ(nullptr, indexer.Get(Symbol("absent"))) << "a key the archive does not hold";
    // lost.bin is indexed but never written; it still yields null without a warning or error, as
    // the empty log shows.
    EXPECT_EQ(nullptr, indexer.Get(Symbol("lost"))) << "an archive in no bin folder";
    EXPECT_EQ(nullptr, indexer.Get(Symbol("unknown"))) << "a key the index does not name";
    EXPECT_TRUE(log.lines.empty());

    // Cleared archives are read again on the next request through the index.
    WriteArchive("Models/bin/hero.bin", {Keyed<MDL::Skeleton>("renamed")});
    ReadIndex(Entry("renamed", "hero.bin"));
    // Dropping the cached hero.bin makes the next Get read the rewritten file, which holds only
    // "renamed".
    indexer.ClearArchives();
    EXPECT_NE(nullptr, indexer.Get(Symbol("renamed")));
}

TEST_F(IndexerFiles, ArchivesReferringToEachOtherAreReadOnceEach)
{
    // The hero's model is in one archive, its geometry in another whose skeleton is back in
    // the first; "ghost" is indexed to the first archive but held by none.
    auto* skeleton = Keyed<MDL::Skeleton>("skeleton");
    auto* ghost = Keyed<MDL::Skeleton>("ghost");
    auto* geometry = Keyed<MDL::Geometry>("geometry");
    // The links cross archives: models.bin holds the model and skeleton, and geometries.bin holds
    // geometries that point back to them.
    geometry->Skeleton = skeleton;
    auto* model = Keyed<MDL::ModelDef>("hero");
    model->Geometry = {{Symbol("main"), geometry}};
    auto* haunted = Keyed<MDL::Geometry>("haunted");
    haunted->Skeleton = ghost;
    model->Geometry[Symbol("haunted")] = haunted;
    WriteArchive("Models/bin/models.bin", {skeleton, model});
    WriteArchive("Models/bin/geometries.bin", {geometry, haunted});
    geometry->Skeleton = nullptr;
    haunted->Skeleton = nullptr;
    model->Geometry.clear();
    ReadIndex(Entry("hero", "models.bin") + Entry("skeleton", "models.bin") + Entry("ghost", "models.bin") +
              Entry("geometry", "geometries.bin") + Entry("haunted", "geometries.bin"));

    // Reading hero pulls in geometries.bin, whose geometry needs the skeleton from models.bin
    // while that archive is still being read.
    auto* read = dynamic_cast<MDL::ModelDef*>(indexer.Get(Symbol("hero")));
    ASSERT_NE(nullptr, read);
    ASSERT_EQ(2u, read->Geometry.size());
    MDL::Geometry* readGeometry = read->Geometry.at(Symbol("main"));
    ASSERT_NE(nullptr, readGeometry->Skeleton);
    // The same pointer through both paths shows that models.bin was loaded only once.
    EXPECT_EQ(indexer.Get(Symbol("skeleton")), readGeometry->Skeleton) << "one skeleton: the first archive once";
    EXPECT_EQ(nullptr, read->Geometry.at(Symbol("haunted"))->Skeleton)
        << "a key of an archive being read that it does not hold is absent, not a new read";
}
