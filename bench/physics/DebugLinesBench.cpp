// 30,000 coloured debug lines a frame: through the physics line batch on the display's GL
// device (locked buffer, vertex-colour stages, a line list) and through GL written by hand
// (the vertices filled into memory, uploaded and drawn as GL_LINES by a two-line shader).
// Both draw into a 256x256 target of their own context and wait for the GPU each frame.
#include "PHY/DebugDrawing.h"
#include "PHY/PhysicManager.h"
#include "PHY/Renderable.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Screen.h"
#include "display/Startup.h"
#include "support/GLReference.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <epoxy/gl.h>
#include <vector>

namespace
{
constexpr int kLines = 30000;
constexpr int kSize = 256;
constexpr uint32_t kColour = 0xFF30C060u;

// Line i: a short stroke somewhere in the unit square, the same on both sides.
void LineEnds(int i, float (&from)[3], float (&to)[3])
{
    // Maps line i onto a 173 by 173 grid of start points in [-1, 1). For example, i = 174 gives
    // column 1 and row 1, about (-0.988, -0.988). The grid has 29,929 cells, so the last 71 lines
    // start on the same cells as the first 71.
    const float x = float(i % 173) / 173.0f * 2.0f - 1.0f, y = float(i / 173 % 173) / 173.0f * 2.0f - 1.0f;
    from[0] = x;
    from[1] = y;
    from[2] = 0.5f;
    to[0] = x + 0.01f;
    // The end's height cycles with i % 3 through 0, 0.005 and 0.01, so each third of the lines is
    // flat and the others rise slightly.
    to[1] = y + 0.005f * float(i % 3);
    to[2] = 0.5f;
}

// A Renderable whose DrawShape adds all kLines lines, one AddLine call each, in the shared colour.
class ManyLines : public PHY::Renderable
{
public:
    ManyLines() : PHY::Renderable(kColour) {}
    void DrawShape() override
    {
        // With an identity world, and the identity view and projection set in OurLines, line
        // coordinates reach clip space unchanged, as they do in the reference's pass-through
        // shader.
        PHY::SetDebugWorldTransform(SPM::Mtx4::GetIdentity());
        float from[3], to[3];
        for (int i = 0; i < kLines; ++i)
        {
            LineEnds(i, from, to);
            AddLine({from[0], from[1], from[2]}, {to[0], to[1], to[2]});
        }
    }
};

void OurLines(benchmark::State& state)
{
    // The last argument 0 keeps any video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    DPY::Screen = DPY_Screen();
    DPY::Screen.width = DPY::Screen.height = kSize;
    // Short-circuit: the display is not initialised when the API fails. Either failure skips the
    // benchmark before any state is touched.
    if (!DPY_Api::InitDirect3D() || !DPY::InitializeDisplay())
    {
        state.SkipWithError("no GL display");
        return;
    }
    DPY::Driver::Instance().SetZEnable(false);
    GPU::Device* device = DPY_Api::InstancePointer()->Device();
    // Identity view and projection together with DrawShape's identity world leave the unit-square
    // coordinates in clip space.
    device->SetTransform(GPU::TS_VIEW, GPU::Matrix::Identity());
    device->SetTransform(GPU::TS_PROJECTION, GPU::Matrix::Identity());
    PHY::PhysicManager::Instance().Initialize();
    // Paired with the call after the loop, around the frames that draw the lines.
    PHY::SwitchRender();
    ManyLines lines;
    for (auto _ : state)
    {
        device->Clear(0, nullptr, GPU::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        lines.Render();
        // Waits for the GPU so each timed frame includes drawing, not just queuing.
        glFinish();
    }
    PHY::SwitchRender();
    PHY::PhysicManager::Release();
    DPY::ShutdownDisplay();
}

// 16 bytes per vertex: the position, then the packed colour. BindColouredVertices takes the stride
// and the colour's offset from this layout.
struct Vertex
{
    float x, y, z;
    uint32_t colour;
};

void ReferenceLines(benchmark::State& state)
{
    SDL_Window* window = BenchGL::CreateReferenceWindow("lines bench", kSize, kSize);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        state.SkipWithError("no GL context");
        return;
    }
    BenchGL::UseColourProgram("#version 330 core\n"
                              "layout(location = 0) in vec3 aPosition;\n"
                              "layout(location = 4) in vec4 aDiffuse;\n"
                              "out vec4 vDiffuse;\n"
                              "void main() {\n"
                              "    gl_Position = vec4(aPosition, 1.0);\n"
                              "    vDiffuse = aDiffuse;\n"
                              "}\n");
    BenchGL::BindColouredVertices(sizeof(Vertex), offsetof(Vertex, colour));
    BenchGL::BindColourTarget(kSize);
    // Allocated once for 60,000 vertices; each frame refills every element, so the CPU's fill is
    // timed as it is on our side.
    std::vector<Vertex> vertices(2 * kLines);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        float from[3], to[3];
        for (int i = 0; i < kLines; ++i)
        {
            LineEnds(i, from, to);
            vertices[2 * i] = {from[0], from[1], from[2], kColour};
            vertices[2 * i + 1] = {to[0], to[1], to[2], kColour};
        }
        // Re-specifies the whole buffer every frame: 60,000 × 16 = 960,000 bytes.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(), GL_DYNAMIC_DRAW);
        glDrawArrays(GL_LINES, 0, GLsizei(vertices.size()));
        glFinish();
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
} // namespace

BENCHMARK(OurLines)->Name("DebugLines30000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceLines)->Name("DebugLines30000/reference")->Unit(benchmark::kMillisecond);
