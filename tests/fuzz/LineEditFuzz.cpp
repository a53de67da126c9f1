// Line edits take whatever keys and characters the player types, under the validation pattern and
// maximum length a document gives: any sequence keeps the cursor inside the edit text and changes
// the text only to texts the pattern accepts and that fit the maximum length. (A selection may
// outlive a shorter text, from an edit left with Escape; its readers cut it to the text.)
// The input: a header byte (the maximum length in its low 6 bits, wrapped lines when bit 6 is
// set), the pattern up to a zero byte, then events of two bytes: a kind (bit 0 a key rather than a
// character, bit 1 Shift held, the rest the key's repeat count less one) and a code (the character,
// or the editing key's index).
#include "core/SYS/Memory.h"
#include "display/Texture.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/LineEdit.h"
#include "gui/GUI/WindowHandler.h"
#include "gui/textures/FontTableSupport.h"
#include "platform/window/KeyStateForTests.h"
#include "platform/window/Keys.h"

#include <boost/regex.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Widgets live on the collected heap, which LeakSanitizer does not scan.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace
{
const uint32_t kKeys[] = {Win::VK_LEFT, Win::VK_RIGHT, Win::VK_UP,     Win::VK_DOWN,
                          Win::VK_HOME, Win::VK_END,   Win::VK_DELETE, Win::VK_F1};

bool Accepted(const std::string& text, const boost::regex& pattern)
{
    try
    {
        return boost::regex_match(text, pattern);
    }
    catch (const std::runtime_error&)
    {
        return false;
    }
}

void Check(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    // Copy and paste go through the window layer's clipboard, which needs no display here.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    GUI::WindowHandler::Instance();
    GUI::DefaultFont = ZephTest::LoadFont(ZephTest::LetterTable(), new DPY::TextureDX9);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const auto* end = data + size;
    const auto* separator = static_cast<const uint8_t*>(std::memchr(data + 1, 0, size - 1));
    const uint8_t* events = separator ? separator + 1 : end;
    auto* edit = new GUI::LineEdit;
    edit->Rect = GUI::Rect{0, 0, 60, 40};
    edit->MinWidth = edit->MaxWidth = 60;
    edit->VerticalStretch = (data[0] & 0x40) ? 1 : 0;
    edit->SetMaxLength(data[0] & 0x3Fu);
    edit->SetValidationRegex(std::string(reinterpret_cast<const char*>(data + 1),
                                         reinterpret_cast<const char*>(separator ? separator : end)));
    edit->RecomputeLayout();
    for (const uint8_t* event = events; event + 1 < end; event += 2)
    {
        if (!edit->TextMode)
            edit->SetTextMode(true);
        const std::string before = edit->TextBlock.Text;
        Win::SetKeyStateForTests(Win::VK_SHIFT, (event[0] & 2) != 0);
        if (event[0] & 1)
            edit->HandleKey(kKeys[event[1] % 8], uint32_t(event[0] >> 2) + 1);
        else
            edit->HandleChar(event[1]);
        // Return, Escape and Tab leave text mode, which shows the committed text again.
        if (!edit->TextMode)
            continue;
        const std::string& text = edit->TextBlock.Text;
        Check(text == before || (text.size() <= edit->MaxLength && Accepted(text, edit->Validator)),
              "a changed text fits and is accepted");
        Check(edit->Cursor <= text.size(), "the cursor in the text");
    }
    Win::ClearKeyStatesForTests();
    edit->SetTextMode(false);
    Check(edit->CommittedText.size() <= edit->MaxLength, "the committed text fits");
    delete edit;
    return 0;
}
