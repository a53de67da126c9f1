/*
 * Round-trips model data through DataArchive in binary and XML form and checks what loading
 * accepts. Character builds a skinned character of thirteen items that refer to each other by
 * pointer. Saving writes them in dependency order, loading through an Indexer rebuilds and relinks
 * them, and ExpectCharacter then checks every link and value. Other tests cover byte-identical
 * repeated saves, texture-animation clips, the flags written for absent parts, references to
 * missing or wrong-class items, and the exact XML of a small item. They also cover refusal of
 * damaged files and of owned objects given two owners, where each refusal logs one error.
 */
#include "model/DataArchive.h"
#include "model/ModelArchive.h"

#include "ModelFilesFixture.h"
#include "display/ShaderConstants.h"
#include "math/CLN/Sphere.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <unistd.h>

namespace
{
using namespace ZephTest;
using MDL::DataArchive;
using SYS::Symbol;

// A skinned character: skeleton, skin, two sub-geometries, a geometry with a volume, hot
// points, a posture clip on its key frames, a pivot clip, triggers and a composite of them.
struct Character
{
    Character()
    {
        skeleton = Keyed<MDL::Skeleton>("hero/Skeleton");
        // Bone 1 is "arm" under "root", linked both by name (AttachTo) and by index. BuildIndexMap
        // fills the name-to-index map that is checked after loading.
        skeleton->Bones.resize(2);
        skeleton->Bones[0].Name = Symbol("root");
        skeleton->Bones[0].ChildrenIndexes = {1};
        skeleton->Bones[0].ObjectToBoneMatrix = SPM::Mtx4::GetIdentity();
        skeleton->Bones[1].Name = Symbol("arm");
        skeleton->Bones[1].AttachTo = Symbol("root");
        skeleton->Bones[1].ParentIndex = 0;
        skeleton->Bones[1].Matrix.pos = {1, 2, 3};
        skeleton->BuildIndexMap();

        skin = Keyed<MDL::Skin>("hero/body/Skin");
        skin->VertexBoneInfluence.resize(2);
        skin->VertexBoneInfluence[0].BoneWeight[0] = 1.0f;
        skin->VertexBoneInfluence[1].BoneWeight[0] = 0.25f;
        skin->VertexBoneInfluence[1].BoneWeight[1] = 0.75f;
        // 255 is the largest value a byte index can hold.
        skin->VertexBoneInfluence[1].BoneIndex[1] = 255;

        body = Keyed<MDL::SGGeometry>("hero/body/SGGeometry");
        body->Skin = skin;
        cape = Keyed<MDL::SGGeometry>("hero/cape/SGGeometry");

        geometry = Keyed<MDL::Geometry>("hero/Geometry");
        geometry->Skeleton = skeleton;
        geometry->SubGeometries = {{Symbol("body"), body}, {Symbol("cape"), cape}};
        // A polymorphic pointer that loading must restore as a Sphere with radius 2.
        geometry->BV = new CLN::Sphere(SPM::V3d{0, 1, 0}, 2.0f);

        hotPoints = Keyed<MDL::HotPoints>("hero/HotPoints");
        hotPoints->hotPoints.resize(1);
        hotPoints->hotPoints[0].Name = Symbol("hand");
        hotPoints->hotPoints[0].AttachTo = Symbol("arm");

        keys = Keyed<MDL::PostureClipDef>("hero/Walk/Keys");
        keys->Tracks.resize(1);
        keys->Tracks[0].first = Symbol("arm");
        keys->Tracks[0].second.Keys.resize(2);
        keys->Tracks[0].second.Keys[1].Time = 0.5f;
        keys->Tracks[0].second.Keys[1].Value.Position = {0, 0, 1};
        // Each of these values is checked after loading.
        keys->TimeToSwitch = 200;
        keys->Duration = 0.5f;
        keys->IsLoop = true;
        keys->CanSync = true;

        // Both clips take their definition in the constructor, so they are created with new and
        // keyed afterwards. The pivot's definition is never inserted into the archive, yet
        // ExpectCharacter still requires a non-null definition after loading.
        posture = new MDL::PostureClip(keys);
        posture->Key = Symbol("hero/Walk/Posture");
        pivot = new MDL::PivotDisplacementClip(new MDL::PivotDisplacementClipDef);
        pivot->Key = Symbol("hero/Walk/Pivot");
        triggers = Keyed<MDL::TriggerClip>("hero/Walk/Triggers");
        auto* plain = new MDL::TriggerElt;
        plain->Delay = 0.125f;
        auto* effect = new MDL::TriggerVisualEffectElt;
        effect->Delay = 0.25f;
        effect->FX = Symbol("dust");
        effect->HookName = Symbol("hand");
        triggers->Triggers = {plain, effect};
        triggers->Duration = 0.25f;
        triggers->Loop = true;
        walk = Keyed<MDL::CompositeClip>("hero/Walk");
        walk->Children = {posture, pivot, triggers};
        // The composite records its posture and pivot children by index, which must follow the
        // children through a round trip.
        walk->PostureClipIndex = 0;
        walk->PivotDisplacementClipIndex = 1;

        shading = Keyed<MDL::Shading>("hero/Shading/Shading0");
        // GetConstants creates body's constants, while cape's material is only
        // default-constructed, so cape has no constants and no shader. Both states are checked
        // after loading.
        shading->Materials[Symbol("body")].GetConstants();
        shading->Materials[Symbol("cape")];

        model = Keyed<MDL::ModelDef>("hero");
        model->Shading = {{Symbol("Shading0"), shading}};
        model->DefaultShading = Symbol("Shading0");
        model->Geometry = {{Symbol("main"), geometry}};
        model->Animation = {{Symbol("Walk"), walk}};
        model->HotPoints = hotPoints;
        model->DefaultGeometry = Symbol("main");
        model->DefaultClip = Symbol("Walk");

        // Inserts all thirteen items; item counts are compared against this after loading.
        for (MDL::ArchiveItem* item : std::initializer_list<MDL::ArchiveItem*>{
                 model, geometry, skeleton, skin, body, cape, hotPoints, keys, posture, pivot, triggers, walk, shading})
            archive.Insert(item);
    }

