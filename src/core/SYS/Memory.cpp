#include "core/SYS/Memory.h"

#include "core/SYS/LoadNames.h"

#include <gc/gc.h>

namespace SYS
{
namespace
{
// One marker thread: at the game's heap of a few megabytes a full collection then takes about
// half a millisecond and never reached one, where waking and joining the seven helper threads of
// parallel marking made the median 1.6 ms and the worst frame 7 ms or more on a busy machine.
// Helpers pay off only from some tens of megabytes of live heap, where no world-stopping
// collection stays within a frame anyway; incremental mode needs page protection here, which
// slowed every frame fourfold without shorter pauses.
void ChooseOneMarker()
{
    GC_set_markers_count(1);
}

// The count is read when the collector starts, which the first plain new of some shared
// library's static initialiser does, long before main: an executable's pre-initialisers run
// before every library's initialiser.
__attribute__((section(".preinit_array"), used)) void (*const kChooseOneMarker)() = ChooseOneMarker;
} // namespace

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
