#include "display/Screen.h"

namespace DPY
{
DPY_Screen Screen;
} // namespace DPY
