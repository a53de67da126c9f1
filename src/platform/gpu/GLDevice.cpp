/*
 * Draws a Direct3D 9 style device through an OpenGL 3.3 core context made with SDL. Resources get
 * GL names lazily on first use and are uploaded again when marked dirty. A draw goes through
 * PrepareDraw, which binds the framebuffer, picks either a generated fixed-function program or a
 * program built from the set shaders, uploads constants, applies raster state and binds textures;
 * only then are the vertices bound and drawn. Programs are cached by key, and version counters
 * from the device skip uploads that have not changed. Render targets hold the top row first, and
 * Present flips once on the way to the window.
 */
#include "platform/gpu/GLDevice.h"

#include "platform/gpu/Formats.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <epoxy/gl.h>
#include <set>

namespace GPU
{
namespace
{
// What GL needs to create and fill a texture of one format; the swizzle fills in channels that the
// format lacks.
struct GLFormat
{
    GLenum internal = 0, format = 0, type = 0;
    GLint swizzle[4] = {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
    bool compressed = false;
};

// Direct3D's little-endian packed layouts read by GL as they stand: no CPU swizzle.
bool GLFormatOf(Format format, GLFormat& gl)
{
    // Each format starts from the identity swizzle and uncompressed defaults.
    gl = GLFormat();
    switch (format)
    {
    case FMT_A8R8G8B8:
        gl.internal = GL_RGBA8, gl.format = GL_BGRA, gl.type = GL_UNSIGNED_INT_8_8_8_8_REV;
        return true;
    case FMT_X8R8G8B8:
        gl.internal = GL_RGBA8, gl.format = GL_BGRA, gl.type = GL_UNSIGNED_INT_8_8_8_8_REV;
        // Alpha reads 1, whatever the unused byte holds.
        gl.swizzle[3] = GL_ONE;
        return true;
    case FMT_R5G6B5:
        gl.internal = GL_RGB8, gl.format = GL_RGB, gl.type = GL_UNSIGNED_SHORT_5_6_5;
        return true;
    case FMT_A1R5G5B5:
        gl.internal = GL_RGB5_A1, gl.format = GL_BGRA, gl.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        return true;
    case FMT_X1R5G5B5:
        gl.internal = GL_RGB5_A1, gl.format = GL_BGRA, gl.type = GL_UNSIGNED_SHORT_1_5_5_5_REV;
        gl.swizzle[3] = GL_ONE;
        return true;
    case FMT_A4R4G4B4:
        gl.internal = GL_RGBA4, gl.format = GL_BGRA, gl.type = GL_UNSIGNED_SHORT_4_4_4_4_REV;
        return true;
    case FMT_L8:
        gl.internal = GL_R8, gl.format = GL_RED, gl.type = GL_UNSIGNED_BYTE;
        // Luminance is repeated into red, green and blue, with opaque alpha.
        gl.swizzle[1] = gl.swizzle[2] = GL_RED, gl.swizzle[3] = GL_ONE;
        return true;
    case FMT_A8:
        gl.internal = GL_R8, gl.format = GL_RED, gl.type = GL_UNSIGNED_BYTE;
        // The single channel is read as alpha over black.
        gl.swizzle[0] = gl.swizzle[1] = gl.swizzle[2] = GL_ZERO, gl.swizzle[3] = GL_RED;
        return true;
    case FMT_R8G8B8:
        gl.internal = GL_RGB8, gl.format = GL_BGR, gl.type = GL_UNSIGNED_BYTE;
        return true;
    case FMT_R32F:
        gl.internal = GL_R32F, gl.format = GL_RED, gl.type = GL_FLOAT;
        gl.swizzle[1] = gl.swizzle[2] = gl.swizzle[3] = GL_ONE;
        return true;
    case FMT_DXT1:
        // Compressed formats have no format or type: their levels are uploaded as blocks with
        // glCompressedTexImage2D.
        gl.internal = GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, gl.compressed = true;
        return true;
    case FMT_DXT3:
        gl.internal = GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, gl.compressed = true;
        return true;
    case FMT_DXT5:
        gl.internal = GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, gl.compressed = true;
        return true;
    default:
        return false;
    }
}

GLenum TextureTarget(const Texture& texture)
{
    return texture.IsCube() ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
}

GLenum DepthInternalFormat(Format format)
{
    switch (format)
    {
    case FMT_D16:
    case FMT_D16_LOCKABLE:
        return GL_DEPTH_COMPONENT16;
    case FMT_D24X8:
        return GL_DEPTH_COMPONENT24;
    case FMT_D32:
    case FMT_D32F_LOCKABLE:
        return GL_DEPTH_COMPONENT32F;
    default:
        // Every other depth format, D24S8 among them, gets a combined depth-stencil buffer;
        // HasStencil relies on this.
        return GL_DEPTH24_STENCIL8;
    }
}

bool HasStencil(Format format)
{
    return DepthInternalFormat(format) == GL_DEPTH24_STENCIL8;
}

GLenum PrimitiveMode(PrimitiveType type)
{
    // Triangle lists and any unknown type draw as GL_TRIANGLES.
    switch (type)
    {
    case PT_POINTLIST:
        return GL_POINTS;
    case PT_LINELIST:
        return GL_LINES;
    case PT_LINESTRIP:
        return GL_LINE_STRIP;
    case PT_TRIANGLESTRIP:
        return GL_TRIANGLE_STRIP;
    case PT_TRIANGLEFAN:
        return GL_TRIANGLE_FAN;
    default:
        return GL_TRIANGLES;
    }
}

uint32_t VertexCount(PrimitiveType type, uint32_t primitives)
{
    // Vertices that a draw of this many primitives reads: 4 triangles take 12 as a list and 6 as a
    // strip or fan; 3 lines take 6 as a list and 4 as a strip.
    switch (type)
    {
    case PT_POINTLIST:
        return primitives;
    case PT_LINELIST:
        return primitives * 2;
    case PT_LINESTRIP:
        return primitives + 1;
    case PT_TRIANGLESTRIP:
    case PT_TRIANGLEFAN:
        return primitives + 2;
    default:
        return primitives * 3;
    }
}

GLenum BlendFactor(uint32_t blend)
{
    static const GLenum kFactors[] = {GL_ZERO,
                                      GL_ZERO,
                                      GL_ONE,
                                      GL_SRC_COLOR,
                                      GL_ONE_MINUS_SRC_COLOR,
                                      GL_SRC_ALPHA,
                                      GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA,
                                      GL_ONE_MINUS_DST_ALPHA,
                                      GL_DST_COLOR,
                                      GL_ONE_MINUS_DST_COLOR};
    // Indexed by the Direct3D blend value; values past BLEND_INVDESTCOLOR give GL_ONE.
    return blend <= BLEND_INVDESTCOLOR ? kFactors[blend] : GL_ONE;
}

GLenum CompareFunction(uint32_t function)
{
    // Direct3D numbers the comparisons in GL's order, from 1.
    return function >= CMP_NEVER && function <= CMP_ALWAYS ? GL_NEVER + (function - CMP_NEVER) : GL_ALWAYS;
}

GLenum AddressMode(uint32_t address)
{
    // Any mode not listed, wrap included, repeats.
    switch (address)
    {
    case TADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case TADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case TADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

GLenum MinFilter(uint32_t minFilter, uint32_t mipFilter)
{
    // Anything from TEXF_LINEAR up, anisotropic included, filters linearly within a level, while
    // the mip filter chooses how levels are used: a linear min filter with a point mip filter
    // gives GL_LINEAR_MIPMAP_NEAREST.
    const bool linear = minFilter >= TEXF_LINEAR;
    if (mipFilter == TEXF_NONE)
        return linear ? GL_LINEAR : GL_NEAREST;
    if (mipFilter == TEXF_POINT)
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
}

// Unpacks 0xAARRGGBB into red, green, blue and alpha from 0 to 1: 0x80FF0000 gives 1, 0, 0 and
// about 0.502.
void ColorOfArgb(uint32_t argb, float out[4])
{
    out[0] = float((argb >> 16) & 0xFF) / 255.0f;
    out[1] = float((argb >> 8) & 0xFF) / 255.0f;
    out[2] = float(argb & 0xFF) / 255.0f;
    out[3] = float(argb >> 24) / 255.0f;
}

// Float render states are stored as their bit patterns; memcpy reads them back without breaking
// aliasing rules.
float FloatOfBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Row-major product a * b, the order in which UploadConstants composes World(i) and then View().
Matrix Multiply(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

// Returns the shader name, or 0 after logging the log and the source when it does not compile;
// callers test for 0.
uint32_t Compile(GLenum stage, const std::string& source)
{
    const GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
    {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "Shader rejected: %s\n%s", log, text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
} // namespace

bool GLDevice::RasterState::operator==(const RasterState& other) const
{
    // Byte comparison of the packed values, so identical state never reaches GL again.
    return std::memcmp(values, other.values, sizeof values) == 0;
}

HRESULT GLDevice::Create(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
                         Device** device)
{
    SDL_Window* window = parameters.DeviceWindow;
    if (!window || !parameters.BackBufferWidth || !parameters.BackBufferHeight)
        return ERR_INVALIDCALL;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
    {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "No OpenGL 3.3 core context: %s", SDL_GetError());
        return ERR_NOTAVAILABLE;
    }
    // The context can be made and still report a lower version; in that case it is destroyed, and
    // *device is left untouched.
    if (epoxy_gl_version() < 33)
    {
        SDL_GL_DeleteContext(context);
        return ERR_NOTAVAILABLE;
    }
    *device = new GLDevice(machine, type, parameters, window, context);
    return S_OK;
}

GLDevice::GLDevice(const std::shared_ptr<Machine>& machine, DeviceType type, const PresentParameters& parameters,
                   SDL_Window* window, void* context)
    : Device(machine, type, parameters, nullptr), window_(window), context_(context)
{
    // Resources release their GL names through this device; the destructor clears the hook.
    Link()->deleteHandle = [this](HandleKind kind, uint32_t handle) { DeleteHandle(kind, handle); };
    // With clip control, GL clips depth to 0..1 as Direct3D does, so programs skip the depth
    // fixup; without it the program keys ask for the fixup.
    clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (clipControl_)
        glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    anisotropy_ = epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
                  epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic");
    // One vertex array stays bound for the device's life, so every attribute and element-array
    // binding lives in it.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &userBuffer_);
    glGenFramebuffers(1, &drawFramebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenFramebuffers(1, &blitFramebuffer_);
    // Each texture unit keeps its own sampler; BindTextures only changes their parameters.
    glGenSamplers(kMaxStages, samplers_);
    for (uint32_t stage = 0; stage < kMaxStages; ++stage)
        glBindSampler(stage, samplers_[stage]);
    glFrontFace(GL_CCW);
    // Rows are tightly packed: an R8G8B8 row 5 pixels wide is 15 bytes, which the default
    // alignment of 4 would misread.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ResetBackEnd(parameters);
    MakeBackBuffer(parameters);
}

GLDevice::~GLDevice()
{
    // The context takes every GL object with it; resources still alive forget their handles.
    Link()->deleteHandle = nullptr;
    // The context is made current so that the program deletes reach it.
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    for (auto& entry : programs_)
        glDeleteProgram(entry.second.id);
    for (auto& entry : shaderPrograms_)
        glDeleteProgram(entry.second.id);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
}

void GLDevice::DeleteHandle(HandleKind kind, uint32_t handle)
{
    switch (kind)
    {
    case HandleKind::Texture:
        glDeleteTextures(1, &handle);
        break;
    case HandleKind::Renderbuffer:
        glDeleteRenderbuffers(1, &handle);
        break;
    case HandleKind::Shader:
        // Every cached program that uses the deleted shader, as its vertex or its pixel stage, is
        // dropped.
        for (auto entry = shaderPrograms_.begin(); entry != shaderPrograms_.end();)
        {
            if (entry->first.vertex != handle && entry->first.pixel != handle)
            {
                ++entry;
                continue;
            }
            glDeleteProgram(entry->second.id);
            entry = shaderPrograms_.erase(entry);
        }
        // Both cached program pointers are reset and no program is left current, so the next draw
        // looks its program up again.
        stateProgram_ = nullptr;
        boundProgram_ = nullptr;
        glUseProgram(0);
        return;
    case HandleKind::Buffer:
        glDeleteBuffers(1, &handle);
        // A deleted name can be handed out again to the next buffer made, so the cached bindings
        // that hold it are cleared.
        if (attributes_.buffer == handle)
            attributes_ = AttributeBinding();
        if (boundIndexBuffer_ == handle)
            boundIndexBuffer_ = 0;
        break;
    }
    // A deleted texture or renderbuffer may be attached to the draw framebuffer, so BindTargets
    // attaches again on the next draw.
    boundTargetsVersion_ = 0;
}

HRESULT GLDevice::ResetBackEnd(const PresentParameters& parameters)
{
    // Immediate presentation turns vertical sync off; every other interval waits for it.
    SDL_GL_SetSwapInterval(parameters.PresentationInterval == PRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // Targets and raster state are applied in full on the next draw after a reset.
    boundTargetsVersion_ = 0;
    rasterValid_ = false;
    return S_OK;
}

HRESULT GLDevice::TestCooperativeLevel()
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    const PresentParameters& parameters = Parameters();
    // The device is usable only while the window's drawable is exactly the size of the back
    // buffer.
    const bool fits = uint32_t(width) == parameters.BackBufferWidth && uint32_t(height) == parameters.BackBufferHeight;
    return fits ? S_OK : ERR_DEVICENOTRESET;
}

uint32_t GLDevice::RenderbufferHandle(Surface& surface)
{
    // Storage is made once, on first use; a surface that already has a handle gets it back
    // unchanged.
    if (surface.Handle())
        return surface.Handle();
    const SurfaceDesc& desc = surface.GetDesc();
    GLuint handle = 0;
    glGenRenderbuffers(1, &handle);
    glBindRenderbuffer(GL_RENDERBUFFER, handle);
    // Colour renderbuffers are RGBA8 except for R5G6B5 ones; depth surfaces take their format from
    // DepthInternalFormat.
    GLenum internal = GL_RGBA8;
    if (surface.GetKind() == Surface::Kind::DepthStencil)
        internal = DepthInternalFormat(desc.Format);
    else if (desc.Format == FMT_R5G6B5)
        internal = GL_RGB565;
    // A multisample type below 2 means a single sample.
    const GLsizei samples = desc.MultiSampleType >= 2 ? GLsizei(desc.MultiSampleType) : 0;
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, desc.Width, desc.Height);
    surface.SetHandle(handle);
    return handle;
}

uint32_t GLDevice::TextureHandle(Texture& texture)
{
    const SurfaceDesc& desc = texture.Level(0)->GetDesc();
    GLFormat gl;
    if (!GLFormatOf(desc.Format, gl))
        return 0;
    const bool target = (desc.Usage & USAGE_RENDERTARGET) != 0;
    // Render-target textures get their storage once and are then only drawn into, so a dirty flag
    // never reloads them; other textures reload every face and level when dirty.
    if (texture.Handle() && (target || !texture.IsDirty()))
        return texture.Handle();
    GLuint handle = texture.Handle();
    if (!handle)
    {
        glGenTextures(1, &handle);
        texture.SetHandle(handle);
    }
    const GLenum binding = TextureTarget(texture);
    glBindTexture(binding, handle);
    glTexParameteriv(binding, GL_TEXTURE_SWIZZLE_RGBA, gl.swizzle);
    // Levels past the stored count are never sampled.
    glTexParameteri(binding, GL_TEXTURE_MAX_LEVEL, GLint(texture.GetLevelCount()) - 1);
    for (uint32_t face = 0; face < texture.FaceCount(); ++face)
        for (uint32_t level = 0; level < texture.GetLevelCount(); ++level)
        {
            const GLenum image = texture.IsCube() ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
            const Surface& surface = *texture.FaceLevel(face, level);
            const SurfaceDesc& levelDesc = surface.GetDesc();
            // Render targets get storage with no pixels, since GL draws their content.
            const void* pixels = target ? nullptr : surface.Bytes().data();
            if (gl.compressed)
                glCompressedTexImage2D(image, level, gl.internal, levelDesc.Width, levelDesc.Height, 0,
                                       GLsizei(surface.Bytes().size()), pixels);
            else
                glTexImage2D(image, level, gl.internal, levelDesc.Width, levelDesc.Height, 0, gl.format, gl.type,
                             pixels);
        }
    texture.SetDirty(false);
    return handle;
}

uint32_t GLDevice::BufferHandle(Buffer& buffer, uint32_t target)
{
    GLuint handle = buffer.Handle();
    if (handle && !buffer.IsDirty())
        return handle;
    if (!handle)
    {
        glGenBuffers(1, &handle);
        buffer.SetHandle(handle);
    }
    glBindBuffer(target, handle);
    // The whole buffer is sent again when dirty, whichever part changed.
    const GLenum usage = (buffer.GetDesc().Usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
    glBufferData(target, buffer.GetDesc().Size, buffer.Bytes(), usage);
    buffer.SetDirty(false);
    // Binding the element array changed the vertex array's state, so the cache that
    // DrawIndexedPrimitive checks is kept in step.
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        boundIndexBuffer_ = handle;
    return handle;
}

void GLDevice::AttachColor(uint32_t framebufferTarget, Surface& surface)
{
    // Only one kind of image may sit at the colour attachment, so the other kind is detached
    // first.
    if (surface.GetKind() == Surface::Kind::TextureLevel)
    {
        glFramebufferRenderbuffer(framebufferTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(framebufferTarget, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               TextureHandle(*surface.Container()), surface.Level());
    }
    else
    {
        glFramebufferTexture2D(framebufferTarget, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
        glFramebufferRenderbuffer(framebufferTarget, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  RenderbufferHandle(surface));
    }
}

bool GLDevice::BindTargets()
{
    Surface* target = RenderTarget();
    if (!target)
        return false;
    // Every read-back and Present binds the draw framebuffer again when done.
    if (boundTargetsVersion_ == TargetsVersion())
        return true;
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    AttachColor(GL_FRAMEBUFFER, *target);
    Surface* depth = DepthStencil();
    const GLuint depthHandle = depth ? RenderbufferHandle(*depth) : 0;
    const bool stencil = depth && HasStencil(depth->GetDesc().Format);
    // The combined attachment point is always cleared first, so a depth-only buffer leaves no
    // earlier stencil attached.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depthHandle);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "Render target and depth surface do not fit together");
        return false;
    }
    // Recorded only when the framebuffer is complete, so a pair that does not fit is checked again
    // on every draw.
    boundTargetsVersion_ = TargetsVersion();
    return true;
}

GLDevice::Program* GLDevice::CurrentProgram()
{
    // The lookup is repeated only when device state has changed since the program was last found.
    if (stateProgram_ && stateProgramVersion_ == StateVersion())
        return stateProgram_;
    stateProgram_ = LookUpProgram();
    stateProgramVersion_ = StateVersion();
    return stateProgram_;
}

GLDevice::Program* GLDevice::LookUpProgram()
{
    // The depth fixup goes into the generated shaders only when clip control is missing.
    const FixedFunctionKey key = MakeFixedFunctionKey(*this, !clipControl_);
    auto found = programs_.find(key);
    if (found != programs_.end())
        return found->second.id ? &found->second : nullptr;
    // The entry is made before compiling; a failure leaves it without an id, so the find above
    // returns null for this key later and does not compile it again.
    Program& program = programs_[key];
    const GLuint vertex = Compile(GL_VERTEX_SHADER, FixedFunctionVertexShader(key));
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, FixedFunctionFragmentShader(key));
    if (!vertex || !fragment)
    {
        // Deleting name 0 is ignored, so the stage that compiled is freed either way.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return nullptr;
    }
    const GLuint id = glCreateProgram();
    glAttachShader(id, vertex);
    glAttachShader(id, fragment);
    glLinkProgram(id);
    // The shaders can be deleted once linked, because the program keeps them.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "Fixed-function program does not link");
        glDeleteProgram(id);
        return nullptr;
    }
    LocateFixedUniforms(program, key, id);
    // LocateFixedUniforms left this program current, so the bound-program cache is set to match.
    boundProgram_ = &program;
    return &program;
}

void GLDevice::LocateFixedUniforms(Program& program, const FixedFunctionKey& key, uint32_t id)
{
    program.id = id;
    program.worldView = glGetUniformLocation(id, "uWorldView");
    // Only vertex blending uploads all kMaxWorldMatrices world-view matrices; otherwise only one
    // is uploaded.
    program.worldViewCount = key.blendMatrices ? kMaxWorldMatrices : 1;
    program.projection = glGetUniformLocation(id, "uProjection");
    program.viewport = glGetUniformLocation(id, "uViewport");
    program.lineDepthBias.location = glGetUniformLocation(id, "uLineDepthBias");
    program.depthRange = glGetUniformLocation(id, "uDepthRange");
    program.fog = glGetUniformLocation(id, "uFog");
    program.ambient = glGetUniformLocation(id, "uAmbient");
    program.matDiffuse = glGetUniformLocation(id, "uMatDiffuse");
    program.matAmbient = glGetUniformLocation(id, "uMatAmbient");
    program.matEmissive = glGetUniformLocation(id, "uMatEmissive");
    program.lightDir = glGetUniformLocation(id, "uLightDir");
    program.lightDiffuse = glGetUniformLocation(id, "uLightDiffuse");
    program.lightAmbient = glGetUniformLocation(id, "uLightAmbient");
    program.texTransform = glGetUniformLocation(id, "uTexTransform");
    program.tFactor = glGetUniformLocation(id, "uTFactor");
    program.fogColor = glGetUniformLocation(id, "uFogColor");
    program.alphaRef = glGetUniformLocation(id, "uAlphaRef");
    // glUniform1i sets the current program, so the program is made current before each sampler
    // uniform is pointed at its stage's texture unit.
    glUseProgram(id);
    for (int stage = 0; stage < key.stageCount; ++stage)
        glUniform1i(glGetUniformLocation(id, ("uSampler" + std::to_string(stage)).c_str()), stage);
}

void GLDevice::UploadConstants(Program& program)
{
    // World matrices are sent again whenever either version changed; everything else is sent only
    // when ConstantsVersion changed.
    const bool allConstants = program.constantsVersion != ConstantsVersion();
    if (allConstants || program.worldVersion != WorldVersion())
    {
        // GL reads the row-major matrices as column-major, so M * v in GLSL is Direct3D's v * M.
        Matrix worldView[kMaxWorldMatrices];
        for (int index = 0; index < program.worldViewCount; ++index)
            worldView[index] = Multiply(World(index), View());
        glUniformMatrix4fv(program.worldView, program.worldViewCount, GL_FALSE, &worldView[0].m[0][0]);
        program.worldVersion = WorldVersion();
    }
    if (!allConstants)
        return;
    program.constantsVersion = ConstantsVersion();
    glUniformMatrix4fv(program.projection, 1, GL_FALSE, &Projection().m[0][0]);
    const Viewport& viewport = CurrentViewport();
    glUniform4f(program.viewport, float(viewport.X), float(viewport.Y), float(viewport.Width), float(viewport.Height));
    glUniform2f(program.depthRange, viewport.MinZ, viewport.MaxZ);
    const float start = FloatOfBits(State(RS_FOGSTART)), end = FloatOfBits(State(RS_FOGEND));
    // The last value saves a division per vertex: a fog start of 10 and an end of 50 give 1 / 40 =
    // 0.025.
    glUniform4f(program.fog, start, end, FloatOfBits(State(RS_FOGDENSITY)), 1.0f / (end - start));
    float color[4];
    ColorOfArgb(State(RS_AMBIENT), color);
    glUniform4fv(program.ambient, 1, color);
    ColorOfArgb(State(RS_TEXTUREFACTOR), color);
    glUniform4fv(program.tFactor, 1, color);
    ColorOfArgb(State(RS_FOGCOLOR), color);
    glUniform4fv(program.fogColor, 1, color);
    // Only the low byte of the reference counts, and it is sent on the 0..255 scale.
    glUniform1f(program.alphaRef, float(State(RS_ALPHAREF) & 0xFF));
    const Material& material = CurrentMaterial();
    glUniform4fv(program.matDiffuse, 1, &material.Diffuse.r);
    glUniform4fv(program.matAmbient, 1, &material.Ambient.r);
    glUniform4fv(program.matEmissive, 1, &material.Emissive.r);
    float directions[kMaxLights][3], diffuse[kMaxLights][4], ambient[kMaxLights][4];
    for (uint32_t index = 0; index < kMaxLights; ++index)
    {
        const Light& light = LightAt(index);
        const float d[3] = {light.Direction.x, light.Direction.y, light.Direction.z};
        float length = 0.0f;
        for (int j = 0; j < 3; ++j)
        {
            // Light directions are turned into view space by the view matrix's upper 3x3 and made
            // unit length: (0, 0, 2) under an identity view becomes (0, 0, 1), and a zero
            // direction stays zero.
            directions[index][j] = d[0] * View().m[0][j] + d[1] * View().m[1][j] + d[2] * View().m[2][j];
            length += directions[index][j] * directions[index][j];
        }
        const float scale = length > 0.0f ? 1.0f / std::sqrt(length) : 0.0f;
        for (float& component : directions[index])
            component *= scale;
        std::memcpy(diffuse[index], &light.Diffuse.r, sizeof diffuse[index]);
        std::memcpy(ambient[index], &light.Ambient.r, sizeof ambient[index]);
    }
    glUniform3fv(program.lightDir, kMaxLights, &directions[0][0]);
    glUniform4fv(program.lightDiffuse, kMaxLights, &diffuse[0][0]);
    glUniform4fv(program.lightAmbient, kMaxLights, &ambient[0][0]);
    Matrix textureTransforms[kMaxStages];
    for (uint32_t stage = 0; stage < kMaxStages; ++stage)
        textureTransforms[stage] = TextureTransform(stage);
    glUniformMatrix4fv(program.texTransform, kMaxStages, GL_FALSE, &textureTransforms[0].m[0][0]);
}

void GLDevice::ApplyRasterState()
{
    const Viewport& viewport = CurrentViewport();
    RasterState wanted;
    // Every input to the GL state below is packed so that one comparison tells whether anything
    // changed; MinZ and MaxZ share the last value at 16 bits each, so 0 and 1 pack to 0x0000FFFF.
    const uint32_t values[16] = {State(RS_ALPHABLENDENABLE),
                                 State(RS_SRCBLEND),
                                 State(RS_DESTBLEND),
                                 State(RS_ZENABLE),
                                 State(RS_ZFUNC),
                                 State(RS_ZWRITEENABLE),
                                 State(RS_CULLMODE),
                                 State(RS_COLORWRITEENABLE),
                                 State(RS_FILLMODE),
                                 State(RS_DEPTHBIAS),
                                 State(RS_SLOPESCALEDEPTHBIAS),
                                 viewport.X,
                                 viewport.Y,
                                 viewport.Width,
                                 viewport.Height,
                                 uint32_t(viewport.MinZ * 65535.0f) << 16 | uint32_t(viewport.MaxZ * 65535.0f)};
    std::memcpy(wanted.values, values, sizeof values);
    if (rasterValid_ && wanted == raster_)
        return;
    raster_ = wanted;
    rasterValid_ = true;
    // One factor pair is used for colour and alpha together.
    if (State(RS_ALPHABLENDENABLE))
    {
        glEnable(GL_BLEND);
        glBlendFunc(BlendFactor(State(RS_SRCBLEND)), BlendFactor(State(RS_DESTBLEND)));
    }
    else
        glDisable(GL_BLEND);
    if (State(RS_ZENABLE))
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunction(State(RS_ZFUNC)));
    glDepthMask(State(RS_ZWRITEENABLE) ? GL_TRUE : GL_FALSE);
    // Screen rows grow with GL's window y, so Direct3D's clockwise is GL's counter-clockwise.
    switch (State(RS_CULLMODE))
    {
    case CULL_NONE:
        glDisable(GL_CULL_FACE);
        break;
    case CULL_CW:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    default:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    }
    const uint32_t mask = State(RS_COLORWRITEENABLE);
    glColorMask(mask & COLORWRITE_RED, mask & COLORWRITE_GREEN, mask & COLORWRITE_BLUE, mask & COLORWRITE_ALPHA);
    const uint32_t fill = State(RS_FILLMODE);
    glPolygonMode(GL_FRONT_AND_BACK, fill == FILL_WIREFRAME ? GL_LINE : fill == FILL_POINT ? GL_POINT : GL_FILL);
    const float bias = FloatOfBits(State(RS_DEPTHBIAS)), slope = FloatOfBits(State(RS_SLOPESCALEDEPTHBIAS));
    // Polygons in every fill mode; line and point primitives take the bias in the vertex stage.
    for (const GLenum offset : {GL_POLYGON_OFFSET_FILL, GL_POLYGON_OFFSET_LINE, GL_POLYGON_OFFSET_POINT})
        if (bias != 0.0f || slope != 0.0f)
            glEnable(offset);
        else
            glDisable(offset);
    // Direct3D's bias is in depth units; GL's in steps of a 24-bit buffer.
    glPolygonOffset(slope, bias * 16777216.0f);
    // The viewport is used as it stands, since targets store rows top first, just as Direct3D
    // counts them.
    glViewport(GLint(viewport.X), GLint(viewport.Y), GLsizei(viewport.Width), GLsizei(viewport.Height));
    glDepthRange(viewport.MinZ, viewport.MaxZ);
}

void GLDevice::BindTextures()
{
    for (uint32_t stage = 0; stage < kMaxStages; ++stage)
    {
        Texture* texture = StageTexture(stage);
        // Stages with no texture leave their unit as it was.
        if (!texture)
            continue;
        // The unit is made active first because TextureHandle binds the texture while uploading
        // it, and that bind lands on the active unit.
        glActiveTexture(GL_TEXTURE0 + stage);
        glBindTexture(TextureTarget(*texture), TextureHandle(*texture));
        uint32_t* cached = samplerValues_[stage];
        bool same = true;
        // Sampler parameters are set again only when at least one of this stage's sampler states
        // differs from the values last sent.
        for (uint32_t type = 0; type < SAMP_COUNT; ++type)
            same = same && cached[type] == Sampler(stage, SamplerState(type));
        if (same)
            continue;
        for (uint32_t type = 0; type < SAMP_COUNT; ++type)
            cached[type] = Sampler(stage, SamplerState(type));
        const GLuint sampler = samplers_[stage];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(cached[SAMP_ADDRESSU]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(cached[SAMP_ADDRESSV]));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(cached[SAMP_ADDRESSW]));
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            cached[SAMP_MAGFILTER] >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, MinFilter(cached[SAMP_MINFILTER], cached[SAMP_MIPFILTER]));
        float border[4];
        ColorOfArgb(cached[SAMP_BORDERCOLOR], border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        if (anisotropy_)
        {
            const bool anisotropic =
                cached[SAMP_MINFILTER] == TEXF_ANISOTROPIC || cached[SAMP_MAGFILTER] == TEXF_ANISOTROPIC;
            // Anisotropy applies only when the min or mag filter asks for it, and is at least 1;
            // other filters turn it off with 1.
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT,
                                anisotropic ? float(std::max(1u, cached[SAMP_MAXANISOTROPY])) : 1.0f);
        }
    }
    glActiveTexture(GL_TEXTURE0);
}

void GLDevice::BindAttributes(uint32_t buffer, uint32_t offset, uint32_t stride)
{
    const AttributeBinding wanted{buffer, offset, stride, Fvf()};
    // The binding includes the vertex format, so a format change on the same buffer sets the
    // pointers again.
    if (std::memcmp(&wanted, &attributes_, sizeof wanted) == 0)
        return;
    attributes_ = wanted;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const VertexLayout layout = DescribeVertex(Fvf());
    // Attribute pointers are offsets into the bound buffer, shifted by the stream offset.
    const auto at = [offset](uint32_t byte) { return reinterpret_cast<const void*>(uintptr_t(offset + byte)); };
    const auto floats = [&](GLuint location, GLint count, uint32_t byte)
    {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, count, GL_FLOAT, GL_FALSE, stride, at(byte));
    };
    const auto colors = [&](GLuint location, int32_t byte)
    {
        if (byte < 0)
            return glDisableVertexAttribArray(location);
        glEnableVertexAttribArray(location);
        // Packed 0xAARRGGBB is B, G, R, A in memory: GL's BGRA size reads it as it is.
        glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(uint32_t(byte)));
    };
    floats(0, GLint(layout.positionFloats), 0);
    // When indices are packed, the last stored weight holds the four index bytes: three stored
    // weights give two weight floats, with the indices 8 bytes later.
    const uint32_t weightFloats = layout.packedIndices ? layout.weights - 1 : layout.weights;
    if (weightFloats)
        floats(1, GLint(std::min(weightFloats, 4u)), layout.weightsOffset);
    else
        glDisableVertexAttribArray(1);
    if (layout.packedIndices)
    {
        glEnableVertexAttribArray(2);
        // The index bytes are not normalized, so the shader reads index values from 0 to 255.
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_FALSE, stride, at(layout.weightsOffset + weightFloats * 4));
    }
    else
        glDisableVertexAttribArray(2);
    if (layout.normalOffset >= 0)
        floats(3, 3, uint32_t(layout.normalOffset));
    else
        glDisableVertexAttribArray(3);
    colors(4, layout.diffuseOffset);
    colors(5, layout.specularOffset);
    // All eight texture attributes are set, so sets that the previous format had are turned off.
    for (uint32_t set = 0; set < 8; ++set)
    {
        if (set < layout.texCoordSets)
            floats(6 + set, GLint(layout.texCoordFloats[set]), layout.texCoordOffset[set]);
        else
            glDisableVertexAttribArray(6 + set);
    }
}

