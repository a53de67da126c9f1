#pragma once

#include "core/XML/DomElementFwd.h"

#include <string>

// The groups of a resource file that define textures and fonts.
namespace GUI
{
class XMLResourceContainer;

// Each "file" element defines a texture; a group with "spreadOnX" or "spreadOnY" cuts a grid of
// textures from one image, or gives several images one grid geometry.
void ReadTextureGroup(XMLResourceContainer& container, const xercesc::DOMElement* group, const std::string& fileName);
// Each element defines a font's image texture and declares the font, whose glyph table is the
// ".fnt" file beside its font file.
void ReadFontGroup(XMLResourceContainer& container, const xercesc::DOMElement* group, const std::string& fileName);
} // namespace GUI
