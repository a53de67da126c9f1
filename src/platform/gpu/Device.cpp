/*
 * Keeps the device state that every back end shares and hands out the resources it draws with.
 * Setters record the call when a log is present, check their arguments, store the value and bump
 * one or more version counters, so a back end can tell from a changed number that its cached
 * constants, shaders or targets are stale. Bound resources are held by counted references taken
 * through ReplaceCounted and dropped by ReleaseBindings. Reset releases the bindings, refuses
 * while the resource link counts live default-pool resources, then asks the back end to refit,
 * restores every default state and builds a new back buffer. Creation calls validate, consult
 * CreationResult and only then allocate a resource tied to the shared link.
 */
#include "platform/gpu/Device.h"

#include "platform/gpu/Formats.h"
#include "platform/gpu/Machine.h"
#include "platform/gpu/Shader.h"

#include <cstring>

namespace GPU
{
namespace
{
// The new reference is taken before the old one is given up, so rebinding the object already in
// the slot cannot drop its count to zero in between; a null resource only empties the slot.
template <class T> void ReplaceCounted(T*& slot, T* resource)
{
    if (resource)
        resource->AddRef();
    SafeRelease(slot);
    slot = resource;
}
} // namespace

// parameters_ must be stored before SetDefaultStates, which reads the auto depth-stencil flag and
// the back-buffer size from it.
Device::Device(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
               const std::shared_ptr<CallLog>& log)
    : machine_(machine), type_(type), log_(log), link_(std::make_shared<ResourceLink>()), parameters_(parameters)
{
    link_->log = log_.get();
    SetDefaultStates();
}

// The back buffer is released separately because the device holds its creation reference apart
// from the render-target binding.
Device::~Device()
{
    ReleaseBindings();
    SafeRelease(backBuffer_);
}

void Device::Record(const char* name, std::initializer_list<uint32_t> args) const
{
    if (log_)
        log_->push_back(Call{name, args});
}

// The base device never fails creation; only an override returns another result.
HRESULT Device::CreationResult(ResourceType) const
{
    return S_OK;
}

// Each register file is replaced, not cleared, and every version counter rises, so anything a back
// end cached against the old state is rebuilt.
void Device::SetDefaultStates()
{
    for (auto& registers : registers_)
        registers = std::make_unique<ShaderRegisters>();
    ++shaderConstantsVersion_;
    renderStates_.fill(0);
    renderStates_[RS_FILLMODE] = FILL_SOLID;
    renderStates_[RS_SHADEMODE] = 2;
    renderStates_[RS_ZWRITEENABLE] = 1;
    renderStates_[RS_SRCBLEND] = BLEND_ONE;
    renderStates_[RS_DESTBLEND] = BLEND_ZERO;
    renderStates_[RS_CULLMODE] = CULL_CCW;
    renderStates_[RS_ZFUNC] = CMP_LESSEQUAL;
    renderStates_[RS_ALPHAFUNC] = CMP_ALWAYS;
    // Float states are kept as their bit patterns in the 32-bit state slots.
    renderStates_[RS_FOGEND] = FloatBits(1.0f);
    renderStates_[RS_FOGDENSITY] = FloatBits(1.0f);
    renderStates_[RS_TEXTUREFACTOR] = 0xFFFFFFFF;
    renderStates_[RS_LIGHTING] = 1;
    renderStates_[RS_COLORVERTEX] = 1;
    renderStates_[RS_DIFFUSEMATERIALSOURCE] = MCS_COLOR1;
    renderStates_[RS_SPECULARMATERIALSOURCE] = MCS_COLOR2;
    renderStates_[RS_MULTISAMPLEANTIALIAS] = 1;
    renderStates_[RS_COLORWRITEENABLE] = 0xF;
    // Depth testing starts on only when the present parameters ask for an automatic depth-stencil
    // surface.
    renderStates_[RS_ZENABLE] = parameters_.EnableAutoDepthStencil ? 1 : 0;
    for (uint32_t stage = 0; stage < kMaxStages; ++stage)
    {
        std::memset(stageStates_[stage], 0, sizeof stageStates_[stage]);
        // Only stage 0 is active by default: it modulates its texture with the current color and
        // takes alpha from the texture; later stages are disabled.
        stageStates_[stage][TSS_COLOROP] = stage == 0 ? TOP_MODULATE : TOP_DISABLE;
        stageStates_[stage][TSS_COLORARG1] = TA_TEXTURE;
        stageStates_[stage][TSS_COLORARG2] = TA_CURRENT;
        stageStates_[stage][TSS_ALPHAOP] = stage == 0 ? TOP_SELECTARG1 : TOP_DISABLE;
        stageStates_[stage][TSS_ALPHAARG1] = TA_TEXTURE;
        stageStates_[stage][TSS_ALPHAARG2] = TA_CURRENT;
        // Stage n reads texture coordinate set n.
        stageStates_[stage][TSS_TEXCOORDINDEX] = stage;
        std::memset(samplerStates_[stage], 0, sizeof samplerStates_[stage]);
        samplerStates_[stage][SAMP_ADDRESSU] = samplerStates_[stage][SAMP_ADDRESSV] =
            samplerStates_[stage][SAMP_ADDRESSW] = TADDRESS_WRAP;
        samplerStates_[stage][SAMP_MAGFILTER] = samplerStates_[stage][SAMP_MINFILTER] = TEXF_POINT;
        samplerStates_[stage][SAMP_MAXANISOTROPY] = 1;
        textureTransforms_[stage] = Matrix::Identity();
    }
    view_ = projection_ = Matrix::Identity();
    for (Matrix& world : world_)
        world = Matrix::Identity();
    for (uint32_t index = 0; index < kMaxLights; ++index)
    {
        lights_[index] = Light();
        lights_[index].Diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
        lights_[index].Direction = {0.0f, 0.0f, 1.0f};
        lightEnabled_[index] = false;
    }
    material_ = Material();
    // The default viewport covers the whole back buffer at depth 0 to 1.
    viewport_ = Viewport{0, 0, parameters_.BackBufferWidth, parameters_.BackBufferHeight, 0.0f, 1.0f};
    fvf_ = 0;
    ++constantsVersion_;
    ++worldVersion_;
    ++stateVersion_;
    ++targetsVersion_;
}

// Drops the device's own reference to each bound texture, stream, index buffer, target and shader;
// the back buffer's creation reference is left for the destructor or MakeBackBuffer.
void Device::ReleaseBindings()
{
    for (Texture*& texture : textures_)
        SafeRelease(texture);
    SafeRelease(stream_);
    SafeRelease(indices_);
    SafeRelease(renderTarget_);
    SafeRelease(depthStencil_);
    SafeRelease(vertexShader_);
    SafeRelease(pixelShader_);
}

HRESULT Device::MakeBackBuffer(const PresentParameters& parameters)
{
    SafeRelease(backBuffer_);
    SurfaceDesc desc;
    // FMT_UNKNOWN asks for the default format, X8R8G8B8.
    desc.Format = parameters.BackBufferFormat == FMT_UNKNOWN ? FMT_X8R8G8B8 : parameters.BackBufferFormat;
    desc.Usage = USAGE_RENDERTARGET;
    desc.MultiSampleType = parameters.MultiSampleType;
    desc.MultiSampleQuality = parameters.MultiSampleQuality;
    desc.Width = parameters.BackBufferWidth;
    desc.Height = parameters.BackBufferHeight;
    backBuffer_ = new Surface(link_, desc, Surface::Kind::BackBuffer, nullptr, 0, false);
    // The render target takes a second reference, so the back buffer now has two holders on the
    // device side.
    ReplaceCounted(renderTarget_, backBuffer_);
    viewport_ = Viewport{0, 0, desc.Width, desc.Height, 0.0f, 1.0f};
    ++targetsVersion_;
    return S_OK;
}

HRESULT Device::CheckUpdate(Surface* source, const Rect* sourceRect, Surface* destination, const Rect* destinationPoint,
                            Rect& area, int32_t& x, int32_t& y) const
{
    // Block-compressed formats are refused because CopyRows copies pixel rows, not blocks.
    if (!source || !destination || !source->HasSystemCopy() || source->GetDesc().Pool != POOL_SYSTEMMEM ||
        destination->GetDesc().Pool != POOL_DEFAULT || source->GetDesc().Format != destination->GetDesc().Format ||
        IsBlockCompressed(source->GetDesc().Format))
        return ERR_INVALIDCALL;
    const SurfaceDesc& from = source->GetDesc();
    const SurfaceDesc& to = destination->GetDesc();
    // Example: a 64x64 source with no rectangle gives area {0,0,64,64}; copied to point (16,8) of
    // a 128x128 destination, 16+64 and 8+64 both fit, so S_OK. An empty or inverted rectangle
    // gives a width or height of 0 or less and fails.
    area = sourceRect ? *sourceRect : Rect{0, 0, int32_t(from.Width), int32_t(from.Height)};
    // Only left and top of the destination point are read.
    x = destinationPoint ? destinationPoint->left : 0;
    y = destinationPoint ? destinationPoint->top : 0;
    const int32_t width = area.right - area.left, height = area.bottom - area.top;
    const bool inside = area.left >= 0 && area.top >= 0 && width > 0 && height > 0 &&
                        area.right <= int32_t(from.Width) && area.bottom <= int32_t(from.Height) && x >= 0 && y >= 0 &&
                        x + width <= int32_t(to.Width) && y + height <= int32_t(to.Height);
    return inside ? S_OK : ERR_INVALIDCALL;
}

// Expects an area already checked by CheckUpdate. Example: unit 4, area left 4 and width 10 copy
// 40 bytes per row from source offset row*pitch+16 to destination row y+(row-top).
void Device::CopyRows(const Surface& source, const Rect& area, Surface& destination, int32_t x, int32_t y)
{
    // A destination without a system copy has no bytes here to write; the back end alone updates
    // it.
    if (!destination.HasSystemCopy())
        return;
    const uint32_t unit = FormatUnitBytes(source.GetDesc().Format);
    const size_t rowBytes = size_t(area.right - area.left) * unit;
    for (int32_t row = area.top; row < area.bottom; ++row)
        std::memcpy(destination.Bytes().data() + size_t(y + row - area.top) * destination.Pitch() + size_t(x) * unit,
                    source.Bytes().data() + size_t(row) * source.Pitch() + size_t(area.left) * unit, rowBytes);
    // The owning texture is marked dirty after the copy.
    if (destination.Container())
        destination.Container()->SetDirty(true);
}

HRESULT Device::Reset(PresentParameters& parameters)
{
    Record("Reset",
           {parameters.BackBufferWidth, parameters.BackBufferHeight, parameters.Windowed, parameters.MultiSampleType});
    // Bindings are dropped even when Reset then fails.
    ReleaseBindings();
    if (link_->liveDefaultPool > 0)
        return ERR_INVALIDCALL;
    const HRESULT result = ResetBackEnd(parameters);
    // On a back-end failure parameters_ and all states are left as they were.
    if (Failed(result))
        return result;
    parameters_ = parameters;
    // Defaults are restored after the new parameters are stored, so the viewport and depth enable
    // follow them.
    SetDefaultStates();
    return MakeBackBuffer(parameters);
}

HRESULT Device::BeginScene()
{
    Record("BeginScene", {});
    // Nested BeginScene and unmatched EndScene fail; the call is still recorded.
    if (inScene_)
        return ERR_INVALIDCALL;
    inScene_ = true;
    return S_OK;
}

HRESULT Device::EndScene()
{
    Record("EndScene", {});
    if (!inScene_)
        return ERR_INVALIDCALL;
    inScene_ = false;
    return S_OK;
}

HRESULT Device::SetRenderState(RenderState state, uint32_t value)
{
    Record("SetRenderState", {state, value});
    // The call is logged before the range check, so rejected states also appear in the log.
    if (state >= RS_COUNT)
        return ERR_INVALIDCALL;
    renderStates_[state] = value;
    // Every render state may change the generated shaders; only those listed below also feed
    // shader constants.
    ++stateVersion_;
    switch (state)
    {
    case RS_AMBIENT:
    case RS_FOGCOLOR:
    case RS_FOGSTART:
    case RS_FOGEND:
    case RS_FOGDENSITY:
    case RS_TEXTUREFACTOR:
    case RS_ALPHAREF:
        // The back end's shader constants read these.
        ++constantsVersion_;
        break;
    default:
        break;
    }
    return S_OK;
}

HRESULT Device::GetRenderState(RenderState state, uint32_t* value) const
{
    // Getters are not recorded.
    if (state >= RS_COUNT || !value)
        return ERR_INVALIDCALL;
    *value = renderStates_[state];
    return S_OK;
}

HRESULT Device::SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value)
{
    Record("SetTextureStageState", {stage, type, value});
    if (stage >= kMaxStages || type >= TSS_COUNT)
        return ERR_INVALIDCALL;
    stageStates_[stage][type] = value;
    ++stateVersion_;
    return S_OK;
}