GLDevice::ShaderProgramKey::ShaderProgramKey()
{
    // Zeroed so that keys whose fixed half is unused compare and hash alike.
    std::memset(&fixed, 0, sizeof fixed);
}

bool GLDevice::ShaderProgramKey::operator==(const ShaderProgramKey& other) const
{
    return vertex == other.vertex && pixel == other.pixel && alphaFunc == other.alphaFunc && fog == other.fog &&
           depthFixup == other.depthFixup && capture == other.capture && fixed == other.fixed;
}

size_t GLDevice::ShaderProgramKeyHash::operator()(const ShaderProgramKey& key) const
{
    // Mixes the shader serials, the packed small fields and the hash of the fixed key.
    return (size_t(key.vertex) * 0x9E3779B97F4A7C15ull) ^ (size_t(key.pixel) << 20) ^
           (size_t(key.alphaFunc) << 8 | size_t(key.fog) << 4 | size_t(key.depthFixup) << 2 | key.capture) ^
           FixedFunctionKeyHash()(key.fixed);
}

namespace
{
// The semantics of the stage variables a translated shader declares with the qualifier.
std::set<std::string> StageSemantics(const std::string& glsl, const char* qualifier)
{
    std::set<std::string> found;
    // Only vec4 declarations at the start of a line count: "\nin vec4 v_TEXCOORD0;" gives
    // TEXCOORD0, the text up to the next semicolon.
    const std::string prefix = std::string("\n") + qualifier + " vec4 v_";
    for (size_t at = glsl.find(prefix); at != std::string::npos; at = glsl.find(prefix, at + 1))
    {
        const size_t begin = at + prefix.size(), end = glsl.find(';', begin);
        if (end != std::string::npos)
            found.insert(glsl.substr(begin, end - begin));
    }
    return found;
}
} // namespace

