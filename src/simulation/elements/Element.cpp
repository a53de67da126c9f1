/*
 * Edits the by-value copy in place, so the caller's string stays unchanged.
 */
#include "simulation/elements/Element.h"

#include <algorithm>

namespace LSD
{
std::string NormalizeElementName(std::string name)
{
    std::replace(name.begin(), name.end(), '-', '_');
    std::replace(name.begin(), name.end(), '\xE7', 'c');
    return name;
}
} // namespace LSD
