/*
 * Checks ModelManager against archives on disk. ModelManagerFiles saves a binary DataArchive
 * holding a "hero" definition and its geometry into Models/bin/hero.bin, and writes
 * Models/index.xml mapping both keys to that archive. The manager singleton is fetched for each
 * test and released in the destructor. The tests cover lookup through the current indexer, cached
 * definitions that outlive removed files and cleared caches, search paths, the CreateModel
 * fallback, and merging definitions from several search paths.
 */
#include "model/ModelManager.h"

#include "ModelFilesFixture.h"
#include "model/DataArchive.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/Indexer.h"
#include "model/Model.h"
#include "model/PostureClip.h"
#include "support/LogCapture.h"

#include <memory>
#include <sys/stat.h>

namespace
{
using namespace ZephTest;
using SYS::Symbol;

// The manager over a "Models" folder whose archive holds a model and its geometry.
class ModelManagerFiles : public ModelFiles
{
protected:
    ModelManagerFiles()
    {
        ::mkdir("Models", 0755);
        ::mkdir("Models/bin", 0755);
        auto* geometry = Keyed<MDL::Geometry>("hero/Geometry");
        auto* model = Keyed<MDL::ModelDef>("hero");
        // The definition points at the geometry, and both items go into the one archive.
        model->Geometry = {{Symbol("main"), geometry}};
        MDL::DataArchive archive;
        archive.Insert(geometry);
        archive.Insert(model);
        EXPECT_TRUE(archive.Save("Models/bin/hero.bin", MDL::DataArchive::Form::Binary));
        WriteBytes("Models/index.xml", "<?xml version=\"1.0\"?>\n<assets>"
                                       "<entry><key>hero</key><archive>hero.bin</archive></entry>"
                                       "<entry><key>hero/Geometry</key><archive>hero.bin</archive></entry>"
                                       "</assets>");
    }

    MDL::ModelManager& manager = MDL::ModelManager::Instance();

    ~ModelManagerFiles() override { MDL::ModelManager::Release(); }
};
} // namespace

TEST_F(ModelManagerFiles, DefinitionsByNameThroughTheCurrentIndexer)
{
    // Before AddIndexer there is no current indexer, so even an indexed name gives null.
    EXPECT_EQ(nullptr, manager.GetModelDef("hero")) << "no indexer yet";
    manager.AddIndexer("Models");
    ASSERT_NE(nullptr, manager.GetCurrentIndexer());
    MDL::ModelDef* hero = manager.GetModelDef("hero");
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(1u, hero->Geometry.size());
    // Removing the archive shows that the second lookup is answered by the living definition, not
    // by the file.
    std::remove("Models/bin/hero.bin");
    EXPECT_EQ(hero, manager.GetModelDef("hero")) << "a living definition is not loaded again";
    EXPECT_EQ(nullptr, manager.GetModelDef("hero/Geometry")) << "a geometry's key asked as a model";
    EXPECT_EQ(nullptr, manager.GetModelDef("nobody"));
}

TEST_F(ModelManagerFiles, ClearedArchivesLoadAgainThroughTheIndex)
{
    manager.AddIndexer("Models");
    MDL::ModelDef* first = manager.GetModelDef("hero");
    ASSERT_NE(nullptr, first);
    manager.ClearIndexerCaches();
    // The cache still holds the living definition; the indexer reads its archive again.
    EXPECT_EQ(first, manager.GetModelDef("hero"));
    // The archive file still exists here, so loading it again succeeds.
    EXPECT_NE(nullptr, manager.GetCurrentIndexer()->LoadArchive(Symbol("hero.bin")));
}

