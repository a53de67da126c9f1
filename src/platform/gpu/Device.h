#pragma once

#include "platform/gpu/Counted.h"
#include "platform/gpu/Resources.h"
#include "platform/gpu/Types.h"

#include <array>
#include <memory>

namespace GPU
{
struct Machine;
class Shader;
struct ShaderRegisters;

// The device state and the calls every back end shares: render, stage and
// sampler states, transforms, lights, streams and targets are kept here and
// read by the back end when it draws. With a call log, every call is recorded.
class Device : public Counted
{
public:
    ~Device() override;

    // Calls that reach the back end.
    virtual HRESULT TestCooperativeLevel() = 0;
    virtual HRESULT Present() = 0;
    // Fails while resources of the default pool are alive, as Direct3D does;
    // every state returns to its default.
    HRESULT Reset(PresentParameters& parameters);
    virtual HRESULT Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z,
                          uint32_t stencil) = 0;
    virtual HRESULT DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual HRESULT DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                         uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) = 0;
    virtual HRESULT DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                    uint32_t stride) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual HRESULT GetRenderTargetData(Surface* renderTarget, Surface* destination) = 0;
    // Copies and scales between render targets; a null rectangle is the whole surface.
    virtual HRESULT StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                                const Rect* destinationRect, uint32_t filter) = 0;
    // Copies a system-memory surface into a default-pool texture level of the same format.
    virtual HRESULT UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                                  const Rect* destinationPoint) = 0;

    HRESULT BeginScene();
    HRESULT EndScene();

    HRESULT SetRenderState(RenderState state, uint32_t value);
    HRESULT GetRenderState(RenderState state, uint32_t* value) const;
    HRESULT SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value);
    HRESULT GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) const;
    HRESULT SetSamplerState(uint32_t stage, SamplerState type, uint32_t value);
    HRESULT GetSamplerState(uint32_t stage, SamplerState type, uint32_t* value) const;
    HRESULT SetTexture(uint32_t stage, Texture* texture);
    HRESULT SetTransform(uint32_t state, const Matrix& matrix);
    HRESULT GetTransform(uint32_t state, Matrix* matrix) const;
    HRESULT SetLight(uint32_t index, const Light& light);
    HRESULT LightEnable(uint32_t index, bool enable);
    HRESULT SetMaterial(const Material& material);
    HRESULT SetViewport(const Viewport& viewport);
    HRESULT GetViewport(Viewport* viewport) const;
    HRESULT SetFVF(uint32_t fvf);
    HRESULT SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride);
    HRESULT SetIndices(IndexBuffer* buffer);
    // Also makes the viewport the whole target, as Direct3D does.
    HRESULT SetRenderTarget(uint32_t index, Surface* target);
    HRESULT GetRenderTarget(uint32_t index, Surface** target);
    HRESULT SetDepthStencilSurface(Surface* surface);
    // ERR_NOTFOUND when none is set.
    HRESULT GetDepthStencilSurface(Surface** surface);
    HRESULT GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface);
    HRESULT GetDeviceCaps(Caps* caps) const;
    // No portable query exists: a Direct3D 9 class card's amount.
    uint32_t GetAvailableTextureMem() const { return 256u << 20; }
    int ShowCursor(bool show);

    HRESULT CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                          Texture** texture);
    HRESULT CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                              Texture** texture);
    HRESULT CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                      uint32_t quality, bool discard, Surface** surface);
    HRESULT CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer);
    HRESULT CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer);

    // Shaders from the compiler's code (ShaderCode bytes); ERR_INVALIDCALL for code that
    // does not read back whole or is of the other stage.
    HRESULT CreateVertexShader(const void* code, size_t size, Shader** shader);
    HRESULT CreatePixelShader(const void* code, size_t size, Shader** shader);
    HRESULT SetVertexShader(Shader* shader);
    HRESULT GetVertexShader(Shader** shader);
    HRESULT SetPixelShader(Shader* shader);
    HRESULT GetPixelShader(Shader** shader);
    // Counts are in registers: float4 and int4 registers, single bools.
    HRESULT SetVertexShaderConstantF(uint32_t start, const float* data, uint32_t count);
    HRESULT SetVertexShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    HRESULT SetVertexShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    HRESULT SetPixelShaderConstantF(uint32_t start, const float* data, uint32_t count);
    HRESULT SetPixelShaderConstantI(uint32_t start, const int32_t* data, uint32_t count);
    HRESULT SetPixelShaderConstantB(uint32_t start, const int32_t* data, uint32_t count);
    // Runs the vertex shader over count vertices of the stream from srcStart and writes each
    // one's position, as the shader computed it, into the destination's vertices from destIndex:
    // x, y and z for an XYZ format, all four for a pre-transformed one or a buffer without format.
    virtual HRESULT ProcessVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count, VertexBuffer* destination,
                                    uint32_t flags) = 0;

    // What the back end reads when it draws.
    Shader* VertexShaderSet() const { return vertexShader_; }
    Shader* PixelShaderSet() const { return pixelShader_; }
    const ShaderRegisters& Registers(bool vertex) const { return *registers_[vertex ? 0 : 1]; }
    // Bumped by every shader constant set.
    uint32_t ShaderConstantsVersion() const { return shaderConstantsVersion_; }
    const PresentParameters& Parameters() const { return parameters_; }
    uint32_t State(RenderState state) const { return renderStates_[state]; }
    uint32_t StageState(uint32_t stage, TextureStageState type) const { return stageStates_[stage][type]; }
    uint32_t Sampler(uint32_t stage, SamplerState type) const { return samplerStates_[stage][type]; }
    Texture* StageTexture(uint32_t stage) const { return textures_[stage]; }
    const Matrix& View() const { return view_; }
    const Matrix& Projection() const { return projection_; }
    const Matrix& World(uint32_t index) const { return world_[index]; }
    const Matrix& TextureTransform(uint32_t stage) const { return textureTransforms_[stage]; }
    const Light& LightAt(uint32_t index) const { return lights_[index]; }
    bool LightEnabled(uint32_t index) const { return lightEnabled_[index]; }
    const Material& CurrentMaterial() const { return material_; }
    const Viewport& CurrentViewport() const { return viewport_; }
    uint32_t Fvf() const { return fvf_; }
    VertexBuffer* StreamBuffer() const { return stream_; }
    uint32_t StreamOffset() const { return streamOffset_; }
    uint32_t StreamStride() const { return streamStride_; }
    IndexBuffer* Indices() const { return indices_; }
    Surface* RenderTarget() const { return renderTarget_; }
    Surface* DepthStencil() const { return depthStencil_; }
    Surface* BackBuffer() const { return backBuffer_; }
    // Bumped whenever a view, projection or texture transform, light, material, the viewport or a render
    // state read as a constant changes; world matrices have their own.
    uint32_t ConstantsVersion() const { return constantsVersion_; }
    uint32_t WorldVersion() const { return worldVersion_; }
    // Bumped by every call that may change the generated shaders.
    uint32_t StateVersion() const { return stateVersion_; }
    uint32_t TargetsVersion() const { return targetsVersion_; }

