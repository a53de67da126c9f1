// A 2,000-item interface laid out and drawn each frame: 25 panels side by side, each a column of
// 8 rows of 5 stretching items, above a grid of 40 x 25 items. Ours: widgets in nested boxes and a
// grid layout, laid out by the two passes and drawn as fills into the 2D quad batch on the
// recording null device. Reference: Dear ImGui building the same items and nesting each frame
// (groups for the boxes, a table for the grid) into its draw lists, headless, one filled
// rectangle an item.
#include "GuiFrames.h"
#include "ImGuiFrames.h"
#include "gui/Block.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/LayoutGrid.h"

#include <benchmark/benchmark.h>
#include <imgui.h>

namespace
{
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPanels = 25;
constexpr int kRows = 8;
constexpr int kRowItems = 5;
constexpr int kGridColumns = 40;
constexpr int kGridRows = 25;
constexpr float kItemSize = 6.0f;
constexpr uint32_t kItemColor = 0xFF4080C0;

// A container holding a layout of that class.
template <class L> GUI::Container* Boxed(L*& layout)
{
    auto* container = new GUI::Container;
    layout = new L;
    container->InstallLayout(layout);
    return container;
}

Block* NewItem()
{
    auto* block = new Block(static_cast<uint32_t>(kItemSize), static_cast<uint32_t>(kItemSize));
    block->EnabledColor = kItemColor;
    block->HorizontalStretch = 1;
    return block;
}

// The tree: a column of the panels' row and the grid.
GUI::Container* BuildTree()
{
    GUI::LayoutVBox* rootLayout;
    GUI::Container* root = Boxed(rootLayout);
    root->MinWidth = kWidth;
    root->MinHeight = kHeight;
    GUI::LayoutHBox* panelsLayout;
    GUI::Container* panels = Boxed(panelsLayout);
    rootLayout->AppendWidget(panels);
    for (int p = 0; p < kPanels; ++p)
    {
        GUI::LayoutVBox* panelLayout;
        GUI::Container* panel = Boxed(panelLayout);
        panelsLayout->AppendWidget(panel);
        for (int r = 0; r < kRows; ++r)
        {
            GUI::LayoutHBox* rowLayout;
            GUI::Container* row = Boxed(rowLayout);
            panelLayout->AppendWidget(row);
            for (int i = 0; i < kRowItems; ++i)
                rowLayout->AppendWidget(NewItem());
        }
    }
    GUI::LayoutGrid* gridLayout;
    GUI::Container* grid = Boxed(gridLayout);
    rootLayout->AppendWidget(grid);
    for (int r = 0; r < kGridRows; ++r)
        for (int c = 0; c < kGridColumns; ++c)
            gridLayout->AddWidgetAt(NewItem(), c, r, c, r);
    return root;
}

void Ours(benchmark::State& state)
{
    ZephBench::GuiFrames frames(kWidth, kHeight);
    if (!frames.Ready())
        return state.SkipWithError("no null display");
    GUI::Container* root = BuildTree();
    for (auto _ : state)
        frames.Frame(
            [root]
            {
                root->RecomputeLayout();
                root->DrawIfVisible();
            });
    delete root;
}

void DrawItem(ImDrawList* drawList)
{
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    drawList->AddRectFilled(corner, ImVec2(corner.x + kItemSize, corner.y + kItemSize), kItemColor);
    ImGui::Dummy(ImVec2(kItemSize, kItemSize));
}

// The panels in groups, their rows in groups, the grid in a table.
void BuildImGuiItems()
{
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (int p = 0; p < kPanels; ++p)
    {
        if (p)
            ImGui::SameLine();
        ImGui::BeginGroup();
        for (int r = 0; r < kRows; ++r)
        {
            ImGui::BeginGroup();
            for (int i = 0; i < kRowItems; ++i)
            {
                if (i)
                    ImGui::SameLine();
                DrawItem(drawList);
            }
            ImGui::EndGroup();
        }
        ImGui::EndGroup();
    }
    if (ImGui::BeginTable("grid", kGridColumns))
    {
        for (int cell = 0; cell < kGridColumns * kGridRows; ++cell)
        {
            ImGui::TableNextColumn();
            DrawItem(ImGui::GetWindowDrawList());
        }
        ImGui::EndTable();
    }
}

void Reference(benchmark::State& state)
{
    ZephBench::ImGuiFrames frames(kWidth, kHeight);
    for (auto _ : state)
        frames.Frame(&BuildImGuiItems);
}
} // namespace

BENCHMARK(Ours)->Name("WidgetTree2000/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Reference)->Name("WidgetTree2000/reference")->Unit(benchmark::kMicrosecond);
