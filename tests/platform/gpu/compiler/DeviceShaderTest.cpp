/*
 * Tests the device's shader functions. The fixture compiles a one-line vertex function and a
 * one-line pixel function into serialized stage code. Each test then feeds those bytes to the
 * device and checks shader creation, binding and reference counts across Reset, the bounds of each
 * stage's constant register files, and the argument checks of ProcessVertices. gtest builds a
 * fresh fixture for each test, so every test gets its own NullDeviceHolder device and its own
 * compiled bytes.
 */
#include "../NullDeviceHolder.h"
#include "platform/gpu/Shader.h"
#include "platform/gpu/ShaderCompiler.h"

#include <gtest/gtest.h>

using namespace GPU;

class DeviceShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(device, nullptr);
        ShaderCompiler compiler;
        EffectDescription effect;
        std::string errors;
        // The effect holds both functions, so one ReadEffect serves both Compile calls that
        // follow.
        ASSERT_TRUE(compiler.ReadEffect("float4 VS(float4 p : POSITION) : POSITION { return p; }\n"
                                        "float4 PS() : COLOR { return 1; }\n",
                                        {}, nullptr, effect, errors));
        ShaderCode code;
        ASSERT_TRUE(compiler.Compile(effect, {"VS", {}}, "vs_2_0", code, errors)) << errors;
        // Serialized before the pixel compile refills the same ShaderCode, so vertexBytes keeps
        // the vertex stage; moving this below the second Compile would make both vectors hold
        // pixel code.
        vertexBytes = code.Serialize();
        ASSERT_TRUE(compiler.Compile(effect, {"PS", {}}, "ps_2_0", code, errors)) << errors;
        pixelBytes = code.Serialize();
    }
    NullDeviceHolder null;
    // Initialized from null because that member is declared first and so is built before this one.
    Device* device = null.device;
    std::vector<uint8_t> vertexBytes, pixelBytes;
};

TEST_F(DeviceShaderTest, ShadersAreMadeOnlyFromWholeCodeOfTheirStage)
{
    Shader* shader = nullptr;
    // Pixel code offered as a vertex shader is refused, and the out pointer stays null rather than
    // receiving a partial object.
    EXPECT_EQ(device->CreateVertexShader(pixelBytes.data(), pixelBytes.size(), &shader), ERR_INVALIDCALL);
    EXPECT_EQ(shader, nullptr);
    // One byte short of the whole serialized code is refused, so a shader is never made from
    // truncated bytes.
    EXPECT_EQ(device->CreateVertexShader(vertexBytes.data(), vertexBytes.size() - 1, &shader), ERR_INVALIDCALL);
    EXPECT_EQ(device->CreatePixelShader(nullptr, 0, &shader), ERR_INVALIDCALL);
    ASSERT_EQ(device->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), &shader), S_OK);
    EXPECT_TRUE(shader->Code().vertex);
    // The created shader knows its stage from its code, so the pixel slot can refuse it.
    EXPECT_EQ(device->SetPixelShader(shader), ERR_INVALIDCALL) << "a vertex shader in the pixel slot";
    shader->Release();
}

TEST_F(DeviceShaderTest, TheDeviceHoldsTheShadersItIsGiven)
{
    Shader *vertex = nullptr, *pixel = nullptr, *got = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), &vertex), S_OK);
    ASSERT_EQ(device->CreatePixelShader(pixelBytes.data(), pixelBytes.size(), &pixel), S_OK);
    EXPECT_NE(vertex->Serial(), pixel->Serial());
    device->SetVertexShader(vertex);
    device->SetPixelShader(pixel);
    // Release returns the count left after dropping this test's reference; 1 means the device took
    // its own reference in SetVertexShader.
    EXPECT_EQ(vertex->Release(), 1u) << "the device keeps a reference";
    ASSERT_EQ(device->GetVertexShader(&got), S_OK);
    EXPECT_EQ(got, vertex);
    // GetVertexShader hands out a counted reference, which must be released to keep the count
    // balanced.
    got->Release();
    PresentParameters parameters;
    parameters.BackBufferWidth = parameters.BackBufferHeight = 16;
    // Reset leaves no shader bound and drops the device's references, which the two checks below
    // and the final Release show.
    ASSERT_EQ(device->Reset(parameters), S_OK);
    EXPECT_EQ(device->VertexShaderSet(), nullptr) << "Reset sets no shaders";
    EXPECT_EQ(device->PixelShaderSet(), nullptr);
    // A count of 0 means the device held nothing of the pixel shader after Reset.
    EXPECT_EQ(pixel->Release(), 0u);
}