std::string GLDevice::ShaderVertexSource(const ShaderProgramKey& key, const ShaderCode& vertex, const ShaderCode* pixel,
                                         bool mixed) const
{
    // ClipFixups reads these two uniforms.
    std::string source = vertex.glsl + "uniform vec4 uViewport;\nuniform float uLineDepthBias;\n";
    const std::set<std::string> outputs = StageSemantics(vertex.glsl, "out");
    // Components a shader leaves unwritten, and inputs of the pixel shader that no
    // output writes, read as Direct3D's defaults.
    std::string main = "void main()\n{\n";
    // Defaults are written before zeph_main runs, so any component it writes replaces them.
    for (const std::string& semantic : outputs)
        main += "    v_" + semantic + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
    if (pixel)
        for (const std::string& semantic : StageSemantics(pixel->glsl, "in"))
            if (!outputs.count(semantic))
            {
                source += "out vec4 v_" + semantic + ";\n";
                main += "    v_" + semantic + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
            }
    main += "    zeph_main();\n";
    // The captured position is gl_Position as the shader wrote it, before ClipFixups changes it
    // for GL.
    if (key.capture)
    {
        source += "out vec4 zeph_position;\n";
        main += "    zeph_position = gl_Position;\n";
    }
    if (mixed)
    {
        // What the fixed-function pixel stage reads, from the outputs of the same semantics.
        const auto from = [&](const std::string& semantic, const char* otherwise)
        { return outputs.count(semantic) ? "v_" + semantic : std::string(otherwise); };
        source += "out vec4 vDiffuse;\nout vec4 vSpecular;\nout float vFog;\n";
        // With no matching output, diffuse reads white, specular black and fog 1.
        main += "    vDiffuse = " + from("COLOR0", "vec4(1.0)") + ";\n    vSpecular = " + from("COLOR1", "vec4(0.0)") +
                ";\n    vFog = " + from("FOG0", "vec4(1.0)") + ".x;\n";
        for (int stage = 0; stage < key.fixed.stageCount; ++stage)
        {
            source += "out vec4 vTex" + std::to_string(stage) + ";\n";
            // Each stage reads the output of the texture set that its key names: a stage using set
            // 2 takes v_TEXCOORD2.
            main += "    vTex" + std::to_string(stage) + " = " +
                    from("TEXCOORD" + std::to_string(key.fixed.stages[stage].texCoordSet), "vec4(0.0, 0.0, 0.0, 1.0)") +
                    ";\n";
        }
    }
    return source + main + ClipFixups(key.depthFixup) + "}\n";
}