protected:
    Device(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
           const std::shared_ptr<CallLog>& log);

    void Record(const char* name, std::initializer_list<uint32_t> args) const;
    const std::shared_ptr<ResourceLink>& Link() const { return link_; }
    Machine& Hardware() const { return *machine_; }
    // The back end fits its targets to new parameters; called at creation by
    // the derived constructor and by Reset.
    virtual HRESULT ResetBackEnd(const PresentParameters& parameters) = 0;
    // Null's failures to play; S_OK everywhere else.
    virtual HRESULT CreationResult(ResourceType type) const;
    HRESULT MakeBackBuffer(const PresentParameters& parameters);
    // The checks of ProcessVertices the back ends share: a vertex shader, a destination
    // holding the vertices, at least one.
    HRESULT CheckProcessVertices(uint32_t destIndex, uint32_t count, VertexBuffer* destination, uint32_t flags) const;
    // Bytes of one destination vertex: its format's size, 16 without one.
    static uint32_t ProcessedVertexSize(const VertexBuffer* destination);
    // The checks of UpdateSurface shared by the back ends; fills the source area and the destination corner.
    HRESULT CheckUpdate(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destinationPoint,
                        Rect& area, int32_t& x, int32_t& y) const;
    // Copies the area's rows into a destination that keeps a system copy.
    static void CopyRows(const Surface& source, const Rect& area, Surface& destination, int32_t x, int32_t y);

private:
    // Where a transform state is kept; null for a state the device does not have.
    const Matrix* TransformSlot(uint32_t state) const;
    void SetDefaultStates();
    HRESULT MakeTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                        uint32_t faces, Texture** texture);
    void ReleaseBindings();
    HRESULT CreateShader(bool vertex, const void* code, size_t size, Shader** shader);
    HRESULT SetShader(bool vertex, Shader* shader);
    template <class T> HRESULT SetRegisters(const char* name, T* file, uint32_t fileSize, uint32_t width,
                                            uint32_t start, const T* data, uint32_t count);

    std::shared_ptr<Machine> machine_;
    DeviceType type_;
    std::shared_ptr<CallLog> log_;
    std::shared_ptr<ResourceLink> link_;
    PresentParameters parameters_;
    std::array<uint32_t, RS_COUNT> renderStates_{};
    uint32_t stageStates_[kMaxStages][TSS_COUNT] = {};
    uint32_t samplerStates_[kMaxStages][SAMP_COUNT] = {};
    Texture* textures_[kMaxStages] = {};
    Matrix view_, projection_;
    Matrix world_[kMaxWorldMatrices];
    Matrix textureTransforms_[kMaxStages];
    Light lights_[kMaxLights];
    bool lightEnabled_[kMaxLights] = {};
    Material material_;
    Viewport viewport_;
    uint32_t fvf_ = 0;
    VertexBuffer* stream_ = nullptr;
    uint32_t streamOffset_ = 0, streamStride_ = 0;
    IndexBuffer* indices_ = nullptr;
    Surface* renderTarget_ = nullptr;
    Surface* depthStencil_ = nullptr;
    Surface* backBuffer_ = nullptr;
    bool inScene_ = false;
    int cursorCount_ = 0;
    uint32_t constantsVersion_ = 1, worldVersion_ = 1, stateVersion_ = 1, targetsVersion_ = 1;
    Shader* vertexShader_ = nullptr;
    Shader* pixelShader_ = nullptr;
    std::unique_ptr<ShaderRegisters> registers_[2];
    uint32_t shaderConstantsVersion_ = 1, shaderSerial_ = 0;
};
} // namespace GPU
