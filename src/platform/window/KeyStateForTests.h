#pragma once

#include <cstdint>

// SDL's key array cannot be set from outside: tests set a key's state here instead, and
// GetKeyState answers it while it is set.
namespace Win
{
void SetKeyStateForTests(uint32_t virtualKey, bool down);
// GetKeyState reads SDL again for every key.
void ClearKeyStatesForTests();
} // namespace Win
