/*
 * Tests of the definition handler, which loads effect files by name into a shared table and counts
 * their uses; the tests inspect that table through GetTable().GetEntries(). They cover
 * case-insensitive sharing, releasing down to zero, missing files and bad names, folder
 * registration, and releasing a definition while an element still plays it. The EffectFiles
 * fixture supplies WriteEffect, handler(), Logged, root and the captured log.
 */
#include "EffectTestSupport.h"

namespace
{
using EffectTest::EffectFiles;

using EffectDefinitionHandlerTest = EffectFiles;

// One flow that emits one particle with a life of 100, the smallest file these tests load
// successfully.
const char* const kOneFlow = "[Effect]\nnumFlows = 1\n[Flow0]\nparticleEmit = 1\nparticleLife = 100\n";

TEST_F(EffectDefinitionHandlerTest, NamesOfAnyCaseShareOneDefinitionUntilTheirLastUse)
{
    WriteEffect("fire", kOneFlow);
    VFX_EffectDefinition* first = handler().GetDefinition("fire");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(handler().GetDefinition("FIRE"), first);
    ASSERT_EQ(handler().GetTable().GetEntries().size(), 1u);
    // "fire" and "FIRE" produce a single entry, and its useCount counts both lookups.
    EXPECT_EQ(handler().GetTable().GetEntries().begin()->second.useCount, 2);

    handler().Release(first);
    EXPECT_EQ(handler().GetTable().GetEntries().begin()->second.useCount, 1);
    handler().Release(first);
    // The second release takes the count to zero, which removes the entry itself.
    EXPECT_TRUE(handler().GetTable().GetEntries().empty());

    // The name with the extension reaches the same file, yet the table gets an entry again, as the
    // size check below shows.
    EXPECT_NE(handler().GetDefinition("fire.vfa"), nullptr) << "another key for the same file";
    VFX_EffectDefinition stranger;
    // A definition that is not in the table is logged and leaves the table unchanged.
    handler().Release(&stranger);
    EXPECT_TRUE(Logged("Resource no found"));
    EXPECT_EQ(handler().GetTable().GetEntries().size(), 1u);
}

TEST_F(EffectDefinitionHandlerTest, MissingFilesAreReportedAtEveryCallAndLeaveNoEntry)
{
    // Each pass must add exactly one more report, so a failed lookup is not remembered and never
    // creates an entry.
    for (int call = 1; call <= 2; ++call)
    {
        EXPECT_EQ(handler().GetDefinition("Nothing"), nullptr);
        EXPECT_EQ(std::count_if(log->lines.begin(), log->lines.end(),
                                [](const std::string& line)
                                { return line.find("Could not find effect file") != std::string::npos; }),
                  call);
    }
    EXPECT_TRUE(handler().GetTable().GetEntries().empty());
    EXPECT_EQ(handler().GetDefinitionByName(nullptr), nullptr);
    EXPECT_EQ(handler().GetDefinition(""), nullptr);
    EXPECT_EQ(handler().GetDefinition(std::string(260, 'x')), nullptr);
    EXPECT_TRUE(Logged("too long"));
}

TEST_F(EffectDefinitionHandlerTest, OnlyExistingFoldersAreAdded)
{
    const std::string file = Write("file.txt", "x");
    const size_t before = handler().GetEffectDirectories().size();
    handler().AddEffectsDirectory(file);
    handler().AddEffectsDirectory(root + "/missing");
    handler().AddEffectsDirectory("");
    EXPECT_EQ(handler().GetEffectDirectories().size(), before);
    handler().AddMapsDirectory(root);
    handler().AddMapsDirectory(root);
    // AddMapsDirectory does not check for duplicates, so the same folder counts twice.
    EXPECT_EQ(handler().GetMapDirectories().size(), 2u) << "a folder already listed is appended again";
    handler().AddModelsDirectory(root + "/Src");
    // The count of 1 relies on root/Src existing when this runs.
    EXPECT_EQ(handler().GetModelDirectories().size(), 1u);
}

TEST_F(EffectDefinitionHandlerTest, ADefinitionDroppedWhileAnElementPlaysItGoesWithThatElement)
{
    WriteEffect("spark", kOneFlow);
    VFX_EffectDefinition* definition = handler().GetDefinition("spark");
    ASSERT_NE(definition, nullptr);
    // An element not played through the definition's slots keeps using it.
    VFX_EffectElt* element = VFX_EffectHandler::Get().AcquireElement();
    ASSERT_TRUE(element->Init(definition, nullptr, 0, nullptr, 0, nullptr));
    element->Start(nullptr);
    // Playing through the definition also fills one of its own slots, unlike the hand-acquired
    // element above.
    ASSERT_NE(definition->Play(nullptr), nullptr);

    handler().Release(definition);
    EXPECT_TRUE(handler().GetTable().GetEntries().empty());
    EXPECT_EQ(definition->GetComponents().size(), 1u) << "still whole while the element plays it";
    // The one element left playing is the one started by hand.
    EXPECT_EQ(VFX_EffectHandler::Get().GetPlaying().size(), 1u) << "its slot's element was stopped and released";

    // Releasing that element clears its definition pointer, which was the last use of the
    // definition.
    VFX_EffectHandler::Get().ReleaseElement(element);
    EXPECT_EQ(element->GetDefinition(), nullptr);
}
} // namespace