    MDL::Skeleton* skeleton;
    MDL::Skin* skin;
    MDL::SGGeometry* body;
    MDL::SGGeometry* cape;
    MDL::Geometry* geometry;
    MDL::HotPoints* hotPoints;
    MDL::PostureClipDef* keys;
    MDL::PostureClip* posture;
    MDL::PivotDisplacementClip* pivot;
    MDL::TriggerClip* triggers;
    MDL::CompositeClip* walk;
    MDL::Shading* shading;
    MDL::ModelDef* model;
    DataArchive archive;
};

template <class T> T* Item(const DataArchive& archive, const char* key)
{
    // Null when the key is absent or the item found is of another class.
    return dynamic_cast<T*>(archive.Find(Symbol(key)));
}

void ExpectSameMatrix(const SPM::Mtx4& expected, const SPM::Mtx4& actual, const std::string& what)
{
    // Exact equality of rotation and position, with no tolerance.
    EXPECT_TRUE(expected.rot == actual.rot && expected.pos == actual.pos) << what;
}

void ExpectCharacter(const DataArchive& loaded, const std::string& form)
{
    SCOPED_TRACE(form);
    auto* model = Item<MDL::ModelDef>(loaded, "hero");
    ASSERT_NE(nullptr, model);
    auto* geometry = Item<MDL::Geometry>(loaded, "hero/Geometry");
    ASSERT_NE(nullptr, geometry);
    // Defaults are stored as names and must resolve to the loaded items.
    EXPECT_EQ(geometry, model->GetDefaultGeometry()) << "defaults resolve after loading";
    ASSERT_EQ(1u, model->Animation.size());
    EXPECT_EQ(model->Animation.begin()->second, model->GetDefaultClip());
    EXPECT_EQ(Item<MDL::HotPoints>(loaded, "hero/HotPoints"), model->HotPoints);
    auto* shading = Item<MDL::Shading>(loaded, "hero/Shading/Shading0");
    ASSERT_NE(nullptr, shading);
    EXPECT_EQ(shading, model->GetDefaultShading());
    ASSERT_EQ(2u, shading->Materials.size());
    EXPECT_NE(nullptr, shading->Materials.at(Symbol("body")).FindConstants()) << "constants kept";
    EXPECT_EQ(nullptr, shading->Materials.at(Symbol("cape")).FindConstants()) << "no constants, none made";
    EXPECT_EQ(nullptr, shading->Materials.at(Symbol("cape")).GetShader());

    auto* skeleton = Item<MDL::Skeleton>(loaded, "hero/Skeleton");
    ASSERT_NE(nullptr, skeleton);
    EXPECT_EQ(skeleton, geometry->Skeleton);
    ASSERT_EQ(2u, skeleton->Bones.size());
    EXPECT_EQ(Symbol("arm"), skeleton->Bones[1].Name);
    EXPECT_EQ(Symbol("root"), skeleton->Bones[1].AttachTo);
    EXPECT_EQ(0, skeleton->Bones[1].ParentIndex);
    // Bone 0's parent index is never set on the writing side, so this checks that the default
    // value survives.
    EXPECT_EQ(-1, skeleton->Bones[0].ParentIndex);
    EXPECT_EQ(std::vector<int32_t>{1}, skeleton->Bones[0].ChildrenIndexes);
    ExpectSameMatrix(SPM::Mtx4::GetIdentity(), skeleton->Bones[0].ObjectToBoneMatrix, "bind transform");
    EXPECT_EQ((SPM::V3d{1, 2, 3}), skeleton->Bones[1].Matrix.pos);
    EXPECT_EQ(1, skeleton->IndexMap.at(Symbol("arm")));

    ASSERT_EQ(2u, geometry->SubGeometries.size());
    EXPECT_EQ(Symbol("body"), geometry->SubGeometries[0].first);
    MDL::SGGeometry* body = geometry->SubGeometries[0].second;
    ASSERT_NE(nullptr, body);
    ASSERT_NE(nullptr, body->Skin);
    EXPECT_EQ(nullptr, geometry->SubGeometries[1].second->Skin);
    const auto& influence = body->Skin->VertexBoneInfluence;
    ASSERT_EQ(2u, influence.size());
    EXPECT_EQ(0.75f, influence[1].BoneWeight[1]);
    EXPECT_EQ(255, influence[1].BoneIndex[1]);
    auto* sphere = dynamic_cast<CLN::Sphere*>(geometry->BV);
    ASSERT_NE(nullptr, sphere);
    EXPECT_EQ(2.0f, sphere->Radius);

    auto* walk = dynamic_cast<MDL::CompositeClip*>(model->Animation.at(Symbol("Walk")));
    ASSERT_NE(nullptr, walk);
    ASSERT_EQ(3u, walk->Children.size());
    EXPECT_EQ(0, walk->PostureClipIndex);
    EXPECT_EQ(1, walk->PivotDisplacementClipIndex);
    auto* posture = dynamic_cast<MDL::PostureClip*>(walk->Children[0]);
    ASSERT_NE(nullptr, posture);
    ASSERT_NE(nullptr, posture->Definition);
    const MDL::PostureClipDef& keys = *posture->Definition;
    ASSERT_EQ(1u, keys.Tracks.size());
    EXPECT_EQ(Symbol("arm"), keys.Tracks[0].first);
    ASSERT_EQ(2u, keys.Tracks[0].second.Keys.size());
    EXPECT_EQ(0.5f, keys.Tracks[0].second.Keys[1].Time);
    EXPECT_EQ((SPM::V3d{0, 0, 1}), keys.Tracks[0].second.Keys[1].Value.Position);
    EXPECT_EQ(200u, keys.TimeToSwitch);
    EXPECT_TRUE(keys.IsLoop && keys.CanSync);
    auto* pivot = dynamic_cast<MDL::PivotDisplacementClip*>(walk->Children[1]);
    ASSERT_NE(nullptr, pivot);
    ASSERT_NE(nullptr, pivot->Definition) << "a loaded pivot clip has an (empty) track to play";
    EXPECT_EQ(0.0f, pivot->GetDuration());
    auto* triggers = dynamic_cast<MDL::TriggerClip*>(walk->Children[2]);
    ASSERT_NE(nullptr, triggers);
    ASSERT_EQ(2u, triggers->Triggers.size());
    EXPECT_EQ(0.125f, triggers->Triggers[0]->Delay);
    auto* effect = dynamic_cast<MDL::TriggerVisualEffectElt*>(triggers->Triggers[1]);
    ASSERT_NE(nullptr, effect);
    EXPECT_EQ(Symbol("dust"), effect->FX);
    EXPECT_EQ(Symbol("hand"), effect->HookName);
    EXPECT_TRUE(triggers->Loop);

    auto* hotPoints = Item<MDL::HotPoints>(loaded, "hero/HotPoints");
    ASSERT_EQ(1u, hotPoints->hotPoints.size());
    EXPECT_EQ(Symbol("arm"), hotPoints->hotPoints[0].AttachTo);
}

// Loops over this table save binary first and then XML, so the last file a loop writes is XML.
const struct
{
    DataArchive::Form form;
    const char* name;
} kForms[] = {{DataArchive::Form::Binary, "binary"}, {DataArchive::Form::Xml, "XML"}};
} // namespace

