/*
 * Tests how the effect model component turns its definition's file name into a model. For each
 * lookup the manager's current indexer gets temporary search paths into the effect-model folders,
 * which are taken away again, and names that climb out of those folders are refused with a report.
 * Other tests check that a path added by others survives, that the model is placed and shown from
 * Start until Stop or Reset, and that a component without a model still keeps its timing.
 */
#include "effects/ModelElt.h"

#include "EffectModelFiles.h"
#include "EffectTestSupport.h"
#include "effects/ComponentDefinitions.h"
#include "model/Indexer.h"
#include "model/Model.h"
#include "model/ModelManager.h"

namespace
{
using EffectTest::EffectFiles;
namespace fs = EffectTest::fs;
using SYS::Symbol;

// Effect models in "<root>/Models": "spark" inside its "fx" folder, "torch" in the folder
// itself; the manager's current indexer is "<root>/Base".
class ModelEltTest : public EffectFiles
{
protected:
    void SetUp() override
    {
        EffectFiles::SetUp();
        // "spark" lies one folder down, in "fx", and "torch" in the models folder itself, so the
        // cases can tell a plain name from a folder-qualified one.
        EffectTest::WriteEffectModel(root + "/Models/fx", "spark");
        EffectTest::WriteEffectModel(root + "/Models", "torch");
        fs::create_directories(root + "/Base");
        handler().AddModelsDirectory(root + "/Models");
        // The only search path before any lookup, so it is the one expected to remain after each
        // of them.
        MDL::ModelManager::Instance().AddIndexer(base());
    }

    void TearDown() override
    {
        MDL::ModelManager::Release();
        EffectFiles::TearDown();
    }

    std::string base() const { return root + "/Base"; }

    // Each call rewrites the one shared definition before creating the element, so an element
    // reflects the last name given.
    std::unique_ptr<VFX_ComponentElt_Model> Make(const std::string& fileName)
    {
        model.FileName = fileName;
        model.lifeSpan = 500;
        model.startDelay = 100;
        return std::unique_ptr<VFX_ComponentElt_Model>(static_cast<VFX_ComponentElt_Model*>(model.CreateElement()));
    }

