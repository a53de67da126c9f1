#pragma once

#include <string>

namespace ZephTest
{
// Seven levels of ten references each: ten million expansions unbounded.
inline std::string EntityBomb()
{
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE r [\n<!ENTITY e0 \"lol\">\n";
    for (int level = 1; level <= 7; ++level)
    {
        text += "<!ENTITY e" + std::to_string(level) + " \"";
        for (int i = 0; i < 10; ++i)
            text += "&e" + std::to_string(level - 1) + ";";
        text += "\">\n";
    }
    return text + "]>\n<r>&e7;</r>\n";
}
} // namespace ZephTest