TEST_F(ModelFiles, EveryItemClassRoundTripsInBothForms)
{
    for (const auto& form : kForms)
    {
        Character character;
        ASSERT_TRUE(character.archive.Save("hero.bin", form.form)) << form.name;
        // The XML form must start with "<?xml", and the binary form must not.
        EXPECT_EQ(form.form == DataArchive::Form::Xml, ReadBytes("hero.bin").rfind("<?xml", 0) == 0) << form.name;
        MDL::Indexer indexer;
        DataArchive loaded;
        ASSERT_TRUE(loaded.Load("hero.bin", indexer)) << form.name;
        // Loading must not add or lose items.
        EXPECT_EQ(character.archive.Size(), loaded.Size()) << form.name;
        ExpectCharacter(loaded, form.name);
        // The loaded items are the same objects the indexer holds.
        EXPECT_EQ(loaded.Find(Symbol("hero")), indexer.Get(Symbol("hero"))) << "read items are the indexer's";
    }
}

TEST_F(ModelFiles, SavingPutsEveryItemAfterWhatItRefersToAndRepeatsItsBytes)
{
    Character character;
    // SortForSaving returns every item exactly once. The checks below cover each kind of
    // reference: skin before body, skeleton and body before geometry, keys before posture, walk
    // before model, and the model last.
    const std::vector<MDL::ArchiveItem*> order = character.archive.SortForSaving();
    ASSERT_EQ(character.archive.Size(), order.size());
    const auto position = [&order](const MDL::ArchiveItem* item) {
        return std::find(order.begin(), order.end(), item) - order.begin();
    };
    EXPECT_LT(position(character.skin), position(character.body));
    EXPECT_LT(position(character.skeleton), position(character.geometry));
    EXPECT_LT(position(character.body), position(character.geometry));
    EXPECT_LT(position(character.keys), position(character.posture));
    EXPECT_LT(position(character.walk), position(character.model));
    EXPECT_EQ(character.model, order.back());

    for (const auto& form : kForms)
    {
        ASSERT_TRUE(character.archive.Save("first", form.form));
        ASSERT_TRUE(character.archive.Save("second", form.form));
        // Saving one archive twice must give identical bytes in both forms.
        EXPECT_EQ(ReadBytes("first"), ReadBytes("second")) << form.name;
    }
}

