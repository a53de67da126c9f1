#pragma once

#include <map>
#include <string>

namespace SYS
{
// Keys and section names in byte order, case-sensitive.
using OptionSection = std::map<std::string, std::string>;
using OptionSections = std::map<std::string, OptionSection>;

// Reads option-file text into sections (the unnamed section is ""). False on a
// malformed file; lastValue then holds the last value stored before the failure
// and *stopLine, when given, the line (from 1) at which reading stopped.
bool ParseOptionText(const char* begin, const char* end, OptionSections& sections, std::string& lastValue,
                     size_t* stopLine = nullptr);

// The canonical layout: sections and keys in byte order, "key = value" lines ending
// in CR LF, the unnamed section first and without header.
std::string WriteOptionText(const OptionSections& sections);

// A value as the writer puts it after " = ".
std::string QuoteOptionValue(const std::string& value);
} // namespace SYS