TEST_F(DeviceShaderTest, ConstantRegistersStayInsideTheirFiles)
{
    const float four[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const int32_t ints[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Start 254 with count 2 fills registers 254 and 255; register 255's last component is four[7]
    // = 8, at floats[255 * 4 + 3].
    EXPECT_EQ(device->SetVertexShaderConstantF(254, four, 2), S_OK);
    EXPECT_EQ(device->Registers(true).floats[255 * 4 + 3], 8.0f);
    // 255 + 2 = 257 runs past register 255, so the whole call is refused.
    EXPECT_EQ(device->SetVertexShaderConstantF(255, four, 2), ERR_INVALIDCALL);
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, and the call must still be refused rather than pass a
    // wrapped range check.
    EXPECT_EQ(device->SetPixelShaderConstantF(0xFFFFFFFFu, four, 2), ERR_INVALIDCALL);
    EXPECT_EQ(device->SetPixelShaderConstantI(15, ints, 1), S_OK);
    // Register 15 gets ints[0..3], so component 2 is 3.
    EXPECT_EQ(device->Registers(false).ints[15 * 4 + 2], 3);
    // Two int registers from 15 run past 15, the last one the previous call could use.
    EXPECT_EQ(device->SetPixelShaderConstantI(15, ints, 2), ERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantB(8, ints, 8), S_OK);
    // Eight bools from 8 end at 15, and bools[15] takes ints[7] = 8.
    EXPECT_EQ(device->Registers(true).bools[15], 8);
    EXPECT_EQ(device->SetVertexShaderConstantB(9, ints, 8), ERR_INVALIDCALL);
    EXPECT_EQ(device->SetVertexShaderConstantF(0, nullptr, 1), ERR_INVALIDCALL);
    // Only vertex floats were written above, so the pixel file still reads 0.
    EXPECT_EQ(device->Registers(false).floats[0], 0.0f) << "the stages keep apart";
}

TEST_F(DeviceShaderTest, ProcessVerticesChecksItsArguments)
{
    VertexBuffer* destination = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, POOL_SYSTEMMEM, &destination), S_OK);
    // Without a bound vertex shader the call is refused before the buffer is used.
    EXPECT_EQ(device->ProcessVertices(0, 0, 4, destination, 0), ERR_INVALIDCALL) << "no vertex shader";
    Shader* vertex = nullptr;
    ASSERT_EQ(device->CreateVertexShader(vertexBytes.data(), vertexBytes.size(), &vertex), S_OK);
    device->SetVertexShader(vertex);
    EXPECT_EQ(device->ProcessVertices(0, 0, 4, destination, 0), S_OK);
    EXPECT_EQ(device->ProcessVertices(0, 1, 4, destination, 0), ERR_INVALIDCALL);
    // 0xFFFFFFFF + 2 wraps to 1 in 32 bits, and that wrapped range is refused too.
    EXPECT_EQ(device->ProcessVertices(0, 0xFFFFFFFFu, 2, destination, 0), ERR_INVALIDCALL);
    // Unbinding first drops the device's reference, so the Release below is not the last one while
    // the shader is still bound.
    device->SetVertexShader(nullptr);
    vertex->Release();
    destination->Release();
}
