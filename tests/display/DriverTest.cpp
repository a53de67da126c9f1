/*
 * Tests the Driver singleton's render-state cache on a null display. Each test reads the calls the
 * null device logged, filtered to SetRenderState or SetTransform, and compares them with expected
 * State entries. The fixture creates the display, sets up the shader constant storage, takes the
 * driver and clears the log, so only the calls the test makes are counted. The cases cover the
 * full state push, the write-on-change rules, the fog arithmetic and its shader constants,
 * mirrored culling, the scoped helpers, transform caching, and a device whose caps disable fog.
 */
#include "NullDisplayFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

using namespace GPU;
using DPY::Driver;

namespace
{
// Reinterprets a float's bytes as uint32_t, the form in which float render states such as depth
// bias and fog start appear in the log; memcpy avoids the aliasing problems of a pointer cast.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
} // namespace

class DriverTest : public NullDisplayTest
{
protected:
    void SetUp() override
    {
        NullDisplayTest::SetUp();
        CreateDisplay();
        // The storage instance is created here so that FogReachesTheShaderConstants can read the
        // fog constants the driver writes into it.
        DPY_ShaderGlobalConstantStorage::Instance();
        driver = &Driver::Instance();
        // Discards the calls made while the display and driver were being set up.
        Log().clear();
    }

    // The render states one action writes.
    std::vector<Call> StatesOf(const std::function<void()>& action)
    {
        Log().clear();
        action();
        return CallsNamed("SetRenderState");
    }

    Driver* driver = nullptr;
};

TEST_F(DriverTest, ConstructionPushesEveryStateInOrder)
{
    Log().clear();
    driver->ApplyAllStates();
    // RS_ZFUNC appears twice, once after RS_ZENABLE and again after RS_ZWRITEENABLE; this matches
    // the setter cases below, where changing depth write rewrites the comparison.
    const std::vector<Call> expected = {
        State(RS_CULLMODE, CULL_CW),
        State(RS_LIGHTING, 1),
        State(RS_ALPHABLENDENABLE, 0),
        State(RS_ALPHATESTENABLE, 0),
        State(RS_ALPHAFUNC, CMP_ALWAYS),
        State(RS_ZENABLE, 1),
        State(RS_ZFUNC, CMP_LESSEQUAL),
        State(RS_ZWRITEENABLE, 1),
        State(RS_ZFUNC, CMP_LESSEQUAL),
        State(RS_COLORWRITEENABLE, 15),
        State(RS_FILLMODE, FILL_SOLID),
        State(RS_COLORVERTEX, 1),
        State(RS_FOGENABLE, 0),
        State(RS_FOGCOLOR, 0xFFFFFFFF),
        State(RS_DEPTHBIAS, 0),
    };
    EXPECT_EQ(CallsNamed("SetRenderState"), expected);
}

