#include "fuzz.fxh"
