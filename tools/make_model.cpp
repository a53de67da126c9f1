// make_model <source> <data folder>: a model's files, textures and archive from its text source.
#include "ModelArchive.h"
#include "ModelFiles.h"
#include "ModelSource.h"
#include "NullDisplay.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "core/SYS/Report.h"

#include <filesystem>
#include <iostream>

int main(int argc, char** argv)
{
    SYS::StartRuntime();
    if (argc != 3)
    {
        std::cerr << "usage: make_model <source> <data folder>\n";
        return 2;
    }
    SYS::Log::Instance().SetFlags(SYS::Log::kOn | SYS::Error | SYS::Warning);
    const auto connection = SYS::Log::Instance().ConnectOutput([](const std::string& line) { std::cerr << line; });
    const std::string sourcePath = std::filesystem::absolute(argv[1]).string();
    // The game's names are relative to its data folder; archives keep them so.
    std::filesystem::current_path(argv[2]);
    SYS::InitializeFileSystem();
    ModelGen::ModelSource source;
    if (!ModelGen::ReadSource(sourcePath, source) || !ModelGen::WriteModelFiles(source, "."))
        return 1;
    if (source.archive.empty())
        return 0;
    ModelGen::NullDisplay display(source.texturesFolder);
    return display.IsReady() && ModelGen::WriteModelArchive(source) ? 0 : 1;
}
