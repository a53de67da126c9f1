// make_model <source> <data folder>: a model's files and textures from its text source.
#include "ModelFiles.h"
#include "ModelSource.h"
#include "core/SYS/DiskFileSystem.h"
#include "core/SYS/Memory.h"
#include "core/SYS/Report.h"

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
    // Textures are written through the file system.
    SYS::InitializeFileSystem();
    ModelGen::ModelSource source;
    return ModelGen::ReadSource(argv[1], source) && ModelGen::WriteModelFiles(source, argv[2]) ? 0 : 1;
}
