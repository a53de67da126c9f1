/*
 * Builds the single shared set of load names on request and hands it out afterwards.
 */
#include "core/SYS/LoadNames.h"

#include <cassert>

namespace SYS
{
namespace
{
const LoadNames* names = nullptr;
}

LoadNames::LoadNames()
    : Building("Building"),
#define ZEPH_MAKE_NAME(name) name(#name),
      ZEPH_ELEMENT_ATTRIBUTE_NAMES(ZEPH_MAKE_NAME)
#undef ZEPH_MAKE_NAME
          Root("ROOT"),
      Assets("assets"), Entry("entry"), Key("key"), Archive("archive"), Default("default"), Stand("Stand")
{
}

void MakeLoadNames()
{
    // Later calls keep the first set, so references already handed out stay valid.
    if (!names)
        names = new LoadNames; // lives as long as the process
}

const LoadNames& Names()
{
    assert(names && "MakeLoadNames runs at the start of main");
    return *names;
}
} // namespace SYS
