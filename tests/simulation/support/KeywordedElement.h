#pragma once

#include "TestTraits.h"
#include "core/SYS/Symbol.h"
#include "simulation/elements/Element.h"

#include <initializer_list>
#include <string>

namespace SimTest
{
// An element whose keywords the test sets instead of its keyword groups.
class KeywordedElement : public LSD::Element<TestTraits>
{
public:
    LSD::EltDef_ABC<TestTraits>* FindDefinition(const std::string& /*name*/) override { return nullptr; }
    void SetKeywords(std::initializer_list<const char*> words)
    {
        keywords_.clear();
        for (const char* word : words)
            keywords_.insert(SYS::Symbol(word));
        keywordsComputed_ = true;
    }
};
} // namespace SimTest
