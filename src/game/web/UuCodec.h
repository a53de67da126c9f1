#pragma once

// uuencoded text: files sent to the web service as text and taken back from it.

#include <string>

namespace LuaPlus
{
class LuaObject;
}

namespace Orvane
{
// The bytes as uuencoded text under the header name: "\r\nbegin 0666 name\r\n", a
// line of at most 45 bytes each (a length character, then 4 characters for every 3
// bytes, 0 written as "`"), the line "`" and "\r\nend\r\n"; lines end in "\r\n".
std::string UuEncode(const std::string& name, const std::string& bytes);

// The bytes of the first block of the text, from its "begin" line to an "end" line,
// a line of length 0 or the end of the text; false when no line begins with
// "begin". Line feeds end lines and carriage returns are dropped; characters past
// the 127th of a line are dropped and missing ones read as "`".
bool UuDecode(const std::string& text, std::string& bytes);

// Lua "uuencode": the file (inside the data or home folder) as uuencoded text, named
// after the part of the path past its last "/" or "\"; empty when it cannot be read.
std::string UuEncodeFile(const std::string& path);

// Lua "uudecode": the decoded text replaces the file (inside the home folder only);
// false when the text holds no block or the file cannot be written.
bool UuDecodeToFile(const std::string& text, const std::string& path);

// Registers "uuencode" and "uudecode" as Lua globals.
void RegisterUuGlobals(const LuaPlus::LuaObject& globals);
} // namespace Orvane
