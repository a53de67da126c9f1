/*
 * Resolves the paths scripts name into the data and home folders. It also turns XML, transformed
 * by an XSL style sheet, into a string on the Lua stack. Each Push function leaves exactly one
 * value and returns 1, as a Lua C function does.
 */
#include "core/LUA/ScriptFiles.h"

#include "core/SYS/Paths.h"
#include "core/XML/Dom.h"
#include "core/XML/Interpret.h"

#include <lua.hpp>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>

namespace LUA
{
std::string ScriptFile(const std::string& path)
{
    std::string resolved;
    return SYS::ResolveDataPath(path, resolved) ? resolved : std::string();
}

int PushDocumentText(lua_State* state, xercesc::DOMDocument* document)
{
    if (!document)
    {
        lua_pushnil(state);
        return 1;
    }
    std::string text;
    XML::GetText(document->getDocumentElement(), text);
    // Freed only after its text has been copied out, and only when there was a document.
    document->release();
    lua_pushstring(state, text.c_str());
    return 1;
}

int PushInterpretedFile(lua_State* state, const std::string& xmlPath, const std::string& xslPath)
{
    // An empty path sends PushDocumentText a null document, which takes its nil branch.
    return PushDocumentText(
        state, xmlPath.empty() || xslPath.empty() ? nullptr : XML::InterpretWithExternalStyleSheet(xmlPath, xslPath));
}

int PushInterpretedString(lua_State* state, const std::string& xmlText, const std::string& xslPath)
{
    std::string result;
    // A missing style sheet and a failed transformation both push nil.
    if (xslPath.empty() || !XML::InterpretStringWithExternalStyleSheet(xmlText, xslPath, result))
        lua_pushnil(state);
    else
        lua_pushstring(state, result.c_str());
    return 1;
}
} // namespace LUA
