/*
 * Declares a start-up whose engine is the game's engine, built from the initializer itself, and
 * its factory.
 */
#pragma once

#include "framework/GameInitializer.h"
#include "game/GameEngine.h"

namespace Orvane
{
class Initializer : public GAF::GameInitializer
{
public:
    Initializer();

    GAF::GameEngine* CreateGameEngine() override { return new GameEngine(*this); }
};

GAF::GameInitializer* CreateGameInitializer();
} // namespace Orvane
