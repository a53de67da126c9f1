// Two fixed-function draws on the GL device against the same work written directly in GL 3.3:
// - 10,000 screen quads in runs of 1,000 per texture through the 2D quad batch, against one upload of
//   all vertices and one draw per texture run;
// - a 20,000-triangle textured mesh drawn 20 times through DPY_Shader::Render with the "diffuse"
//   preset, against the same buffers drawn by a texture-times-colour program.
// Every iteration ends with glFinish on both sides, so that the GPU's work is counted.
#include "core/SYS/DiskFileSystem.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Image.h"
#include "display/Immediate2dQuad.h"
#include "display/Mesh.h"
#include "display/RenderTarget.h"
#include "display/Screen.h"
#include "display/ShaderConstants.h"
#include "display/ShaderDefHandler.h"
#include "display/ShaderHandler.h"
#include "display/Startup.h"
#include "display/TextureHandler.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstring>
#include <epoxy/gl.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kQuads = 10000;
constexpr int kRun = 1000;
// Ten 64x64 textures, one per run of 1,000 consecutive quads on both sides.
constexpr int kTextures = kQuads / kRun;
constexpr int kGrid = 100; // cells per side of the mesh: 2 x 100 x 100 triangles
constexpr int kMeshDraws = 20;

// 24 bytes with no padding; the reference's attribute pointers use this stride and the offsets 0,
// 12 and 16.
struct QuadVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

// The corners of quad i, scattered over the screen.
void QuadCorners(int i, float& x, float& y)
{
    // These are the top-left corner, kept 16 pixels clear of the right and bottom edges so each
    // 16x16 quad stays on screen; for i = 30, x = 1110 % 1008 = 102 and y = 1590 % 752 = 86.
    x = float((i * 37) % (kWidth - 16));
    y = float((i * 53) % (kHeight - 16));
}

// Same layout as QuadVertex, in the position, diffuse, one-texture order the mesh's vertex format
// declares; the reference reads mesh vertices through attribute pointers set with QuadVertex's
// stride, so the two must stay identical.
struct MeshVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};

// Appends a 101x101 vertex grid spanning -1 to 1 in x and y at depth 0.5, with texture coordinates
// 0 to 1 and two triangles per cell: 10,201 vertices and 60,000 indices, all within 16 bits.
void BuildGrid(std::vector<MeshVertex>& vertices, std::vector<uint16_t>& indices)
{
    const int side = kGrid + 1;
    for (int j = 0; j < side; ++j)
        for (int i = 0; i < side; ++i)
            vertices.push_back({float(i) / kGrid * 2.0f - 1.0f, float(j) / kGrid * 2.0f - 1.0f, 0.5f, 0xFFC0A080,
                                float(i) / kGrid, float(j) / kGrid});
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i)
        {
            // a and b are adjacent vertices in one row, c and d the same two in the next row; the
            // cell at i = 0, j = 1 gives a = 101, b = 102, c = 202, d = 203, drawn as triangles
            // a-b-c and c-b-d.
            const uint16_t a = uint16_t(j * side + i), b = uint16_t(a + 1), c = uint16_t(a + side), d = uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, c, c, b, d});
        }
}

// The display as the game starts it, with the shader singletons.
class Display
{
public:
    // Setting SDL_VIDEODRIVER without overwrite leaves any driver already chosen in the
    // environment in force. The screen is reset to a fresh DPY_Screen before its size is set, so
    // nothing from an earlier benchmark's display carries over.
    Display()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SYS::InitializeFileSystem();
        DPY::Screen = DPY_Screen();
        DPY::Screen.width = kWidth;
        DPY::Screen.height = kHeight;
        // When either step fails, ok stays false, no handlers, target or textures are made, and
        // the destructor skips ShutdownDisplay.
        ok = DPY_Api::InitDirect3D() && DPY::InitializeDisplay();
        if (!ok)
            return;
        DPY::CreateDisplayHandlers();
        DPY::Immediate2dQuad::Instance();
        target = std::make_unique<DPY_RenderTarget>(7, nullptr, kWidth, kHeight);
        for (int t = 0; t < kTextures; ++t)
        {
            DPY::Image image;
            image.Create(DPY::kFormat8888, 64, 64);
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 64; ++x)
                    image.SetPixel(x, y, 0xFF000000u | uint32_t(t * 25) << 16 | x << 9 | y << 2);
            auto* texture = new DPY::TextureDX9;
            texture->CreateFromImage(image, GPU::TADDRESS_WRAP, DPY::kFilterBilinear);
            textures.push_back(texture);
        }
    }
    ~Display()
    {
        target.reset();
        if (ok)
            DPY::ShutdownDisplay();
    }

    bool ok = false;
    std::unique_ptr<DPY_RenderTarget> target;
    std::vector<DPY::TextureDX9*> textures;
};

