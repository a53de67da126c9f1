/*
 * Creates fonts on demand for the resource manager. A name is looked up among the registered font
 * files; the image is the cached texture of that same name, and the glyph table is the ".fnt" file
 * beside the font file, read through the preloaded memory file system. Any step that fails yields
 * null, and no half-built font is kept.
 */
#include "gui/GUI/FontHandler.h"

#include "core/SYS/File.h"
#include "core/SYS/MemFileSystem.h"
#include "core/SYS/Paths.h"
#include "gui/GUI/FilePaths.h"
#include "gui/GUI/Font.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureHandler.h"
#include "gui/GUI/TextureProperties.h"

#include <memory>

namespace GUI
{
Font* DefaultFont = nullptr;

namespace
{
// The fallback walks the map in plain string order, so among names differing only in case the
// first by that order wins: "Big" before "big".
const std::string* FindFontFile(const std::multimap<std::string, std::string>& files, const std::string& name)
{
    if (const auto found = files.find(name); found != files.end())
        return &found->second;
    const SYS::CaseInsensitiveLess less;
    for (const auto& [declared, path] : files)
        if (!less(declared, name) && !less(name, declared))
            return &path;
    return nullptr;
}

// The ".fnt" table of a font file, opened through the preloading file system; null when missing.
std::unique_ptr<SYS::ReadOnlyMemFile> OpenGlyphTable(const std::string& fontPath)
{
    // "fonts\big.png" gives "fonts/big.fnt"; "big.png" gives "big.fnt".
    const std::string tablePath = JoinPath(ParentFolder(fontPath), FileStem(fontPath) + ".fnt");
    std::string resolved;
    if (!SYS::CurrentFileSystem || !SYS::ResolveDataPath(tablePath, resolved) || !SYS::FileExists(resolved))
        return nullptr;
    SYS_MemFileSystem* memory = SYS::CurrentFileSystem->GetMemFileSystem();
    return std::unique_ptr<SYS::ReadOnlyMemFile>(memory ? memory->OpenPreloadedFile(resolved) : nullptr);
}
} // namespace

FontHandler::FontHandler()
{
    TextureHandler::Instance();
}

FontHandler::~FontHandler()
{
    TextureHandler::Release();
    FontFiles.clear();
    Clear();
}

void FontHandler::RegisterFontFile(const std::string& name, const std::string& path)
{
    FontFiles.emplace(name, path);
}

std::string FontHandler::GetFontName(const Font* font)
{
    if (!font || !font->Texture || !font->Texture->Properties)
        return {};
    return font->Texture->Properties->GetName();
}

Font* FontHandler::Create(const std::string& name)
{
    const std::string* fontPath = FindFontFile(FontFiles, name);
    TextureHandler* textures = TextureHandler::InstancePointer();
    // The texture is fetched by the font's name, never by its path, and only when a file was
    // declared.
    GUI::Texture* texture = fontPath && textures ? textures->Get(name) : nullptr;
    if (!texture)
        return nullptr;
    const std::unique_ptr<SYS::ReadOnlyMemFile> table = OpenGlyphTable(*fontPath);
    if (!table)
        return nullptr;
    Font* font = new Font(texture);
    // Load fails only without a display image; the font is then deleted here.
    if (font->Load(*table))
        return font;
    delete font;
    return nullptr;
}

Font* FindFont(const std::string& name)
{
    FontHandler* fonts = FontHandler::InstancePointer();
    return fonts ? fonts->Get(name) : nullptr;
}
} // namespace GUI
