#pragma once

#include "PHY/ActorDef.h"
#include "PHY/Element.h"
#include "PHY/ElementDef.h"
#include "PHY/Geoms/GeomDef.h"
#include "PHY/OdeReports.h"
#include "PHY/PhysicManager.h"
#include "support/LogCapture.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace PhyTest
{
// A fresh physics manager for each test; the elements a test makes go before it.
class PhysicsTest : public testing::Test
{
protected:
    PhysicsTest() : manager(PHY::PhysicManager::Instance()) { manager.Initialize(); }
    ~PhysicsTest() override
    {
        // Whatever a test did, ODE never had to report.
        EXPECT_EQ(PHY::GetOdeErrorText(), "");
        EXPECT_EQ(PHY::GetOdeMessageText(), "");
        PHY::PhysicManager::Release();
    }

    PHY::PhysicManager& manager;
};

using ElementPtr = std::unique_ptr<PHY::Element>;

// An actor definition with the identity offset, as a reader would make it.
template <class ActorDefT> ActorDefT* AddActor(PHY::ElementDef& definition, const std::string& name)
{
    auto* actor = new ActorDefT;
    actor->Name = name;
    actor->LocalMatrix = SPM::Mtx4::GetIdentity();
    definition.ActorDefMap[name] = actor;
    return actor;
}

// One moving (or static) box of that edge length.
inline PHY::ElementDef* BoxElementDef(float size, bool moving = true)
{
    auto* definition = new PHY::ElementDef;
    PHY::ActorDef* actor = moving ? static_cast<PHY::ActorDef*>(AddActor<PHY::ActiveActorDef>(*definition, "body"))
                                  : AddActor<PHY::PassiveActorDef>(*definition, "body");
    actor->CreateBoxDef("box")->Size = {size, size, size};
    return definition;
}

// The static ground plane y = 0.
inline PHY::ElementDef* GroundDef()
{
    auto* definition = new PHY::ElementDef;
    PHY::Geoms::PlaneDef* plane = AddActor<PHY::PassiveActorDef>(*definition, "ground")->CreatePlaneDef("plane");
    plane->Normal = {0.0f, 1.0f, 0.0f};
    return definition;
}

inline ElementPtr Place(PHY::ElementDef* definition, const SPM::V3d& position)
{
    ElementPtr element(definition->CreateElement());
    element->SetPosition(position);
    return element;
}

inline bool HasLine(const ZephTest::LogCapture& log, const std::string& text)
{
    return std::any_of(log.lines.begin(), log.lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}
} // namespace PhyTest

namespace PhyTest
{
inline bool NearlyEqual(const SPM::V3d& a, const SPM::V3d& b, float tolerance = 1e-4f)
{
    return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance && std::abs(a.z - b.z) <= tolerance;
}
inline bool NearlyEqual(const SPM::Mtx4& a, const SPM::Mtx4& b, float tolerance = 1e-4f)
{
    return NearlyEqual(a.rot.right, b.rot.right, tolerance) && NearlyEqual(a.rot.up, b.rot.up, tolerance) &&
           NearlyEqual(a.rot.at, b.rot.at, tolerance) && NearlyEqual(a.pos, b.pos, tolerance);
}
// A quarter turn about y, then a move.
inline SPM::Mtx4 Placement(const SPM::V3d& position)
{
    SPM::Mtx4 m = SPM::Mtx4::GetIdentity();
    m.rot.SetRotationY(90.0f);
    m.pos = position;
    return m;
}
} // namespace PhyTest
