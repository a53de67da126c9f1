/*
 * Turns the texture and font groups of a resource file into named texture properties in an
 * XMLResourceContainer, and declares fonts to the FontHandler. A group's folder is the resource
 * file's folder, below the group's "path". Every image path is joined below that folder and must
 * stay inside the data folders, or its element is skipped. Plain groups define one texture per
 * "file" element, while spread groups step one region, read from the group, across a grid.
 */
#include "gui/GUI/TextureDefinitions.h"

#include "core/SYS/Paths.h"
#include "core/SYS/Report.h"
#include "core/XML/Dom.h"
#include "display/Texture.h"
#include "gui/GUI/FilePaths.h"
#include "gui/GUI/FontHandler.h"
#include "gui/GUI/ResourceFile.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/TextureProperties.h"
#include "platform/window/TextEncoding.h"

#include <algorithm>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>

namespace GUI
{
namespace
{
// More textures than any interface cuts from one image: a larger grid is a fault of the file.
constexpr uint64_t kMaxSpreadCount = 65536;

// A pixel rectangle of an image, its invert flags and the kind name that CreateTextureProperties
// chooses by.
struct Region
{
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;
    uint32_t invert = 0;
    std::string type;
};

Region ReadRegion(const xercesc::DOMElement* element)
{
    Region region;
    XML::GetAttributeAsInt(element, "x", region.x);
    XML::GetAttributeAsInt(element, "y", region.y);
    XML::GetAttributeAsUnsigned(element, "width", region.width);
    XML::GetAttributeAsUnsigned(element, "height", region.height);
    XML::GetAttribute(element, "type", region.type);
    std::string invert;
    // Any "invert" value holding the letter x mirrors horizontally and one holding y vertically,
    // so "xy" sets both flags.
    if (XML::GetAttribute(element, "invert", invert))
    {
        if (invert.find('x') != std::string::npos)
            region.invert |= TextureProperties::kInvertX;
        if (invert.find('y') != std::string::npos)
            region.invert |= TextureProperties::kInvertY;
    }
    return region;
}

bool HasAttribute(const xercesc::DOMElement* element, const char* name)
{
    std::string value;
    return XML::GetAttribute(element, name, value);
}

// A path the file names, below folder; false (reported) when it leaves the data folders.
bool PathInside(const std::string& folder, const std::string& relative, std::string& path)
{
    path = JoinPath(folder, relative);
    std::string resolved;
    return SYS::ResolveDataPath(path, resolved);
}

// The folder a group's paths are relative to: the file's, below the group's "path".
bool GroupFolder(const xercesc::DOMElement* group, const std::string& fileName, std::string& folder)
{
    // Without a "path" attribute the group's files sit beside the resource file; a "path" that
    // leaves the data folders makes the caller skip the whole group.
    folder = ParentFolder(fileName);
    std::string path;
    if (!XML::GetAttribute(group, "path", path))
        return true;
    return PathInside(folder, path, folder);
}

// SetPath first names the properties after the file stem, a non-empty given name replaces that,
// and the Latin-1 form is the key, so a later definition of the same name replaces the earlier
// one. blockSource supplies the kind's extra attributes.
void Define(XMLResourceContainer& container, const std::string& path, const std::string& name, const Region& region,
            const xercesc::DOMElement* blockSource)
{
    TextureProperties* properties = CreateTextureProperties(region.type);
    auto* file = static_cast<FileTextureProperties*>(properties);
    file->SetPath(path);
    if (!name.empty())
        file->Name = name;
    file->Name = Win::Latin1FromUtf8(file->Name);
    // The rectangle goes in before ReadXML, because a nine-patch without corner sizes derives them
    // from the region.
    properties->SetRect(region.x, region.y, int32_t(region.width), int32_t(region.height), region.invert);
    properties->ReadXML(blockSource);
    container.Textures[file->Name] = properties;
}

// One "file" element; false when it defines nothing.
bool DefineFileTexture(XMLResourceContainer& container, const xercesc::DOMElement* element, const std::string& folder)
{
    std::string text, path, name;
    if (!XML::GetText(element, text) || !PathInside(folder, text, path))
        return false;
    XML::GetAttribute(element, "name", name);
    Region region = ReadRegion(element);
    // Taken in 64 bits, the product is zero only when a side is zero. Then both sides come from
    // the image: width 32 and height 0 on a 256 by 64 image give a 256 by 64 region, while a
    // failed load keeps the zero.
    if (uint64_t(region.width) * region.height == 0)
        if (const DPY::AbstractTexture* image = LoadDisplayTexture(path))
        {
            region.width = image->Width();
            region.height = image->Height();
        }
    Define(container, path, name, region, element);
    return true;
}

void ReadSpreadGroup(XMLResourceContainer& container, const xercesc::DOMElement* group, const std::string& folder)
{
    const bool hasX = HasAttribute(group, "spreadOnX");
    const bool hasY = HasAttribute(group, "spreadOnY");
    unsigned spreadX = 0, spreadY = 0;
    XML::GetAttributeAsUnsigned(group, "spreadOnX", spreadX);
    XML::GetAttributeAsUnsigned(group, "spreadOnY", spreadY);

    std::vector<const xercesc::DOMElement*> files;
    for (const xercesc::DOMElement* file = XML::FindChildElement(group, "file"); file;
         file = XML::FindNextSiblingElement(file, "file"))
        files.push_back(file);
    if (files.empty())
        return;
    const bool oneImage = files.size() == 1;
    // One image is cut into a grid: spreadOnX 4 with spreadOnY 3 gives max(4, 3, 12) = 12
    // textures, and spreadOnX 5 alone gives 5. Several images give one texture each, whatever the
    // counts.
    const uint64_t count = oneImage ? std::max({uint64_t(spreadX), uint64_t(spreadY), uint64_t(spreadX) * spreadY})
                                    : uint64_t(files.size());
    if (count > kMaxSpreadCount)
    {
        SYS::Report(SYS::Error, 0, "GUI: a texture group of %s spreads %llu textures, more than %llu",
                    container.Name.c_str(), static_cast<unsigned long long>(count),
                    static_cast<unsigned long long>(kMaxSpreadCount));
        return;
    }

    // Position, size, kind and invert come from the group, and a spread texture never takes its
    // size from the image.
    Region region = ReadRegion(group);
    const int startX = region.x;
    std::string baseName, text, path;
    // A single image needs a name to number, such as "btn" giving "btn0" to "btn11"; without it,
    // its text or an inside path, nothing is defined.
    if (oneImage && (!XML::GetAttribute(files[0], "name", baseName) || !XML::GetText(files[0], text) ||
                     !PathInside(folder, text, path)))
        return;
    for (uint64_t i = 0; i < count; ++i)
    {
        std::string name;
        // With several images, a file lacking a name, text or an inside path ends the loop,
        // keeping the textures defined before it.
        if (oneImage)
            name = baseName + std::to_string(i);
        else if (!XML::GetAttribute(files[i], "name", name) || !XML::GetText(files[i], text) ||
                 !PathInside(folder, text, path))
            return;
        // The group is the attribute source, so every texture of the grid gets the same extra
        // attributes, such as one corner size.
        Define(container, path, name, region, group);
        // Row by row when both counts are given; a zero row length stacks vertically.
        if (hasX && hasY && spreadX != 0)
        {
            // Example: spreadOnX 4 with 16 by 16 cells from x 0 puts textures 0 to 3 at x 0, 16,
            // 32 and 48; after the fourth, x returns to 0 and y moves down 16.
            region.x += int(region.width);
            if ((i + 1) % spreadX == 0)
            {
                region.x = startX;
                region.y += int(region.height);
            }
        }
        else if (hasY)
            region.y += int(region.height);
        else
            region.x += int(region.width);
    }
}
} // namespace

void ReadTextureGroup(XMLResourceContainer& container, const xercesc::DOMElement* group, const std::string& fileName)
{
    std::string folder;
    if (!GroupFolder(group, fileName, folder))
        return;
    if (HasAttribute(group, "spreadOnX") || HasAttribute(group, "spreadOnY"))
    {
        ReadSpreadGroup(container, group, folder);
        return;
    }
    for (const xercesc::DOMElement* file = XML::FindChildElement(group, "file"); file;
         file = XML::FindNextSiblingElement(file, "file"))
        DefineFileTexture(container, file, folder);
}

void ReadFontGroup(XMLResourceContainer& container, const xercesc::DOMElement* group, const std::string& fileName)
{
    std::string folder;
    if (!GroupFolder(group, fileName, folder))
        return;
    FontHandler* fonts = FontHandler::InstancePointer();
    // Unlike texture groups, every child element counts here, whatever its tag.
    for (const xercesc::DOMElement* element = XML::FirstChildElement(group); element;
         element = XML::NextSiblingElement(element))
    {
        if (!DefineFileTexture(container, element, folder))
            continue;
        std::string fontFile, fontPath, fontName;
        // Without a "font" attribute the element text, the image's own file, also names the font
        // file.
        if (!XML::GetAttribute(element, "font", fontFile))
            XML::GetText(element, fontFile);
        if (!PathInside(folder, fontFile, fontPath))
            continue;
        // An empty or missing name falls back to the font file's stem, then is converted to
        // Latin-1 like texture names.
        if (!XML::GetAttribute(element, "name", fontName) || fontName.empty())
            fontName = FileStem(fontPath);
        fontName = Win::Latin1FromUtf8(fontName);
        if (!fonts)
            continue;
        fonts->RegisterFontFile(fontName, fontPath);
        Font* font = fonts->Get(fontName);
        if (!font)
            continue;
        container.Fonts.push_back(font);
        bool isDefault = false;
        // Each font marked defaultFont replaces the global default, so the last one read wins.
        if (XML::GetAttributeAsBool(element, "defaultFont", isDefault) && isDefault)
            DefaultFont = font;
    }
}
} // namespace GUI