std::string GLDevice::FixedVertexSource(const ShaderProgramKey& key, const ShaderCode& pixel) const
{
    // The fixed-function vertex stage, with the outputs the pixel shader reads by semantic.
    std::string source = FixedFunctionVertexShader(key.fixed);
    // The generated main is renamed, 11 being the length of "void main()", so that a new main can
    // run it and then copy its outputs.
    const size_t main = source.find("void main()");
    if (main != std::string::npos)
        source.replace(main, 11, "void fixed_main()");
    std::set<std::string> inputs = StageSemantics(pixel.glsl, "in");
    // Fog is blended after the pixel shader, so FOG0 is passed on even when the pixel shader does
    // not read it.
    if (key.fog)
        inputs.insert("FOG0");
    std::string copies;
    for (const std::string& semantic : inputs)
    {
        std::string value = "vec4(0.0, 0.0, 0.0, 1.0)";
        if (semantic == "COLOR0")
            value = "vDiffuse";
        else if (semantic == "COLOR1")
            value = "vSpecular";
        else if (semantic == "FOG0")
            value = "vec4(vFog)";
        else if (semantic.compare(0, 8, "TEXCOORD") == 0 && std::atoi(semantic.c_str() + 8) < key.fixed.stageCount)
            value = "vTex" + std::to_string(std::atoi(semantic.c_str() + 8));
        source += "out vec4 v_" + semantic + ";\n";
        copies += "    v_" + semantic + " = " + value + ";\n";
    }
    return source + "void main()\n{\n    fixed_main();\n" + copies + "}\n";
}

