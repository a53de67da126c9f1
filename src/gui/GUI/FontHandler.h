#pragma once

#include "core/SYS/CaseInsensitiveLess.h"
#include "core/SYS/ResourceManager.h"
#include "core/SYS/Singleton.h"

#include <map>
#include <string>

namespace GUI
{
class Font;

// The font of the last definition marked "defaultFont"; what new text blocks start with.
extern Font* DefaultFont;

// Fonts by name (case-insensitive), loaded from the font files resource files declare; kept weakly.
// Holds the GUI texture cache while it lives: a font's image is the texture of its own name.
class FontHandler : public SYS::ResourceManager<Font, std::string, SYS::CaseInsensitiveLess>,
                    public SYS::Singleton<FontHandler>
{
public:
    FontHandler();
    ~FontHandler() override;

    // A later declaration of the same name is kept behind the first.
    void RegisterFontFile(const std::string& name, const std::string& path);
    // The name of the font's texture, empty without font.
    static std::string GetFontName(const Font* font);

    // Font name to font file path, in plain string order.
    std::multimap<std::string, std::string> FontFiles;

protected:
    // The font of the name's first declaration (matched exactly, else ignoring case), its glyph
    // table read from the ".fnt" file beside the declared path; null when anything is missing.
    Font* Create(const std::string& name) override;
};

// The handler's font of that name; null without a handler or for a name it cannot give.
Font* FindFont(const std::string& name);
} // namespace GUI
