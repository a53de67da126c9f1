// 10,000 small coloured quads, each with its own world matrix: through our
// device (fixed-function state, generated shader) and through a GL loop written
// by hand with one matrix uniform per draw. Both draw into a 256x256 target of
// their own context and wait for the GPU at the end of each frame.
#include "platform/gpu/Object.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderCompiler.h"
#include "support/GLReference.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>

namespace
{
constexpr int kDraws = 10000;
constexpr int kSize = 256;

// Three floats and a 32-bit colour, 16 bytes per vertex. The same layout is declared as FVF_XYZ |
// FVF_DIFFUSE on our side and by BindColouredVertices in the reference.
struct Vertex
{
    float x, y, z;
    uint32_t diffuse;
};

// A quad of 1/64 of the target's width at the origin; the world matrix moves it.
const Vertex kQuad[4] = {{0.0f, 0.0f, 0.5f, 0xFF30C060},
                         {0.03f, 0.0f, 0.5f, 0xFF30C060},
                         {0.0f, 0.03f, 0.5f, 0xFF30C060},
                         {0.03f, 0.03f, 0.5f, 0xFF30C060}};

// Translation sits in row 3 for row-vector use. Draws walk a 60 by 60 grid with steps of 1/30, so
// 10,000 draws wrap over 3,600 places. For example, draw 61 lands at about (-0.967, -0.967).
GPU::Matrix Placement(int draw)
{
    GPU::Matrix m = GPU::Matrix::Identity();
    m.m[3][0] = float(draw % 60) / 30.0f - 1.0f;
    m.m[3][1] = float(draw / 60 % 60) / 30.0f - 1.0f;
    return m;
}

SDL_Window* Window()
{
    // Static, so all four benchmarks share one window, created by whichever runs first. Each
    // benchmark builds its own device or context on it.
    static SDL_Window* window = BenchGL::CreateReferenceWindow("draw bench", kSize, kSize);
    return window;
}

// Our device on the benchmark's window with the quad in a managed buffer; false when GL is missing.
bool MakeDevice(GPU::Object*& object, GPU::Device*& device, GPU::VertexBuffer*& buffer)
{
    SDL_Window* window = Window();
    object = new GPU::Object(std::make_shared<GPU::Machine>(GPU::Machine::Standard()), GPU::Backend::GL);
    GPU::PresentParameters parameters;
    parameters.BackBufferWidth = parameters.BackBufferHeight = kSize;
    parameters.BackBufferFormat = GPU::FMT_X8R8G8B8;
    parameters.DeviceWindow = window;
    parameters.PresentationInterval = GPU::PRESENT_INTERVAL_IMMEDIATE;
    // Cleared first, so on failure the caller sees null for what was never created.
    device = nullptr;
    buffer = nullptr;
    // If the window is missing, no device call is made. On any failure, device and object are
    // released and false is returned.
    if (!window || GPU::Failed(object->CreateDevice(0, GPU::DEVTYPE_HAL, window, 0, &parameters, &device)) ||
        GPU::Failed(device->CreateVertexBuffer(sizeof kQuad, GPU::USAGE_WRITEONLY, GPU::FVF_XYZ | GPU::FVF_DIFFUSE,
                                               GPU::POOL_MANAGED, &buffer)))
    {
        GPU::SafeRelease(device);
        GPU::SafeRelease(object);
        return false;
    }
    void* data = nullptr;
    // The four vertices are copied once; the timed loops never touch the buffer's contents again.
    buffer->Lock(0, 0, &data, 0);
    std::memcpy(data, kQuad, sizeof kQuad);
    buffer->Unlock();
    return true;
}

void OurDraws(benchmark::State& state)
{
    GPU::Object* object;
    GPU::Device* device;
    GPU::VertexBuffer* buffer;
    if (!MakeDevice(object, device, buffer))
        return state.SkipWithError("no GL device");
    // Lighting off, and stage 0 selecting ARG2 = diffuse: the output colour is the vertex colour,
    // as in the reference shader.
    device->SetRenderState(GPU::RS_LIGHTING, 0);
    // No culling, so the strip's winding cannot drop the quad.
    device->SetRenderState(GPU::RS_CULLMODE, GPU::CULL_NONE);
    device->SetTextureStageState(0, GPU::TSS_COLOROP, GPU::TOP_SELECTARG2);
    device->SetTextureStageState(0, GPU::TSS_COLORARG2, GPU::TA_DIFFUSE);
    device->SetFVF(GPU::FVF_XYZ | GPU::FVF_DIFFUSE);
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    for (auto _ : state)
    {
        device->Clear(0, nullptr, GPU::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            device->SetTransform(GPU::TS_WORLD, Placement(draw));
            // Two triangles in a strip use the quad's four vertices, like
            // glDrawArrays(GL_TRIANGLE_STRIP, 0, 4).
            device->DrawPrimitive(GPU::PT_TRIANGLESTRIP, 0, 2);
        }
        glFinish();
    }
    // The buffer is unbound from the stream before it is released.
    device->SetStreamSource(0, nullptr, 0, 0);
    buffer->Release();
    device->Release();
    object->Release();
}

// The quad's buffer and attributes, and a colour target of the benchmark's size, as the
// hand-written loops draw them.
void BindQuadAndTarget()
{
    // Also used by ReferenceShaderDraws, so both hand-written loops draw the same buffer into the
    // same kind of target.
    BenchGL::BindColouredVertices(sizeof(Vertex), offsetof(Vertex, diffuse));
    glBufferData(GL_ARRAY_BUFFER, sizeof kQuad, kQuad, GL_STATIC_DRAW);
    BenchGL::BindColourTarget(kSize);
}

void ReferenceDraws(benchmark::State& state)
{
    SDL_Window* window = Window();
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        state.SkipWithError("no GL context");
        return;
    }
    const GLuint program = BenchGL::UseColourProgram("#version 330 core\n"
                                                     "layout(location = 0) in vec3 aPosition;\n"
                                                     "layout(location = 4) in vec4 aDiffuse;\n"
                                                     "uniform mat4 uWorld;\n"
                                                     "out vec4 vDiffuse;\n"
                                                     "void main() {\n"
                                                     "    gl_Position = uWorld * vec4(aPosition, 1.0);\n"
                                                     "    vDiffuse = aDiffuse;\n"
                                                     "}\n");
    // The location is looked up once, outside the timed loop.
    const GLint world = glGetUniformLocation(program, "uWorld");
    BindQuadAndTarget();
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            const GPU::Matrix placement = Placement(draw);
            // With GL_FALSE, the row-major m is read as columns, so row m[3] becomes GL's fourth
            // column and uWorld * position applies the translation.
            glUniformMatrix4fv(world, 1, GL_FALSE, &placement.m[0][0]);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }
    // Only the context is deleted; the shared window stays for the other benchmarks.
    SDL_GL_DeleteContext(context);
}
// mul(position, g_mWorld) treats the position as a row vector, matching Placement's translation in
// row 3.
const char* const kColorEffect = R"(
float4x4 g_mWorld;
struct Output { float4 position : POSITION; float4 color : COLOR0; };
Output ColorVS(float3 position : POSITION, float4 color : COLOR0)
{
    Output o;
    o.position = mul(float4(position, 1), g_mWorld);
    o.color = color;
    return o;
}
float4 ColorPS(float4 color : COLOR0) : COLOR { return color; }
)";

