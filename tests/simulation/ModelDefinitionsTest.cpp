// Model definitions read from element definitions: the tree of unions, add-ons and physics
// wrappers, the settings of single and blended models, and physics descriptions found in the
// models' folder only.
#include "core/XML/Platform.h"
#include "simulation/models/ModelDefs.inl"
#include "support/LogCapture.h"
#include "support/TemporaryDataFolder.h"
#include "support/TestTraits.h"
#include "support/XmlText.h"

#include <gtest/gtest.h>

namespace
{
using Traits = SimTest::TestTraits;
using Reader = LSD::ModelDefReader<Traits>;

// dynamic_cast gives null both for a definition of another kind and for a null definition, so a
// failed read and a wrong kind are caught by the same null check.
template <class T> T* As(LSD::AbstractModelDef<Traits>* definition)
{
    return dynamic_cast<T*>(definition);
}

// Reads a "def" element as the root. name is the model used when the def has no "model" child.
// Model files are looked up under "Models".
LSD::AbstractModelDef<Traits>* ReadRoot(const std::string& def, const std::string& name = "Crate")
{
    ZephTest::XmlText text(def);
    // EXPECT, not ASSERT, because gtest's ASSERT macros can only be used in functions that return
    // void.
    EXPECT_NE(text.Root(), nullptr) << def;
    return Reader("Models").ReadElementModel(text.Root(), name);
}

// Reads one model element, dispatched by its tag, as found inside a "model" or an "addons"
// element.
LSD::AbstractModelDef<Traits>* ReadOne(const std::string& element)
{
    ZephTest::XmlText text(element);
    EXPECT_NE(text.Root(), nullptr) << element;
    return Reader("Models").ReadModelDefinition(text.Root());
}
} // namespace