std::string GLDevice::ShaderPixelSource(const ShaderProgramKey& key, const ShaderCode& pixel) const
{
    std::string source = pixel.glsl;
    // The fog input is declared here only when the shader did not declare it itself.
    if (key.fog && !StageSemantics(pixel.glsl, "in").count("FOG0"))
        source += "in vec4 v_FOG0;\n";
    source += "uniform vec4 uFogColor;\nuniform float uAlphaRef;\nvoid main()\n{\n    zeph_main();\n";
    if (key.fog)
        source += "    ps_COLOR0.rgb = mix(uFogColor.rgb, ps_COLOR0.rgb, clamp(v_FOG0.x, 0.0, 1.0));\n";
    return source + AlphaTest(key.alphaFunc, "ps_COLOR0") + "}\n";
}

GLDevice::ShaderProgram* GLDevice::LookUpShaderProgram(bool capture)
{
    Shader* vertexShader = VertexShaderSet();
    // Capturing needs only positions, so the pixel shader is left out.
    Shader* pixelShader = capture ? nullptr : PixelShaderSet();
    if (!vertexShader && !pixelShader)
        return nullptr;
    ShaderProgramKey key;
    key.vertex = vertexShader ? vertexShader->Serial() : 0;
    key.pixel = pixelShader ? pixelShader->Serial() : 0;
    key.depthFixup = !clipControl_;
    key.capture = capture;
    // A lone shader is joined by semantic to the fixed-function pipeline's other half.
    const bool mixed = !capture && (!vertexShader || !pixelShader);
    if (mixed)
        key.fixed = MakeFixedFunctionKey(*this, key.depthFixup);
    // Without a vertex shader, the fixed pipeline supplies the fog value.
    const bool writesFog = !vertexShader || vertexShader->Code().Writes("FOG0");
    if (mixed && vertexShader)
        key.fixed.fog = State(RS_FOGENABLE) && writesFog ? FOG_EXP : FOG_NONE;
    // Alpha test and fog are added only when the pixel shader writes COLOR0, the colour they act
    // on.
    if (pixelShader && pixelShader->Code().Writes("COLOR0"))
    {
        // An always-passing test adds nothing to the key.
        if (State(RS_ALPHATESTENABLE) && State(RS_ALPHAFUNC) != CMP_ALWAYS)
            key.alphaFunc = static_cast<uint8_t>(State(RS_ALPHAFUNC));
        // Direct3D 9 blends the fog of the vertex stage's FOG output after the pixel shader.
        key.fog = State(RS_FOGENABLE) && writesFog;
    }
    auto found = shaderPrograms_.find(key);
    if (found != shaderPrograms_.end())
        return found->second.id ? &found->second : nullptr;
    // Made before compiling, so a key that fails is remembered and the find above returns null for
    // it next time.
    ShaderProgram& program = shaderPrograms_[key];

    const std::string vertexSource =
        vertexShader
            ? ShaderVertexSource(key, vertexShader->Code(), pixelShader ? &pixelShader->Code() : nullptr, mixed)
            : FixedVertexSource(key, pixelShader->Code());
    const GLuint id = glCreateProgram();
    const GLuint vertexStage = Compile(GL_VERTEX_SHADER, vertexSource);
    GLuint pixelStage = 0;
    if (pixelShader)
        pixelStage = Compile(GL_FRAGMENT_SHADER, ShaderPixelSource(key, pixelShader->Code()));
    else if (mixed)
        pixelStage = Compile(GL_FRAGMENT_SHADER, FixedFunctionFragmentShader(key.fixed));
    // A capture program links with no fragment stage, since rasterizing is discarded while it
    // runs.
    if (!vertexStage || (!capture && !pixelStage))
    {
        glDeleteShader(vertexStage);
        glDeleteShader(pixelStage);
        glDeleteProgram(id);
        return nullptr;
    }
    glAttachShader(id, vertexStage);
    if (pixelStage)
        glAttachShader(id, pixelStage);
    if (capture)
    {
        const char* varying = "zeph_position";
        // The captured output must be named before linking for transform feedback to record it.
        glTransformFeedbackVaryings(id, 1, &varying, GL_INTERLEAVED_ATTRIBS);
    }
    glLinkProgram(id);
    glDeleteShader(vertexStage);
    glDeleteShader(pixelStage);
    GLint linked = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        SDL_LogError(SDL_LOG_CATEGORY_RENDER, "Shader program does not link: %s", log);
        glDeleteProgram(id);
        return nullptr;
    }
    program.id = id;
    program.viewport = glGetUniformLocation(id, "uViewport");
    program.lineDepthBias.location = glGetUniformLocation(id, "uLineDepthBias");
    program.fogColor = glGetUniformLocation(id, "uFogColor");
    program.alphaRef = glGetUniformLocation(id, "uAlphaRef");
    glUseProgram(id);
    // glUseProgram made this program current, so the fixed-function cache no longer names the
    // bound program.
    boundProgram_ = nullptr;
    program.mixed = mixed;
    if (mixed)
        LocateFixedUniforms(program.fixed, key.fixed, id);
    for (const Shader* shader : {vertexShader, pixelShader})
    {
        if (!shader)
            continue;
        for (const ShaderUniform& uniform : shader->Code().uniforms)
        {
            const int location = glGetUniformLocation(id, uniform.name.c_str());
            if (location < 0)
                continue;
            // Samplers are fixed to the texture unit of their first register; other uniforms are
            // recorded so they can be filled from the register file.
            if (uniform.set == REGSET_SAMPLER)
                glUniform1i(location, GLint(uniform.first));
            else
                program.bindings.push_back({location, shader->Code().vertex, uniform});
        }
    }
    return &program;
}

