/*
 * Defines the constants, enums and plain records shared by callers of the Direct3D-9-like device.
 * These include result codes with helpers that test them by sign, numbered formats and states,
 * flag sets that combine with bitwise OR, and default-initialised structs for matrices, lights,
 * materials, viewports, capabilities and resource descriptions. The helper functions build packed
 * values: four-character codes, per-set texture coordinate size bits, world-matrix transform
 * indices, shader version words and the bit pattern of a float kept in a 32-bit state slot.
 * Nothing here holds state, and every function is constexpr or inline with no side effects.
 */
#pragma once

#include <cstdint>
#include <cstring>

// Values and records of the Direct3D-9-like device, numbered as the display
// code expects them. Conventions the back ends keep: row vectors, left-handed
// view space, depth 0..1, top-left origin with pixel centres on integers,
// colours as 0xAARRGGBB.
struct SDL_Window;

namespace GPU
{
using HRESULT = int32_t;

// Codes written with the top bit set become negative once cast to the signed HRESULT, and that
// sign is what Failed tests. OK_NOAUTOGEN lacks that bit, so it is a success code that differs
// from S_OK.
enum : HRESULT
{
    S_OK = 0,
    E_FAIL = static_cast<HRESULT>(0x80004005),
    E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E),
    ERR_NOTFOUND = static_cast<HRESULT>(0x80070002),
    ERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017C),
    ERR_DRIVERINTERNALERROR = static_cast<HRESULT>(0x88760827),
    ERR_DEVICELOST = static_cast<HRESULT>(0x88760868),
    ERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869),
    ERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086A),
    ERR_INVALIDCALL = static_cast<HRESULT>(0x8876086C),
    OK_NOAUTOGEN = static_cast<HRESULT>(0x0876086F),
};

// Only the sign is checked, so any negative code is a failure. Comparing a result with S_OK
// instead would treat OK_NOAUTOGEN as an error.
inline bool Failed(HRESULT result)
{
    return result < 0;
}
inline bool Succeeded(HRESULT result)
{
    return result >= 0;
}

// Packs a into the low byte and d into the high byte, so the value reads as the four characters in
// order in little-endian memory. For example, ('D','X','T','1') gives 0x31545844. Each char is
// cast to uint8_t first so that a negative char cannot sign-extend into the other bytes.
constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