// A texture animation: the composite of an animation's texture shifts, one per sub-geometry.
TEST_F(ModelFiles, TextureAnimationsRoundTripInBothForms)
{
    auto* water = Keyed<MDL::UVShiftClip>("sea/Animation/Flow/Textures0");
    water->AssociatedMesh = Symbol("SG0");
    // AddKey's last argument is the key time, so the second key is (0.5, -0.25) at time 2.0, as
    // read back below.
    water->AddKey(0.0f, 0.0f, 0.0f);
    water->AddKey(0.5f, -0.25f, 2.0f);
    // Only water gets interpolation type 1; foam keeps 0.
    water->Track.InterpolationType = 1;
    water->Loop = true;
    auto* foam = Keyed<MDL::UVShiftClip>("sea/Animation/Flow/Textures1");
    foam->AssociatedMesh = Symbol("SG1");
    foam->AddKey(0.125f, 0.0f, 1.0f);
    auto* flow = Keyed<MDL::CompositeClip>("sea/Animation/Flow");
    flow->Children = {water, foam};
    DataArchive archive;
    for (MDL::ArchiveItem* item : std::initializer_list<MDL::ArchiveItem*>{water, foam, flow})
        archive.Insert(item);

    for (const auto& form : kForms)
    {
        SCOPED_TRACE(form.name);
        ASSERT_TRUE(archive.Save("sea.bin", form.form));
        MDL::Indexer indexer;
        DataArchive loaded;
        ASSERT_TRUE(loaded.Load("sea.bin", indexer));
        auto* readFlow = Item<MDL::CompositeClip>(loaded, "sea/Animation/Flow");
        ASSERT_NE(nullptr, readFlow);
        ASSERT_EQ(2u, readFlow->Children.size());
        auto* readWater = dynamic_cast<MDL::UVShiftClip*>(readFlow->Children[0]);
        auto* readFoam = dynamic_cast<MDL::UVShiftClip*>(readFlow->Children[1]);
        ASSERT_TRUE(readWater && readFoam);
        EXPECT_EQ(Symbol("SG0"), readWater->AssociatedMesh);
        EXPECT_EQ(Symbol("SG1"), readFoam->AssociatedMesh);
        EXPECT_TRUE(readWater->IsLoop());
        EXPECT_FALSE(readFoam->IsLoop());
        EXPECT_EQ(1, readWater->Track.InterpolationType);
        EXPECT_EQ(0, readFoam->Track.InterpolationType) << "a step track stays one";
        ASSERT_EQ(2u, readWater->Track.Keys.size());
        // A clip's duration is its last key's time.
        EXPECT_EQ(2.0f, readWater->GetDuration());
        EXPECT_EQ(2.0f, readWater->Track.Keys[1].Time);
        EXPECT_EQ(0.5f, readWater->Track.Keys[1].Value.x);
        EXPECT_EQ(-0.25f, readWater->Track.Keys[1].Value.y);
        // Compared with the writer's own value, however it was computed.
        EXPECT_EQ(water->Track.Keys[0].InvDeltaTime, readWater->Track.Keys[0].InvDeltaTime);
        ASSERT_EQ(1u, readFoam->Track.Keys.size());
        EXPECT_EQ(0.125f, readFoam->Track.Keys[0].Value.x);
    }
    // The last save in the loop above was XML, so this reads XML text.
    const std::string xml = ReadBytes("sea.bin");
    for (const char* text : {"class_name=\"UVShiftClip\"", "<Parent class_id=", "<AssociatedMesh", "<Symbol>SG1</Symbol>",
                             "<Track class_id=", "<IsLoop>1</IsLoop>"})
        EXPECT_NE(std::string::npos, xml.find(text)) << text;
}

