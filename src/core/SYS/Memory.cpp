#include "core/SYS/Memory.h"

#include <gc/gc.h>

namespace SYS
{
void StartRuntime()
{
    GC_set_finalize_on_demand(1);
    GC_INIT();
    GC_allow_register_threads();
}
} // namespace SYS
