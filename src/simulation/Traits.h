#pragma once

// The simulation is a library of templates over a traits class that the game supplies. The
// traits names the game's own type at each of the six places where the simulation makes or
// tests one of the game's objects:
//
//   GameEngine           the engine the initializer creates: derives from LSD::GameEngine<Traits>
//                        and is constructed on the initializer (GAF::GameInitializer&).
//   GameEngineGameState  the in-game state the engine embeds: derives from
//                        LSD::GameEngineGameState<Traits> and is constructed on the engine
//                        (LSD::GameEngine<Traits>&).
//   Menus                the menus the engine creates: derives from LSD::Menus<Traits> and is
//                        constructed on the initializer.
//   World                the world the engine's initialisation creates: derives from
//                        LSD::World<Traits> and is constructed on the engine (GAF::GameEngine&).
//   Element              the class every element of a level (objects, agents, cells, triggers)
//                        derives from, itself on LSD::Element<Traits>.
//   InventoryObjectDef,  the definition and the object that inventories hold and test.
//   InventoryObject
//
// The templates live in headers: "X.h" declares a class, "X.inl" defines its members. A game
// instantiates them once for its traits in units of its own and declares them `extern template`
// wherever else it names them.
namespace LSD
{
template <class Traits> class GameEngine;
template <class Traits> class GameEngineGameState;
template <class Traits> class PauseState;
template <class Traits> class Initializer;
template <class Traits> class Menus;
template <class Traits> class World;
} // namespace LSD
