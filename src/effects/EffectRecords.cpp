/*
 * Reads and writes the size, colour, texture and rotation records of effect components in option
 * sections, and evaluates them over a particle's life. Each Read and Write enters its sub-section
 * of the current section through SubSection, which restores the previous section when it goes out
 * of scope, so several records can be handled in turn under one component section. Counts are
 * clamped by ReadCount, whose warnings name the file set with SetReadingFile. Size and colour
 * interpolate from the start value, through up to kMaxMiddleKeys timed middle keys, to the end
 * value using FindKeys and Fraction. Texture frames are picked from timed steps within a repeating
 * cycle.
 */
#include "effects/EffectRecords.h"

#include "core/SYS/Option.h"
#include "core/SYS/Random.h"
#include "core/SYS/Report.h"
#include "display/Color.h"
#include "display/Texture.h"
#include "display/TextureHandler.h"

#include <algorithm>
#include <cmath>

namespace VFX
{
// Multiplies every size of a VFX_SizeDef read with scaleByVersion.
float VersionFactor = 1.0f;

namespace
{
// Used only to name the file in warnings.
std::string readingFile;

// Replaces any middle key time above 1.
constexpr float kTimeAboveLife = 0.5f;

// Enters a sub-section of the current section for its scope and goes back after.
class SubSection
{
public:
    // Members are initialised in declaration order: name_ is built from saved_, and entered_ from
    // name_, so reordering the fields breaks the section entered.
    SubSection(SYS_Option& option, const std::string& name)
        : option_(option), saved_(option.GetSectionName()), name_(saved_ + name), entered_(option.SetSection(name_))
    {
    }
    // The saved section comes back even when entering failed.
    ~SubSection() { option_.SetSection(saved_); }
    SubSection(const SubSection&) = delete;
    SubSection& operator=(const SubSection&) = delete;

    bool Entered() const { return entered_; }
    // Enters a numbered entry below the sub-section ("/MidSize" and 2: ".../SizeDef/MidSize2").
    bool EnterEntry(const std::string& entry, unsigned index)
    {
        return option_.SetIndexedSection(name_ + entry, index);
    }

private:
    SYS_Option& option_;
    std::string saved_;
    std::string name_;
    bool entered_;
};

SPM::V2d ReadV2d(SYS_Option& option, const char* key, const SPM::V2d& defaultValue)
{
    float values[2];
    // The default is used unless both components are read.
    return option.GetVector(key, values, 2) ? SPM::V2d(values[0], values[1]) : defaultValue;
}

void WriteV2d(SYS_Option& option, const char* key, const SPM::V2d& value)
{
    const float values[2] = {value.x, value.y};
    option.SetVector(key, values, 2);
}

uint32_t ReadColor(SYS_Option& option, const char* key)
{
    uint8_t rgba[4] = {0, 0, 0, 0};
    option.GetColor(key, rgba);
    // GetColor yields r, g, b, a, and they are packed as ARGB. Example: {0x10, 0x20, 0x30, 0x40}
    // becomes 0x40102030. If nothing is written into the array, the colour is 0.
    return uint32_t{rgba[3]} << 24 | uint32_t{rgba[0]} << 16 | uint32_t{rgba[1]} << 8 | rgba[2];
}

void WriteColor(SYS_Option& option, const char* key, uint32_t argb)
{
    // The inverse of ReadColor's packing, written as four raw bytes; nothing is written without a
    // handle.
    const uint8_t rgba[4] = {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb), uint8_t(argb >> 24)};
    if (SYS_OptionHandle* handle = option.GetHandle())
        handle->Write(key, SYS::kOptionUInt8Array, rgba, 4);
}

float ReadKeyTime(SYS_Option& option)
{
    const float time = option.GetFloat("time", 0.0f);
    // Example: a time of 1.5 is read as 0.5, while times up to 1, negative ones included, are
    // kept.
    return time > 1.0f ? kTimeAboveLife : time;
}

// The two keys around t among the middle keys (in file order), the start at 0 and the end at 1.
template <class Key, class Value>
void FindKeys(const Key* middle, int32_t count, float t, const Value& start, const Value& end, Value& lower,
              float& lowerTime, Value& upper, float& upperTime)
{
    // The upper key is the first middle key whose time is at or after t, and the lower key is the
    // one just before it, so keys are expected in ascending time. Example: with times 0.2 and 0.6,
    // t 0.4 gives keys 0 and 1, t 0.8 gives key 1 and the end at 1, and t 0.1 gives the start at 0
    // and key 0.
    int32_t upperIndex = -1;
    int32_t lowerIndex = -1;
    for (int32_t i = 0; i < count; ++i)
    {
        if (middle[i].time >= t)
        {
            upperIndex = i;
            break;
        }
        lowerIndex = i;
    }
    if (upperIndex < 0)
    {
        upper = end;
        upperTime = 1.0f;
    }
    else
    {
        upper = middle[upperIndex].Value();
        upperTime = middle[upperIndex].time;
    }
    if (lowerIndex < 0)
    {
        lower = start;
        lowerTime = 0.0f;
    }
    else
    {
        lower = middle[lowerIndex].Value();
        lowerTime = middle[lowerIndex].time;
    }
}

float Fraction(float t, float lowerTime, float upperTime)
{
    const float span = upperTime - lowerTime;
    // A zero or negative span, such as two keys at one time, yields the upper value.
    return span > 0.0f ? (t - lowerTime) / span : 1.0f;
}
} // namespace