TEST_F(ModelManagerFiles, SearchPathsOfTheCurrentIndexer)
{
    // The capture starts before the first AddSearchPath, so its single line shows that adding a
    // path with no indexer is silent and only "Missing" warns.
    ZephTest::LogCapture log(SYS::Warning);
    manager.AddSearchPath("Models");
    EXPECT_EQ(nullptr, manager.GetCurrentIndexer()) << "no indexer takes the path";
    ::mkdir("External", 0755);
    ::mkdir("External/Models", 0755);
    manager.AddIndexer("External/Models");
    manager.AddSearchPath("Models");
    manager.AddSearchPath("Missing");
    MDL::Indexer* indexer = manager.GetCurrentIndexer();
    // The indexer's own folder comes first and the added path after it; the failed Missing path is
    // not kept.
    EXPECT_EQ((std::vector<std::string>{"External/Models", "Models"}), indexer->GetSearchPaths());
    EXPECT_EQ(Symbol("hero.bin"), indexer->FindArchive(Symbol("hero"))) << "the added folder's index is read";
    EXPECT_NE(nullptr, manager.GetModelDef("hero"));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_NE(std::string::npos, log.lines[0].find("Missing does not exists"));
    manager.RemoveSearchPath("Models");
    EXPECT_EQ(std::vector<std::string>{"External/Models"}, indexer->GetSearchPaths());
}

TEST_F(ModelManagerFiles, CreateModelWithoutSearchPathFallsBackToTheName)
{
    manager.AddIndexer("Models");
    ASSERT_NE(nullptr, manager.GetModelDef("hero"));
    manager.RemoveSearchPath("Models");
    // With no search path, CreateModelFromBin fails, yet CreateModel still returns a model over
    // the cached definition; "nobody" gives null for either flag.
    EXPECT_EQ(nullptr, manager.CreateModelFromBin("hero")) << "no search path";
    std::unique_ptr<MDL::Model> model(manager.CreateModel("hero", true));
    ASSERT_NE(nullptr, model);
    EXPECT_EQ(manager.GetModelDef("hero"), model->GetDefinition());
    EXPECT_EQ(nullptr, manager.CreateModel("nobody", true));
    EXPECT_EQ(nullptr, manager.CreateModel("nobody", false));
}

TEST_F(ModelManagerFiles, CreateModelFromBinMergesEverySearchPathIntoTheLast)
{
    // Definitions keyed by their "bin" paths, each with one clip and one hot point.
    const auto archive = [](const std::string& folder, const char* clip, const char* hotPoint)
    {
        ::mkdir(folder.c_str(), 0755);
        ::mkdir((folder + "/bin").c_str(), 0755);
        // The definition is keyed by its bin path, and the index maps that key to the folder's
        // archive, for example Base/bin/hero to Base.bin.
        auto* definition = Keyed<MDL::ModelDef>((folder + "/bin/hero").c_str());
        definition->Animation[Symbol(clip)] = Keyed<MDL::PostureClip>((folder + "/" + clip).c_str());
        definition->HotPoints = Keyed<MDL::HotPoints>((folder + "/HotPoints").c_str());
        MDL::BoneDef point;
        point.Name = Symbol(hotPoint);
        definition->HotPoints->hotPoints.push_back(point);
        MDL::DataArchive data;
        // Visit puts the definition, its clip and its hot points into one archive.
        definition->Visit([&](MDL::ArchiveItem* item) { data.Insert(item); }, {});
        EXPECT_TRUE(data.Save(folder + "/bin/" + folder + ".bin", MDL::DataArchive::Form::Binary));
        WriteBytes(folder + "/index.xml", "<assets><entry><key>" + folder + "/bin/hero</key><archive>" + folder +
                                              ".bin</archive></entry></assets>");
    };
    archive("Base", "Stand", "hand");
    archive("Mod", "Walk", "head");
    manager.AddIndexer("Base");
    manager.AddSearchPath("Mod");
    std::unique_ptr<MDL::Model> model(manager.CreateModel("hero", true));
    ASSERT_NE(nullptr, model);
    MDL::ModelDef* definition = model->GetDefinition();
    // Mod, the last search path, supplies the definition. Its one clip keeps Base's Stand out,
    // while Base's hot point "hand" is appended after Mod's "head".
    EXPECT_EQ(Symbol("Mod/bin/hero"), definition->Key) << "the last search path's definition";
    ASSERT_EQ(1u, definition->Animation.size()) << "it has a clip: the other's is not taken";
    EXPECT_EQ(1u, definition->Animation.count(Symbol("Walk")));
    ASSERT_EQ(2u, definition->HotPoints->hotPoints.size()) << "the other's hot points join";
    EXPECT_EQ(Symbol("hand"), definition->HotPoints->hotPoints[1].Name);
}
