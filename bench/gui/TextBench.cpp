// A page of text wrapped at 600 pixels, laid out and queued as glyph quads, against Dear ImGui's
// font rendering the same text at the same wrap width into a draw list (test-only reference).
#include "ImGuiMetricsFont.h"
#include "core/SYS/Window.h"
#include "display/Api.h"
#include "display/Immediate2dQuad.h"
#include "display/NullDevice.h"
#include "display/Texture.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/TextBlock.h"
#include "gui/textures/FontTableSupport.h"
#include "platform/gpu/Object.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <imgui.h>
#include <memory>
#include <string>

namespace
{
// The page's letter count; spaces and line breaks come on top of it, so the text is longer than
// this.
constexpr int kGlyphs = 10000;
constexpr float kWrapWidth = 600.0f;

// Words of 2 to 9 letters, one space apart, a paragraph break every 60 words: kGlyphs letters.
const std::string& Page()
{
    // Built once on first call and shared by both benchmarks, so each lays out the same bytes.
    static const std::string page = []
    {
        std::string text;
        uint32_t seed = 7;
        int letters = 0, words = 0;
        while (letters < kGlyphs)
        {
            // A 32-bit linear congruential step; its top three bits then pick a length of 2 to 9,
            // and the min cuts the last word so the letters total exactly kGlyphs.
            seed = seed * 1664525u + 1013904223u;
            const int length = std::min(2 + int(seed >> 29), kGlyphs - letters);
            for (int i = 0; i < length; ++i)
                text += char('a' + (seed >> (i * 3 % 24)) % 26);
            letters += length;
            // A separator follows every word, the last included; words 60, 120 and so on end a
            // paragraph.
            text += ++words % 60 == 0 ? '\n' : ' ';
        }
        return text;
    }();
    return page;
}

// The recording null device on an offscreen window, stopped before the window goes, and a blank
// 128 x 128 image for the glyphs.
class Display
{
public:
    Display()
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = std::make_unique<SYS_Window>(640, 480, "text bench", 0);
        if (!DPY::StartRecordingDevice(*window_))
            std::abort();
        DPY::Immediate2dQuad::InstancePointer()->SetRecording(false);
        image_ = ZephTest::MakeBlankImage(128, 128);
    }
    ~Display()
    {
        DPY::StopRecordingDevice();
        window_.reset();
    }

    DPY::AbstractTexture* Image() const { return image_; }

private:
    std::unique_ptr<SYS_Window> window_;
    DPY::AbstractTexture* image_ = nullptr;
};

void WrappedPage_ours(benchmark::State& state)
{
    Display display;
    GUI::TextBlock block;
    block.Font = ZephBench::MakeImGuiMetricsFont(display.Image());
    block.Text = Page();
    DPY::Immediate2dQuad& quads = *DPY::Immediate2dQuad::InstancePointer();
    GPU::CallLog& calls = DPY_Api::InstancePointer()->Object()->Log();
    for (auto _ : state)
    {
        block.Dirty = true;
        // At 7 pixels a glyph, space included, a line holds at most 85 glyphs, so the page needs
        // only a few thousand pixels and the 100000 height never cuts it.
        block.SetBox(GUI::Rect{0, 0, int32_t(kWrapWidth), 100000});
        block.Draw(0xFFFFFFFF);
        benchmark::DoNotOptimize(quads.QueuedQuads());
        quads.Flush();
        // Dropping the queued quads and the logged calls starts each iteration from empty.
        calls.clear();
    }
    state.counters["lines"] = double(block.TextRect.height) / block.Font->LineHeight;
}
BENCHMARK(WrappedPage_ours)->Name("WrappedPage/ours")->Unit(benchmark::kMicrosecond);

void WrappedPage_reference(benchmark::State& state)
{
    ImGui::CreateContext();
    ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    ImFont* font = atlas.AddFontDefault();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    {
        ImDrawList list(ImGui::GetDrawListSharedData());
        const std::string& page = Page();
        const ImVec4 clip(0.0f, 0.0f, 4096.0f, 100000.0f);
        for (auto _ : state)
        {
            // The reset empties the buffers and the clip and texture stacks, so both are pushed
            // again each pass.
            list._ResetForNewFrame();
            list.PushClipRect(ImVec2(clip.x, clip.y), ImVec2(clip.z, clip.w));
            list.PushTextureID(atlas.TexID);
            font->RenderText(&list, font->FontSize, ImVec2(0.0f, 0.0f), 0xFFFFFFFF, clip, page.data(),
                             page.data() + page.size(), kWrapWidth);
            benchmark::DoNotOptimize(list.VtxBuffer.Data);
        }
        // The text height at the same wrap width, over the font size, gives the line count to set
        // beside ours.
        state.counters["lines"] =
            double(font->CalcTextSizeA(font->FontSize, 1e9f, kWrapWidth, page.data(), page.data() + page.size()).y) /
            font->FontSize;
    }
    ImGui::DestroyContext();
}
BENCHMARK(WrappedPage_reference)->Name("WrappedPage/reference")->Unit(benchmark::kMicrosecond);
} // namespace
