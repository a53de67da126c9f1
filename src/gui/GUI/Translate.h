#pragma once

#include "core/XML/DomElementFwd.h"

#include <string>

namespace GUI
{
// The interface draws Latin-1, one byte a character; texts arrive in UTF-8 from
// documents and from gettext's catalogue and are converted where they enter.

// gettext's translation of a text as read (UTF-8), in Latin-1.
std::string Translate(const std::string& text);
// The element's text in Latin-1; false, leaving text alone, when it is empty.
bool GetLatin1Text(const xercesc::DOMElement* element, std::string& text);
} // namespace GUI
