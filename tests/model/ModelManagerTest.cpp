#include "model/ModelManager.h"

#include "ModelFilesFixture.h"
#include "model/DataArchive.h"
#include "model/Geometry.h"
#include "model/Indexer.h"
#include "support/LogCapture.h"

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
    EXPECT_EQ(nullptr, manager.GetModelDef("hero")) << "no indexer yet";
    manager.AddIndexer("Models");
    ASSERT_NE(nullptr, manager.GetCurrentIndexer());
    MDL::ModelDef* hero = manager.GetModelDef("hero");
    ASSERT_NE(nullptr, hero);
    EXPECT_EQ(1u, hero->Geometry.size());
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
    EXPECT_NE(nullptr, manager.GetCurrentIndexer()->LoadArchive(Symbol("hero.bin")));
}

TEST_F(ModelManagerFiles, SearchPathsOfTheCurrentIndexer)
{
    ZephTest::LogCapture log(SYS::Warning);
    manager.AddSearchPath("Models");
    EXPECT_EQ(nullptr, manager.GetCurrentIndexer()) << "no indexer takes the path";
    ::mkdir("External", 0755);
    ::mkdir("External/Models", 0755);
    manager.AddIndexer("External/Models");
    manager.AddSearchPath("Models");
    manager.AddSearchPath("Missing");
    MDL::Indexer* indexer = manager.GetCurrentIndexer();
    EXPECT_EQ((std::vector<std::string>{"External/Models", "Models"}), indexer->GetSearchPaths());
    EXPECT_EQ(Symbol("hero.bin"), indexer->FindArchive(Symbol("hero"))) << "the added folder's index is read";
    EXPECT_NE(nullptr, manager.GetModelDef("hero"));
    ASSERT_EQ(1u, log.lines.size());
    EXPECT_NE(std::string::npos, log.lines[0].find("Missing does not exists"));
    manager.RemoveSearchPath("Models");
    EXPECT_EQ(std::vector<std::string>{"External/Models"}, indexer->GetSearchPaths());
}
