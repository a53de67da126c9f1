#pragma once

#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Driver.h"
#include "display/Screen.h"
#include "display/ShaderConstants.h"
#include "display/TextureHandler.h"
#include "platform/gpu/Object.h"
#include "support/OffscreenVideo.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

// A display over the recording null device on an offscreen window, on a machine
// each test may shape before the device is made.
class NullDisplayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UseOffscreenVideo();
        DPY::Screen = DPY_Screen();
        machine = std::make_shared<GPU::Machine>(GPU::Machine::Standard());
        GPU::UseNullMachine(machine);
        window = std::make_unique<SYS_Window>(640, 480, "display test", 0);
        ASSERT_NE(window->handle, nullptr);
    }

    void TearDown() override
    {
        while (DPY::TextureHandler::InstancePointer())
            DPY::TextureHandler::Release();
        while (DPY::Driver::InstancePointer())
            DPY::Driver::Release();
        while (DPY_ShaderGlobalConstantStorage::InstancePointer())
            DPY_ShaderGlobalConstantStorage::Release();
        while (DPY_Api::InstancePointer())
            DPY_Api::Release();
        window.reset();
        GPU::UseNullMachine(nullptr);
    }

    // The singleton made over the machine, and the device created on the window.
    DPY_Api& CreateDisplay()
    {
        DPY_Api& api = DPY_Api::Instance();
        EXPECT_TRUE(api.InitDirect3D());
        EXPECT_TRUE(api.Create(window.get()));
        return api;
    }

    GPU::CallLog& Log() { return DPY_Api::InstancePointer()->Object()->Log(); }

    // The calls of that name, in order.
    std::vector<GPU::Call> CallsNamed(const std::string& name)
    {
        std::vector<GPU::Call> calls;
        for (const GPU::Call& call : Log())
            if (call.name == name)
                calls.push_back(call);
        return calls;
    }

    // What draw runs, one indexed triangle-list draw a list: the vertices it reaches through the
    // indices, base vertex added.
    std::vector<std::vector<uint32_t>> IndexedDrawVertices(const std::function<void()>& draw,
                                                           const std::vector<uint16_t>& indices)
    {
        const size_t before = CallsNamed("DrawIndexedPrimitive").size();
        draw();
        const std::vector<GPU::Call> draws = CallsNamed("DrawIndexedPrimitive");
        std::vector<std::vector<uint32_t>> drawn;
        for (size_t d = before; d < draws.size(); ++d)
        {
            // Type, base vertex, least index, vertex count, start index, primitive count.
            const std::vector<uint32_t>& args = draws[d].args;
            std::vector<uint32_t> vertices;
            for (uint32_t i = args[4]; i < args[4] + 3 * args[5] && i < indices.size(); ++i)
                vertices.push_back(args[1] + indices[i]);
            drawn.push_back(vertices);
        }
        return drawn;
    }

    static GPU::Call State(uint32_t state, uint32_t value) { return GPU::Call{"SetRenderState", {state, value}}; }

    std::shared_ptr<GPU::Machine> machine;
    std::unique_ptr<SYS_Window> window;
};