// Small numbered formats and FourCC formats share this enum. The FourCC values are far larger than
// any numbered one, so the two kinds never collide.
enum Format : uint32_t
{
    FMT_UNKNOWN = 0,
    FMT_R8G8B8 = 20,
    FMT_A8R8G8B8 = 21,
    FMT_X8R8G8B8 = 22,
    FMT_R5G6B5 = 23,
    FMT_X1R5G5B5 = 24,
    FMT_A1R5G5B5 = 25,
    FMT_A4R4G4B4 = 26,
    FMT_R3G3B2 = 27,
    FMT_A8 = 28,
    FMT_A8R3G3B2 = 29,
    FMT_X4R4G4B4 = 30,
    FMT_A2B10G10R10 = 31,
    FMT_A2R10G10B10 = 35,
    FMT_L8 = 50,
    FMT_D16_LOCKABLE = 70,
    FMT_D32 = 71,
    FMT_D15S1 = 73,
    FMT_D24S8 = 75,
    FMT_D24X8 = 77,
    FMT_D24X4S4 = 79,
    FMT_D16 = 80,
    FMT_D32F_LOCKABLE = 82,
    FMT_D24FS8 = 83,
    FMT_INDEX16 = 101,
    FMT_INDEX32 = 102,
    FMT_R32F = 114,
    FMT_G32R32F = 115,
    FMT_A32B32G32R32F = 116,
    FMT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FMT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FMT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

enum DeviceType : uint32_t
{
    DEVTYPE_HAL = 1,
    DEVTYPE_REF = 2,
    DEVTYPE_SW = 3,
};

enum Pool : uint32_t
{
    POOL_DEFAULT = 0,
    POOL_MANAGED = 1,
    POOL_SYSTEMMEM = 2,
};

enum ResourceType : uint32_t
{
    RTYPE_SURFACE = 1,
    RTYPE_TEXTURE = 3,
    RTYPE_VERTEXBUFFER = 6,
    RTYPE_INDEXBUFFER = 7,
};

// Usage flags are separate bits, so a resource can combine them with OR, for example USAGE_DYNAMIC
// | USAGE_WRITEONLY.
enum : uint32_t
{
    USAGE_RENDERTARGET = 0x1,
    USAGE_DEPTHSTENCIL = 0x2,
    USAGE_WRITEONLY = 0x8,
    USAGE_SOFTWAREPROCESSING = 0x10,
    USAGE_DYNAMIC = 0x200,
};

enum : uint32_t
{
    LOCK_READONLY = 0x10,
    LOCK_NOSYSLOCK = 0x800,
    LOCK_NOOVERWRITE = 0x1000,
    LOCK_DISCARD = 0x2000,
    LOCK_NO_DIRTY_UPDATE = 0x8000,
};

enum : uint32_t
{
    CLEAR_TARGET = 1,
    CLEAR_ZBUFFER = 2,
    CLEAR_STENCIL = 4,
};

// Behaviour flags of device creation.
enum : uint32_t
{
    CREATE_FPU_PRESERVE = 0x2,
    CREATE_PUREDEVICE = 0x10,
    CREATE_SOFTWARE_VERTEXPROCESSING = 0x20,
    CREATE_HARDWARE_VERTEXPROCESSING = 0x40,
    CREATE_MIXED_VERTEXPROCESSING = 0x80,
};

enum : uint32_t
{
    DEVCAPS_HWTRANSFORMANDLIGHT = 0x10000,
    DEVCAPS_PUREDEVICE = 0x100000,
    DEVCAPS2_STREAMOFFSET = 0x1,
    PMISCCAPS_NULLREFERENCE = 0x1000,
};

// Apart from DEFAULT, these are single bits rather than counts: THREE is 4 and FOUR is 8. This
// lets Caps.PresentationIntervals report several supported intervals OR-ed together.
enum : uint32_t
{
    PRESENT_INTERVAL_DEFAULT = 0,
    PRESENT_INTERVAL_ONE = 1,
    PRESENT_INTERVAL_TWO = 2,
    PRESENT_INTERVAL_THREE = 4,
    PRESENT_INTERVAL_FOUR = 8,
    PRESENT_INTERVAL_IMMEDIATE = 0x80000000,
};

enum : uint32_t
{
    SWAPEFFECT_DISCARD = 1,
};

// Flexible vertex format bits.
enum : uint32_t
{
    // The position kinds are values inside this mask, not independent bits. XYZB1 (0x6) contains
    // the bits of both XYZ (0x2) and XYZRHW (0x4), so a format must be masked and then compared
    // for equality rather than tested bit by bit.
    FVF_POSITION_MASK = 0x400E,
    FVF_XYZ = 0x2,
    FVF_XYZRHW = 0x4,
    FVF_XYZB1 = 0x6,
    FVF_XYZB2 = 0x8,
    FVF_XYZB3 = 0xA,
    FVF_XYZB4 = 0xC,
    FVF_XYZB5 = 0xE,
    FVF_NORMAL = 0x10,
    FVF_PSIZE = 0x20,
    FVF_DIFFUSE = 0x40,
    FVF_SPECULAR = 0x80,
    // The number of texture coordinate sets is (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT.
    // For example, 0x200 means two sets.
    FVF_TEXCOUNT_MASK = 0xF00,
    FVF_TEXCOUNT_SHIFT = 8,
    FVF_LASTBETA_UBYTE4 = 0x1000,
};

// Texture coordinate set sizes: two bits per set from bit 16.
enum : uint32_t
{
    // Two coordinates per set is encoded as 0. A set with no size bits therefore defaults to two
    // coordinates.
    FVF_TEXTUREFORMAT2 = 0,
    FVF_TEXTUREFORMAT3 = 1,
    FVF_TEXTUREFORMAT4 = 2,
    FVF_TEXTUREFORMAT1 = 3,
};
// Shifts the two-bit size code into the field for the given set. For example,
// FvfTexCoordSize(FVF_TEXTUREFORMAT3, 1) is 1 << 18, which is 0x40000. The result is meant to be
// OR-ed into a vertex format.
constexpr uint32_t FvfTexCoordSize(uint32_t format, int set)
{
    return format << (16 + set * 2);
}

enum PrimitiveType : uint32_t
{
    PT_POINTLIST = 1,
    PT_LINELIST = 2,
    PT_LINESTRIP = 3,
    PT_TRIANGLELIST = 4,
    PT_TRIANGLESTRIP = 5,
    PT_TRIANGLEFAN = 6,
};

// Float-valued render states and effect states hold the float's bits.
inline uint32_t FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

enum RenderState : uint32_t
{
    RS_ZENABLE = 7,
    RS_FILLMODE = 8,
    RS_SHADEMODE = 9,
    RS_ZWRITEENABLE = 14,
    RS_ALPHATESTENABLE = 15,
    RS_SRCBLEND = 19,
    RS_DESTBLEND = 20,
    RS_CULLMODE = 22,
    RS_ZFUNC = 23,
    RS_ALPHAREF = 24,
    RS_ALPHAFUNC = 25,
    RS_ALPHABLENDENABLE = 27,
    RS_FOGENABLE = 28,
    RS_SPECULARENABLE = 29,
    RS_FOGCOLOR = 34,
    RS_FOGTABLEMODE = 35,
    RS_FOGSTART = 36,
    RS_FOGEND = 37,
    RS_FOGDENSITY = 38,
    RS_RANGEFOGENABLE = 48,
    RS_TEXTUREFACTOR = 60,
    RS_LIGHTING = 137,
    RS_AMBIENT = 139,
    RS_FOGVERTEXMODE = 140,
    RS_COLORVERTEX = 141,
    RS_NORMALIZENORMALS = 143,
    RS_DIFFUSEMATERIALSOURCE = 145,
    RS_SPECULARMATERIALSOURCE = 146,
    RS_AMBIENTMATERIALSOURCE = 147,
    RS_EMISSIVEMATERIALSOURCE = 148,
    RS_VERTEXBLEND = 151,
    RS_MULTISAMPLEANTIALIAS = 161,
    RS_INDEXEDVERTEXBLENDENABLE = 167,
    RS_COLORWRITEENABLE = 168,
    RS_SLOPESCALEDEPTHBIAS = 175,
    RS_DEPTHBIAS = 195,
    // This count lies above every listed render state, so a table with RS_COUNT entries can be
    // indexed directly by any of them.
    RS_COUNT = 210,
};

enum : uint32_t
{
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRCCOLOR = 3,
    BLEND_INVSRCCOLOR = 4,
    BLEND_SRCALPHA = 5,
    BLEND_INVSRCALPHA = 6,
    BLEND_DESTALPHA = 7,
    BLEND_INVDESTALPHA = 8,
    BLEND_DESTCOLOR = 9,
    BLEND_INVDESTCOLOR = 10,
};

enum : uint32_t
{
    CMP_NEVER = 1,
    CMP_LESS = 2,
    CMP_EQUAL = 3,
    CMP_LESSEQUAL = 4,
    CMP_GREATER = 5,
    CMP_NOTEQUAL = 6,
    CMP_GREATEREQUAL = 7,
    CMP_ALWAYS = 8,
};

enum : uint32_t
{
    CULL_NONE = 1,
    CULL_CW = 2,
    CULL_CCW = 3,
};

enum : uint32_t
{
    FILL_POINT = 1,
    FILL_WIREFRAME = 2,
    FILL_SOLID = 3,
};

enum : uint32_t
{
    FOG_NONE = 0,
    FOG_EXP = 1,
    FOG_EXP2 = 2,
    FOG_LINEAR = 3,
};

enum : uint32_t
{
    MCS_MATERIAL = 0,
    MCS_COLOR1 = 1,
    MCS_COLOR2 = 2,
};

enum : uint32_t
{
    COLORWRITE_RED = 1,
    COLORWRITE_GREEN = 2,
    COLORWRITE_BLUE = 4,
    COLORWRITE_ALPHA = 8,
};

enum TextureStageState : uint32_t
{
    TSS_COLOROP = 1,
    TSS_COLORARG1 = 2,
    TSS_COLORARG2 = 3,
    TSS_ALPHAOP = 4,
    TSS_ALPHAARG1 = 5,
    TSS_ALPHAARG2 = 6,
    TSS_TEXCOORDINDEX = 11,
    TSS_TEXTURETRANSFORMFLAGS = 24,
    TSS_COUNT = 33,
};

enum : uint32_t
{
    TOP_DISABLE = 1,
    TOP_SELECTARG1 = 2,
    TOP_SELECTARG2 = 3,
    TOP_MODULATE = 4,
    TOP_MODULATE2X = 5,
    TOP_ADD = 7,
    TOP_BLENDTEXTUREALPHA = 13,
};

enum : uint32_t
{
    TA_DIFFUSE = 0,
    TA_CURRENT = 1,
    TA_TEXTURE = 2,
    TA_TFACTOR = 3,
    // Masking an argument with this value keeps the low four bits that name the argument source,
    // such as TA_TEXTURE. Any bits above it are dropped.
    TA_SELECTMASK = 0xF,
};

enum : uint32_t
{
    TSS_TCI_PASSTHRU = 0,
    // This value sits above the low bits of the texture coordinate index. It can therefore be
    // OR-ed with a coordinate set number in TSS_TEXCOORDINDEX and separated again by masking.
    TSS_TCI_CAMERASPACENORMAL = 0x10000,
    TTFF_DISABLE = 0,
    TTFF_COUNT2 = 2,
    TTFF_COUNT3 = 3,
};

// Vertex blending: the number of weights a vertex carries.
enum : uint32_t
{
    VBF_DISABLE = 0,
    VBF_1WEIGHTS = 1,
    VBF_2WEIGHTS = 2,
    VBF_3WEIGHTS = 3,
};

enum SamplerState : uint32_t
{
    SAMP_ADDRESSU = 1,
    SAMP_ADDRESSV = 2,
    SAMP_ADDRESSW = 3,
    SAMP_BORDERCOLOR = 4,
    SAMP_MAGFILTER = 5,
    SAMP_MINFILTER = 6,
    SAMP_MIPFILTER = 7,
    SAMP_MAXANISOTROPY = 10,
    // As with RS_COUNT, this count is larger than every listed sampler state, so it can size a
    // per-sampler table.
    SAMP_COUNT = 14,
};

enum : uint32_t
{
    TADDRESS_WRAP = 1,
    TADDRESS_MIRROR = 2,
    TADDRESS_CLAMP = 3,
    TADDRESS_BORDER = 4,
    TEXF_NONE = 0,
    TEXF_POINT = 1,
    TEXF_LINEAR = 2,
    TEXF_ANISOTROPIC = 3,
};

enum TransformState : uint32_t
{
    TS_VIEW = 2,
    TS_PROJECTION = 3,
    TS_TEXTURE0 = 16,
    TS_WORLD = 256,
};
// World matrices are numbered upward from TS_WORLD, so index 3 gives 259.
constexpr uint32_t TS_WORLDMATRIX(uint32_t index)
{
    return TS_WORLD + index;
}

enum : uint32_t
{
    LIGHT_DIRECTIONAL = 3,
};

constexpr int kMaxStages = 8;
constexpr int kMaxWorldMatrices = 40;
constexpr int kMaxLights = 8;

struct Matrix
{
    // Value-initialised to zero, so a default Matrix is all zeros, not the identity.
    float m[4][4] = {};

