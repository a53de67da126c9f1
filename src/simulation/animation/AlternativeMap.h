#pragma once

#include "simulation/animation/Keywords.h"

#include <algorithm>
#include <map>

namespace LSD
{
// Values keyed by keyword sets, with a default: Find answers the value of the largest key set
// that an element's keywords contain. Among equally large key sets the first in set order wins,
// and an empty key set is never chosen, so an element matching nothing gets the default.
template <class T> class AlternativeMap
{
public:
    virtual ~AlternativeMap() = default;

    const T& Find(const KeywordSet& keywords) const
    {
        const T* result = &defaultValue;
        size_t bestCount = 0;
        for (const auto& [key, value] : alternatives)
            if (key.size() > bestCount && std::includes(keywords.begin(), keywords.end(), key.begin(), key.end()))
            {
                result = &value;
                bestCount = key.size();
            }
        return *result;
    }

    std::map<KeywordSet, T> alternatives;
    T defaultValue{};
};
} // namespace LSD
