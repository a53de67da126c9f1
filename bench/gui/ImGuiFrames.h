#pragma once

#include <benchmark/benchmark.h>
#include <imgui.h>

namespace ZephBench
{
// Dear ImGui headless: a context of that display size with its default font built, each frame one
// undecorated window over the whole display, rendered into its draw lists.
class ImGuiFrames
{
public:
    ImGuiFrames(int width, int height) : width_(float(width)), height_(float(height))
    {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(width_, height_);
        io.DeltaTime = 1.0f / 60.0f;
        io.IniFilename = nullptr;
        unsigned char* pixels;
        int atlasWidth, atlasHeight;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &atlasWidth, &atlasHeight);
    }
    ~ImGuiFrames() { ImGui::DestroyContext(); }
    ImGuiFrames(const ImGuiFrames&) = delete;
    ImGuiFrames& operator=(const ImGuiFrames&) = delete;

    template <class Draw> void Frame(Draw draw)
    {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(width_, height_));
        ImGui::Begin("root", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        draw();
        ImGui::End();
        ImGui::Render();
        benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
    }

    // Of the last frame.
    int Quads() const { return ImGui::GetDrawData()->TotalVtxCount / 4; }

private:
    float width_;
    float height_;
};
} // namespace ZephBench
