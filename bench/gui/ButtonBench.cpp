// 2,000 labelled push buttons drawn each frame, 40 columns of 50, each a frame quad and the glyph
// quads of its five-letter label. Ours: buttons laid out once (a retained tree) and drawn through
// the container into the 2D quad batch on the recording null device. Reference: Dear ImGui's
// Button for each, which sizes, places and draws it into its draw lists each frame, headless, with
// a font of the same metrics.
#include "GuiFrames.h"
#include "ImGuiFrames.h"
#include "ImGuiMetricsFont.h"
#include "display/Immediate2dQuad.h"
#include "gui/GUI/Button.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"

#include <benchmark/benchmark.h>
#include <cstdio>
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
    ZephBench::GuiFrames frames(kWidth, kHeight);
    if (!frames.Ready())
        return state.SkipWithError("no null display");
    GUI::Container* root = BuildButtons(ZephBench::MakeImGuiMetricsFont(ZephTest::MakeBlankImage(128, 128)));
    DPY::Immediate2dQuad& quads = *DPY::Immediate2dQuad::InstancePointer();
    quads.SetRecording(true);
    root->DrawIfVisible();
    state.counters["quads"] = double(quads.GetRecording().size());
    quads.ClearRecording();
    quads.SetRecording(false);
    quads.Flush();
    for (auto _ : state)
        frames.Frame([root] { root->DrawIfVisible(); });
    delete root;
}

void Reference(benchmark::State& state)
{
    ZephBench::ImGuiFrames frames(kWidth, kHeight);
    ImGui::GetStyle().FramePadding = ImVec2(kPaddingX, kPaddingY);
    std::vector<std::string> labels;
    for (int i = 0; i < kColumns * kRows; ++i)
        labels.push_back(Label(i));
    for (auto _ : state)
        frames.Frame(
            [&labels]
            {
                for (int i = 0; i < kColumns * kRows; ++i)
                {
                    ImGui::SetCursorPos(
                        ImVec2(float((i % kColumns) * kCellWidth), float((i / kColumns) * kCellHeight)));
                    benchmark::DoNotOptimize(ImGui::Button(labels[size_t(i)].c_str()));
                }
            });
    state.counters["quads"] = double(frames.Quads());
}
} // namespace

BENCHMARK(Ours)->Name("PushButtons2000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference)->Name("PushButtons2000/reference")->Unit(benchmark::kMicrosecond);