    // Starts from the zero-initialised member and sets only the four diagonal entries to 1.
    static Matrix Identity()
    {
        Matrix r;
        for (int i = 0; i < 4; ++i)
            r.m[i][i] = 1.0f;
        return r;
    }
};

struct ColorValue
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

struct Vector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct Light
{
    uint32_t Type = LIGHT_DIRECTIONAL;
    ColorValue Diffuse, Specular, Ambient;
    Vector3 Position, Direction;
    float Range = 0.0f, Falloff = 0.0f, Attenuation0 = 0.0f, Attenuation1 = 0.0f, Attenuation2 = 0.0f;
    float Theta = 0.0f, Phi = 0.0f;
};

struct Material
{
    ColorValue Diffuse, Ambient, Specular, Emissive;
    float Power = 0.0f;
};

struct Viewport
{
    uint32_t X = 0, Y = 0, Width = 0, Height = 0;
    float MinZ = 0.0f, MaxZ = 1.0f;
};

struct Rect
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct DisplayMode
{
    uint32_t Width = 0, Height = 0, RefreshRate = 0;
    GPU::Format Format = FMT_UNKNOWN;
};

struct AdapterIdentifier
{
    // Fixed 512-byte character buffers that start zeroed, so a field never filled in reads as an
    // empty C string.
    char Driver[512] = {};
    char Description[512] = {};
    uint32_t VendorId = 0, DeviceId = 0;
};

// Texture filter capabilities.
enum : uint32_t
{
    PTFILTERCAPS_MINFANISOTROPY = 0x400,
};

struct Caps
{
    GPU::DeviceType DeviceType = DEVTYPE_HAL;
    uint32_t AdapterOrdinal = 0;
    uint32_t PresentationIntervals = 0;
    uint32_t PrimitiveMiscCaps = 0;
    uint32_t DevCaps = 0;
    uint32_t DevCaps2 = 0;
    uint32_t VertexProcessingCaps = 0;
    uint32_t MaxTextureWidth = 0, MaxTextureHeight = 0;
    uint32_t TextureFilterCaps = 0;
    uint32_t MaxAnisotropy = 0;
    uint32_t MaxTextureBlendStages = 0, MaxSimultaneousTextures = 0;
    uint32_t MaxActiveLights = 0;
    uint32_t MaxVertexBlendMatrices = 0, MaxVertexBlendMatrixIndex = 0;
    uint32_t MaxStreams = 0;
    uint32_t VertexShaderVersion = 0, PixelShaderVersion = 0;
};

// Puts the major version in bits 8 to 15 and the minor in the low byte above a type prefix. For
// example, VertexShaderVersion(2, 0) is 0xFFFE0200. Two versions of the same kind compare in
// numeric order as long as minor stays below 256.
constexpr uint32_t VertexShaderVersion(uint32_t major, uint32_t minor)
{
    return 0xFFFE0000u | major << 8 | minor;
}
// Uses the same layout with a different prefix. For example, PixelShaderVersion(3, 0) is
// 0xFFFF0300, so a pixel version never equals a vertex version.
constexpr uint32_t PixelShaderVersion(uint32_t major, uint32_t minor)
{
    return 0xFFFF0000u | major << 8 | minor;
}

struct PresentParameters
{
    uint32_t BackBufferWidth = 0, BackBufferHeight = 0;
    GPU::Format BackBufferFormat = FMT_UNKNOWN;
    uint32_t BackBufferCount = 0;
    uint32_t MultiSampleType = 0, MultiSampleQuality = 0;
    uint32_t SwapEffect = SWAPEFFECT_DISCARD;
    SDL_Window* DeviceWindow = nullptr;
    bool Windowed = true;
    bool EnableAutoDepthStencil = false;
    GPU::Format AutoDepthStencilFormat = FMT_UNKNOWN;
    uint32_t Flags = 0;
    uint32_t FullScreenRefreshRateInHz = 0;
    uint32_t PresentationInterval = 0;
};

struct SurfaceDesc
{
    GPU::Format Format = FMT_UNKNOWN;
    ResourceType Type = RTYPE_SURFACE;
    uint32_t Usage = 0;
    GPU::Pool Pool = POOL_DEFAULT;
    uint32_t MultiSampleType = 0, MultiSampleQuality = 0;
    uint32_t Width = 0, Height = 0;
};

struct LockedRect
{
    int32_t Pitch = 0;
    void* Bits = nullptr;
};

struct BufferDesc
{
    GPU::Format Format = FMT_UNKNOWN;
    ResourceType Type = RTYPE_VERTEXBUFFER;
    uint32_t Usage = 0;
    GPU::Pool Pool = POOL_DEFAULT;
    uint32_t Size = 0;
    uint32_t FVF = 0;
};
} // namespace GPU