const std::string& ReadingFile()
{
    return readingFile;
}

void SetReadingFile(const std::string& path)
{
    readingFile = path;
}

int32_t ReadCount(SYS_Option& option, const char* key, int32_t defaultValue, int32_t maximum)
{
    const int32_t value = option.GetInt(key, defaultValue);
    // Example: a count of -3 is taken as 0 and reported.
    const int32_t clamped = std::clamp(value, 0, maximum);
    if (clamped != value)
        SYS::Report(SYS::Warning, 1, "Effect file %s: [%s] %s = %d is taken as %d", readingFile.c_str(),
                    option.GetSectionName().c_str(), key, value, clamped);
    return clamped;
}

float RandomBias(float value, float bias)
{
    // A bias under 0.0001 in size leaves the value unchanged. Otherwise the draw from
    // RandomFloat(bias) is recentred by half the bias: value 10 with bias 4 gives 8 +
    // RandomFloat(4).
    if (std::fabs(bias) < 0.0001f)
        return value;
    return value + SYS::RandomFloat(bias) - bias * 0.5f;
}

float EvaluateRotation(float age, float life, float start, float end)
{
    if (start == end)
        return start;
    // 0/0 gives NaN, which is taken as the start, and a zero life with a positive age gives
    // infinity, which clamps to the end. Example: 0 to 90 at age 1 of life 4 gives 22.5.
    float t = age / life;
    if (std::isnan(t))
        t = 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return start + (end - start) * t;
}

void ChooseRotation(const VFX_RotateDef& record, float& start, float& end)
{
    // Unlike RandomBias, any nonzero bias applies here, however small.
    const auto draw = [](float value, float bias)
    { return bias != 0.0f ? value + SYS::RandomFloat(bias) - bias * 0.5f : value; };
    start = draw(record.rotateStart, record.rotateStartBias);
    // The fixed type ends where it starts, so the angle never changes over the life.
    end = record.rotateType == VFX_RotateDef::kRotate2dFix ? start : draw(record.rotateEnd, record.rotateEndBias);
}
} // namespace VFX

bool VFX_SizeDef::Read(SYS_Option& option, bool scaleByVersion)
{
    *this = VFX_SizeDef();
    VFX::SubSection section(option, "/SizeDef");
    if (!section.Entered())
        return true;
    startSize = VFX::ReadV2d(option, "startSize", SPM::V2d(0.0f, 0.0f));
    startSizeBias = VFX::ReadV2d(option, "startSizeBias", SPM::V2d(0.0f, 0.0f));
    // Without an end size, the size holds at the start value.
    endSize = VFX::ReadV2d(option, "endSize", startSize);
    endSizeBias = VFX::ReadV2d(option, "endSizeBias", SPM::V2d(0.0f, 0.0f));
    middleCount = VFX::ReadCount(option, "numMidSize", 0, VFX::kMaxMiddleKeys);
    for (int32_t i = 0; i < middleCount; ++i)
    {
        // A missing entry is skipped, and that key keeps its default values.
        if (!section.EnterEntry("/MidSize", unsigned(i)))
            continue;
        middle[i].size = VFX::ReadV2d(option, "size", SPM::V2d(0.0f, 0.0f));
        middle[i].time = VFX::ReadKeyTime(option);
    }
    if (scaleByVersion)
    {
        const float factor = VFX::VersionFactor;
        startSize = startSize * factor;
        startSizeBias = startSizeBias * factor;
        endSize = endSize * factor;
        endSizeBias = endSizeBias * factor;
        for (MiddleSize& key : middle)
            key.size = key.size * factor;
    }
    return true;
}

