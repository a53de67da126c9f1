#pragma once

#include <string>

// The engine's text is single-byte (Latin-1, as the ANSI character messages
// carry it); SDL and the desktop speak UTF-8.
namespace Win
{
// Characters beyond Latin-1 become '?', as an ANSI conversion gives them;
// malformed sequences are skipped.
std::string Latin1FromUtf8(const std::string& utf8);
std::string Utf8FromLatin1(const std::string& latin1);
} // namespace Win