HRESULT Device::GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) const
{
    if (stage >= kMaxStages || type >= TSS_COUNT || !value)
        return ERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return S_OK;
}

HRESULT Device::SetSamplerState(uint32_t stage, SamplerState type, uint32_t value)
{
    Record("SetSamplerState", {stage, type, value});
    if (stage >= kMaxStages || type >= SAMP_COUNT)
        return ERR_INVALIDCALL;
    // Unlike stage states, sampler states bump no version counter.
    samplerStates_[stage][type] = value;
    return S_OK;
}

HRESULT Device::GetSamplerState(uint32_t stage, SamplerState type, uint32_t* value) const
{
    if (stage >= kMaxStages || type >= SAMP_COUNT || !value)
        return ERR_INVALIDCALL;
    *value = samplerStates_[stage][type];
    return S_OK;
}

HRESULT Device::SetTexture(uint32_t stage, Texture* texture)
{
    // The log holds the texture's level count, not its address.
    Record("SetTexture", {stage, texture ? texture->GetLevelCount() : 0u});
    if (stage >= kMaxStages)
        return ERR_INVALIDCALL;
    ReplaceCounted(textures_[stage], texture);
    ++stateVersion_;
    return S_OK;
}

const Matrix* Device::TransformSlot(uint32_t state) const
{
    if (state == TS_VIEW)
        return &view_;
    if (state == TS_PROJECTION)
        return &projection_;
    // Example: TS_TEXTURE0+2 maps to textureTransforms_[2]; a state past each range gets null.
    if (state >= TS_TEXTURE0 && state < TS_TEXTURE0 + kMaxStages)
        return &textureTransforms_[state - TS_TEXTURE0];
    if (state >= TS_WORLD && state < TS_WORLD + kMaxWorldMatrices)
        return &world_[state - TS_WORLD];
    return nullptr;
}

