// 10,000 key presses pushed as SDL events, each read into a triggered command:
// our devices (event watch, device frame, command category) against the plain SDL
// way, a poll loop and the keyboard state with an edge test written here.
#include "core/SYS/Window.h"
#include "input/Command.h"
#include "input/CommandCategory.h"
#include "input/FakeDevices.h"
#include "input/Win32DeviceManager.h"

#include <SDL.h>
#include <array>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int kPresses = 10000;
// The DirectInput code of the A key.
constexpr int kKeyA = 0x1E;

void PushKey(SDL_Scancode scancode, bool down)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
}

SYS_Window& BenchWindow()
{
    static SYS_Window* window = []
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return new SYS_Window(320, 200, "Key bench", 0);
    }();
    return *window;
}

// Presses and releases A, a frame after each; the presses the frames saw.
template <class Frame> int PressKeys(Frame frame)
{
    int triggered = 0;
    for (int press = 0; press < kPresses; ++press)
    {
        PushKey(SDL_SCANCODE_A, true);
        triggered += frame();
        PushKey(SDL_SCANCODE_A, false);
        triggered += frame();
    }
    return triggered;
}

void DrainEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event))
    {
    }
}

void PushedKeys_ours(benchmark::State& state)
{
    SYS_Window& window = BenchWindow();
    if (!window.handle)
        return state.SkipWithError("no offscreen window");
    IPT::Win32DeviceManager devices(&window);
    IPT::DeviceManager::SetInstance(&devices);
    // The offscreen window never gets the focus by itself; the keyboard reads only with it.
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.windowID = window.handle->Id();
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    SDL_PushEvent(&focus);
    {
        IPT::CommandCategory category("bench");
        IPT::BinaryCommand* jump = category.CreateKeyCodeCmdPressed("Jump", kKeyA, "");
        uint32_t now = 1;
        auto frame = [&]
        {
            DrainEvents();
            ZephTest::SetGameTime(++now);
            devices.ReadHardwareState();
            category.Update();
            const bool triggered = jump->IsTriggered();
            devices.Update();
            devices.EndFrame();
            return triggered;
        };
        for (auto _ : state)
            if (PressKeys(frame) != kPresses)
                state.SkipWithError("a press was lost");
    }
    IPT::DeviceManager::SetInstance(nullptr);
}
BENCHMARK(PushedKeys_ours)->Name("PushedKeys10000/ours")->Unit(benchmark::kMillisecond);

void PushedKeys_reference(benchmark::State& state)
{
    if (!BenchWindow().handle)
        return state.SkipWithError("no offscreen window");
    for (auto _ : state)
    {
        // Pushed events do not reach SDL's own key array, so the poll loop keeps one.
        std::array<uint8_t, SDL_NUM_SCANCODES> keys{};
        bool wasDown = false;
        auto frame = [&]
        {
            SDL_Event event;
            while (SDL_PollEvent(&event))
                if (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP)
                    keys[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
            int count = 0;
            const Uint8* system = SDL_GetKeyboardState(&count);
            benchmark::DoNotOptimize(system);
            const bool down = keys[SDL_SCANCODE_A] != 0;
            const bool pressed = down && !wasDown;
            wasDown = down;
            return pressed;
        };
        if (PressKeys(frame) != kPresses)
            state.SkipWithError("a press was lost");
    }
}
BENCHMARK(PushedKeys_reference)->Name("PushedKeys10000/reference")->Unit(benchmark::kMillisecond);
} // namespace
