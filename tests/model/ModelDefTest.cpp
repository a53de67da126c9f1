/*
 * Unit tests for the model definition types: ModelDef default resolution and lookup fallbacks,
 * ModelDef and HotPoints merging, Skeleton name indexing and cloning, the visit order with its
 * dependency count, deep Geometry assignment, Bone unlinking and Material constant copies.
 * HotPoint and NamedClip build small named items whose names match their map keys, so lookups can
 * be checked by name. Most tests hand raw new objects to a definition and then check which objects
 * survive, are cloned or are shared.
 */
#include "model/ModelDef.h"

#include "ModelTestSupport.h"
#include "display/ShaderConstants.h"
#include "math/CLN/AABox.h"
#include "model/Bone.h"
#include "model/Geometry.h"
#include "model/HotPoints.h"
#include "model/Shading.h"

#include <memory>

using ZephTest::ProbeClip;

namespace
{
MDL::BoneDef HotPoint(const char* name, const char* bone, float x)
{
    MDL::BoneDef hotPoint;
    hotPoint.Name = SYS::Symbol(name);
    hotPoint.AttachTo = SYS::Symbol(bone);
    // Only the x of the position is set, to tell entries apart after a merge.
    hotPoint.Matrix.pos = {x, 0, 0};
    return hotPoint;
}

ProbeClip* NamedClip(const char* name)
{
    auto* clip = new ProbeClip;
    clip->Key = SYS::Symbol(name);
    return clip;
}
} // namespace

TEST(ModelDef, ResolvesDefaultsAndFallsBackToTheFirstEntry)
{
    MDL::ModelDef definition;
    auto* body = new MDL::Geometry;
    auto* head = new MDL::Geometry;
    auto* plain = new MDL::Shading;
    definition.Geometry = {{SYS::Symbol("body"), body}, {SYS::Symbol("head"), head}};
    definition.Shading = {{SYS::Symbol("plain"), plain}};
    definition.Animation = {{SYS::Symbol("walk"), NamedClip("walk")}, {SYS::Symbol("run"), NamedClip("run")}};

    // Defaults that name absent keys resolve to null, and the shading default, never set, resolves
    // to null as well.
    definition.DefaultGeometry = SYS::Symbol("missing");
    definition.DefaultClip = SYS::Symbol("missing");
    definition.ResolveDefaults();
    EXPECT_EQ(nullptr, definition.GetDefaultGeometry());
    EXPECT_EQ(nullptr, definition.GetDefaultClip());
    EXPECT_EQ(nullptr, definition.GetDefaultShading());
    // Two geometries plus one shading: resolving and finding absent names added no entries.
    EXPECT_EQ(3u, definition.Geometry.size() + definition.Shading.size()) << "lookups never insert";
    // First in key order, which follows interning: other tests in the process may have interned "head" first.
    EXPECT_EQ(definition.Geometry.begin()->second, definition.FindGeometry(SYS::Symbol("nothing")));
    // An empty symbol falls back to the only shading there is.
    EXPECT_EQ(plain, definition.FindShading(SYS::Symbol()));
    EXPECT_EQ(definition.Animation.begin()->second, definition.FindClip(SYS::Symbol("nothing")));

    definition.DefaultGeometry = SYS::Symbol("head");
    definition.DefaultClip = SYS::Symbol("run");
    definition.ResolveDefaults();
    EXPECT_EQ(head, definition.GetDefaultGeometry());
    // Once the default resolves, an unknown name returns the default instead of the first entry,
    // while a known name still finds its own geometry.
    EXPECT_EQ(head, definition.FindGeometry(SYS::Symbol("nothing")));
    EXPECT_EQ(body, definition.FindGeometry(SYS::Symbol("body")));
    EXPECT_EQ(SYS::Symbol("run"), definition.FindClip(SYS::Symbol("nothing"))->Key);

    MDL::ModelDef empty;
    // With nothing stored, lookups return null and there is nothing to fall back to.
    EXPECT_EQ(nullptr, empty.FindClip(SYS::Symbol("walk")));
    EXPECT_EQ(nullptr, empty.FindGeometry(SYS::Symbol("body")));
}