HRESULT Device::SetTransform(uint32_t state, const Matrix& matrix)
{
    if (log_)
    {
        std::vector<uint32_t> args;
        // One state value plus sixteen matrix entries, row by row, each as float bits.
        args.reserve(17);
        args.push_back(state);
        for (const auto& row : matrix.m)
            for (float value : row)
                args.push_back(FloatBits(value));
        log_->push_back(Call{"SetTransform", std::move(args)});
    }
    // The cast is sound because the slot is a member of this non-const device.
    auto* slot = const_cast<Matrix*>(TransformSlot(state));
    if (!slot)
        return ERR_INVALIDCALL;
    *slot = matrix;
    // World matrices bump their own counter; view, projection and texture transforms bump the
    // constants counter.
    ++(state >= TS_WORLD ? worldVersion_ : constantsVersion_);
    return S_OK;
}

HRESULT Device::GetTransform(uint32_t state, Matrix* matrix) const
{
    const Matrix* slot = TransformSlot(state);
    if (!matrix || !slot)
        return ERR_INVALIDCALL;
    *matrix = *slot;
    return S_OK;
}

HRESULT Device::SetLight(uint32_t index, const Light& light)
{
    Record("SetLight", {index, light.Type});
    if (index >= kMaxLights)
        return ERR_INVALIDCALL;
    lights_[index] = light;
    // Lights feed constants and also may change the generated shaders, so both counters rise.
    ++constantsVersion_;
    ++stateVersion_;
    return S_OK;
}

