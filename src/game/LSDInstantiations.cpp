/*
 * Compiles, once and with the game's traits, the engine, state, initializer, menus and world
 * templates whose bodies the included .inl files hold.
 */
#include "game/GameEngine.h"
#include "game/Initializer.h"
#include "simulation/engine/GameEngine.inl"
#include "simulation/engine/Initializer.inl"

template class LSD::GameEngine<Orvane::LSDTraits>;
template class LSD::GameEngineGameState<Orvane::LSDTraits>;
template class LSD::PauseState<Orvane::LSDTraits>;
template class LSD::Initializer<Orvane::LSDTraits>;
template class LSD::Menus<Orvane::LSDTraits>;
template class LSD::World<Orvane::LSDTraits>;
