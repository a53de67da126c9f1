#include "core/SYS/Memory.h"

int main()
{
    SYS::StartRuntime();
    return 0;
}
