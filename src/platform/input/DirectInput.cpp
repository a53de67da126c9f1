/*
 * Forwards each free function to one back end: the one last given to SetBackEnd, or the SDL back
 * end while none is installed.
 */
#include "platform/input/DirectInput.h"

#include "platform/input/SdlInput.h"

namespace DI
{
namespace
{
BackEnd* g_backEnd = nullptr;
} // namespace

void SetBackEnd(BackEnd* backEnd)
{
    g_backEnd = backEnd;
}

BackEnd& CurrentBackEnd()
{
    return g_backEnd ? *g_backEnd : SdlBackEnd();
}

Result DirectInput8Create(DirectInput** input)
{
    *input = nullptr;
    // The output is cleared first, so a failing back end leaves null rather than whatever the
    // caller held.
    return CurrentBackEnd().CreateDirectInput(input);
}

bool GetAccessibility(AccessibilityFeature feature, uint32_t& flags)
{
    return CurrentBackEnd().GetAccessibility(feature, flags);
}

bool SetAccessibility(AccessibilityFeature feature, uint32_t flags)
{
    return CurrentBackEnd().SetAccessibility(feature, flags);
}
} // namespace DI
