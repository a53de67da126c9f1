// 2,000 labelled push buttons drawn each frame, 40 columns of 50, each a frame quad and the glyph
// quads of its five-letter label. Ours: buttons laid out once (a retained tree) and drawn through
// the container into the 2D quad batch on the recording null device. Reference: Dear ImGui's
// Button for each, which sizes, places and draws it into its draw lists each frame, headless, with
// a font of the same metrics.
#include "ImGuiMetricsFont.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Immediate2dQuad.h"
#include "display/NullDevice.h"
#include "display/RenderTarget.h"
#include "gui/GUI/Button.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WindowHandler.h"
#include "platform/gpu/Object.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <imgui.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWidth = 2048;
constexpr int kHeight = 1280;
constexpr int kColumns = 40;
constexpr int kRows = 50;
// ImGui's default frame padding around a label.
constexpr int kPaddingX = 4;
constexpr int kPaddingY = 3;
constexpr int kCellWidth = 50;
constexpr int kCellHeight = 24;

std::string Label(int index)
{
    char label[8];
    std::snprintf(label, sizeof label, "B%04d", index);
    return label;
}

// One frame texture shared by every button, a single block of a blank image.
GUI::Texture* MakeFrameTexture()
{
    GUI::FileTextureProperties* properties = GUI::CreateTextureProperties("SingleBlock");
    properties->Name = "frame";
    properties->SetRect(0, 0, 8, 8, 0);
    auto* texture = new GUI::Texture;
    texture->Properties = properties;
    texture->SetTexture(ZephTest::MakeBlankImage(8, 8));
    return texture;
}

GUI::Container* BuildButtons(GUI::Font* font)
{
    auto* root = new GUI::Container;
    root->Rect = GUI::Rect{0, 0, kWidth, kHeight};
    GUI::Texture* frame = MakeFrameTexture();
    for (int i = 0; i < kColumns * kRows; ++i)
    {
        auto* button = new GUI::Button;
        button->SetTexture(frame);
        button->SetFont(font);
        button->SetPadding(kPaddingX);
        button->SetText(Label(i));
        root->AddChild(unsigned(i), button);
        button->RecomputeLayout();
        button->SetPosition((i % kColumns) * kCellWidth, (i / kColumns) * kCellHeight);
        button->Refresh();
    }
    return root;
}

void Ours(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SYS_Window window(kWidth, kHeight, "button bench", 0);
    if (!DPY::StartRecordingDevice(window))
        return state.SkipWithError("no null display");
    DPY::Immediate2dQuad& quads = *DPY::Immediate2dQuad::InstancePointer();
    quads.SetRecording(false);
    GUI::WindowHandler& handler = GUI::WindowHandler::Instance();
    handler.Viewport = GUI::Rect{0, 0, kWidth, kHeight};
    auto target = std::make_unique<DPY_RenderTarget>(DPY_RenderTarget::kCreateColorSurface, &window, kWidth, kHeight);
    GUI::Container* root = BuildButtons(ZephBench::MakeImGuiMetricsFont(ZephTest::MakeBlankImage(128, 128)));
    GPU::CallLog& calls = DPY_Api::InstancePointer()->Object()->Log();
    quads.SetRecording(true);
    root->DrawIfVisible();
    state.counters["quads"] = double(quads.GetRecording().size());
    quads.ClearRecording();
    quads.SetRecording(false);
    quads.Flush();
    for (auto _ : state)
    {
        target->Begin();
        root->DrawIfVisible();
        target->End();
        calls.clear();
    }
    delete root;
    target.reset();
    GUI::WindowHandler::Release();
    DPY::StopRecordingDevice();
}

void Reference(benchmark::State& state)
{
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(kWidth, kHeight);
    io.DeltaTime = 1.0f / 60.0f;
    io.IniFilename = nullptr;
    unsigned char* pixels;
    int width, height;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    ImGui::GetStyle().FramePadding = ImVec2(kPaddingX, kPaddingY);
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings;
    std::vector<std::string> labels;
    for (int i = 0; i < kColumns * kRows; ++i)
        labels.push_back(Label(i));
    for (auto _ : state)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
        ImGui::Begin("root", nullptr, flags);
        for (int i = 0; i < kColumns * kRows; ++i)
        {
            ImGui::SetCursorPos(ImVec2(float((i % kColumns) * kCellWidth), float((i / kColumns) * kCellHeight)));
            benchmark::DoNotOptimize(ImGui::Button(labels[size_t(i)].c_str()));
        }
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }
    state.counters["quads"] = double(ImGui::GetDrawData()->TotalVtxCount / 4);
    ImGui::DestroyContext();
}
} // namespace

BENCHMARK(Ours)->Name("PushButtons2000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference)->Name("PushButtons2000/reference")->Unit(benchmark::kMicrosecond);