TEST_F(ModelFiles, AbsentPartsWriteOnlyTheirFlagOrCount)
{
    DataArchive archive;
    archive.Insert(Keyed<MDL::ModelDef>("empty"));
    auto* rigid = Keyed<MDL::Geometry>("rigid");
    rigid->SubGeometries = {{Symbol("plain"), Keyed<MDL::SGGeometry>("plain")}};
    archive.Insert(rigid);
    archive.Insert(rigid->SubGeometries[0].second);
    ASSERT_TRUE(archive.Save("parts.xml", DataArchive::Form::Xml));
    const std::string xml = ReadBytes("parts.xml");

    // An absent skeleton, skin or hot-point set writes only a zero flag with no element, an empty
    // geometry map writes only a zero count, and a null BV pointer writes an empty element with
    // class id -1.
    const struct
    {
        const char* text;
        bool present;
    } cases[] = {
        {"<HasSkeleton>0</HasSkeleton>", true},  {"<Skeleton>", false},
        {"<HasSkin>0</HasSkin>", true},          {"<Skin>", false},
        {"<HasHotPoints>0</HasHotPoints>", true}, {"<HotPoints>", false},
        {"<GeometryCount>0</GeometryCount>", true}, {"<GeometryResource>", false},
        {"<BV class_id=\"-1\"></BV>", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.present, xml.find(c.text) != std::string::npos) << c.text;
}

TEST_F(ModelFiles, ReferencesToMissingItemsOrItemsOfAnotherClass)
{
    // A model naming a geometry that is not there, a composite with a missing child, and a
    // posture clip whose definition key names a skin.
    DataArchive archive;
    auto* skin = Keyed<MDL::Skin>("skin");
    auto* lost = Keyed<MDL::Geometry>("lost");
    auto* model = Keyed<MDL::ModelDef>("model");
    model->Geometry = {{Symbol("lost"), lost}};
    auto* composite = Keyed<MDL::CompositeClip>("composite");
    auto* missingChild = Keyed<MDL::TriggerClip>("missing child");
    // Its definition's key is the skin's.
    auto* posture = new MDL::PostureClip(Keyed<MDL::PostureClipDef>("skin"));
    posture->Key = Symbol("posture");
    composite->Children = {missingChild, posture};
    composite->PostureClipIndex = 1;
    composite->PivotDisplacementClipIndex = 0;
    // Only these four are inserted. lost, missingChild and the posture's definition are referenced
    // but never saved, and the definition's key matches the saved skin.
    for (MDL::ArchiveItem* item : std::initializer_list<MDL::ArchiveItem*>{skin, model, composite, posture})
        archive.Insert(item);
    ASSERT_TRUE(archive.Save("refs.bin", DataArchive::Form::Binary));

    MDL::Indexer indexer;
    DataArchive loaded;
    ASSERT_TRUE(loaded.Load("refs.bin", indexer));
    EXPECT_TRUE(Item<MDL::ModelDef>(loaded, "model")->Geometry.empty()) << "a map entry that names nothing is dropped";
    auto* readComposite = Item<MDL::CompositeClip>(loaded, "composite");
    ASSERT_EQ(1u, readComposite->Children.size()) << "a child that names nothing is dropped";
    EXPECT_EQ(Item<MDL::PostureClip>(loaded, "posture"), readComposite->Children[0]);
    EXPECT_EQ(0, readComposite->PostureClipIndex) << "the index follows its child";
    EXPECT_EQ(-1, readComposite->PivotDisplacementClipIndex) << "an index of a dropped child names none";
    EXPECT_EQ(nullptr, Item<MDL::PostureClip>(loaded, "posture")->Definition) << "a key of another class is absent";
    composite->Children.clear();
    model->Geometry.clear();
}

TEST_F(ModelFiles, SmallItemXmlText)
{
    DataArchive archive;
    auto* skin = Keyed<MDL::Skin>("s");
    skin->VertexBoneInfluence.resize(1);
    skin->VertexBoneInfluence[0].BoneWeight[0] = 0.5f;
    skin->VertexBoneInfluence[0].BoneIndex[0] = 200;
    archive.Insert(skin);
    ASSERT_TRUE(archive.Save("skin.xml", DataArchive::Form::Xml));
    // Boost's XML conventions: a pointer's class id and export key on first use, the object's
    // tracking id, collections as count, item version and items.
    const std::string expected = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="18">
<Datas class_id="0" tracking_level="0" version="0">
	<count>1</count>
	<item class_id="2" class_name="Skin" tracking_level="1" version="0" object_id="_0">
		<ArchiveItem class_id="1" tracking_level="1" version="0" object_id="_1">
			<Key class_id="3" tracking_level="0" version="0">
				<Symbol>s</Symbol>
			</Key>
		</ArchiveItem>
		<VertexBoneInfluence class_id="4" tracking_level="0" version="0">
			<count>1</count>
			<item_version>0</item_version>
			<item class_id="5" tracking_level="0" version="0">
				<BoneWeight>
					<count>4</count>
					<item>5.000000000e-01</item>
					<item>0.000000000e+00</item>
					<item>0.000000000e+00</item>
					<item>0.000000000e+00</item>
				</BoneWeight>
				<BoneIndex>
					<count>4</count>
					<item>200</item>
					<item>0</item>
					<item>0</item>
					<item>0</item>
				</BoneIndex>
			</item>
		</VertexBoneInfluence>
	</item>
</Datas>
</boost_serialization>

)";
    // Compared byte for byte, trailing blank line included, so any change to element names, class
    // ids, tracking or float formatting fails this test.
    EXPECT_EQ(expected, ReadBytes("skin.xml"));
}

