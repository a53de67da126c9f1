// Writes the sample interface's font and textures from their text sources.
//
//   make_interface <font source> <texture source> <interface folder>
//
// The font "<name>.font" gives Fonts/<name>.png and Fonts/<name>.fnt; each nine-patch, arrow
// button and gradient of the texture source gives Textures/<name>.png. The same sources give the same bytes.
#include "InterfaceSources.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "core/SYS/Report.h"
#include "display/PngCodec.h"

#include <filesystem>
#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    SYS::StartRuntime();
    if (argc != 4)
    {
        std::cerr << "usage: make_interface <font source> <texture source> <interface folder>\n";
        return 2;
    }
    SYS::Log::Instance().SetFlags(SYS::Log::kOn | SYS::Error | SYS::Warning);
    const auto connection = SYS::Log::Instance().ConnectOutput([](const std::string& line) { std::cerr << line; });
    const fs::path fontSource = fs::absolute(argv[1]), textureSource = fs::absolute(argv[2]);
    // The game's files are written relative to the folder they land in.
    fs::create_directories(argv[3]);
    fs::current_path(argv[3]);
    SYS::InitializeFileSystem();
    const fs::path folder = ".";
    std::ifstream fontIn(fontSource), textureIn(textureSource);
    InterfaceGen::FontSource font;
    InterfaceGen::TextureSources textures;
    std::string error;
    if (!fontIn || !textureIn || !InterfaceGen::ReadFontSource(fontIn, fontSource.string(), font, error) ||
        !InterfaceGen::ReadTextureSource(textureIn, textureSource.string(), textures, error))
    {
        std::cerr << (error.empty() ? "cannot read the sources" : error) << "\n";
        return 1;
    }
    fs::create_directories(folder / "Fonts");
    fs::create_directories(folder / "Textures");
    const std::string fontName = fontSource.stem().string();
    const InterfaceGen::FontImage image = InterfaceGen::DrawFont(font);
    bool written = DPY::WritePNG((folder / "Fonts" / (fontName + ".png")).string(), image.atlas);
    std::ofstream(folder / "Fonts" / (fontName + ".fnt"), std::ios::binary) << image.table;
    for (const auto& [name, texture] : InterfaceGen::DrawTextures(textures))
        written = DPY::WritePNG((folder / "Textures" / (name + ".png")).string(), texture) && written;
    return written ? 0 : 1;
}