void GLDevice::UploadShaderConstants(ShaderProgram& program)
{
    // Registers are sent again for every binding when any shader constant changed.
    if (program.registersVersion != ShaderConstantsVersion())
    {
        program.registersVersion = ShaderConstantsVersion();
        for (const ShaderProgram::Binding& binding : program.bindings)
        {
            const ShaderRegisters& registers = Registers(binding.vertex);
            const ShaderUniform& uniform = binding.uniform;
            switch (uniform.set)
            {
            case REGSET_FLOAT4:
            {
                const GLsizei count = GLsizei(std::min(uniform.count, ShaderRegisters::kFloat4));
                glUniform4fv(binding.location, count, registers.floats);
                break;
            }
            case REGSET_INT4:
            {
                const uint32_t first = std::min(uniform.first, ShaderRegisters::kInt4);
                // First and count are clamped to the register file: with first at kInt4 - 1 and a
                // count of 3, only 1 vector is sent.
                const uint32_t count = std::min(uniform.count, ShaderRegisters::kInt4 - first);
                glUniform4iv(binding.location, GLsizei(count), registers.ints + first * 4);
                break;
            }
            case REGSET_BOOL:
            {
                // Each bool fills the x of an unsigned vector.
                const uint32_t first = std::min(uniform.first, ShaderRegisters::kBool);
                const uint32_t count = std::min(uniform.count, ShaderRegisters::kBool - first);
                GLuint values[ShaderRegisters::kBool * 4] = {};
                for (uint32_t i = 0; i < count; ++i)
                    values[i * 4] = registers.bools[first + i] != 0;
                glUniform4uiv(binding.location, GLsizei(count), values);
                break;
            }
            default:
                break;
            }
        }
    }
    // Viewport, fog colour and alpha reference are sent again only when the device constants
    // changed.
    if (program.constantsVersion == ConstantsVersion())
        return;
    program.constantsVersion = ConstantsVersion();
    const Viewport& viewport = CurrentViewport();
    glUniform4f(program.viewport, float(viewport.X), float(viewport.Y), float(viewport.Width), float(viewport.Height));
    float color[4];
    ColorOfArgb(State(RS_FOGCOLOR), color);
    glUniform4fv(program.fogColor, 1, color);
    glUniform1f(program.alphaRef, float(State(RS_ALPHAREF) & 0xFF));
}