// Each iteration clears the target and sends all 10,000 quads through the 2D quad batch between
// Begin and End.
void OurQuads(benchmark::State& state)
{
    Display display;
    if (!display.ok)
        return state.SkipWithError("no GL display");
    DPY::Immediate2dQuad& quads = *DPY::Immediate2dQuad::InstancePointer();
    for (auto _ : state)
    {
        display.target->Clear(GPU::CLEAR_TARGET);
        display.target->Begin();
        for (int i = 0; i < kQuads; ++i)
        {
            float x, y;
            QuadCorners(i, x, y);
            // i / kRun switches texture every 1,000 quads: quads 0 to 999 use texture 0, and quads
            // 9,000 to 9,999 use texture 9.
            quads.AddRect(SPM::V2d(x, y), SPM::V2d(x + 16, y + 16), SPM::V2d(0, 0), display.textures[size_t(i / kRun)],
                          0xFFFFFFFF, SPM::V2d(1, 1), 0.5f);
        }
        display.target->End();
        glFinish();
    }
}

void OurMesh(benchmark::State& state)
{
    Display display;
    if (!display.ok)
        return state.SkipWithError("no GL display");
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    BuildGrid(vertices, indices);
    const uint32_t fvf = GPU::FVF_XYZ | GPU::FVF_DIFFUSE | (1u << GPU::FVF_TEXCOUNT_SHIFT);
    DPY_Mesh mesh(DPY_Mesh::kTriangleList, uint32_t(vertices.size()), fvf, 0);
    mesh.CreateIndexBuffer(uint32_t(indices.size()));
    std::memcpy(mesh.VertexBuffer().Lock(0, 0), vertices.data(), vertices.size() * sizeof(MeshVertex));
    mesh.VertexBuffer().Unlock();
    std::memcpy(mesh.IndexBuffer()->Lock(0, 0, 0), indices.data(), indices.size() * sizeof(uint16_t));
    mesh.IndexBuffer()->Unlock();
    // One range covering all 10,201 vertices and 60,000 / 3 = 20,000 triangles.
    mesh.MeshShaders()[0].SetSingleRange(int32_t(vertices.size()), int32_t(indices.size() / 3));
    DPY_ShaderDef definition(DPY_ShaderDef::kPresetDiffuse);
    // The handler creates the shader, and this function deletes it after timing.
    DPY_Shader* shader = DPY_ShaderHandler::InstancePointer()->CreateShaderFromDef(&definition);
    DPY::ShaderConstants constants;
    constants.SetTexture(0, display.textures[0]);
    DPY_Shader* shaders[1] = {shader};
    DPY::Driver& driver = *DPY::Driver::InstancePointer();
    // The target stays begun across every iteration and ends only after the loop, so Begin and End
    // are not timed.
    display.target->Begin();
    driver.SetLighting(false);
    driver.SetTransform(GPU::TS_WORLD, SPM::Mtx4::GetIdentity());
    // The grid fills the screen in clip space, as the reference draws it.
    GPU::Device& device = *DPY_Api::InstancePointer()->Device();
    device.SetTransform(GPU::TS_VIEW, GPU::Matrix::Identity());
    device.SetTransform(GPU::TS_PROJECTION, GPU::Matrix::Identity());
    for (auto _ : state)
    {
        for (int draw = 0; draw < kMeshDraws; ++draw)
        {
            mesh.Activate();
            mesh.Render(shaders, &constants);
        }
        glFinish();
    }
    display.target->End();
    delete shader;
}

// A GL 3.3 core context of its own with a texture-times-colour program.
class Reference
{
public:
    // Its own hidden SDL window with a GL 3.3 core context; when either cannot be made, Ready is
    // false and no GL object is created.
    Reference()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        window_ = SDL_CreateWindow("shader bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
        if (!context_)
            return;
        const char* vertex =
            "#version 330 core\n"
            "layout(location = 0) in vec3 position;\n"
            "layout(location = 1) in vec4 color;\n"
            "layout(location = 2) in vec2 uv;\n"
            "uniform mat4 transform;\n"
            "out vec4 vColor;\nout vec2 vUv;\n"
            "void main() { gl_Position = transform * vec4(position, 1.0); vColor = color.bgra; vUv = uv; }\n";
        const char* fragment = "#version 330 core\n"
                               "in vec4 vColor;\nin vec2 vUv;\nuniform sampler2D sampler;\nout vec4 fragColor;\n"
                               "void main() { fragColor = texture(sampler, vUv) * vColor; }\n";
        program_ = glCreateProgram();
        // Each shader is deleted right after attaching; GL keeps it alive while it stays attached
        // to the program.
        for (auto [type, text] : {std::pair{GL_VERTEX_SHADER, vertex}, std::pair{GL_FRAGMENT_SHADER, fragment}})
        {
            const GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &text, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program_);
        glUseProgram(program_);
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        // The VAO records the element buffer binding and, through the attribute pointers, the
        // array buffer, so later glBufferData calls on these buffers need no re-binding or
        // re-pointing.
        glGenBuffers(2, buffers_);
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
        const GLsizei stride = sizeof(QuadVertex);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(16));
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        glGenTextures(kTextures, textures_);
        std::vector<uint32_t> pixels(64 * 64);
        for (int t = 0; t < kTextures; ++t)
        {
            for (uint32_t y = 0; y < 64; ++y)
                for (uint32_t x = 0; x < 64; ++x)
                    pixels[y * 64 + x] = 0xFF000000u | uint32_t(t * 25) << 16 | x << 9 | y << 2;
            glBindTexture(GL_TEXTURE_2D, textures_[t]);
            // On a little-endian machine, GL_BGRA with unsigned bytes reads each 0xAARRGGBB word
            // into the intended red, green, blue and alpha.
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
            // The default minification filter uses mipmaps; with only level 0 uploaded the texture
            // would be incomplete, so linear filtering is set for both directions.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        }
        glViewport(0, 0, kWidth, kHeight);
    }
    ~Reference()
    {
        if (context_)
        {
            glDeleteTextures(kTextures, textures_);
            glDeleteBuffers(2, buffers_);
            glDeleteVertexArrays(1, &vao_);
            glDeleteProgram(program_);
            SDL_GL_DeleteContext(context_);
        }
        if (window_)
            SDL_DestroyWindow(window_);
    }

