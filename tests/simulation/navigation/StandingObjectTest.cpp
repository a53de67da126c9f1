// The object standing over a point: the world's tree walked along a vertical segment, floors,
// buildings, passable objects and agents passed over.
#include "simulation/elements/EltDefManager.inl"
#include "simulation/level/Level.inl"
#include "simulation/support/EngineFixture.h"
#include "simulation/support/TestModel.h"

#include <memory>

namespace
{
// Fixture adding an element-definition registry on the engine's Lua state and a level, both of
// which the elements built by Add depend on.
class StandingObjectTest : public SimTest::EngineTest
{
protected:
    void SetUp() override
    {
        SimTest::EngineTest::SetUp();
        registry_ = std::make_unique<LSD::EltDefManager<SimTest::TestTraits>>(*initializer->LuaState());
        level_ = std::make_unique<LSD::Level<SimTest::TestTraits>>();
    }
    // The elements leave the tree before the world goes.
    void TearDown() override
    {
        // The level goes first, then the registry, and only then the engine, which owns the world
        // and its tree.
        level_.reset();
        registry_.reset();
        SimTest::EngineTest::TearDown();
    }

    // An element of the kind with a box of that half size at the point, in the world's tree.
    template <class Kind>
    LSD::Element<SimTest::TestTraits>& Add(const std::string& name, const SPM::V3d& at, const SPM::V3d& halfSize,
                                           const char* attribute = nullptr)
    {
        // The fixture keeps the model definitions, because a definition is given only a raw
        // pointer to its model.
        models_.push_back(std::make_unique<SimTest::TestModelDef>(halfSize));
        auto* definition = registry_->GetOrCreateObjectDef(SYS::Symbol(name));
        definition->SetModelDef(models_.back().get());
        auto* element = new Kind;
        element->Initialize(*definition, *level_);
        // The attribute is set to 1 only when one is given. These attributes are what make a
        // floor, a building or a passable object.
        if (attribute)
            element->SetAttribute(SYS::Symbol(attribute), 1.0f);
        element->SetPosition(at);
        element->AddToLevelLists(*level_);
        // The element goes into the tree only after its position is set, because TestModel centres
        // its box on the node's world position.
        World().GetTree()->Insert(*element);
        return *element;
    }

    SimTest::World& World() { return *LSD::World<SimTest::TestTraits>::Current; }

    std::vector<std::unique_ptr<SimTest::TestModelDef>> models_;
    std::unique_ptr<LSD::EltDefManager<SimTest::TestTraits>> registry_;
    std::unique_ptr<LSD::Level<SimTest::TestTraits>> level_;
};

TEST_F(StandingObjectTest, TheNearestPlainObjectBelowStands)
{
    // Before Build there is no tree, so the query returns null.
    EXPECT_EQ(World().FindStandingObject(SPM::V3d(0, 0, 0)), nullptr) << "no tree yet";
    World().Build(SPM::V3d(-500, -500, -500), SPM::V3d(500, 500, 500));
    using Object = LSD::Object<SimTest::TestTraits>;
    Add<Object>("Floor", {0, 100, 0}, {50, 2, 50}, "IsFloor");
    Add<LSD::Agent<SimTest::TestTraits>>("Walker", {0, 80, 0}, {5, 5, 5});
    Add<Object>("Passage", {0, 70, 0}, {5, 5, 5}, "CanPassThrough");
    Add<Object>("School", {0, 50, 0}, {20, 5, 20}, "IsBuilding");
    auto& crate = Add<Object>("Crate", {0, 10, 0}, {5, 5, 5});
    Add<Object>("Elsewhere", {200, 10, 0}, {5, 5, 5});

    // The point lies under the whole stack. The floor, agent, passable object and building above
    // the crate are passed over, so the crate at y 10 is returned.
    EXPECT_EQ(World().FindStandingObject(SPM::V3d(1, 0, -1)), &crate);
    EXPECT_EQ(World().standingHits.size(), 5u) << "everything above the point, nothing beside it";
    // The hits are ordered from the top of the segment down, so the floor at y 100 comes first.
    EXPECT_EQ(World().standingHits.begin()->second->GetBoundingVolume().GetCenter().y, 100.0f) << "nearest first";
    EXPECT_EQ(World().FindStandingObject(SPM::V3d(100, 0, 0)), nullptr);
    // The previous query's hits are cleared even though this one finds nothing.
    EXPECT_TRUE(World().standingHits.empty()) << "each query starts afresh";
}
} // namespace