void VFX_SizeDef::Write(SYS_Option& option) const
{
    VFX::SubSection section(option, "/SizeDef");
    VFX::WriteV2d(option, "startSize", startSize);
    VFX::WriteV2d(option, "startSizeBias", startSizeBias);
    VFX::WriteV2d(option, "endSize", endSize);
    VFX::WriteV2d(option, "endSizeBias", endSizeBias);
    option.SetInt("numMidSize", middleCount);
    for (int32_t i = 0; i < middleCount; ++i)
    {
        section.EnterEntry("/MidSize", unsigned(i));
        VFX::WriteV2d(option, "size", middle[i].size);
        option.SetFloat("time", middle[i].time);
    }
}

SPM::V2d VFX_SizeDef::Evaluate(float age, float life) const
{
    // A zero life with a positive age yields endSize.
    if (age <= 0.0f)
        return startSize;
    if (age >= life)
        return endSize;
    const float t = age / life;
    if (middleCount == 0)
        return startSize + (endSize - startSize) * t;
    struct Key
    {
        SPM::V2d size;
        float time;
        SPM::V2d Value() const { return size; }
    };
    // Copied into keys with a Value() accessor, which is the form FindKeys reads.
    Key keys[VFX::kMaxMiddleKeys];
    for (int32_t i = 0; i < middleCount; ++i)
        keys[i] = {middle[i].size, middle[i].time};
    SPM::V2d lower, upper;
    float lowerTime = 0.0f, upperTime = 1.0f;
    VFX::FindKeys(keys, middleCount, t, startSize, endSize, lower, lowerTime, upper, upperTime);
    return lower + (upper - lower) * VFX::Fraction(t, lowerTime, upperTime);
}

bool VFX_ColorDef::Read(SYS_Option& option)
{
    // The record is not reset first, so a missing sub-section leaves its current values.
    VFX::SubSection section(option, "/ColorDef");
    if (!section.Entered())
        return true;
    startColor = VFX::ReadColor(option, "startColor");
    startColorBias = VFX::ReadColor(option, "startColorBias");
    endColor = VFX::ReadColor(option, "endColor");
    endColorBias = VFX::ReadColor(option, "endColorBias");
    middleCount = VFX::ReadCount(option, "numMidColor", 0, VFX::kMaxMiddleKeys);
    for (int32_t i = 0; i < middleCount; ++i)
    {
        // A missing colour entry fails the read and keeps the keys read so far.
        if (!section.EnterEntry("/MidColor", unsigned(i)))
            return false;
        middle[i].color = VFX::ReadColor(option, "color");
        middle[i].time = VFX::ReadKeyTime(option);
    }
    return true;
}

void VFX_ColorDef::Write(SYS_Option& option) const
{
    VFX::SubSection section(option, "/ColorDef");
    VFX::WriteColor(option, "startColor", startColor);
    VFX::WriteColor(option, "startColorBias", startColorBias);
    VFX::WriteColor(option, "endColor", endColor);
    VFX::WriteColor(option, "endColorBias", endColorBias);
    option.SetInt("numMidColor", middleCount);
    for (int32_t i = 0; i < middleCount; ++i)
    {
        section.EnterEntry("/MidColor", unsigned(i));
        VFX::WriteColor(option, "color", middle[i].color);
        option.SetFloat("time", middle[i].time);
    }
}

uint32_t VFX_ColorDef::Evaluate(float age, float life) const
{
    // Unlike the size, a zero life always yields the start colour.
    if (life == 0.0f)
        return startColor;
    if (life <= age)
        return endColor;
    const float t = age / life;
    uint32_t lower = startColor, upper = endColor;
    float lowerTime = 0.0f, upperTime = 1.0f;
    if (middleCount > 0)
    {
        struct Key
        {
            uint32_t color;
            float time;
            uint32_t Value() const { return color; }
        };
        Key keys[VFX::kMaxMiddleKeys];
        for (int32_t i = 0; i < middleCount; ++i)
            keys[i] = {middle[i].color, middle[i].time};
        VFX::FindKeys(keys, middleCount, t, startColor, endColor, lower, lowerTime, upper, upperTime);
    }
    // Channels are blended through DPY::Color and packed back into ARGB.
    return DPY::Color::Lerp(DPY::Color(lower), DPY::Color(upper), VFX::Fraction(t, lowerTime, upperTime)).ToARGB();
}

