#pragma once

#include <string>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
XERCES_CPP_NAMESPACE_END

struct lua_State;

// Files scripts name, and the XML documents scripts ask for.
namespace LUA
{
// The path inside the data or home folder; empty (reported) when it leaves them.
std::string ScriptFile(const std::string& path);
// Pushes the text of the document's root element and releases the document; nil
// without a document.
int PushDocumentText(lua_State* state, xercesc::DOMDocument* document);
// The XML file transformed by the style sheet, pushed as above; nil when a path is empty.
int PushInterpretedFile(lua_State* state, const std::string& xmlPath, const std::string& xslPath);
// The text of the XML text transformed by the style sheet, or nil.
int PushInterpretedString(lua_State* state, const std::string& xmlText, const std::string& xslPath);
} // namespace LUA
