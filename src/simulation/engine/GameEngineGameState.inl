#pragma once

#include "core/SYS/Clock.h"
#include "effects/EffectHandler.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "simulation/control/Parameters.h"
#include "simulation/engine/GameEngine.h"
#include "simulation/engine/GameEngineGameState.h"
#include "simulation/level/World.h"

namespace LSD
{
template <class Traits> GameEngineGameState<Traits>::GameEngineGameState(GameEngine<Traits>& engine) : engine_(engine)
{
}

template <class Traits> void GameEngineGameState<Traits>::Enter()
{
    engine_.PlayGameMusic();
}

template <class Traits> void GameEngineGameState<Traits>::Leave()
{
    engine_.ApplyDefaultCursor();
    engine_.pointingActive = false;
}

template <class Traits> uint32_t GameEngineGameState<Traits>::GetDeltaTime()
{
    const Parameters& parameters = engine_.GetParameters();
    return InGameTimeStep(static_cast<uint32_t>(SYS::GameClock.scaledStep), parameters.fastMode.IsTrue(),
                          parameters.gameSpeed.GetFloat());
}

template <class Traits> void GameEngineGameState<Traits>::Update()
{
    if (!category)
        return;
    category->Update();
    if (pause->IsTriggered())
        engine_.Pause();
}

template <class Traits> void GameEngineGameState<Traits>::Simulate()
{
    if (typename Traits::World* world = World<Traits>::Current)
        ProcessCommands(*world);
    if (VFX_EffectHandler* effects = VFX_EffectHandler::InstancePointer())
        effects->Update(GetDeltaTime());
}

template <class Traits> void GameEngineGameState<Traits>::ProcessCommands(typename Traits::World& world)
{
    world.ProcessRenderCommands();
}

template <class Traits> void GameEngineGameState<Traits>::PreRender()
{
    engine_.RenderShadowPass();
}

template <class Traits> void GameEngineGameState<Traits>::Render()
{
    GAF::RenderWithoutDepth(backgroundLayer);
    typename Traits::World* world = World<Traits>::Current;
    if (!world)
        return;
    world->Render();
    if (!engine_.InShadowPass())
        world->RenderTransparent();
}

template <class Traits> void GameEngineGameState<Traits>::RenderInterface()
{
    const Parameters& parameters = engine_.GetParameters();
    if (parameters.displayFPS.IsTrue())
        frameStatistics.Draw(parameters);
}
} // namespace LSD