HRESULT Device::LightEnable(uint32_t index, bool enable)
{
    Record("LightEnable", {index, enable});
    if (index >= kMaxLights)
        return ERR_INVALIDCALL;
    lightEnabled_[index] = enable;
    ++constantsVersion_;
    ++stateVersion_;
    return S_OK;
}

HRESULT Device::SetMaterial(const Material& material)
{
    Record("SetMaterial", {});
    material_ = material;
    ++constantsVersion_;
    return S_OK;
}

HRESULT Device::SetViewport(const Viewport& viewport)
{
    Record("SetViewport", {viewport.X, viewport.Y, viewport.Width, viewport.Height, FloatBits(viewport.MinZ),
                           FloatBits(viewport.MaxZ)});
    viewport_ = viewport;
    ++constantsVersion_;
    return S_OK;
}

HRESULT Device::GetViewport(Viewport* viewport) const
{
    if (!viewport)
        return ERR_INVALIDCALL;
    *viewport = viewport_;
    return S_OK;
}

HRESULT Device::SetFVF(uint32_t fvf)
{
    Record("SetFVF", {fvf});
    fvf_ = fvf;
    ++stateVersion_;
    return S_OK;
}

HRESULT Device::SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t offset, uint32_t stride)
{
    Record("SetStreamSource", {stream, buffer ? buffer->GetDesc().Size : 0u, offset, stride});
    // Only stream 0 exists on this device.
    if (stream != 0)
        return ERR_INVALIDCALL;
    ReplaceCounted(stream_, buffer);
    streamOffset_ = offset;
    streamStride_ = stride;
    return S_OK;
}