TEST(ModelDef, MergeTakesAtMostAClonedFirstClipAndMergesHotPoints)
{
    auto* other = new MDL::ModelDef;
    other->Animation = {{SYS::Symbol("jump"), NamedClip("jump")}, {SYS::Symbol("fall"), NamedClip("fall")}};
    other->HotPoints = new MDL::HotPoints;
    other->HotPoints->hotPoints = {HotPoint("hand", "b1", 1)};

    MDL::ModelDef withClip;
    withClip.Animation[SYS::Symbol("walk")] = NamedClip("walk");
    // withClip already has a clip, so Merge takes none but still creates the hot point set and
    // copies "hand".
    withClip.Merge(*other);
    EXPECT_EQ(1u, withClip.Animation.size()) << "already has a clip";
    ASSERT_NE(nullptr, withClip.HotPoints);
    EXPECT_EQ(1u, withClip.HotPoints->hotPoints.size());

    auto* without = new MDL::ModelDef;
    // With no clips of its own, the target takes exactly one: the first of other in key order.
    without->Merge(*other);
    ASSERT_EQ(1u, without->Animation.size());
    const SYS::Symbol first = other->Animation.begin()->first;
    MDL::AbstractClip* taken = without->Animation.at(first);
    EXPECT_NE(other->Animation.at(first), taken) << "a clone of its own";
    EXPECT_EQ(first, taken->Key);
    EXPECT_EQ(nullptr, without->GetDefaultClip()) << "the merge resolves nothing";

    // Each definition deletes its own clips: the merged one outlives the other definition.
    delete other;
    // Reading the key after other is gone shows the taken clip does not depend on other's copy.
    EXPECT_EQ(first, taken->Key);
    delete without;

    MDL::ModelDef nothing;
    // Even an empty source leaves behind an empty hot point set.
    nothing.Merge(MDL::ModelDef());
    ASSERT_NE(nullptr, nothing.HotPoints) << "an empty set of hot points is made";
    EXPECT_TRUE(nothing.HotPoints->hotPoints.empty());
}

TEST(HotPoints, MergeReplacesInPlaceAndAppendsTheRest)
{
    MDL::HotPoints own;
    own.hotPoints = {HotPoint("head", "b0", 1), HotPoint("hand", "b1", 2)};
    MDL::HotPoints other;
    other.hotPoints = {HotPoint("hand", "b2", 5), HotPoint("foot", "b3", 6)};
    // "hand" matches by name and is overwritten at index 1, taking b2 and x 5, while "foot" is
    // appended; the result here is 2, the number of points in other.
    EXPECT_EQ(2, own.Merge(other));
    ASSERT_EQ(3u, own.hotPoints.size());
    EXPECT_EQ(SYS::Symbol("hand"), own.hotPoints[1].Name);
    EXPECT_EQ(SYS::Symbol("b2"), own.hotPoints[1].AttachTo);
    EXPECT_EQ(5.0f, own.hotPoints[1].Matrix.pos.x);
    EXPECT_EQ(SYS::Symbol("foot"), own.hotPoints[2].Name);
    EXPECT_EQ(-1, MDL::HotPoints().Find(HotPoint("hand", "b1", 0)));
    // Find compares names only: a head attached to "none" still finds index 0, and an empty set
    // gives -1.
    EXPECT_EQ(0, own.Find(HotPoint("head", "none", 0)));
}

