#pragma once

#include "core/SYS/Window.h"
#include "display/Mesh.h"
#include "display/NullDevice.h"
#include "math/SPM/V3d.h"
#include "platform/gpu/Types.h"
#include "support/OffscreenVideo.h"

#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace SimTest
{
// Vertices of a position and a normal, so that the stride is not a position's.
struct NavigationVertex
{
    SPM::V3d position;
    SPM::V3d normal{0, 1, 0};
};

// One named draw range: its triangles are the primitives of indices first, first + 3, ...
struct NavigationRange
{
    std::string name;
    int32_t baseVertex = 0;
    int32_t startIndex = 0;
    int32_t triangles = 0;
};

// A display mesh on the current device, as a level model's geometry gathers into one.
inline std::unique_ptr<DPY_Mesh> MakeNavigationSource(const std::vector<SPM::V3d>& positions,
                                                      const std::vector<uint16_t>& indices,
                                                      const std::vector<NavigationRange>& ranges,
                                                      int32_t primitiveType = DPY_Mesh::kTriangleList)
{
    auto mesh = std::make_unique<DPY_Mesh>(primitiveType, uint32_t(positions.size()),
                                           uint32_t(GPU::FVF_XYZ | GPU::FVF_NORMAL), 0u);
    if (!positions.empty())
        if (auto* locked = static_cast<NavigationVertex*>(mesh->VertexBuffer().Lock(0, 0)))
        {
            for (size_t i = 0; i < positions.size(); ++i)
                locked[i] = {positions[i]};
            mesh->VertexBuffer().Unlock();
        }
    if (!indices.empty())
    {
        mesh->CreateIndexBuffer(uint32_t(indices.size()));
        if (void* locked = mesh->IndexBuffer()->Lock(0, 0, uint32_t(indices.size() * 2)))
        {
            std::memcpy(locked, indices.data(), indices.size() * 2);
            mesh->IndexBuffer()->Unlock();
        }
    }
    mesh->MeshShaders().clear();
    for (const NavigationRange& range : ranges)
    {
        DPY_MeshShader drawCall;
        drawCall.Owner = mesh.get();
        drawCall.ShaderName = range.name;
        drawCall.BaseVertexIndex = range.baseVertex;
        drawCall.Ranges = {{range.startIndex, range.triangles}};
        mesh->MeshShaders().push_back(drawCall);
    }
    return mesh;
}

// The recording null device on an offscreen window, for tests that build meshes.
class RecordingDeviceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UseOffscreenVideo();
        window_ = std::make_unique<SYS_Window>(64, 64, "navigation test", 0);
        ASSERT_TRUE(DPY::StartRecordingDevice(*window_));
    }
    void TearDown() override
    {
        DPY::StopRecordingDevice();
        window_.reset();
    }

private:
    std::unique_ptr<SYS_Window> window_;
};
} // namespace SimTest
