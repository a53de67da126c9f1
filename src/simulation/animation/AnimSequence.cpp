/*
 * Names the four tags that start a blend description in a model definition.
 */
#include "simulation/animation/AnimSequence.h"

namespace LSD
{
bool IsBlendDescriptionTag(const std::string& tag)
{
    return tag == "blendanim" || tag == "pairblendanim" || tag == "perboneblendanim" || tag == "weightedboneblendanim";
}
} // namespace LSD
