/*
 * Starts the engine runtime, then hands control to gtest's runner.
 */
#include "core/SYS/Memory.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    SYS::StartRuntime();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
