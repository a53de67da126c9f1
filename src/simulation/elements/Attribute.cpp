/*
 * Clamps attribute values into their range and splits capitalised names into words.
 */
#include "simulation/elements/Attribute.h"

#include <boost/regex.hpp>

namespace LSD
{
void Attribute::SetValue(float newValue)
{
    value = newValue;
    if (value < minimum)
        value = minimum;
    else if (value > maximum)
        value = maximum;
}

void ForEachNameWord(const std::string& name, const std::function<void(const std::string&)>& visit)
{
    // Built once; an uppercase run then a lowercase run, so "DoorOpen2" visits "Door" then "Open".
    static const boost::regex word("\\u+\\l*", boost::regex::perl);
    for (boost::sregex_iterator match(name.begin(), name.end(), word), end; match != end; ++match)
        visit(match->str());
}
} // namespace LSD
