#pragma once

#include "math/SPM/V2d.h"

#include <cstdint>
#include <string>
#include <vector>

// Effects count time in milliseconds, speeds in units per millisecond, angles in
// degrees and colours as packed ARGB (alpha in the top byte).

class SYS_Option;

namespace DPY
{
class AbstractTexture;
}

namespace VFX
{
// Room for middle sizes and colours in a record.
constexpr int32_t kMaxMiddleKeys = 5;
constexpr int32_t kMaxTextureSteps = 1024;

// Uniform within half a bias on either side of the value; the value itself for a bias
// below 0.0001 in size.
float RandomBias(float value, float bias);
// The angle at an age between a start and an end angle.
float EvaluateRotation(float age, float life, float start, float end);

// A count key, clamped to [0, maximum] with a warning naming the file, section and key.
int32_t ReadCount(SYS_Option& option, const char* key, int32_t defaultValue, int32_t maximum);
// Scales speeds, forces and sizes of the file being read: 1/6 for files of version 0, else 1.
extern float VersionFactor;

// The file being read, for the warnings of clamped values; empty outside a load.
const std::string& ReadingFile();
void SetReadingFile(const std::string& path);
} // namespace VFX

// Sizes over a life: start, up to five middle keys, end.
struct VFX_SizeDef
{
    struct MiddleSize
    {
        SPM::V2d size;
        float time = 0.0f;
    };

    bool Read(SYS_Option& option, bool scaleByVersion);
    void Write(SYS_Option& option) const;
    SPM::V2d Evaluate(float age, float life) const;

    MiddleSize middle[VFX::kMaxMiddleKeys];
    SPM::V2d startSize;
    SPM::V2d startSizeBias;
    SPM::V2d endSize;
    SPM::V2d endSizeBias;
    int32_t middleCount = 0;
};

// Packed ARGB colours over a life; constructed fading from opaque to transparent white.
struct VFX_ColorDef
{
    struct MiddleColor
    {
        uint32_t color = 0;
        float time = 0.0f;
    };

    bool Read(SYS_Option& option);
    void Write(SYS_Option& option) const;
    uint32_t Evaluate(float age, float life) const;

    MiddleColor middle[VFX::kMaxMiddleKeys];
    uint32_t startColor = 0xFFFFFFFFu;
    uint32_t startColorBias = 0;
    uint32_t endColor = 0x00FFFFFFu;
    uint32_t endColorBias = 0;
    int32_t middleCount = 0;
};

struct VFX_TextureStep
{
    float U0 = 0.0f;
    float V0 = 0.0f;
    float U1 = 0.0f;
    float V1 = 0.0f;
    float time = 0.0f;
};

struct VFX_TextureFrame
{
    SPM::V2d corner0;
    SPM::V2d corner1;
};

// A texture and the rectangle (fixed, or chosen by time) drawn of it.
struct VFX_TextureDef
{
    // False for an empty name or a texture that is not found.
    bool Read(SYS_Option& option);
    void Write(SYS_Option& option) const;
    VFX_TextureFrame GetFrame(uint32_t time) const;

    std::vector<VFX_TextureStep> steps;
    DPY::AbstractTexture* texture = nullptr;
    std::string textureName;
    SPM::V2d startCoordinate{0.0f, 0.0f};
    SPM::V2d endCoordinate{1.0f, 1.0f};
    int32_t totalFrameDelay = 1000;
    int32_t animType = 0;
};

struct VFX_RotateDef
{
    enum : int32_t
    {
        kNone = 0,
        kRotate2d = 1,
        kRotate2dFix = 2,
    };

    bool Read(SYS_Option& option);
    void Write(SYS_Option& option) const;
    bool Rotates() const { return rotateType == kRotate2d || rotateType == kRotate2dFix; }

    float rotateStart = 0.0f;
    float rotateStartBias = 0.0f;
    float rotateEnd = 0.0f;
    float rotateEndBias = 0.0f;
    int32_t rotateType = kNone;
};

namespace VFX
{
// Start and end angle drawn for one particle or component; a fixed rotation ends where it starts.
void ChooseRotation(const VFX_RotateDef& record, float& start, float& end);
} // namespace VFX