GLDevice::ShaderProgram* GLDevice::UseShaderProgram(bool capture)
{
    ShaderProgram* program = LookUpShaderProgram(capture);
    if (!program)
        return nullptr;
    glUseProgram(program->id);
    boundProgram_ = nullptr;
    UploadShaderConstants(*program);
    // A mixed program also carries the uniforms of the fixed-function half, uploaded in the same
    // way as for generated programs.
    if (program->mixed)
        UploadConstants(program->fixed);
    return program;
}

void GLDevice::ApplyLineDepthBias(LineDepthBiasUniform& uniform, PrimitiveType type)
{
    const bool linesOrPoints = type == PT_POINTLIST || type == PT_LINELIST || type == PT_LINESTRIP;
    const float bias = linesOrPoints ? FloatOfBits(State(RS_DEPTHBIAS)) : 0.0f;
    // The last value sent is kept, so GL hears only of a change of bias or a switch between lines
    // or points and triangles.
    if (bias == uniform.value)
        return;
    glUniform1f(uniform.location, bias);
    uniform.value = bias;
}

HRESULT GLDevice::ProcessVertices(uint32_t srcStart, uint32_t destIndex, uint32_t count, VertexBuffer* destination,
                                  uint32_t flags)
{
    const uint32_t size = ProcessedVertexSize(destination);
    VertexBuffer* stream = StreamBuffer();
    if (!stream || !StreamStride() || Failed(CheckProcessVertices(destIndex, count, destination, flags)))
        return ERR_INVALIDCALL;
    // With no vertex shader set, no capture program is made and the call fails.
    if (!UseShaderProgram(true))
        return ERR_DRIVERINTERNALERROR;
    BindAttributes(BufferHandle(*stream, GL_ARRAY_BUFFER), StreamOffset(), StreamStride());
    if (!captureBuffer_)
        glGenBuffers(1, &captureBuffer_);
    // Transform feedback runs the vertex stage over the source vertices without drawing and
    // captures one vec4 clip position per vertex: 3 vertices fill 48 bytes.
    const GLsizeiptr captured = GLsizeiptr(count) * 16;
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, captureBuffer_);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, captured, nullptr, GL_STREAM_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, captureBuffer_);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginTransformFeedback(GL_POINTS);
    // Drawn as points, so each source vertex from srcStart is run once.
    glDrawArrays(GL_POINTS, GLint(srcStart), GLsizei(count));
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    std::vector<float> positions(size_t(count) * 4);
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, captured, positions.data());
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    // Each destination vertex takes the position its format holds; the rest of it stays.
    void* data = nullptr;
    HRESULT result = destination->Lock(destIndex * size, count * size, &data, 0);
    if (Failed(result))
        return result;
    // At most 16 bytes go into each vertex: a 12-byte destination format takes x, y and z only.
    for (uint32_t vertex = 0; vertex < count; ++vertex)
        std::memcpy(static_cast<uint8_t*>(data) + size_t(vertex) * size, &positions[size_t(vertex) * 4],
                    std::min(size, 16u));
    return destination->Unlock();
}

bool GLDevice::PrepareDraw(PrimitiveType type)
{
    // Targets come first, and no draw happens without a complete framebuffer and a working
    // program.
    if (!BindTargets())
        return false;
    if (VertexShaderSet() || PixelShaderSet())
    {
        ShaderProgram* program = UseShaderProgram(false);
        if (!program)
            return false;
        ApplyLineDepthBias(program->lineDepthBias, type);
        ApplyRasterState();
        BindTextures();
        return true;
    }
    Program* program = CurrentProgram();
    if (!program)
        return false;
    // The fixed program is made current only when it differs from the one last bound.
    if (boundProgram_ != program)
    {
        glUseProgram(program->id);
        boundProgram_ = program;
    }
    UploadConstants(*program);
    ApplyLineDepthBias(program->lineDepthBias, type);
    ApplyRasterState();
    BindTextures();
    return true;
}

HRESULT GLDevice::DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount)
{
    VertexBuffer* stream = StreamBuffer();
    if (!stream || !StreamStride())
        return ERR_INVALIDCALL;
    if (!PrepareDraw(type))
        return ERR_DRIVERINTERNALERROR;
    BindAttributes(BufferHandle(*stream, GL_ARRAY_BUFFER), StreamOffset(), StreamStride());
    glDrawArrays(PrimitiveMode(type), GLint(startVertex), GLsizei(VertexCount(type, primitiveCount)));
    return S_OK;
}

HRESULT GLDevice::DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t, uint32_t, uint32_t startIndex,
                                       uint32_t primitiveCount)
{
    VertexBuffer* stream = StreamBuffer();
    IndexBuffer* indices = Indices();
    if (!stream || !indices || !StreamStride())
        return ERR_INVALIDCALL;
    if (!PrepareDraw(type))
        return ERR_DRIVERINTERNALERROR;
    BindAttributes(BufferHandle(*stream, GL_ARRAY_BUFFER), StreamOffset(), StreamStride());
    const GLuint indexHandle = BufferHandle(*indices, GL_ELEMENT_ARRAY_BUFFER);
    // BufferHandle binds the index buffer itself when it uploads it; otherwise it is bound here
    // only if a different one is bound.
    if (boundIndexBuffer_ != indexHandle)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexHandle);
        boundIndexBuffer_ = indexHandle;
    }
    const bool wide = indices->GetDesc().Format == FMT_INDEX32;
    // The index offset is in bytes: start index 6 of 16-bit indices is 12 bytes in.
    glDrawElementsBaseVertex(PrimitiveMode(type), GLsizei(VertexCount(type, primitiveCount)),
                             wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(uintptr_t(startIndex) * (wide ? 4 : 2)), baseVertex);
    return S_OK;
}

