/*
 * Checks ModelFile::Read on .mdm files built by ModelFileWriter. Bodies come out in body-index
 * order, each animation pairs a file with a name, and an index outside its list gives an empty
 * string. Versions above 1.1 are refused without a report, structural faults give one report
 * naming the file, and names leading outside the models folder are blanked with a warning each.
 */
#include "model/ModelFile.h"

#include "ModelFilesFixture.h"
#include "support/LogCapture.h"
#include "support/ModelFileWriter.h"

namespace
{
using namespace ZephTest;

MdmContent TwoBodiesTwoAnimations()
{
    MdmContent content;
    content.lists[0] = {"body.mdb", "sub\\head.mdb"};
    content.lists[1] = {"stand.anm", "walk.anm"};
    content.lists[2] = {"unused"};
    content.lists[3] = {"Stand", "Walk"};
    // Body indices run backwards, so Bodies lists the head before the body; list 2 is never
    // referenced.
    content.bodyIndices = {1, 0};
    content.animationFileIndices = {0, 1};
    content.animationNameIndices = {0, 1};
    return content;
}

bool Read(MDL::ModelFile& model, const MdmContent& content)
{
    WriteBytes("hero.mdm", ModelFileWriter::Mdm(content));
    // The file is written to the working directory and read by that relative name, which the
    // reports then quote.
    return model.Read("hero.mdm");
}
} // namespace

TEST_F(ModelFiles, ModelFileListsBodiesAndAnimations)
{
    MdmContent content = TwoBodiesTwoAnimations();
    // The third animation's file index 7 and name index -1 both fall outside their lists.
    content.animationFileIndices.push_back(7); // a file index outside its list
    content.animationNameIndices.push_back(-1);
    MDL::ModelFile model;
    ASSERT_TRUE(Read(model, content));
    EXPECT_EQ((std::vector<std::string>{"sub\\head.mdb", "body.mdb"}), model.Bodies);
    ASSERT_EQ(3u, model.Animations.size());
    EXPECT_EQ("walk.anm", model.Animations[1].File);
    EXPECT_EQ("Walk", model.Animations[1].Name);
    EXPECT_EQ("", model.Animations[2].File) << "an index outside the list names nothing";
    EXPECT_EQ("", model.Animations[2].Name);
}

TEST_F(ModelFiles, ModelFileVersionsAndFailures)
{
    const auto versioned = [](uint16_t major, uint16_t minor) {
        MdmContent content = TwoBodiesTwoAnimations();
        content.major = major;
        content.minor = minor;
        return ModelFileWriter::Mdm(content);
    };
    MdmContent noBody = TwoBodiesTwoAnimations();
    noBody.bodyIndices.clear();
    MdmContent fourLists = TwoBodiesTwoAnimations();
    fourLists.listCount = 4;
    const std::string whole = ModelFileWriter::Mdm(TwoBodiesTwoAnimations());
    const std::string version = ModelFileWriter::Version(1, 1);
    // A header chunk whose first count is a million, followed by only 128 zero bytes.
    std::string hugeCount = version;
    std::string header;
    AnimFileWriter::Put(header, int32_t(1000000));
    AnimFileWriter::Put(header, int32_t(0));
    hugeCount += AnimFileWriter::Chunk("HEAD", header + std::string(128, '\0'));

    // Versions 0.9 and 1.1 read; 1.2, 2.0, a file whose first four bytes are replaced by "VERS",
    // and an empty file all fail with no report.
    const struct
    {
        std::string bytes;
        bool read;
        const char* report;
        const char* why;
    } cases[] = {
        {versioned(0, 9), true, nullptr, "major below 1"},
        {versioned(1, 1), true, nullptr, "1.1"},
        {versioned(1, 2), false, nullptr, "1.2 is too new"},
        {versioned(2, 0), false, nullptr, "2.0 is too new"},
        {"VERS" + whole.substr(4), false, nullptr, "no version chunk first"},
        {"", false, nullptr, "empty"},
        {version, false, "Model hero.mdm - chunk not found", "nothing after the version"},
        {ModelFileWriter::Mdm(noBody), false, "Model hero.mdm - Empty model (no part)", "no body"},
        {ModelFileWriter::Mdm(fourLists), false, "name lists missing", "four lists"},
        {hugeCount, false, "header does not hold its counts", "counts beyond the header"},
    };
    for (const auto& c : cases)
    {
        WriteBytes("hero.mdm", c.bytes);
        ZephTest::LogCapture log(SYS::Error | SYS::Warning);
        MDL::ModelFile model;
        EXPECT_EQ(c.read, model.Read("hero.mdm")) << c.why;
        if (!c.report)
            EXPECT_TRUE(log.lines.empty()) << c.why;
        else
        {
            ASSERT_EQ(1u, log.lines.size()) << c.why;
            EXPECT_NE(std::string::npos, log.lines[0].find(c.report)) << c.why << ": " << log.lines[0];
        }
    }
    // A file that cannot be opened fails Read but logs no error.
    ZephTest::LogCapture log(SYS::Error);
    MDL::ModelFile model;
    EXPECT_FALSE(model.Read("missing.mdm"));
    EXPECT_TRUE(log.lines.empty()) << "a missing file is no error of its own";
}

TEST_F(ModelFiles, ModelFileNamesStayInTheModelsFolder)
{
    MdmContent content = TwoBodiesTwoAnimations();
    // Names starting with ".." or "/" are blanked, while "ok/../walk.anm" stays inside the folder
    // and is kept, which gives three warnings.
    content.lists[0] = {"../other/body.mdb", "/etc/body.mdb"};
    content.lists[1] = {"../walk.anm", "ok/../walk.anm"};
    ZephTest::LogCapture log(SYS::Warning);
    MDL::ModelFile model;
    ASSERT_TRUE(Read(model, content));
    EXPECT_EQ((std::vector<std::string>{"", ""}), model.Bodies);
    EXPECT_EQ("", model.Animations[0].File);
    EXPECT_EQ("ok/../walk.anm", model.Animations[1].File);
    EXPECT_EQ(3u, log.lines.size());
}
