/*
 * Holds the answer every effect gives for a constant it does not use, and splits an effect name
 * into its .fx file and its technique.
 */
#include "display/EffectDef.h"

#include <boost/regex.hpp>

const DPY::ConstantDescriptor DPY_EffectDefDx9_ABC::kUnusedConstant = {4, -1, 0};

void DPY_EffectDefDx9_ABC::SplitName(const std::string& effectName, std::string& file, std::string& technique)
{
    static const boost::regex kFileAndTechnique("(.*):(.*)");
    boost::smatch match;
    if (boost::regex_match(effectName, match, kFileAndTechnique))
    {
        file = match[1];
        technique = match[2];
    }
    else
        file = technique = effectName;
    // For example "water:main" gives file "water.fx" and technique "main", and "a:b:c" gives file
    // "a:b.fx" and technique "c".
    file += ".fx";
}