HRESULT GLDevice::DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices, uint32_t stride)
{
    if (!vertices || !stride)
        return ERR_INVALIDCALL;
    if (!PrepareDraw(type))
        return ERR_DRIVERINTERNALERROR;
    const uint32_t count = VertexCount(type, primitiveCount);
    glBindBuffer(GL_ARRAY_BUFFER, userBuffer_);
    // The vertices are copied into the one stream buffer on every call, count times stride bytes.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(count) * stride, vertices, GL_STREAM_DRAW);
    BindAttributes(userBuffer_, 0, stride);
    glDrawArrays(PrimitiveMode(type), 0, GLsizei(count));
    return S_OK;
}

HRESULT GLDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil)
{
    if (!BindTargets())
        return ERR_INVALIDCALL;
    const Viewport& viewport = CurrentViewport();
    const Rect whole{int32_t(viewport.X), int32_t(viewport.Y), int32_t(viewport.X + viewport.Width),
                     int32_t(viewport.Y + viewport.Height)};
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET)
        mask |= GL_COLOR_BUFFER_BIT;
    if ((flags & CLEAR_ZBUFFER) && DepthStencil())
        mask |= GL_DEPTH_BUFFER_BIT;
    if ((flags & CLEAR_STENCIL) && DepthStencil())
        mask |= GL_STENCIL_BUFFER_BIT;
    float clearColor[4];
    ColorOfArgb(color, clearColor);
    glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
    glClearDepth(z);
    glClearStencil(GLint(stencil));
    // Clears obey the write masks, so all of them are opened here; rasterValid_ is reset below so
    // that the next draw sets them back.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glEnable(GL_SCISSOR_TEST);
    // Clears never leave the viewport.
    const uint32_t areas = rects && count ? count : 1;
    for (uint32_t index = 0; index < areas; ++index)
    {
        // Each area is cut to the viewport first: a rectangle from (-10, 0) to (50, 20) in a
        // viewport 40 wide from 0 clears 0 to 40.
        const Rect area = rects && count ? rects[index] : whole;
        const int32_t left = std::max(area.left, whole.left), top = std::max(area.top, whole.top);
        const int32_t right = std::min(area.right, whole.right), bottom = std::min(area.bottom, whole.bottom);
        if (right <= left || bottom <= top)
            continue;
        glScissor(left, top, right - left, bottom - top);
        glClear(mask);
    }
    glDisable(GL_SCISSOR_TEST);
    rasterValid_ = false;
    return S_OK;
}

uint32_t GLDevice::ReadableFramebuffer(Surface& surface)
{
    const SurfaceDesc& desc = surface.GetDesc();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    AttachColor(GL_READ_FRAMEBUFFER, surface);
    // Single-sample surfaces are read directly; multisampled ones are resolved into a colour
    // renderbuffer of the same size, made again whenever the size changes.
    if (desc.MultiSampleType < 2)
        return readFramebuffer_;
    if (!resolveFramebuffer_ || resolveWidth_ != desc.Width || resolveHeight_ != desc.Height)
    {
        if (!resolveFramebuffer_)
        {
            glGenFramebuffers(1, &resolveFramebuffer_);
            glGenRenderbuffers(1, &resolveColor_);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, desc.Width, desc.Height);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
        resolveWidth_ = desc.Width;
        resolveHeight_ = desc.Height;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
    // The blit resolves the samples to one per pixel.
    glBlitFramebuffer(0, 0, desc.Width, desc.Height, 0, 0, desc.Width, desc.Height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The resolved copy is left as the read framebuffer, and the draw framebuffer stays on the
    // resolve target, so callers bind drawFramebuffer_ again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer_);
    return resolveFramebuffer_;
}

HRESULT GLDevice::Present()
{
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(window_, &width, &height);
    Surface* backBuffer = BackBuffer();
    const SurfaceDesc& desc = backBuffer->GetDesc();
    // A window resized away from the back buffer's size loses the device until it is reset.
    if (uint32_t(width) != desc.Width || uint32_t(height) != desc.Height)
        return ERR_DEVICELOST;
    ReadableFramebuffer(*backBuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The one flip: targets hold the top row first, the window the bottom row.
    glBlitFramebuffer(0, 0, width, height, 0, height, width, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    SDL_GL_SwapWindow(window_);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    return S_OK;
}

HRESULT GLDevice::GetRenderTargetData(Surface* renderTarget, Surface* destination)
{
    if (!renderTarget || !destination || destination->GetDesc().Pool != POOL_SYSTEMMEM || !destination->HasSystemCopy())
        return ERR_INVALIDCALL;
    const SurfaceDesc& source = renderTarget->GetDesc();
    const SurfaceDesc& target = destination->GetDesc();
    GLFormat gl;
    // Pixels are read in the destination's own format, so that format needs an uncompressed GL
    // form and must match the source's size.
    if (source.Width != target.Width || source.Height != target.Height || !GLFormatOf(target.Format, gl) ||
        gl.compressed || !(source.Usage & USAGE_RENDERTARGET))
        return ERR_INVALIDCALL;
    ReadableFramebuffer(*renderTarget);
    glReadPixels(0, 0, GLsizei(target.Width), GLsizei(target.Height), gl.format, gl.type, destination->Bytes().data());
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    // The copy now differs from the texture in GL, so a texture holding it is uploaded again when
    // next used.
    if (Texture* container = destination->Container())
        container->SetDirty(true);
    return S_OK;
}
HRESULT GLDevice::StretchRect(Surface* source, const Rect* sourceRect, Surface* destination,
                              const Rect* destinationRect, uint32_t filter)
{
    if (!source || !destination || !(source->GetDesc().Usage & USAGE_RENDERTARGET) ||
        !(destination->GetDesc().Usage & USAGE_RENDERTARGET))
        return ERR_INVALIDCALL;
    const SurfaceDesc& from = source->GetDesc();
    const SurfaceDesc& to = destination->GetDesc();
    // A missing rectangle means the whole surface.
    const Rect s = sourceRect ? *sourceRect : Rect{0, 0, int32_t(from.Width), int32_t(from.Height)};
    const Rect d = destinationRect ? *destinationRect : Rect{0, 0, int32_t(to.Width), int32_t(to.Height)};
    ReadableFramebuffer(*source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFramebuffer_);
    AttachColor(GL_DRAW_FRAMEBUFFER, *destination);
    // Both are stored top row first, so rows map straight across.
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      filter >= TEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer_);
    return S_OK;
}

HRESULT GLDevice::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                                const Rect* destinationPoint)
{
    Rect area;
    int32_t x = 0, y = 0;
    const HRESULT checked = CheckUpdate(source, sourceRect, destination, destinationPoint, area, x, y);
    GLFormat gl;
    if (Failed(checked) || destination->GetKind() != Surface::Kind::TextureLevel ||
        !GLFormatOf(source->GetDesc().Format, gl))
        return ERR_INVALIDCALL;
    CopyRows(*source, area, *destination, x, y);
    const uint32_t unit = FormatUnitBytes(source->GetDesc().Format);
    glBindTexture(GL_TEXTURE_2D, TextureHandle(*destination->Container()));
    // The source row length is given in pixels: a 256-byte pitch of a 4-byte format is 64.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(source->Pitch() / unit));
    // The upload starts at the area's top-left pixel in the source bytes.
    glTexSubImage2D(GL_TEXTURE_2D, GLint(destination->Level()), x, y, area.right - area.left, area.bottom - area.top,
                    gl.format, gl.type,
                    source->Bytes().data() + size_t(area.top) * source->Pitch() + size_t(area.left) * unit);
    // Set back to 0 so that other uploads read tightly packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return S_OK;
}
} // namespace GPU
