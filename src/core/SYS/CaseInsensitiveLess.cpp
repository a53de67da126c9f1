/*
 * Orders strings ignoring ASCII case: the constructor fills a table of classic-locale upper-case
 * images, and the comparison maps both strings' bytes through it and compares them as signed
 * values.
 */
#include "core/SYS/CaseInsensitiveLess.h"

#include <algorithm>
#include <locale>

namespace SYS
{
CaseInsensitiveLess::CaseInsensitiveLess()
{
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale::classic());
    for (int c = -128; c < 128; ++c)
        upper_[c + 128] = static_cast<signed char>(ctype.toupper(static_cast<char>(c)));
}

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
    {
        const signed char left = upper_[static_cast<signed char>(a[i]) + 128];
        const signed char right = upper_[static_cast<signed char>(b[i]) + 128];
        if (left != right)
            return left < right;
    }
    // When the common part is equal, the shorter string comes first, so "ab" precedes "AbC".
    return a.size() < b.size();
}
} // namespace SYS