TEST_F(ModelFiles, UnreadableArchivesAreReportedAndFail)
{
    Character character;
    ASSERT_TRUE(character.archive.Save("whole.bin", DataArchive::Form::Binary));
    ASSERT_TRUE(character.archive.Save("whole.xml", DataArchive::Form::Xml));
    const std::string binary = ReadBytes("whole.bin"), xml = ReadBytes("whole.xml");
    const struct
    {
        std::string bytes;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {"<?xml but nothing else", "XML by its first bytes, not well formed"},
        {"<?xml version=\"1.0\"?><other/>", "XML of another root"},
        {binary.substr(0, binary.size() / 2), "binary cut in half"},
        {xml.substr(0, xml.size() / 2), "XML cut in half"},
        {std::string("\x17\0\0\0", 4) + binary.substr(4), "binary with a broken header"},
    };
    for (const auto& c : cases)
    {
        // Every damaged file must make Load return false and log exactly one error line.
        WriteBytes("bad.bin", c.bytes);
        ZephTest::LogCapture log(SYS::Error);
        MDL::Indexer indexer;
        DataArchive loaded;
        EXPECT_FALSE(loaded.Load("bad.bin", indexer)) << c.why;
        EXPECT_EQ(1u, log.lines.size()) << c.why;
    }
}

