/*
 * Moves text between the engine's single-byte Latin-1 strings and SDL's UTF-8 clipboard, and each
 * call needs StartVideo to succeed first.
 */
#include "platform/window/Clipboard.h"

#include "platform/window/TextEncoding.h"
#include "platform/window/Window.h"

namespace Win
{
bool SetClipboardText(const std::string& text)
{
    return StartVideo() && SDL_SetClipboardText(Utf8FromLatin1(text).c_str()) == 0;
}

bool HasClipboardText()
{
    return StartVideo() && SDL_HasClipboardText();
}

bool GetClipboardText(std::string& text)
{
    if (!HasClipboardText())
        return false;
    char* utf8 = SDL_GetClipboardText();
    if (!utf8)
        return false;
    text = Latin1FromUtf8(utf8);
    // SDL hands over a copy owned by the caller, freed once converted.
    SDL_free(utf8);
    return true;
}
} // namespace Win