// Returns null when compilation fails. The compiler's flag for a vertex entry decides which kind
// of shader the serialized code creates.
GPU::Shader* CompileShader(GPU::Device* device, const GPU::EffectDescription& effect, const char* function,
                           const char* profile)
{
    GPU::ShaderCompiler compiler;
    GPU::ShaderCode code;
    std::string errors;
    if (!compiler.Compile(effect, {function, {}}, profile, code, errors))
        return nullptr;
    const std::vector<uint8_t> bytes = code.Serialize();
    GPU::Shader* shader = nullptr;
    if (code.vertex)
        device->CreateVertexShader(bytes.data(), bytes.size(), &shader);
    else
        device->CreatePixelShader(bytes.data(), bytes.size(), &shader);
    return shader;
}

// The same quads with a vertex and a pixel shader compiled from HLSL: the world
// matrix goes up as four constant registers a draw, as Direct3D 9 code does.
void OurShaderDraws(benchmark::State& state)
{
    GPU::Object* object;
    GPU::Device* device;
    GPU::VertexBuffer* buffer;
    if (!MakeDevice(object, device, buffer))
        return state.SkipWithError("no GL device");
    GPU::EffectDescription effect;
    std::string errors;
    GPU::ShaderCompiler().ReadEffect(kColorEffect, {}, nullptr, effect, errors);
    GPU::Shader* vertex = CompileShader(device, effect, "ColorVS", "vs_2_0");
    GPU::Shader* pixel = CompileShader(device, effect, "ColorPS", "ps_2_0");
    // The teardown below still runs, releasing the shaders only when they are non-null.
    if (!vertex || !pixel)
        state.SkipWithError("the shaders do not compile");
    device->SetRenderState(GPU::RS_CULLMODE, GPU::CULL_NONE);
    device->SetFVF(GPU::FVF_XYZ | GPU::FVF_DIFFUSE);
    device->SetStreamSource(0, buffer, 0, sizeof(Vertex));
    device->SetVertexShader(vertex);
    device->SetPixelShader(pixel);
    for (auto _ : state)
    {
        device->Clear(0, nullptr, GPU::CLEAR_TARGET, 0xFF000000, 1.0f, 0);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            const GPU::Matrix placement = Placement(draw);
            float columns[16];
            // columns holds m column by column. For example, the x translation m[3][0] lands in
            // columns[3], the w of register 0. A row-vector multiply dotted with that register
            // then adds it for w = 1.
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    columns[j * 4 + i] = placement.m[i][j];
            // Four constant registers starting at register 0 receive the 16 floats.
            device->SetVertexShaderConstantF(0, columns, 4);
            device->DrawPrimitive(GPU::PT_TRIANGLESTRIP, 0, 2);
        }
        glFinish();
    }
    // The shaders and the stream are unbound before their objects are released.
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    // SafeRelease, because either shader may be null when compilation failed.
    GPU::SafeRelease(vertex);
    GPU::SafeRelease(pixel);
    buffer->Release();
    device->Release();
    object->Release();
}