TEST_F(ModelFiles, ArchivesGivingAnOwnedObjectTwoOwnersOrBadIndicesAreRefused)
{
    // Makes a keyed trigger clip that owns one new trigger element.
    const auto shared = [](const char* key) {
        auto* clip = Keyed<MDL::TriggerClip>(key);
        clip->Triggers = {new MDL::TriggerElt};
        return clip;
    };
    auto* clip = shared("clip");
    auto* first = Keyed<MDL::ModelDef>("first");
    auto* second = Keyed<MDL::ModelDef>("second");
    first->Animation = {{Symbol("a"), clip}};
    // The same clip is owned by the animation maps of both models.
    second->Animation = {{Symbol("b"), clip}};
    auto* twice = Keyed<MDL::CompositeClip>("twice");
    auto* child = shared("child");
    twice->Children = {child, child};
    auto* triggers = shared("triggers");
    auto* copy = Keyed<MDL::TriggerClip>("copy");
    // copy holds the very same element pointers as triggers.
    copy->Triggers = triggers->Triggers;
    auto* beyond = Keyed<MDL::CompositeClip>("beyond");
    // Index 3 refers to a child that does not exist, since the composite has no children.
    beyond->PostureClipIndex = 3;
    const struct
    {
        std::initializer_list<MDL::ArchiveItem*> items;
        const char* why;
    } cases[] = {
        {{clip, first, second}, "one clip in two models"},
        {{child, twice}, "one child twice in a composite"},
        {{triggers, copy}, "one trigger element in two trigger clips"},
        {{beyond}, "a posture index beyond the children"},
    };
    for (const auto& c : cases)
    {
        DataArchive archive;
        for (MDL::ArchiveItem* item : c.items)
            archive.Insert(item);
        // Saving succeeds in every case; only loading refuses.
        ASSERT_TRUE(archive.Save("shared.bin", DataArchive::Form::Binary)) << c.why;
        ZephTest::LogCapture log(SYS::Error);
        MDL::Indexer indexer;
        DataArchive loaded;
        EXPECT_FALSE(loaded.Load("shared.bin", indexer)) << c.why;
        EXPECT_EQ(1u, log.lines.size()) << c.why;
    }
    // The owners written above share what they own: only the writer's copies are let go.
    for (MDL::ModelDef* model : {first, second})
        model->Animation.clear();
    twice->Children.clear();
    copy->Triggers.clear();
}