    VFX_ModelDefinition model;
};

TEST_F(ModelEltTest, FileNamesFindModelsThroughTemporarySearchPaths)
{
    const struct
    {
        const char* fileName;
        const char* model; // null: no model
        const char* report;
        const char* message;
    } cases[] = {
        // First: the indexer keeps the index entries of a folder once read.
        {"spark", nullptr, nullptr, "a plain name does not look into sub-folders"},
        {"fx/BIN/spark", "spark", nullptr, "the folder part before \"bin/\" of any case"},
        {"fx/bin/sparkBin/other", "spark", nullptr, "parts after the second are ignored"},
        {"torch", "torch", nullptr, "a plain name in the effect-model folders themselves"},
        {"fx/bin/nobody", nullptr, nullptr, "a name nothing provides"},
        {"../Models/fx/bin/spark", nullptr, "leaves the effect model folders", "\"..\" climbing out"},
        {"fx/../../bin/spark", nullptr, "leaves the effect model folders", "\"..\" climbing out from inside"},
        {"/tmp/bin/spark", nullptr, "leaves the effect model folders", "an absolute folder"},
    };
    for (const auto& c : cases)
    {
        // Cleared per case so Logged finds only this case's report.
        log->lines.clear();
        std::unique_ptr<VFX_ComponentElt_Model> element = Make(c.fileName);
        ASSERT_NE(nullptr, element) << c.message;
        MDL::Model* shown = element->GetModel();
        if (c.model)
        {
            ASSERT_NE(nullptr, shown) << c.message << "\n" << Lines();
            EXPECT_EQ(Symbol(c.model), shown->GetDefinition()->Key) << c.message;
            EXPECT_EQ(&element->node, shown->GetRootNode().GetParent()) << c.message;
            // The radius comes from the shown model; without one it is 0.
            EXPECT_FLOAT_EQ(3.0f, element->GetRadius()) << c.message;
        }
        else
        {
            EXPECT_EQ(nullptr, shown) << c.message;
            EXPECT_EQ(0.0f, element->GetRadius()) << c.message;
        }
        if (c.report)
        {
            EXPECT_TRUE(Logged(c.report)) << c.message << "\n" << Lines();
        }
        // Whatever the outcome, including a refused name, the indexer must end with only the base
        // path.
        EXPECT_EQ(std::vector<std::string>{base()}, MDL::ModelManager::Instance().GetCurrentIndexer()->GetSearchPaths())
            << c.message << ": the temporary search paths are gone";
        // A start delay of 100 makes the element's time start at -100.
        EXPECT_EQ(100, element->startDelay) << c.message;
        EXPECT_EQ(500, element->lifeSpan) << c.message;
        EXPECT_EQ(-100, element->time) << c.message;
    }
}

TEST_F(ModelEltTest, OnlyTheSearchPathsItAddedAreTakenAway)
{
    MDL::ModelManager& manager = MDL::ModelManager::Instance();
    fs::create_directories(root + "/Later");
    // A path added by someone else before the lookup must still be there after it.
    manager.AddSearchPath(root + "/Later");
    std::unique_ptr<VFX_ComponentElt_Model> element = Make("fx/bin/spark");
    ASSERT_NE(nullptr, element->GetModel());
    EXPECT_EQ((std::vector<std::string>{base(), root + "/Later"}), manager.GetCurrentIndexer()->GetSearchPaths());

    // A folder that does not exist is not added, so an equal entry already there stays.
    fs::create_directories(root + "/Models/gone");
    // The path is added while the folder exists, then the folder is deleted, so the lookup below
    // cannot add it again and must not remove the entry it never added.
    manager.AddSearchPath(root + "/Models/gone");
    fs::remove_all(root + "/Models/gone");
    Make("gone/bin/spark");
    EXPECT_EQ((std::vector<std::string>{base(), root + "/Later", root + "/Models/gone"}),
              manager.GetCurrentIndexer()->GetSearchPaths());
}

TEST_F(ModelEltTest, TheModelIsShownFromStartUntilStoppedOrReset)
{
    std::unique_ptr<VFX_ComponentElt_Model> element = Make("torch");
    MDL::Model* shown = element->GetModel();
    ASSERT_NE(nullptr, shown);
    // Moved and hidden first, so that Start is seen to both show the model and put it back at the
    // component's origin.
    shown->SetMatrix(SPM::Mtx4(SPM::Mtx3::GetIdentity(), SPM::V3d(5.0f, 0.0f, 0.0f)));
    shown->Visible = false;
    EXPECT_TRUE(element->Start());
    EXPECT_TRUE(shown->Visible);
    EXPECT_EQ(SPM::V3d(0.0f, 0.0f, 0.0f), shown->GetMatrix().pos) << "placed at the component";
    element->Stop(true);
    EXPECT_FALSE(shown->Visible);
    element->Start();
    // Reset hides the model even straight after a new Start.
    element->Reset();
    EXPECT_FALSE(shown->Visible);

    // Without a model the timing still runs.
    std::unique_ptr<VFX_ComponentElt_Model> empty = Make("nobody");
    EXPECT_TRUE(empty->Start());
    // Update and Render run without a model and must not fail.
    empty->Update(16);
    empty->Render(1.0f);
    empty->Tick(200);
    EXPECT_EQ(VFX_ComponentElt::kRunning, empty->state);
    // After 200 ms it is still running; 500 more carry the total past the 100 ms delay plus the
    // 500 ms life span.
    empty->Tick(500);
    EXPECT_NE(VFX_ComponentElt::kRunning, empty->state) << "its life span has passed";
}
} // namespace
