#include "core/GAF/Application.h"
#include "core/SYS/Memory.h"

int main()
{
    SYS::StartRuntime();
    return GAF::RunGuarded(SYS::RunApplication);
}
