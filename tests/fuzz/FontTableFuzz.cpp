// ".fnt" glyph tables come from the data folders: any bytes must load into a font whose
// measuring and line breaking stay inside the text.
#include "core/SYS/Memory.h"
#include "display/Texture.h"
#include "gui/GUI/Font.h"
#include "gui/textures/FontTableSupport.h"

#include <cstdlib>
#include <string>

// Fonts live on the collected heap, which LeakSanitizer does not scan.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DPY::TextureDX9* const image = new DPY::TextureDX9;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    GUI::Font* font = ZephTest::LoadFont(bytes, image);
    if (!font)
        std::abort();
    // The table's own bytes as a text: every code, separators and line feeds among them.
    const char* end = bytes.data() + bytes.size();
    for (uint32_t width : {0u, 7u, 100u, 0xFFFFFFFFu})
    {
        font->CountLines(bytes, width);
        font->GetTextHeight(width, bytes);
        for (const char* line = bytes.data(); line < end;)
        {
            const GUI::Font::LineEnd found = font->FindLineEnd(line, end, width);
            if (found.end <= line || found.end > end)
                std::abort();
            line = found.end;
        }
    }
    font->GetTextWidth(bytes);
    return 0;
}
