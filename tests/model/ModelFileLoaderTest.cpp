#include "model/ModelFileLoader.h"

#include "ModelFilesFixture.h"
#include "model/Indexer.h"
#include "model/ModelDef.h"
#include "support/LogCapture.h"
#include "support/ModelFileWriter.h"

#include <sys/stat.h>

namespace
{
using namespace ZephTest;
using SYS::Symbol;

// A model file listing no body: reading it reports its own path, which tells which file was read.
std::string EmptyModel()
{
    MdmContent content;
    return ModelFileWriter::Mdm(content);
}

class ModelFileLoading : public ModelFiles
{
protected:
    ModelFileLoading()
    {
        for (const char* folder : {"First", "First/bin", "Second", "Second/bin"})
            ::mkdir(folder, 0755);
        EXPECT_TRUE(indexer.AddSearchPath("First"));
        EXPECT_TRUE(indexer.AddSearchPath("Second"));
    }

    // The reports of loading the name.
    std::vector<std::string> Load(const std::string& name)
    {
        ZephTest::LogCapture log(SYS::Error | SYS::Warning);
        EXPECT_EQ(nullptr, MDL::LoadModelDef(name, indexer)) << name;
        return log.lines;
    }

    MDL::Indexer indexer;
};
} // namespace

TEST(ModelFileLoader, ArchiveKeyIsTheNameWithItsModelExtension)
{
    const struct
    {
        const char* name;
        const char* key;
    } cases[] = {
        {"hero", "hero.mdm"},
        {"hero.mdm", "hero.mdm"},
        {"hero.MDM", "hero.MDM.mdm"},
        {"hero.mdm.bak", "hero.mdm.bak.mdm"},
        {"units.mdm/hero", "units.mdm/hero.mdm"},
        {"units\\hero.mdm", "units\\hero.mdm"},
        {"", ".mdm"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Symbol(c.key), MDL::GetArchiveKey(c.name)) << c.name;
}

TEST_F(ModelFileLoading, ModelFilesAreSoughtAsNamedThenInEverySearchPathsBinFolder)
{
    WriteBytes("hero.mdm", EmptyModel());
    WriteBytes("First/bin/hero.mdm", EmptyModel());
    WriteBytes("Second/bin/hero.mdm", EmptyModel());
    WriteBytes("Second/bin/orc.mdm", EmptyModel());
    const struct
    {
        const char* name;
        const char* read; // the file whose report comes, null for none
    } cases[] = {
        {"hero", "hero.mdm"},
        {"hero.mdm", "hero.mdm"},
        {"HERO", "hero.mdm"},
        {"orc", "Second/bin/orc.mdm"},
        {"nobody", nullptr},
    };
    for (const auto& c : cases)
    {
        const std::vector<std::string> reports = Load(c.name);
        if (!c.read)
        {
            EXPECT_TRUE(reports.empty()) << c.name << ": found nowhere is no error";
            continue;
        }
        ASSERT_EQ(1u, reports.size()) << c.name;
        EXPECT_NE(std::string::npos, reports[0].find(std::string("Model ") + c.read + " - Empty model (no part)"))
            << c.name << ": " << reports[0];
    }
    std::remove("hero.mdm");
    const std::vector<std::string> reports = Load("hero");
    ASSERT_EQ(1u, reports.size());
    EXPECT_NE(std::string::npos, reports[0].find("Model First/bin/hero.mdm")) << "the first search path first";
}

TEST_F(ModelFileLoading, RequestedNamesStayInTheDataAndHomeFolders)
{
    const std::vector<std::string> reports = Load("/etc/passwd");
    ASSERT_EQ(1u, reports.size()) << "refused as named; not in any \"bin\" folder either";
    EXPECT_NE(std::string::npos, reports[0].find("leaves the data and home folders"));
}
