#pragma once

#include "platform/gpu/Device.h"
#include "platform/gpu/FixedFunction.h"
#include "platform/gpu/Shader.h"

#include <unordered_map>

namespace GPU
{
// The device over an OpenGL 3.3 core context on the device window. Targets are
// framebuffer objects stored top row first; the back buffer is one of them and
// Present flips it into the window.
class GLDevice final : public Device
{
public:
    // Makes the context; ERR_NOTAVAILABLE when the window cannot take a 3.3 core context.
    static HRESULT Create(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
                          Device** device);
    ~GLDevice() override;

    HRESULT TestCooperativeLevel() override;
    // ERR_DEVICELOST while the window's drawable and the back buffer differ in size.
    HRESULT Present() override;
    HRESULT Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                  uint32_t stencil) override;
    HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    HRESULT DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                                 uint32_t startIndex, uint32_t primitiveCount) override;
    HRESULT DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                            uint32_t stride) override;
    HRESULT GetRenderTargetData(Surface* renderTarget, Surface* destination) override;
    HRESULT StretchRect(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destinationRect,
                        uint32_t filter) override;
    HRESULT UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                          const Rect* destinationPoint) override;

    // Draws with the vertex shader and no rasterisation, capturing the shader's positions.
    HRESULT ProcessVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count, VertexBuffer* destination,
                            uint32_t flags) override;

    // Programs made so far, one per fixed-function key.
    size_t ProgramCount() const { return programs_.size(); }
    // Programs made from shaders so far, one per pair of shaders and the states they are keyed by.
    size_t ShaderProgramCount() const { return shaderPrograms_.size(); }

protected:
    HRESULT ResetBackEnd(const PresentParameters& parameters) override;

private:
    // The depth bias of line and point primitives as a program was last given it.
    struct LineDepthBiasUniform
    {
        int location = -1;
        float value = 0.0f;
    };
    struct Program
    {
        uint32_t id = 0;
        LineDepthBiasUniform lineDepthBias;
        uint32_t constantsVersion = 0, worldVersion = 0;
        int worldView = -1, projection = -1, viewport = -1, depthRange = -1, fog = -1, ambient = -1;
        int matDiffuse = -1, matAmbient = -1, matEmissive = -1;
        int lightDir = -1, lightDiffuse = -1, lightAmbient = -1, texTransform = -1;
        int tFactor = -1, fogColor = -1, alphaRef = -1;
        int worldViewCount = 1;
    };
    // The GL state a draw leaves, so that the next one changes only what differs.
    struct RasterState
    {
        uint32_t values[16] = {};
        bool operator==(const RasterState& other) const;
    };
    struct AttributeBinding
    {
        uint32_t buffer = 0, offset = 0, stride = 0, fvf = 0;
    };

    // A pair of shaders with what the device adds after them: the alpha test and fog of
    // Direct3D 9's pipeline, the clip fix-ups, and the capture of ProcessVertices.
    struct ShaderProgramKey
    {
        ShaderProgramKey();
        bool operator==(const ShaderProgramKey& other) const;

        uint32_t vertex = 0, pixel = 0;
        uint8_t alphaFunc = 0, fog = 0, depthFixup = 0, capture = 0;
        // The fixed-function half beside a lone shader; all zero otherwise.
        FixedFunctionKey fixed;
    };
    struct ShaderProgramKeyHash
    {
        size_t operator()(const ShaderProgramKey& key) const;
    };
    struct ShaderProgram
    {
        struct Binding
        {
            int location;
            bool vertex;
            ShaderUniform uniform;
        };
        uint32_t id = 0;
        int viewport = -1, fogColor = -1, alphaRef = -1;
        LineDepthBiasUniform lineDepthBias;
        std::vector<Binding> bindings;
        uint32_t registersVersion = 0, constantsVersion = 0;
        // Beside a lone shader: the fixed-function half's uniforms.
        bool mixed = false;
        Program fixed;
    };

    GLDevice(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
             SDL_Window* window, void* context);

    bool PrepareDraw(PrimitiveType type);
    bool BindTargets();
    Program* CurrentProgram();
    Program* LookUpProgram();
    void LocateFixedUniforms(Program& program, const FixedFunctionKey& key, uint32_t id);
    void UploadConstants(Program& program);
    std::string ShaderVertexSource(const ShaderProgramKey& key, const ShaderCode& vertex, const ShaderCode* pixel,
                                   bool mixed) const;
    std::string FixedVertexSource(const ShaderProgramKey& key, const ShaderCode& pixel) const;
    std::string ShaderPixelSource(const ShaderProgramKey& key, const ShaderCode& pixel) const;
    ShaderProgram* LookUpShaderProgram(bool capture);
    void UploadShaderConstants(ShaderProgram& program);
    // The program of the set shaders, in use with its constants; null when it cannot be made.
    ShaderProgram* UseShaderProgram(bool capture);
    void ApplyLineDepthBias(LineDepthBiasUniform& uniform, PrimitiveType type);
    void ApplyRasterState();
    void BindTextures();
    void BindAttributes(uint32_t buffer, uint32_t offset, uint32_t stride);
    uint32_t BufferHandle(Buffer& buffer, uint32_t target);
    uint32_t TextureHandle(Texture& texture);
    uint32_t RenderbufferHandle(Surface& surface);
    void AttachColor(uint32_t framebufferTarget, Surface& surface);
    // A framebuffer to read a target's pixels from, resolved when it is multisampled.
    uint32_t ReadableFramebuffer(Surface& surface);
    void DeleteHandle(HandleKind kind, uint32_t handle);

    SDL_Window* window_;
    void* context_;
    bool clipControl_ = false;
    bool anisotropy_ = false;
    uint32_t vao_ = 0, userBuffer_ = 0;
    uint32_t drawFramebuffer_ = 0, readFramebuffer_ = 0, blitFramebuffer_ = 0, resolveFramebuffer_ = 0,
             resolveColor_ = 0;
    uint32_t resolveWidth_ = 0, resolveHeight_ = 0;
    uint32_t samplers_[kMaxStages] = {};
    uint32_t samplerValues_[kMaxStages][SAMP_COUNT] = {};
    std::unordered_map<FixedFunctionKey, Program, FixedFunctionKeyHash> programs_;
    std::unordered_map<ShaderProgramKey, ShaderProgram, ShaderProgramKeyHash> shaderPrograms_;
    uint32_t captureBuffer_ = 0;
    Program* boundProgram_ = nullptr;
    // The program of the state last drawn with, kept while no state changes.
    Program* stateProgram_ = nullptr;
    uint32_t stateProgramVersion_ = 0;
    RasterState raster_;
    bool rasterValid_ = false;
    uint32_t boundTargetsVersion_ = 0;
    AttributeBinding attributes_;
    uint32_t boundIndexBuffer_ = 0;
};
} // namespace GPU