    bool Ready() const { return context_ != nullptr; }
    void SetTransform(const float (&matrix)[16])
    {
        // The location is looked up on each call, and the program has been current since the
        // constructor. GL_FALSE takes the array as column-major.
        glUniformMatrix4fv(glGetUniformLocation(program_, "transform"), 1, GL_FALSE, matrix);
    }
    GLuint Texture(int index) const { return textures_[index]; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    GLuint program_ = 0, vao_ = 0;
    GLuint buffers_[2] = {};
    GLuint textures_[kTextures] = {};
};

void ReferenceQuads(benchmark::State& state)
{
    Reference reference;
    if (!reference.Ready())
        return state.SkipWithError("no GL context");
    // Screen pixels to clip space, y down.
    const float pixels[16] = {2.0f / kWidth, 0, 0, 0, 0, -2.0f / kHeight, 0, 0, 0, 0, 1, 0, -1, 1, 0, 1};
    // Column-major, so x' = 2x / 1024 - 1 and y' = 1 - 2y / 768: pixel (0, 0) maps to (-1, 1), the
    // top-left corner, and (1024, 768) maps to (1, -1).
    reference.SetTransform(pixels);
    std::vector<uint16_t> indices;
    // One run's indices, six per quad over its four corners: quad k uses 4k to 4k+3 as triangles
    // 0-1-2 and 2-1-3. All ten runs share these 6,000 indices through the base vertex in the draw.
    for (int k = 0; k < kRun; ++k)
    {
        const uint16_t first = uint16_t(4 * k);
        indices.insert(indices.end(), {first, uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 2),
                                       uint16_t(first + 1), uint16_t(first + 3)});
    }
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    // Allocated once; each iteration rewrites all 40,000 vertices and uploads 40,000 x 24 =
    // 960,000 bytes.
    std::vector<QuadVertex> vertices(4 * kQuads);
    for (auto _ : state)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        for (int i = 0; i < kQuads; ++i)
        {
            float x, y;
            QuadCorners(i, x, y);
            QuadVertex* quad = &vertices[size_t(4 * i)];
            // The corner order fits the index pattern: 0 bottom-right, 1 top-right, 2 bottom-left,
            // 3 top-left, with y growing downward.
            quad[0] = {x + 16, y + 16, 0.5f, 0xFFFFFFFF, 1, 1};
            quad[1] = {x + 16, y, 0.5f, 0xFFFFFFFF, 1, 0};
            quad[2] = {x, y + 16, 0.5f, 0xFFFFFFFF, 0, 1};
            quad[3] = {x, y, 0.5f, 0xFFFFFFFF, 0, 0};
        }
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(QuadVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        for (int run = 0; run < kTextures; ++run)
        {
            glBindTexture(GL_TEXTURE_2D, reference.Texture(run));
            // The base vertex 4,000 x run shifts the shared indices into that run's vertices; for
            // run 9, index 0 reads vertex 36,000, the first corner of quad 9,000.
            glDrawElementsBaseVertex(GL_TRIANGLES, 6 * kRun, GL_UNSIGNED_SHORT, nullptr, 4 * kRun * run);
        }
        glFinish();
    }
}

void ReferenceMesh(benchmark::State& state)
{
    Reference reference;
    if (!reference.Ready())
        return state.SkipWithError("no GL context");
    // Identity, so the grid's -1 to 1 coordinates land directly in clip space, as in OurMesh.
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    reference.SetTransform(identity);
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
    BuildGrid(vertices, indices);
    // Uploaded once into the constructor's buffers, so each iteration only issues 20 draws of all
    // 60,000 indices.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    glBindTexture(GL_TEXTURE_2D, reference.Texture(0));
    for (auto _ : state)
    {
        for (int draw = 0; draw < kMeshDraws; ++draw)
            glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_SHORT, nullptr);
        glFinish();
    }
}
} // namespace

BENCHMARK(OurQuads)->Name("Quads10000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceQuads)->Name("Quads10000/reference")->Unit(benchmark::kMillisecond);
BENCHMARK(OurMesh)->Name("FixedFunctionMesh/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ReferenceMesh)->Name("FixedFunctionMesh/reference")->Unit(benchmark::kMillisecond);
