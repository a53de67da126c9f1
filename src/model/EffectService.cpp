/*
 * Keeps the one installed effect service in a file-level pointer that SetEffectService replaces.
 */
#include "model/EffectService.h"

namespace MDL
{
namespace
{
EffectService* installedService = nullptr;
}

EffectService* GetEffectService()
{
    return installedService;
}

void SetEffectService(EffectService* service)
{
    installedService = service;
}

} // namespace MDL