TEST(ModelDefinitionsTest, TheRootIsTheBaseUnionWrappedByAddonsThenPhysicsOrTheModelOfTheName)
{
    // A def with no "model" child gives a single model named after the def.
    auto* plain = As<LSD::ModelDef<Traits>>(ReadRoot("<def/>", "Crate"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->modelName, "Crate");

    // Nesting, from the outside in: the physicmodel inside "model" (isSpace 0, so OwnSpace false),
    // then the def's own physicmodel (isSpace 1), then the add-ons wrapper, then the base union of
    // the remaining children.
    auto* outer = As<LSD::ModelWithPhysicDef<Traits>>(ReadRoot(R"(<def>
          <model><single model="Hero"/><addons hotpoint="Crown"><single model="Hat"/></addons>
                 <physicmodel isSpace="0"/></model>
          <physicmodel isSpace="1"/></def>)"));
    ASSERT_NE(outer, nullptr) << "the model element's physics encloses the rest";
    EXPECT_FALSE(outer->physics->OwnSpace);
    auto* inner = As<LSD::ModelWithPhysicDef<Traits>>(outer->inner);
    ASSERT_NE(inner, nullptr) << "then the definition's";
    EXPECT_TRUE(inner->physics->OwnSpace);
    auto* addons = As<LSD::ModelWithAddonsDef<Traits>>(inner->inner);
    ASSERT_NE(addons, nullptr);
    auto* base = As<LSD::ModelUnionDef<Traits>>(addons->inner);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(outer->GetName(), "Base") << "wrappers bear the name of what they wrap";
    ASSERT_EQ(base->alternatives.size(), 1u) << "\"addons\" and \"physicmodel\" are no alternatives";

    // A single without a model, a blended with no meshes and an unknown tag all read as nothing,
    // but the union named Base is still made.
    auto* empty = As<LSD::ModelUnionDef<Traits>>(ReadRoot("<def><model><single/><blended/><other/></model></def>"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->alternatives.empty()) << "unreadable children give an empty union";
    EXPECT_EQ(empty->GetName(), "Base");
}

// kind is found by casts in a fixed order, so "other" marks a definition of an unexpected type. In
// the cases: a name defaults to Normal. transition must be exactly "old" ("Old" is ignored).
// multifile takes "true" but not "1". model="" is accepted while a missing model attribute is not.
// A blended whose meshes are all unreadable gives nothing. addons and physicmodel alone give
// nothing, since they only wrap a model.
TEST(ModelDefinitionsTest, ModelElementsByTagWithTheirNamesAndSettings)
{
    const struct
    {
        const char* xml;
        const char* kind;
        const char* name;
        bool oldTransition;
        bool multifile;
    } cases[] = {
        {R"(<single model="Hero"/>)", "single", "Normal", false, false},
        {R"(<single model="" name="Empty"/>)", "single", "Empty", false, false},
        {R"(<single model="Hero" transition="old" multifile="true"/>)", "single", "Normal", true, true},
        {R"(<single model="Hero" transition="Old" multifile="1"/>)", "single", "Normal", false, false},
        {R"(<none name="Ghost"/>)", "none", "Ghost", false, false},
        {R"(<alternative name="Moods"><single model="A"/><none/></alternative>)", "alternative", "Moods", false, false},
        {R"(<single/>)", "null", "", false, false},
        {R"(<blended><blendedmesh model=""/><blendedmesh/></blended>)", "null", "", false, false},
        {R"(<addons hotpoint="Crown"/>)", "null", "", false, false},
        {R"(<physicmodel/>)", "null", "", false, false},
    };
    for (const auto& c : cases)
    {
        LSD::AbstractModelDef<Traits>* definition = ReadOne(c.xml);
        const std::string kind = !definition                                  ? "null"
                                 : As<LSD::ModelDef<Traits>>(definition)      ? "single"
                                 : As<LSD::NullModelDef<Traits>>(definition)  ? "none"
                                 : As<LSD::ModelUnionDef<Traits>>(definition) ? "alternative"
                                                                              : "other";
        EXPECT_EQ(kind, c.kind) << c.xml;
        if (!definition)
            continue;
        EXPECT_EQ(definition->GetName(), c.name) << c.xml;
        if (auto* single = As<LSD::ModelDef<Traits>>(definition))
        {
            EXPECT_EQ(single->oldTransition, c.oldTransition) << c.xml;
            EXPECT_EQ(single->multifile, c.multifile) << c.xml;
        }
    }
    // An unnamed alternative still reads, and its unnamed single child gets the default name
    // Normal.
    auto* moods = As<LSD::ModelUnionDef<Traits>>(ReadOne(R"(<alternative><single model="A"/><none/></alternative>)"));
    ASSERT_EQ(moods->alternatives.size(), 2u);
    EXPECT_EQ(moods->alternatives[0]->GetName(), "Normal");
}

TEST(ModelDefinitionsTest, SingleModelsKeepTheirBlendDescriptions)
{
    auto* single = As<LSD::ModelDef<Traits>>(ReadOne(R"(<single model="Hero">
          <blendanim name="Gait" dynamic="true"><keyword>Walk</keyword><anim name="Walk" attr="Speed"/></blendanim>
          <blendanim name="NoKeywords"><anim name="Walk"/></blendanim></single>)"));
    ASSERT_NE(single, nullptr);
    // Only Gait becomes a keyword alternative. NoKeywords has no keyword element and adds none;
    // the Walk keyword finds Gait as the loop.
    ASSERT_EQ(single->animations.alternatives.size(), 1u);
    EXPECT_EQ(single->animations.Find({SYS::Symbol("Walk")}).loop->GetName(), SYS::Symbol("Gait"));
    EXPECT_FALSE(single->compiled) << "compiled at the first CreateModel";
}

TEST(ModelDefinitionsTest, AddonsAreReadPerHotPointFromTheElementThatHoldsThem)
{
    auto* wrapper = As<LSD::ModelWithAddonsDef<Traits>>(ReadOne(R"(<single model="Hero" mainModelVisible="false">
          <addons hotpoint="Crown" mainModelVisible="true">
            <single model="Hat" useParentAnimation="true" rank="3"/>
            <element name="Bag"/><element/>
            <addons hotpoint="Hand"/><physicmodel/><single/>
          </addons>
          <addons><single model="Lost"/></addons>
          <addons hotpoint="Hand"><none name="Glove"/></addons>
        </single>)"));
    ASSERT_NE(wrapper, nullptr);
    // mainModelVisible is read from the single element that holds the add-ons; the "true" on the
    // addons element has no effect.
    EXPECT_FALSE(wrapper->mainModelVisible) << "read from the element holding the add-ons, not from \"addons\"";
    EXPECT_EQ(wrapper->GetName(), "Normal");
    // Four remain: Hat, Bag, the nameless element and Glove. Inside "addons", nested addons,
    // physicmodel and a single without a model are dropped. An addons element with no hotpoint is
    // dropped with its Lost model.
    ASSERT_EQ(wrapper->addons.size(), 4u);
    auto* hat = dynamic_cast<LSD::ModelAddonDef<Traits>*>(wrapper->addons[0]);
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->hotPoint, "Crown");
    EXPECT_TRUE(hat->useParentAnimation);
    EXPECT_EQ(hat->rank, 3u);
    auto* bag = dynamic_cast<LSD::ElementAddonDef<Traits>*>(wrapper->addons[1]);
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->elementName, "Bag");
    auto* nameless = dynamic_cast<LSD::ElementAddonDef<Traits>*>(wrapper->addons[2]);
    ASSERT_NE(nameless, nullptr);
    EXPECT_EQ(nameless->elementName, "");
    auto* glove = dynamic_cast<LSD::ModelAddonDef<Traits>*>(wrapper->addons[3]);
    ASSERT_NE(glove, nullptr);
    EXPECT_EQ(glove->hotPoint, "Hand");

    // An addons element with nothing in it still makes the wrapper, and mainModelVisible defaults
    // to true.
    auto* bare = As<LSD::ModelWithAddonsDef<Traits>>(ReadOne(R"(<none><addons/></none>)"));
    ASSERT_NE(bare, nullptr) << "the wrapper is made even without any add-on";
    EXPECT_TRUE(bare->addons.empty());
    EXPECT_TRUE(bare->mainModelVisible);
}

TEST(ModelDefinitionsTest, PhysicsDescriptionsAreLookedForInTheModelsFolderOnly)
{
    // A scratch data folder and the XML layer are needed before physics files are looked up. The
    // log capture collects error lines so the refusal can be counted.
    ZephTest::TemporaryDataFolder folder;
    ASSERT_TRUE(XML::Initialize());
    ZephTest::LogCapture log(SYS::Error);
    // "Car" and "../Car" resolve inside Models (Models/bin/../Car.phy), while four ".." climb
    // above the data folder. None of the files exists. isSpace="2" still reads as an own space.
    for (const char* model : {"Car", "../Car", "../../../../outside"})
    {
        auto* wrapper = As<LSD::ModelWithPhysicDef<Traits>>(
            ReadOne(std::string(R"(<none><physicmodel isSpace="2" model=")") + model + R"("/></none>)"));
        ASSERT_NE(wrapper, nullptr) << model;
        ASSERT_NE(wrapper->physics, nullptr) << model << ": a missing file gives an empty description";
        EXPECT_TRUE(wrapper->physics->ActorDefMap.empty()) << model;
        EXPECT_TRUE(wrapper->physics->OwnSpace) << model;
    }
    const auto refusals =
        std::count_if(log.lines.begin(), log.lines.end(),
                      [](const std::string& line) {
                          return line.find("'Models/bin/../../../../outside.phy' leaves the data and home folders") !=
                                 std::string::npos;
                      });
    // Exactly one error line matches, the one for the path that leaves the folder.
    EXPECT_EQ(refusals, 1) << "only the path leaving the data folder is refused, with a report";
}
