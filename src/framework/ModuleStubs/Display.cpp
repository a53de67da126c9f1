/*
 * Reports an error naming the path and returns false, because there is no display to save the
 * screenshot.
 */
#include "framework/ModuleStubs/Display.h"

#include "core/SYS/Report.h"

namespace GAF::ModuleStubs
{
bool SaveScreenshot(const std::string& path)
{
    SYS::Report(SYS::Error, 0, "Cannot save the screenshot '%s': there is no display", path.c_str());
    return false;
}
} // namespace GAF::ModuleStubs