HRESULT Device::SetIndices(IndexBuffer* buffer)
{
    Record("SetIndices", {buffer ? buffer->GetDesc().Size : 0u});
    ReplaceCounted(indices_, buffer);
    return S_OK;
}

HRESULT Device::SetRenderTarget(uint32_t index, Surface* target)
{
    Record("SetRenderTarget", {index, target ? target->GetDesc().Width : 0u, target ? target->GetDesc().Height : 0u});
    // A null target or one made without render-target usage is refused, unlike a null
    // depth-stencil surface, which unbinds.
    if (index != 0 || !target || !(target->GetDesc().Usage & USAGE_RENDERTARGET))
        return ERR_INVALIDCALL;
    ReplaceCounted(renderTarget_, target);
    // Example: binding a 512x256 target sets the viewport to 0,0,512,256 with depth 0 to 1.
    viewport_ = Viewport{0, 0, target->GetDesc().Width, target->GetDesc().Height, 0.0f, 1.0f};
    ++constantsVersion_;
    ++targetsVersion_;
    return S_OK;
}

HRESULT Device::GetRenderTarget(uint32_t index, Surface** target)
{
    // Every failure here, a null out pointer included, reports ERR_NOTFOUND.
    if (index != 0 || !target || !renderTarget_)
        return ERR_NOTFOUND;
    // The caller receives its own reference and must Release it.
    renderTarget_->AddRef();
    *target = renderTarget_;
    return S_OK;
}

HRESULT Device::SetDepthStencilSurface(Surface* surface)
{
    Record("SetDepthStencilSurface", {surface ? surface->GetDesc().Format : 0u});
    ReplaceCounted(depthStencil_, surface);
    ++targetsVersion_;
    return S_OK;
}

HRESULT Device::GetDepthStencilSurface(Surface** surface)
{
    if (!surface)
        return ERR_INVALIDCALL;
    *surface = depthStencil_;
    if (!depthStencil_)
        return ERR_NOTFOUND;
    depthStencil_->AddRef();
    return S_OK;
}

HRESULT Device::GetBackBuffer(uint32_t swapChain, uint32_t index, Surface** surface)
{
    if (swapChain != 0 || index != 0 || !surface || !backBuffer_)
        return ERR_INVALIDCALL;
    backBuffer_->AddRef();
    *surface = backBuffer_;
    return S_OK;
}

HRESULT Device::GetDeviceCaps(Caps* caps) const
{
    if (!caps)
        return ERR_INVALIDCALL;
    *caps = machine_->devices.at(type_);
    caps->DeviceType = type_;
    return S_OK;
}

int Device::ShowCursor(bool show)
{
    Record("ShowCursor", {show});
    // A counter, not a flag: starting at 0, hiding twice gives -2 and one show gives -1.
    cursorCount_ += show ? 1 : -1;
    return cursorCount_;
}