TEST_F(DriverTest, EachSetterWritesItsStatesOnlyOnChange)
{
    struct Case
    {
        const char* what;
        std::function<void()> action;
        std::vector<Call> states;
    };
    // The cases run in order on the same driver, so each expectation depends on the state the
    // earlier cases left. Comparison 4 maps to CMP_LESS and 6 to CMP_GREATER. SetZFunc(6) while
    // the depth test is off writes nothing, and the stored comparison is written only when the
    // test is turned back on. The fog colour set while fog is off comes out last when linear fog
    // is enabled.
    const Case cases[] = {
        {"alpha test on", [&] { driver->SetAlphaTestReference(128); },
         {State(RS_ALPHATESTENABLE, 1), State(RS_ALPHAREF, 128), State(RS_ALPHAFUNC, CMP_GREATEREQUAL)}},
        {"same reference", [&] { driver->SetAlphaTestReference(128); }, {}},
        {"alpha test off", [&] { driver->SetAlphaTestReference(0); },
         {State(RS_ALPHATESTENABLE, 0), State(RS_ALPHAFUNC, CMP_ALWAYS)}},
        {"depth comparison", [&] { driver->SetZFunc(4); }, {State(RS_ZFUNC, CMP_LESS)}},
        {"depth write", [&] { driver->SetZWriteEnable(false); },
         {State(RS_ZWRITEENABLE, 0), State(RS_ZFUNC, CMP_LESSEQUAL)}},
        {"same comparison as the cache", [&] { driver->SetZFunc(4); }, {}},
        {"depth test off", [&] { driver->SetZEnable(false); }, {State(RS_ZENABLE, 0)}},
        {"comparison while off", [&] { driver->SetZFunc(6); }, {}},
        {"depth test on", [&] { driver->SetZEnable(true); },
         {State(RS_ZENABLE, 1), State(RS_ZFUNC, CMP_GREATER)}},
        {"cull", [&] { driver->SetCullMode(DPY::kCullCounterClockwise); }, {State(RS_CULLMODE, CULL_CCW)}},
        {"lighting", [&] { driver->SetLighting(false); }, {State(RS_LIGHTING, 0)}},
        {"colour vertex", [&] { driver->SetColorVertex(false); }, {State(RS_COLORVERTEX, 0)}},
        {"depth bias", [&] { driver->SetDepthBias(0.25f); }, {State(RS_DEPTHBIAS, Bits(0.25f))}},
        {"same depth bias", [&] { driver->SetDepthBias(0.25f); }, {}},
        {"fog colour while off", [&] { driver->SetFogColor(0xFF102030); }, {}},
        {"linear fog", [&] { driver->SetFogMode(DPY::kFogLinear); },
         {State(RS_FOGENABLE, 1), State(RS_FOGTABLEMODE, FOG_NONE), State(RS_FOGVERTEXMODE, FOG_LINEAR),
          State(RS_RANGEFOGENABLE, 0), State(RS_FOGSTART, Bits(0.0f)), State(RS_FOGEND, Bits(1.0f)),
          State(RS_FOGCOLOR, 0xFF102030)}},
        {"range in linear mode", [&] { driver->SetFogRange(10.0f, 20.0f); },
         {State(RS_FOGENABLE, 1), State(RS_FOGTABLEMODE, FOG_NONE), State(RS_FOGVERTEXMODE, FOG_LINEAR),
          State(RS_RANGEFOGENABLE, 0), State(RS_FOGSTART, Bits(10.0f)), State(RS_FOGEND, Bits(20.0f))}},
        {"exponential squared", [&] { driver->SetFog(DPY::kFogExponentialSquared, 0xFF102030, 0.5f, 10, 20); },
         {State(RS_FOGENABLE, 1), State(RS_FOGTABLEMODE, FOG_NONE), State(RS_FOGVERTEXMODE, FOG_EXP2),
          State(RS_FOGDENSITY, Bits(0.0f)), State(RS_FOGCOLOR, 0xFF102030), State(RS_FOGCOLOR, 0xFF102030),
          State(RS_FOGENABLE, 1), State(RS_FOGTABLEMODE, FOG_NONE), State(RS_FOGVERTEXMODE, FOG_EXP2),
          State(RS_FOGDENSITY, Bits(0.5f))}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StatesOf(c.action), c.states) << c.what;
}

TEST_F(DriverTest, FogReachesTheShaderConstants)
{
    // Linear fog from 10 to 30 with density 0.5 and colour 0xFF336699.
    driver->SetFog(DPY::kFogLinear, 0xFF336699, 0.5f, 10.0f, 30.0f);
    const float* fog = DPY_ShaderGlobalConstantStorage::Instance().At(DPY::g_FogParameters);
    DPY_ShaderGlobalConstantStorage::Release();
    EXPECT_FLOAT_EQ(fog[0], 0.5f);
    EXPECT_FLOAT_EQ(fog[1], 10.0f);
    EXPECT_FLOAT_EQ(fog[2], 30.0f);
    // The fourth parameter is the reciprocal of the range: 1 / (30 - 10) = 1/20.
    EXPECT_FLOAT_EQ(fog[3], 1.0f / 20.0f);
    // The colour follows the four fog parameters; in 0xFF336699 red is 0x33 and blue is 0x99, each
    // divided by 255.
    const float* color = fog + 4;
    EXPECT_FLOAT_EQ(color[0], 0x33 / 255.0f) << "g_cFogColor follows g_FogParameters";
    EXPECT_FLOAT_EQ(color[2], 0x99 / 255.0f);
}

TEST_F(DriverTest, MirrorSwapsTheCulledSide)
{
    // With mirror set, the stored cull mode is written flipped: the default clockwise goes out as
    // CULL_CCW, counter-clockwise as CULL_CW, and none stays none.
    driver->mirror = true;
    EXPECT_EQ(StatesOf([&] { driver->ApplyCullMode(); }), std::vector<Call>{State(RS_CULLMODE, CULL_CCW)});
    EXPECT_EQ(StatesOf([&] { driver->SetCullMode(DPY::kCullCounterClockwise); }),
              std::vector<Call>{State(RS_CULLMODE, CULL_CW)});
    EXPECT_EQ(StatesOf([&] { driver->SetCullMode(DPY::kCullNone); }),
              std::vector<Call>{State(RS_CULLMODE, CULL_NONE)});
}

TEST_F(DriverTest, ScopedBlendSetsAndRestores)
{
    std::vector<Call> inside, after;
    Log().clear();
    {
        // Constructing the blend writes the enable and both factors; the log is cleared inside the
        // scope so that only the destructor's writes land in after.
        DPY::ScopedBlend blend(DPY::kBlendSrcAlpha, DPY::kBlendInvSrcAlpha);
        inside = CallsNamed("SetRenderState");
        Log().clear();
    }
    after = CallsNamed("SetRenderState");
    EXPECT_EQ(inside, (std::vector<Call>{State(RS_ALPHABLENDENABLE, 1), State(RS_SRCBLEND, BLEND_SRCALPHA),
                                         State(RS_DESTBLEND, BLEND_INVSRCALPHA)}));
    EXPECT_EQ(after, std::vector<Call>{State(RS_ALPHABLENDENABLE, 0)}) << "(ONE, ZERO) disables blending";
    // An index of 10 lies above the highest accepted index 9, so nothing is written; (ONE, ZERO)
    // matches the current blend, so nothing is written there either.
    EXPECT_TRUE(StatesOf([] { DPY::ScopedBlend outOfRange(10, 0); }).empty()) << "index above 9";
    EXPECT_TRUE(StatesOf([] { DPY::ScopedBlend same(DPY::kBlendOne, DPY::kBlendZero); }).empty());
}

TEST_F(DriverTest, ScopedLightingPutsTheFlagBack)
{
    {
        // The lighting flag saved here (on) is put back when the scope ends, undoing
        // SetLighting(false).
        DPY::ScopedLighting saved;
        driver->SetLighting(false);
    }
    EXPECT_TRUE(driver->GetLighting());
    // RestoreCullMode stores the given mode in the driver, where GetCullMode reads it back.
    DPY::RestoreCullMode(DPY::kCullNone);
    EXPECT_EQ(driver->GetCullMode(), DPY::kCullNone);
}

TEST_F(DriverTest, FogFactorIsClampedForEveryMode)
{
    struct Case
    {
        const char* what;
        int32_t mode;
        float density, start, end, distance, expected;
    };
    // Worked values: linear gives (30 - 25) / (30 - 10) = 0.25, clamped to 1 before the start and
    // to 0 past the end. Exponential gives exp(-0.5 * 2) and exponential squared gives exp(-(0.5 *
    // 2)^2); both equal exp(-1). A range whose start equals its end gives 1 in front, and 0 at the
    // end, where 0/0 yields NaN.
    const Case cases[] = {
        {"off", DPY::kFogOff, 0, 0, 1, 100, 1.0f},
        {"linear middle", DPY::kFogLinear, 0, 10, 30, 25, 0.25f},
        {"linear before start", DPY::kFogLinear, 0, 10, 30, 0, 1.0f},
        {"linear beyond end", DPY::kFogLinear, 0, 10, 30, 40, 0.0f},
        {"exponential", DPY::kFogExponential, 0.5f, 0, 1, 2, std::exp(-1.0f)},
        {"exponential squared", DPY::kFogExponentialSquared, 0.5f, 0, 1, 2, std::exp(-1.0f)},
        {"empty range in front", DPY::kFogLinear, 0, 5, 5, 4, 1.0f},
        {"empty range at the end (NaN)", DPY::kFogLinear, 0, 5, 5, 5, 0.0f},
    };
    for (const Case& c : cases)
    {
        // SetFog sets the mode, density, start and end on every iteration, so no case depends on
        // the one before it.
        driver->SetFog(c.mode, 0xFFFFFFFF, c.density, c.start, c.end);
        EXPECT_NEAR(driver->ComputeFogFactor(c.distance), c.expected, 1e-6f) << c.what;
    }
}

TEST_F(DriverTest, WorldTransformIsWrittenAndCached)
{
    SPM::Mtx4 world = SPM::Mtx4::GetIdentity();
    world.pos = SPM::V3d(1.0f, 2.0f, 3.0f);
    // SetTransform returns the driver's cached matrix, which is expected to equal the one passed
    // in.
    const SPM::Mtx4& cached = driver->SetTransform(TS_WORLD, world);
    EXPECT_FALSE(cached != world);
    const auto transforms = CallsNamed("SetTransform");
    ASSERT_EQ(transforms.size(), 1u);
    EXPECT_EQ(transforms[0].args[0], uint32_t(TS_WORLD));
    // args[0] is the transform type and args[1..16] are the sixteen floats row by row, so args[13]
    // is row 3, column 0 and args[16] is the bottom-right element.
    EXPECT_EQ(transforms[0].args[13], Bits(1.0f)) << "translation in row 3";
    EXPECT_EQ(transforms[0].args[16], Bits(1.0f));
}

// Has no SetUp override, so a test can change the machine caps before the display is created.
class FoglessDriverTest : public NullDisplayTest
{
};

TEST_F(FoglessDriverTest, DeviceWithoutStreamOffsetsReadsFogBackAsOff)
{
    // DevCaps2 is cleared before CreateDisplay; with that device, a requested linear fog mode
    // reads back as off.
    machine->devices[DEVTYPE_HAL].DevCaps2 = 0;
    CreateDisplay();
    Driver& driver = Driver::Instance();
    driver.SetFogMode(DPY::kFogLinear);
    EXPECT_EQ(driver.GetFogMode(), DPY::kFogOff);
}