TEST(Skeleton, IndexMapBoneNamesAndClones)
{
    MDL::Skeleton* skeleton = ZephTest::MakeSkeleton({-1, 0, 1});
    // Renaming bone 2 to b0 creates a duplicate, so after BuildIndexMap the name maps to 2 and
    // bone 0 has no name left.
    skeleton->Bones[2].Name = SYS::Symbol("b0");
    skeleton->Bones[1].ChildrenIndexes = {2};
    skeleton->Bones[1].Extra = 42;
    skeleton->BuildIndexMap();
    EXPECT_EQ(2, skeleton->IndexMap.at(SYS::Symbol("b0"))) << "the later bone of a name wins";
    EXPECT_EQ(SYS::Symbol("b0"), skeleton->GetBoneName(2));
    EXPECT_EQ(SYS::Symbol(), skeleton->GetBoneName(0)) << "index 0 lost its name";
    // An index past the three bones yields the empty symbol.
    EXPECT_EQ(SYS::Symbol(), skeleton->GetBoneName(7));

    skeleton->Key = SYS::Symbol("rig");
    // The clone must carry the key, the index map, children and Extra.
    std::unique_ptr<MDL::Skeleton> clone(skeleton->Clone());
    EXPECT_EQ(SYS::Symbol("rig"), clone->Key);
    EXPECT_EQ(skeleton->IndexMap, clone->IndexMap);
    EXPECT_EQ(std::vector<int32_t>{2}, clone->Bones[1].ChildrenIndexes);
    EXPECT_EQ(42, clone->Bones[1].Extra);

    MDL::BoneSkel fresh;
    EXPECT_EQ(SYS::Symbol("none"), fresh.AttachTo);
    EXPECT_EQ(SPM::Mtx4::GetZero().pos, fresh.ObjectToBoneMatrix.pos);
    EXPECT_EQ(SPM::Mtx3::GetIdentity(), fresh.Matrix.rot);
    EXPECT_EQ(-1, fresh.ParentIndex);
}

TEST(ModelDef, VisitOrderAndDependencyCount)
{
    MDL::ModelDef definition;
    auto* geometry = new MDL::Geometry;
    geometry->Skeleton = ZephTest::MakeSkeleton({-1});
    auto* skin = new MDL::Skin;
    auto* first = new MDL::SGGeometry;
    auto* second = new MDL::SGGeometry;
    first->Skin = skin;
    second->Skin = skin;
    // Both sub-geometries share one skin, so a walk reaches it twice.
    geometry->SubGeometries = {{SYS::Symbol("b"), first}, {SYS::Symbol("a"), second}};
    auto* clipDefinition = new MDL::PostureClipDef;
    definition.Geometry[SYS::Symbol("g")] = geometry;
    definition.Shading[SYS::Symbol("s")] = new MDL::Shading;
    definition.Animation[SYS::Symbol("c")] = new MDL::PostureClip(clipDefinition);
    definition.HotPoints = new MDL::HotPoints;

    std::vector<std::string> order;
    const auto name = [&](MDL::ArchiveItem* item) -> std::string
    {
        if (item == &definition)
            return "def";
        if (item == geometry)
            return "geometry";
        if (item == geometry->Skeleton)
            return "skeleton";
        if (item == first || item == second)
            return "sub";
        if (item == skin)
            return "skin";
        if (item == clipDefinition)
            return "clipdef";
        if (dynamic_cast<MDL::Shading*>(item))
            return "shading";
        if (dynamic_cast<MDL::AbstractClip*>(item))
            return "clip";
        return "hotpoints";
    };
    // The first callback fires before an item's children and the second after them, so each item
    // opens and closes around what it holds.
    definition.Visit([&](MDL::ArchiveItem* item) { order.push_back("+" + name(item)); },
                     [&](MDL::ArchiveItem* item) { order.push_back("-" + name(item)); });
    EXPECT_EQ((std::vector<std::string>{"+def",      "+geometry",  "+skeleton",  "-skeleton", "+sub",     "+skin",
                                        "-skin",     "-sub",       "+sub",       "+skin",     "-skin",    "-sub",
                                        "-geometry", "+shading",   "-shading",   "+clip",     "+clipdef", "-clipdef",
                                        "-clip",     "+hotpoints", "-hotpoints", "-def"}),
              order);
    // The shared skin counts once per path.
    EXPECT_EQ(11, definition.CountDependencies());
    int posts = 0;
    // An empty first visitor is allowed, and the second callback fires once per dependency.
    definition.Visit(MDL::ArchiveItem::Visitor(), [&](MDL::ArchiveItem*) { ++posts; });
    EXPECT_EQ(11, posts);
}