HRESULT Device::CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                              Pool pool, Texture** texture)
{
    Record("CreateTexture", {width, height, levels, usage, format, pool});
    return MakeTexture(width, height, levels, usage, format, pool, 1, texture);
}

HRESULT Device::CreateCubeTexture(uint32_t edge, uint32_t levels, uint32_t usage, Format format, Pool pool,
                                  Texture** texture)
{
    Record("CreateCubeTexture", {edge, levels, usage, format, pool});
    return MakeTexture(edge, edge, levels, usage, format, pool, Texture::kCubeFaces, texture);
}

HRESULT Device::MakeTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format, Pool pool,
                            uint32_t faces, Texture** texture)
{
    // A format of zero unit bytes is one the device cannot lay out.
    if (!texture || !width || !height || FormatUnitBytes(format) == 0)
        return ERR_INVALIDCALL;
    *texture = nullptr;
    const Caps& caps = machine_->devices.at(type_);
    // Render-target textures may only live in the default pool.
    if ((usage & USAGE_RENDERTARGET) && pool != POOL_DEFAULT)
        return ERR_INVALIDCALL;
    // A machine that states no limit has none.
    if ((caps.MaxTextureWidth && width > caps.MaxTextureWidth) ||
        (caps.MaxTextureHeight && height > caps.MaxTextureHeight))
        return ERR_INVALIDCALL;
    const HRESULT result = CreationResult(RTYPE_TEXTURE);
    if (Failed(result))
        return result;
    uint32_t fullChain = 1;
    // Counts levels down to 1x1 along the longer side. Example: 256x64 stops at 9, since 256>>9
    // and 64>>9 are both zero; a request of 0 or more than 9 levels becomes 9.
    while (fullChain < 32 && ((width >> fullChain) || (height >> fullChain)))
        ++fullChain;
    if (levels == 0 || levels > fullChain)
        levels = fullChain;
    *texture = new Texture(link_, width, height, levels, usage, format, pool, faces);
    return S_OK;
}

HRESULT Device::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, uint32_t multiSample,
                                          uint32_t quality, bool discard, Surface** surface)
{
    Record("CreateDepthStencilSurface", {width, height, format, multiSample, quality, discard});
    if (!surface || !width || !height || !IsDepthFormat(format))
        return ERR_INVALIDCALL;
    *surface = nullptr;
    const HRESULT result = CreationResult(RTYPE_SURFACE);
    if (Failed(result))
        return result;
    SurfaceDesc desc;
    desc.Format = format;
    desc.Usage = USAGE_DEPTHSTENCIL;
    desc.MultiSampleType = multiSample;
    desc.MultiSampleQuality = quality;
    desc.Width = width;
    desc.Height = height;
    *surface = new Surface(link_, desc, Surface::Kind::DepthStencil, nullptr, 0, true);
    return S_OK;
}

HRESULT Device::CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool, VertexBuffer** buffer)
{
    Record("CreateVertexBuffer", {length, usage, fvf, pool});
    if (!buffer || !length)
        return ERR_INVALIDCALL;
    *buffer = nullptr;
    const HRESULT result = CreationResult(RTYPE_VERTEXBUFFER);
    if (Failed(result))
        return result;
    *buffer = new VertexBuffer(link_, BufferDesc{FMT_UNKNOWN, RTYPE_VERTEXBUFFER, usage, pool, length, fvf});
    return S_OK;
}

HRESULT Device::CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool, IndexBuffer** buffer)
{
    Record("CreateIndexBuffer", {length, usage, format, pool});
    // Index buffers need a 16- or 32-bit index format.
    if (!buffer || !length || (format != FMT_INDEX16 && format != FMT_INDEX32))
        return ERR_INVALIDCALL;
    *buffer = nullptr;
    const HRESULT result = CreationResult(RTYPE_INDEXBUFFER);
    if (Failed(result))
        return result;
    *buffer = new IndexBuffer(link_, BufferDesc{format, RTYPE_INDEXBUFFER, usage, pool, length, 0});
    return S_OK;
}
} // namespace GPU
