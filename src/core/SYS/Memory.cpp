#include "core/SYS/Memory.h"

#include "core/SYS/LoadNames.h"

#include <gc/gc.h>

namespace SYS
{
void StartRuntime()
{
    GC_set_finalize_on_demand(1);
    GC_INIT();
    GC_allow_register_threads();
    MakeLoadNames();
}

int RunFinalizers()
{
    return GC_invoke_finalizers();
}

CollectorThreadScope::CollectorThreadScope()
{
    GC_stack_base base;
    registered_ = GC_get_stack_base(&base) == GC_SUCCESS && GC_register_my_thread(&base) == GC_SUCCESS;
}

CollectorThreadScope::~CollectorThreadScope()
{
    if (registered_)
        GC_unregister_my_thread();
}
} // namespace SYS
