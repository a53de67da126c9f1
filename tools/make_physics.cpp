// make_physics <source> <output.phy> [--xml]: a physics description from its text source.
#include "PhysicsSource.h"
#include "core/SYS/Memory.h"
#include "core/SYS/Report.h"

#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    SYS::StartRuntime();
    // Exactly two arguments, or three when the third is "--xml"; any other form prints the usage
    // and exits with 2.
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--xml"))
    {
        std::cerr << "usage: make_physics <source> <output.phy> [--xml]\n";
        return 2;
    }
    SYS::Log::Instance().SetFlags(SYS::Log::kOn | SYS::Error | SYS::Warning);
    const auto connection = SYS::Log::Instance().ConnectOutput([](const std::string& line) { std::cerr << line; });
    // A null definition means the source did not read; the last argument to Write is true only
    // when --xml was given.
    const PHY::ElementDef* definition = PhysicsSource::Read(argv[1]);
    return definition && PhysicsSource::Write(*definition, argv[2], argc == 4) ? 0 : 1;
}
