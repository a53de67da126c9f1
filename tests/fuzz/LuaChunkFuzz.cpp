// Scripts come from the data and home folders: any bytes must compile or be
// refused with Lua's error, precompiled chunks always refused, never run.
#include "core/SYS/Memory.h"
#include "platform/lua/LuaState.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
LuaPlus::LuaState* state = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    state = LuaPlus::LuaState::Create();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int top = state->GetTop();
    const int status = state->LoadBuffer(reinterpret_cast<const char*>(data), size, "=fuzz");
    // The escape byte opens a precompiled chunk, which must never compile.
    if (status == 0 && size > 0 && data[0] == 0x1b)
        std::abort();
    state->SetTop(top);
    // The collector only runs inside protected calls, and loading makes none.
    state->CollectGarbage();
    return 0;
}
