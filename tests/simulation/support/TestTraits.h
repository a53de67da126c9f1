/*
 * Binds the LSD engine templates to test classes through TestTraits, so that a test can run the
 * engine with its own GameState, Menus, World, Engine, Element and inventory types. Most hooks
 * append a label to the shared journal and then call the base hook. GameState.PostInitialize,
 * Menus.Initialize and Engine.UpdateShadows only record their label and run no base code. A test
 * reads the journal to see which hooks the engine called and in what order. InventoryObjectDef
 * builds InventoryObject elements, and each of those adds itself to its level's inventory list.
 */
#pragma once

#include "simulation/elements/DefinitionXmlLoader.inl"
#include "simulation/engine/GameEngine.inl"
#include "simulation/engine/Initializer.inl"
#include "simulation/level/Level.inl"

#include <string>
#include <vector>

// The simulation on traits of the tests' own: each class records what the engine asks of it.
namespace SimTest
{
// Forward declarations, because TestTraits names these classes before they are defined below.
class Engine;
class GameState;
class Menus;
class World;
class InventoryObjectDef;
class Element;
class InventoryObject;

struct TestTraits
{
    using GameEngine = Engine;
    using GameEngineGameState = GameState;
    using Menus = SimTest::Menus;
    using World = SimTest::World;
    using InventoryObjectDef = SimTest::InventoryObjectDef;
    using Element = SimTest::Element;
    using InventoryObject = SimTest::InventoryObject;
};

// Shared by every recorder of a test.
using Journal = std::vector<std::string>;
// Being an inline variable, it is one vector for every translation unit that includes this header;
// nothing here clears it, so entries build up across calls.
inline Journal journal;

class GameState : public LSD::GameEngineGameState<TestTraits>
{
public:
    using LSD::GameEngineGameState<TestTraits>::GameEngineGameState;

    void Enter() override
    {
        journal.push_back("GameState.Enter");
        LSD::GameEngineGameState<TestTraits>::Enter();
    }
    void Leave() override
    {
        journal.push_back("GameState.Leave");
        LSD::GameEngineGameState<TestTraits>::Leave();
    }
    // Records the call only; the base PostInitialize is not run.
    void PostInitialize() override { journal.push_back("GameState.PostInitialize"); }
};

class Menus : public LSD::Menus<TestTraits>
{
public:
    using LSD::Menus<TestTraits>::Menus;

    void Initialize() override { journal.push_back("Menus.Initialize"); }
};

class World : public LSD::World<TestTraits>
{
public:
    explicit World(GAF::GameEngine& engine) : LSD::World<TestTraits>(engine) { journal.push_back("World"); }
};

class Engine : public LSD::GameEngine<TestTraits>
{
public:
    using LSD::GameEngine<TestTraits>::GameEngine;

    // Registers the engine's Lua methods on the given table and writes nothing to the journal.
    void RegisterLua(const LuaPlus::LuaObject& table) override { RegisterLuaMethods(table); }
    void ReadConfiguration() override
    {
        journal.push_back("Engine.ReadConfiguration");
        LSD::GameEngine<TestTraits>::ReadConfiguration();
    }
    void InitShadows() override
    {
        journal.push_back("Engine.InitShadows");
        LSD::GameEngine<TestTraits>::InitShadows();
    }
    // Replaces the base shadow update entirely, logging "Shadows in pass" when InShadowPass()
    // holds and "Shadows" otherwise.
    void UpdateShadows() override { journal.push_back(InShadowPass() ? "Shadows in pass" : "Shadows"); }
};

using Initializer = LSD::Initializer<TestTraits>;

class Element : public LSD::Element<TestTraits>
{
};

class InventoryObject : public LSD::Object<TestTraits>
{
public:
    // Puts the object on the level's inventory list instead of the base class's lists.
    void AddToLevelLists(LSD::Level<TestTraits>& level) override { level.AddInventoryObject(*this); }
};

class InventoryObjectDef : public LSD::ObjectDef<TestTraits>
{
public:
    // MakeElement<InventoryObject> makes every element built from this definition an
    // InventoryObject.
    LSD::Element<TestTraits>* CreateElement(const std::string& name, LSD::Level<TestTraits>& level) override
    {
        return MakeElement<InventoryObject>(name, level);
    }
};
} // namespace SimTest
