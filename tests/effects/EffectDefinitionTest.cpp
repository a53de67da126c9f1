/*
 * Tests of VFX_EffectDefinition reading and writing. They cover how names resolve under the effect
 * folders, version-0 scaling, per-key rules and defaults for flows, trail capacity, how component
 * failures are reported, a write-then-read round trip, and how model file names split.
 * Component<T> picks a component by index and casts it to its concrete definition type, so the
 * tests also fix the order in which components are stored.
 */
#include "EffectTestSupport.h"
#include "core/SYS/Option.h"
#include "effects/ComponentDefinitions.h"

#include <cmath>

namespace
{
using EffectTest::EffectFiles;

class EffectDefinitionTest : public EffectFiles
{
protected:
    // Uses at() and a reference dynamic_cast, so a wrong index throws std::out_of_range and a
    // wrong type throws std::bad_cast. Either way the test fails loudly instead of reading
    // garbage.
    template <class Definition> const Definition& Component(const VFX_EffectDefinition& definition, size_t index = 0)
    {
        return dynamic_cast<const Definition&>(*definition.GetComponents().at(index));
    }
};

// A flow section with no keys is enough for a load to succeed.
const char* const kOneEmptyFlow = "[Effect]\nnumFlows = 1\n[Flow0]\n";

TEST_F(EffectDefinitionTest, NamesAreLookedForUnderSrcOrAsPlacedInEachEffectFolder)
{
    Write("Src/Smoke.vfa", kOneEmptyFlow);
    Write("Bin/Fire.vfa", kOneEmptyFlow);
    // Files under Src, under Bin, and under a lower-case src folder nested in fx with an
    // upper-case extension.
    Write("fx/src/x.VFA", kOneEmptyFlow);
    const struct
    {
        const char* name;
        bool found;
        const char* what;
    } rows[] = {
        {"Smoke", true, "a bare name is Src/Smoke.vfa"},
        {"Smoke.VFA", true, "the extension in any case is kept"},
        {"Bin/Fire", true, "a name with Bin/ is taken as placed"},
        {"fx/src/x.VFA", true, "src/ anywhere places it too"},
        {"Fire", false, "Src/Fire.vfa does not exist"},
        {"/etc/passwd", false, "absolute names are refused"},
        {"C:/Smoke", false, "drive names are refused"},
        {"../Src/Smoke", false, "climbing out of the folder is refused"},
        {"Src/../../Smoke", false, "climbing out later is refused too"},
    };
    // Each row uses a fresh definition and a cleared log, so Logged sees only that row's messages.
    for (const auto& row : rows)
    {
        VFX_EffectDefinition definition;
        log->lines.clear();
        EXPECT_EQ(definition.Load(row.name), row.found) << row.what;
        EXPECT_EQ(Logged("Could not find effect file"), !row.found) << row.what;
        // A successful load gives 256 play slots, and a failed one leaves none.
        EXPECT_EQ(definition.GetSlotCount(), row.found ? 256u : 0u) << row.what;
    }
    VFX_EffectDefinition empty;
    EXPECT_FALSE(empty.Load(""));
    // An empty name and a 300-character name are both refused; only the long one is reported as
    // too long.
    EXPECT_FALSE(empty.Load(std::string(300, 'a')));
    EXPECT_TRUE(Logged("too long"));
}

TEST_F(EffectDefinitionTest, VersionZeroFilesAreScaledBySixthsExceptModelSizes)
{
    // Flow velocity, force and size plus a model size, all multiples of six, so a factor of 1/6
    // gives 1, 2, -1 and 10.
    const std::string body = "[Effect]\nnumFlows = 1\nnumModels = 1\n"
                             "[Flow0]\nparticleInitVel = 6\nforce = 6 12 -6\n"
                             "[Flow0/SizeDef]\nstartSize = 60 60\n"
                             "[Model0]\nFileName = spark\n[Model0/SizeDef]\nstartSize = 60 60\n";
    const struct
    {
        const char* version;
        float factor;
        const char* what;
    } rows[] = {
        {"", 1.0f, "no Version section"},
        {"[Version]\nmajor = 0\nminor = 0\n", 1.0f / 6.0f, "version 0"},
        {"[Version]\nmajor = 16\nminor = 0\n", 1.0f / 6.0f, "only four bits of major count"},
        {"[Version]\nmajor = 1\n", 1.0f, "version 1"},
    };
    for (const auto& row : rows)
    {
        const auto definition = Load(row.version + body);
        // Models are stored before flows, so index 0 is the model and index 1 is the flow.
        ASSERT_EQ(definition->GetComponents().size(), 2u) << row.what;
        const auto& model = Component<VFX_ModelDefinition>(*definition, 0);
        const auto& flow = Component<VFX_FlowDefinition>(*definition, 1);
        EXPECT_FLOAT_EQ(flow.particleInitVel, 6.0f * row.factor) << row.what;
        EXPECT_FLOAT_EQ(flow.force.y, 12.0f * row.factor) << row.what;
        EXPECT_FLOAT_EQ(flow.size.startSize.x, 60.0f * row.factor) << row.what;
        // Compared exactly: model sizes are read without the version factor.
        EXPECT_EQ(model.size.startSize.x, 60.0f) << row.what;
        // VFX::VersionFactor is a global, and each load must leave it at 1 so later loads are not
        // scaled.
        EXPECT_EQ(VFX::VersionFactor, 1.0f) << "the factor is 1 again after " << row.what;
    }
}

TEST_F(EffectDefinitionTest, FlowKeysTakeTheirRulesAndDefaults)
{
    // numFlows = 258 keeps 258 & 0xFF = 2, so only Flow0 and Flow1 are read.
    const auto definition = Load("[Effect]\nnumFlows = 258\n"
                                 "[Flow0]\nemitGap = 0.5\nparticleInitDir = 1 0 0\nblendSrc = blend_one\n"
                                 "blendDst = BLEND_ZERO\nnumMaxParticles = 70000\n"
                                 "[Flow0/ColorDef]\nnumMidColor = 1\n[Flow0/ColorDef/MidColor0]\ncolor = 255 0 0 128\n"
                                 "time = 1.5\n"
                                 "[Flow1]\nparticleEmit = -3\nnumMaxParticles = -4\n");
    EXPECT_EQ(definition->numFlows, 2) << "counts keep their low eight bits";
    const auto& flow = Component<VFX_FlowDefinition>(*definition);
    // An emitGap of 0.5 comes back as 1.
    EXPECT_EQ(flow.emitGap, 1.0f);
    // A zero y in the initial direction is replaced by 0.00001.
    EXPECT_EQ(flow.particleInitDir, SPM::V3d(1.0f, 0.00001f, 0.0f));
    // "blend_one" matches no name because case counts, so the key's default of 2 is used.
    EXPECT_EQ(flow.blendSrc, 2) << "names are case-sensitive";
    EXPECT_EQ(flow.blendDst, 0);
    EXPECT_EQ(flow.numMaxParticles, 65535);
    EXPECT_TRUE(Logged("numMaxParticles = 70000 is taken as 65535")) << Lines();
    EXPECT_EQ(flow.color.middle[0].color, 0x80FF0000u) << "red, green, blue, alpha packed as ARGB";
    // The middle time 1.5 comes back as 0.5.
    EXPECT_EQ(flow.color.middle[0].time, 0.5f);
    EXPECT_EQ(flow.size.startSize, SPM::V2d(0.0f, 0.0f)) << "no SizeDef: zero sizes";
    EXPECT_EQ(flow.flags, 1) << "no TextureDef counts as read";
    EXPECT_EQ(flow.depthBias, 0.0f) << "the reader's defaults replace the constructed ones";
    EXPECT_FALSE(flow.writeZBuffer);
    const auto& second = Component<VFX_FlowDefinition>(*definition, 1);
    // A negative numMaxParticles reads as 0.
    EXPECT_EQ(second.numMaxParticles, 0);
    EXPECT_EQ(second.color.startColor, 0xFFFFFFFFu) << "no ColorDef: from opaque white";
    EXPECT_EQ(second.color.endColor, 0x00FFFFFFu) << "to transparent white";
}

TEST_F(EffectDefinitionTest, TrailCapacityIsTwoParticlesPerGapOfLife)
{
    const struct
    {
        const char* keys;
        int32_t capacity;
        const char* what;
    } rows[] = {
        {"particleLife = 1000\nemitGap = 30\n", 67, "1000 / 30 * 2 = 66.7"},
        {"particleLife = 1000\nemitGap = 0\n", 1, "a gap of 0 gives 1"},
        {"particleLife = 1000\nemitGap = -5\n", 1, "a negative gap gives 1"},
        {"particleLife = 0\nemitGap = 10\n", 1, "no life gives 1"},
        {"particleLife = 100000000\nemitGap = 0.001\n", 65535, "clamped to 65535"},
    };
    for (const auto& row : rows)
    {
        const auto definition = Load(std::string("[Effect]\nnumTrails = 1\n[Trail0]\n") + row.keys);
        EXPECT_EQ(Component<VFX_TrailDefinition>(*definition).capacity, row.capacity) << row.what;
    }
}

TEST_F(EffectDefinitionTest, FailedComponentsFailTheFileWithTheirReport)
{
    const struct
    {
        const char* text;
        const char* report;
    } rows[] = {
        {"[Effect]\nnumModels = 1\n[Model0]\nFileName = \"\"\n", "Could not read model component 0"},
        {"[Effect]\nnumFlows = 2\n[Flow0]\n", "Could not read flow component 1"},
        {"[Effect]\nnumTrails = 1\n[Trail0]\n[Trail0/ColorDef]\nnumMidColor = 2\n[Trail0/ColorDef/MidColor0]\n",
         "Could not read trail component 0"},
        {"[Effect]\nnumFlowtrails = 1\n", "Could not read flowtrail component 0"},
        {"[Effect]\nnumBillboards = 1\n", "Could not read billboard component 0"},
    };
    for (const auto& row : rows)
    {
        log->lines.clear();
        // Each row overwrites the same "Broken" file and loads it into a new definition.
        WriteEffect("Broken", row.text);
        VFX_EffectDefinition definition;
        EXPECT_FALSE(definition.Load("Broken")) << row.report;
        EXPECT_TRUE(Logged(row.report)) << Lines();
    }
}

TEST_F(EffectDefinitionTest, WrittenComponentsReadBackEqual)
{
    // One component of each kind, with version 1 so nothing is scaled and the values can be
    // compared directly.
    const auto definition = Load("[Effect]\nnumFlows = 1\nnumTrails = 1\nnumFlowtrails = 1\nnumBillboards = 1\n"
                                 "numModels = 1\n[Version]\nmajor = 1\n"
                                 "[Model0]\nFileName = Effects/bin/torch\nlifeSpan = 400\nPos = 1 2 3\n"
                                 "[Flow0]\nparticleEmit = 4\nforce = 0 -0.001 0\nAngles = 10 20 30\nTestDepth = false\n"
                                 "[Flow0/SizeDef]\nstartSize = 4 5\nnumMidSize = 1\n"
                                 "[Flow0/SizeDef/MidSize0]\nsize = 8 9\ntime = 0.25\n"
                                 "[Flow0RotateDef]\nrotateType = rotate2d\nrotateStart = 10\nrotateEnd = 90\n"
                                 "[Trail0]\nparticleLife = 500\nemitGap = 20\ntrailSize = 3\nblendDst = BLEND_ZERO\n"
                                 "[FlowTrail0]\nNbrQuads = 12\nLength = 120\n"
                                 "[Billboard0]\nType = 1\nDirection = 0 5 0\nstartDelay = 200\n"
                                 "[Billboard0/ColorDef]\nstartColor = 1 2 3 4\nendColor = 5 6 7 8\n");
    const std::string path = root + "/written.vfa";
    {
        SYS_Option option;
        ASSERT_TRUE(option.Open(path, SYS::kOptionCreate));
        // The Version and Effect sections are written here; Write is expected to add only the
        // component sections.
        ASSERT_TRUE(option.SetSection("Version"));
        option.SetInt("major", 1);
        ASSERT_TRUE(option.SetSection("Effect"));
        option.SetInt("numFlows", 1);
        option.SetInt("numTrails", 1);
        option.SetInt("numFlowtrails", 1);
        option.SetInt("numBillboards", 1);
        option.SetInt("numModels", 1);
        ASSERT_TRUE(definition->Write(option));
    }
    VFX_EffectDefinition again;
    // ReadFile takes a full path rather than a name resolved under the effect folders.
    ASSERT_TRUE(again.ReadFile(path)) << Lines();
    // Components come back in the order model, flow, trail, flowtrail, billboard, which are
    // indices 0 to 4.
    ASSERT_EQ(again.GetComponents().size(), 5u);

    const auto& model = Component<VFX_ModelDefinition>(again, 0);
    EXPECT_EQ(model.FileName, "Effects/bin/torch");
    EXPECT_EQ(model.lifeSpan, 400);
    EXPECT_EQ(model.transform.pos, SPM::V3d(1.0f, 2.0f, 3.0f));
    const auto& flow = Component<VFX_FlowDefinition>(again, 1);
    const auto& original = Component<VFX_FlowDefinition>(*definition, 1);
    EXPECT_EQ(flow.particleEmit, 4);
    EXPECT_EQ(flow.force, original.force);
    // The rotation built from the Angles key is compared approximately, since converting it back
    // and forth can change its last bits.
    EXPECT_TRUE(flow.transform.rot.IsNearlyEqual(original.transform.rot));
    EXPECT_FALSE(flow.testDepth);
    EXPECT_EQ(flow.size.middle[0].size, SPM::V2d(8.0f, 9.0f));
    EXPECT_EQ(flow.size.middleCount, 1);
    // The rotation was read from the "[Flow0RotateDef]" section as written in the source text.
    EXPECT_EQ(flow.rotate.rotateType, VFX_RotateDef::kRotate2d);
    EXPECT_EQ(flow.rotate.rotateEnd, 90.0f);
    const auto& trail = Component<VFX_TrailDefinition>(again, 2);
    // Capacity is derived again on reading: 500 / 20 * 2 = 50.
    EXPECT_EQ(trail.capacity, 50);
    EXPECT_EQ(trail.trailSize, 3.0f);
    EXPECT_EQ(trail.blendDst, 0);
    const auto& flowTrail = Component<VFX_FlowTrailDefinition>(again, 3);
    EXPECT_EQ(flowTrail.NbrQuads, 12);
    EXPECT_EQ(flowTrail.Length, 120.0f);
    const auto& billboard = Component<VFX_BillboardDefinition>(again, 4);
    EXPECT_EQ(billboard.Type, 1);
    EXPECT_EQ(billboard.Direction, SPM::V3d(0.0f, 5.0f, 0.0f));
    EXPECT_EQ(billboard.startDelay, 200);
    // The fourth channel goes into the top byte, so 1 2 3 4 packs as 0x04010203.
    EXPECT_EQ(billboard.color.startColor, 0x04010203u);
    EXPECT_EQ(billboard.color.endColor, 0x08050607u);
}

TEST_F(EffectDefinitionTest, ModelFileNamesSplitAtTheFirstBinOfAnyCase)
{
    const struct
    {
        const char* fileName;
        const char* directory;
        const char* name;
    } rows[] = {
        {"Effects/bin/torch", "Effects/", "torch"},
        {"fx/BIN/spark", "fx/", "spark"},
        {"torch", "", "torch"},
        {"a/bin/b/bin/c", "a/", "b/"},
    };
    for (const auto& row : rows)
    {
        std::string directory, name;
        VFX::SplitModelFileName(row.fileName, directory, name);
        EXPECT_EQ(directory, row.directory) << row.fileName;
        EXPECT_EQ(name, row.name) << row.fileName;
    }
}
} // namespace