bool VFX_TextureDef::Read(SYS_Option& option)
{
    VFX::SubSection section(option, "/TextureDef");
    if (!section.Entered())
        return true;
    animType = option.GetInt("animType", 0);
    // Every animType other than 1 is taken as 0, which is the static whole rectangle.
    if (animType != 1)
        animType = 0;
    totalFrameDelay = option.GetInt("totalFrameDelay", 1000);
    startCoordinate = VFX::ReadV2d(option, "startCoordinate", SPM::V2d(0.0f, 0.0f));
    endCoordinate = VFX::ReadV2d(option, "endCoordinate", SPM::V2d(1.0f, 1.0f));
    textureName = option.GetString("textureName", std::string());
    texture = nullptr;
    // An empty name fails the read and leaves no texture.
    if (textureName.empty())
        return false;
    if (DPY::TextureHandler* handler = DPY::TextureHandler::InstancePointer())
        texture = handler->Get(textureName);
    // The read returns the result of SYS::Fail after the error is reported.
    if (!texture)
        return SYS::Fail(SYS::Error, 0, "Effect: texture \"%s\" not found\n", textureName.c_str());
    texture->SetFilter(DPY::kFilterBilinear);
    const int32_t stepCount = VFX::ReadCount(option, "numFrame", 0, VFX::kMaxTextureSteps);
    // Steps start at their defaults, and missing entries keep them.
    steps.assign(size_t(stepCount), VFX_TextureStep());
    for (int32_t i = 0; i < stepCount; ++i)
    {
        if (!section.EnterEntry("/textureStep", unsigned(i)))
            continue;
        VFX_TextureStep& step = steps[size_t(i)];
        step.U0 = option.GetFloat("U0", 0.0f);
        step.V0 = option.GetFloat("V0", 0.0f);
        step.U1 = option.GetFloat("U1", 0.0f);
        step.V1 = option.GetFloat("V1", 0.0f);
        step.time = option.GetFloat("time", 0.0f);
    }
    return true;
}

void VFX_TextureDef::Write(SYS_Option& option) const
{
    VFX::SubSection section(option, "/TextureDef");
    option.SetInt("animType", animType);
    option.SetInt("totalFrameDelay", totalFrameDelay);
    VFX::WriteV2d(option, "startCoordinate", startCoordinate);
    VFX::WriteV2d(option, "endCoordinate", endCoordinate);
    option.SetString("textureName", textureName);
    option.SetInt("numFrame", int32_t(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
    {
        section.EnterEntry("/textureStep", unsigned(i));
        option.SetFloat("U0", steps[i].U0);
        option.SetFloat("V0", steps[i].V0);
        option.SetFloat("U1", steps[i].U1);
        option.SetFloat("V1", steps[i].V1);
        option.SetFloat("time", steps[i].time);
    }
}

VFX_TextureFrame VFX_TextureDef::GetFrame(uint32_t time) const
{
    VFX_TextureFrame frame{startCoordinate, endCoordinate};
    // Without a cycle length no step can be chosen: the whole rectangle stays.
    if (animType != 1 || totalFrameDelay <= 0)
        return frame;
    // The position within the cycle: time 2500 with a delay of 1000 gives 500/1000 = 0.5.
    const float t = float(time % uint32_t(totalFrameDelay)) / float(totalFrameDelay);
    // Steps are taken in order while their time is above t, so the last of those leading steps
    // wins. Example: with step times 0.9, 0.6 and 0.3 and t 0.5, the 0.6 step is used. If the
    // first step is at or below t, the whole rectangle stays.
    for (const VFX_TextureStep& step : steps)
    {
        if (step.time <= t)
            break;
        frame = {SPM::V2d(step.U0, step.V0), SPM::V2d(step.U1, step.V1)};
    }
    return frame;
}

bool VFX_RotateDef::Read(SYS_Option& option)
{
    *this = VFX_RotateDef();
    VFX::SubSection section(option, "RotateDef");
    if (!section.Entered())
        return true;
    const std::string type = option.GetString("rotateType", std::string());
    // An unknown type string keeps the default type after the reset.
    if (type == "rotate2d")
        rotateType = kRotate2d;
    else if (type == "rotate2dFix")
        rotateType = kRotate2dFix;
    // For a record that does not rotate, the angles stay at their defaults.
    if (!Rotates())
        return true;
    rotateStart = option.GetFloat("rotateStart", 0.0f);
    rotateStartBias = option.GetFloat("rotateStartBias", 0.0f);
    rotateEnd = option.GetFloat("rotateEnd", 0.0f);
    rotateEndBias = option.GetFloat("rotateEndBias", 0.0f);
    return true;
}

void VFX_RotateDef::Write(SYS_Option& option) const
{
    // Nothing is written for a record that does not rotate.
    if (!Rotates())
        return;
    VFX::SubSection section(option, "RotateDef");
    // Any rotating type other than kRotate2d is written as rotate2dFix.
    option.SetString("rotateType", rotateType == kRotate2d ? "rotate2d" : "rotate2dFix");
    option.SetFloat("rotateStart", rotateStart);
    option.SetFloat("rotateStartBias", rotateStartBias);
    option.SetFloat("rotateEnd", rotateEnd);
    option.SetFloat("rotateEndBias", rotateEndBias);
}
