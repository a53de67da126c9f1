// A flow of 10,000 live particles advanced over 10 s of 16 ms frames: ours against an OGRE 1.12
// particle system doing the same work (box emitter, linear force, colour and scale over the life),
// timing only the update of each.
#include "core/SYS/Random.h"
#include "effects/ComponentDefinitions.h"
#include "effects/FlowElt.h"

#include <OGRE/Ogre.h>
#include <OGRE/OgreParticleAffector.h>
#include <OGRE/OgreParticleEmitter.h>
#include <OGRE/OgreParticleSystem.h>
#include <benchmark/benchmark.h>
#include <memory>

namespace
{
constexpr int kFrames = 625;
constexpr int32_t kStepMs = 16;
constexpr int kParticles = 10000;
// 5,000 particles a second living 2 s keep the pool full.
constexpr float kLifeMs = 2000.0f;
constexpr float kRatePerSecond = 5000.0f;
// OGRE's emitter is given twice the rate as well, so that both pools stay full.

void FlowOurs(benchmark::State& state)
{
    SYS::SeedRandom(1);
    VFX_FlowDefinition definition;
    definition.numMaxParticles = kParticles;
    definition.emitterSize = SPM::V3d(10.0f, 10.0f, 10.0f);
    // One emission a frame or so, of more than the rate asks: the pool keeps the flow at 10,000.
    definition.emitGap = 16.0f;
    definition.particleEmit = 2 * int32_t(kRatePerSecond * definition.emitGap / 1000.0f);
    definition.particleLife = kLifeMs;
    definition.particleInitVel = 0.01f;
    definition.particleInitDir = SPM::V3d(0.0f, 1.0f, 0.0f);
    definition.particleInitDirBias = SPM::V3d(0.5f, 0.0f, 0.5f);
    definition.force = SPM::V3d(0.0f, -0.00001f, 0.0f);
    definition.size.startSize = SPM::V2d(1.0f, 1.0f);
    definition.size.endSize = SPM::V2d(5.0f, 5.0f);
    definition.color.startColor = 0xFFFFFFFFu;
    definition.color.endColor = 0x00FF0000u;
    std::unique_ptr<VFX_ComponentElt_Flow> flow(static_cast<VFX_ComponentElt_Flow*>(definition.CreateElement()));
    flow->Tick(0);
    for (int frame = 0; frame < kFrames; ++frame)
        flow->Tick(kStepMs);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            flow->Tick(kStepMs);
        benchmark::DoNotOptimize(flow->GetLiveCount());
    }
    state.counters["live"] = double(flow->GetLiveCount());
}

void FlowReference(benchmark::State& state)
{
    Ogre::LogManager* logs = new Ogre::LogManager;
    logs->createLog("", true, false, true);
    auto root = std::make_unique<Ogre::Root>("", "", "");
    root->loadPlugin(OGRE_PLUGIN_DIR "/Plugin_ParticleFX");
    // What Root::initialise would bring up, without a render system.
    auto controllers = std::make_unique<Ogre::ControllerManager>();
    Ogre::MaterialManager::getSingleton().initialise();
    Ogre::ParticleSystemManager::getSingleton()._initialise();
    Ogre::SceneManager* scene = root->createSceneManager();
    Ogre::ParticleSystem* system = scene->createParticleSystem("flow", kParticles);
    system->setParticleQuota(kParticles);
    system->setDefaultDimensions(1.0f, 1.0f);
    Ogre::ParticleEmitter* emitter = system->addEmitter("Box");
    emitter->setParameter("width", "10");
    emitter->setParameter("height", "10");
    emitter->setParameter("depth", "10");
    emitter->setEmissionRate(2.0f * kRatePerSecond);
    emitter->setTimeToLive(kLifeMs / 1000.0f);
    emitter->setDirection(Ogre::Vector3::UNIT_Y);
    emitter->setAngle(Ogre::Degree(26.0f));
    emitter->setParticleVelocity(10.0f);
    system->addAffector("LinearForce")->setParameter("force_vector", "0 -10 0");
    Ogre::ParticleAffector* fader = system->addAffector("ColourFader");
    fader->setParameter("green", "-0.5");
    fader->setParameter("blue", "-0.5");
    fader->setParameter("alpha", "-0.5");
    system->addAffector("Scaler")->setParameter("rate", "2");
    scene->getRootSceneNode()->attachObject(system);
    const Ogre::Real step = Ogre::Real(kStepMs) / 1000.0f;
    for (int frame = 0; frame < kFrames; ++frame)
        system->_update(step);
    for (auto _ : state)
    {
        for (int frame = 0; frame < kFrames; ++frame)
            system->_update(step);
        benchmark::DoNotOptimize(system->getNumParticles());
    }
    state.counters["live"] = double(system->getNumParticles());
    scene->destroyParticleSystem(system);
    controllers.reset();
    root.reset();
    delete logs;
}

BENCHMARK(FlowOurs)->Name("Flow10000Particles10s/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(FlowReference)->Name("Flow10000Particles10s/reference")->Unit(benchmark::kMillisecond);
} // namespace