TEST(Geometry, AssignmentCopiesDeeply)
{
    MDL::Geometry source;
    source.Key = SYS::Symbol("body");
    source.Skeleton = ZephTest::MakeSkeleton({-1, 0});
    auto* box = new CLN::AABox;
    box->SetMinMax({-1, -1, -1}, {1, 2, 3});
    source.BV = box;
    auto* skinned = new MDL::SGGeometry;
    skinned->Key = SYS::Symbol("piece");
    skinned->Skin = new MDL::Skin;
    skinned->Skin->Key = SYS::Symbol("skin");
    skinned->Skin->VertexBoneInfluence.resize(2);
    skinned->Skin->VertexBoneInfluence[1].BoneIndex[3] = 7;
    source.SubGeometries = {{SYS::Symbol("skinned"), skinned}, {SYS::Symbol("rigid"), new MDL::SGGeometry}};

    MDL::Geometry copy;
    copy = source;
    // Self-assignment must keep the copied skeleton, box and sub-geometries intact.
    copy = copy;
    EXPECT_EQ(SYS::Symbol("body"), copy.Key);
    ASSERT_NE(nullptr, copy.Skeleton);
    EXPECT_NE(source.Skeleton, copy.Skeleton);
    EXPECT_EQ(2u, copy.Skeleton->Bones.size());
    ASSERT_NE(nullptr, copy.BV);
    EXPECT_NE(source.BV, copy.BV);
    SPM::V3d min, max;
    copy.BV->GetBounds(min, max);
    EXPECT_EQ(SPM::V3d(1, 2, 3), max);
    ASSERT_EQ(2u, copy.SubGeometries.size());
    EXPECT_EQ(SYS::Symbol("skinned"), copy.SubGeometries[0].first);
    const MDL::SGGeometry* clone = copy.SubGeometries[0].second;
    EXPECT_NE(skinned, clone);
    EXPECT_EQ(SYS::Symbol(), clone->Key) << "clones have no key";
    ASSERT_NE(nullptr, clone->Skin);
    EXPECT_NE(skinned->Skin, clone->Skin);
    EXPECT_EQ(SYS::Symbol("skin"), clone->Skin->Key);
    EXPECT_EQ(7, clone->Skin->VertexBoneInfluence[1].BoneIndex[3]);
    EXPECT_EQ(nullptr, copy.SubGeometries[1].second->Skin);

    MDL::Geometry rigid;
    // Assigning an empty geometry clears the skeleton, box and sub-geometries.
    copy = rigid;
    EXPECT_EQ(nullptr, copy.Skeleton);
    EXPECT_EQ(nullptr, copy.BV);
    EXPECT_TRUE(copy.SubGeometries.empty());
}

TEST(Bone, DestroyingABoneUnlinksItsNodes)
{
    MDL::Skeleton* skeleton = ZephTest::MakeSkeleton({-1, 0});
    MDL::Bone root(&skeleton->Bones[0]);
    MDL::Bone child(&skeleton->Bones[1], &root);
    {
        // child is moved from root to middle; destroying middle must unlink both sides, leaving
        // child parentless with Flags 0 and root with no children.
        MDL::Bone middle(&skeleton->Bones[1], &root);
        middle.SetParent(&root);
        child.SetParent(&middle);
    }
    EXPECT_EQ(nullptr, child.GetParent());
    EXPECT_EQ(nullptr, root.GetFirstChild());
    EXPECT_EQ(0, child.Flags);
}

TEST(Material, CopiesOwnTheirConstantsAndShadingsInsertEmptyMaterials)
{
    MDL::Shading shading;
    MDL::Material& skin = shading.Materials[SYS::Symbol("skin")];
    EXPECT_EQ(skin.FindConstants(), nullptr) << "no constants until asked for";
    EXPECT_EQ(MDL::Material(skin).FindConstants(), nullptr) << "a copy of none has none";

    // GetConstants creates the constants on first use; after that a copy gets its own, so changing
    // the copy leaves skin at {1, 2, 3, 4}.
    skin.GetConstants().SetConstant(3, {1, 2, 3, 4});
    MDL::Material copy(skin);
    ASSERT_NE(copy.FindConstants(), nullptr);
    EXPECT_NE(copy.FindConstants(), skin.FindConstants());
    copy.GetConstants().SetConstant(3, {5, 6, 7, 8});
    EXPECT_EQ(skin.FindConstants()->Constants().front().value, (std::array<float, 4>{1, 2, 3, 4}));

    MDL::Material assigned;
    assigned = copy;
    EXPECT_EQ(assigned.FindConstants()->Constants().front().value, (std::array<float, 4>{5, 6, 7, 8}));
    // Assigning a default material drops the constants again.
    assigned = MDL::Material();
    EXPECT_EQ(assigned.FindConstants(), nullptr);
}
