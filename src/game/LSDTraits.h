#pragma once

#include "simulation/Traits.h"

namespace Orvane
{
class Element;
class GameEngine;
class GameEngineGameState;
class InventoryObject;
class InventoryObjectDef;
class Menus;
class World;

// The game's types at the places where the simulation makes or tests the game's objects.
struct LSDTraits
{
    using GameEngine = Orvane::GameEngine;
    using GameEngineGameState = Orvane::GameEngineGameState;
    using Menus = Orvane::Menus;
    using World = Orvane::World;
    using Element = Orvane::Element;
    using InventoryObjectDef = Orvane::InventoryObjectDef;
    using InventoryObject = Orvane::InventoryObject;
};
} // namespace Orvane