// The hand-written GL of the same draws: four vec4 registers a draw.
void ReferenceShaderDraws(benchmark::State& state)
{
    SDL_Window* window = Window();
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context)
    {
        state.SkipWithError("no GL context");
        return;
    }
    const GLuint program = BenchGL::UseColourProgram("#version 330 core\n"
                                                     "layout(location = 0) in vec3 aPosition;\n"
                                                     "layout(location = 4) in vec4 aDiffuse;\n"
                                                     "uniform vec4 uRegisters[4];\n"
                                                     "out vec4 vDiffuse;\n"
                                                     "void main() {\n"
                                                     "    gl_Position = vec4(aPosition, 1.0) * mat4(uRegisters[0],\n"
                                                     "        uRegisters[1], uRegisters[2], uRegisters[3]);\n"
                                                     "    vDiffuse = aDiffuse;\n"
                                                     "}\n");
    // Looked up once; one glUniform4fv then fills all four array elements.
    const GLint registers = glGetUniformLocation(program, "uRegisters");
    BindQuadAndTarget();
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int draw = 0; draw < kDraws; ++draw)
        {
            const GPU::Matrix placement = Placement(draw);
            float columns[16];
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    columns[j * 4 + i] = placement.m[i][j];
            // The same 64 bytes ours sends as four registers, uploaded as a vec4 array. The shader
            // rebuilds the matrix from the array in its row-vector form.
            glUniform4fv(registers, 4, columns);
            glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        }
        glFinish();
    }
    SDL_GL_DeleteContext(context);
}
} // namespace

BENCHMARK(OurShaderDraws)->Name("ShaderDraws10000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceShaderDraws)->Name("ShaderDraws10000/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(OurDraws)->Name("Draws10000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceDraws)->Name("Draws10000/reference")->Unit(benchmark::kMillisecond);
