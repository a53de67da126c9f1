#pragma once

#include <string>

// Stands in for the display's screenshots until surfaces can be saved.
namespace GAF::ModuleStubs
{
// Reports and returns false.
bool SaveScreenshot(const std::string& path);
} // namespace GAF::ModuleStubs
