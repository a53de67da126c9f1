// A graph store of 10,000 points drawn as a polyline two pixels thick each frame (mapped onto the
// widget, snapped to pixels and queued as one quad a segment), against Dear ImGui's AddPolyline
// building the same segments into a draw list from the same points, anti-aliasing off
// (test-only reference).
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Immediate2dQuad.h"
#include "display/NullDevice.h"
#include "gui/GUI/Graph.h"
#include "platform/gpu/Object.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <imgui.h>
#include <memory>
#include <vector>

namespace
{
constexpr int kPoints = 10000;
constexpr float kThickness = 2.0f;
constexpr int kWidth = 1001;
constexpr int kHeight = 601;

// A frame-time trace: a slow wave with jitter, in milliseconds over one x unit a point.
float Sample(int i)
{
    const uint32_t jitter = (uint32_t(i) * 2654435761u) >> 28;
    return 16.0f + 6.0f * std::sin(float(i) * 0.01f) + float(jitter) * 0.25f;
}

// The store's range: every point across the widget, 0 to 40 ms up it.
constexpr float kYSpan = 40.0f;

void GraphPolyline_ours(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = std::make_unique<SYS_Window>(640, 480, "graph bench", 0);
    if (!DPY::StartRecordingDevice(*window))
        std::abort();
    DPY::Immediate2dQuad& quads = *DPY::Immediate2dQuad::InstancePointer();
    quads.SetRecording(false);
    GPU::CallLog& calls = DPY_Api::InstancePointer()->Object()->Log();
    {
        GUI::GraphLayer graph;
        graph.Rect = GUI::Rect{0, 0, kWidth, kHeight};
        graph.SetEnabledColorValue(0xFFFFFFFF);
        graph.SetThickness(uint32_t(kThickness));
        graph.AddStore(0.0f, 0.0f, float(kPoints - 1), kYSpan);
        for (int i = 0; i < kPoints; ++i)
            graph.AddPoint(float(i), Sample(i));
        for (auto _ : state)
        {
            graph.Draw();
            benchmark::DoNotOptimize(quads.QueuedQuads());
            quads.Flush();
            calls.clear();
        }
    }
    DPY::StopRecordingDevice();
}
BENCHMARK(GraphPolyline_ours)->Name("GraphPolyline/ours")->Unit(benchmark::kMicrosecond);

void GraphPolyline_reference(benchmark::State& state)
{
    ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    {
        // The same points on the same pixels: the widget's map and snap, worked here once.
        std::vector<ImVec2> points(kPoints);
        const float sx = float(kWidth - 1) / float(kPoints - 1), sy = -float(kHeight - 1) / kYSpan;
        for (int i = 0; i < kPoints; ++i)
            points[size_t(i)] =
                ImVec2(std::floor(float(i) * sx + 0.5f), std::floor(float(kHeight - 1) + Sample(i) * sy + 0.5f));
        ImDrawList list(ImGui::GetDrawListSharedData());
        for (auto _ : state)
        {
            list._ResetForNewFrame();
            list.Flags &= ~ImDrawListFlags_AntiAliasedLines;
            list.PushClipRect(ImVec2(0.0f, 0.0f), ImVec2(float(kWidth), float(kHeight)));
            list.PushTextureID(atlas.TexID);
            list.AddPolyline(points.data(), kPoints, 0xFFFFFFFF, ImDrawFlags_None, kThickness);
            benchmark::DoNotOptimize(list.VtxBuffer.Data);
        }
    }
    ImGui::DestroyContext();
}
BENCHMARK(GraphPolyline_reference)->Name("GraphPolyline/reference")->Unit(benchmark::kMicrosecond);
} // namespace
