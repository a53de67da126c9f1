#pragma once

#include <chrono>
#include <cstdlib>

namespace ZephTest
{
// The threaded tests' loops run their rounds, and when ZEPH_STRESS_SECONDS gives
// a number of seconds (scripts/test --stress), go on until that much time has
// passed: long enough for the collector to run many times under the threads.
class StressLoop
{
public:
    explicit StressLoop(int rounds) : rounds_(rounds)
    {
        const char* seconds = std::getenv("ZEPH_STRESS_SECONDS");
        end_ = std::chrono::steady_clock::now() + std::chrono::seconds(seconds ? std::atoi(seconds) : 0);
    }

    bool Continues(int round) const { return round < rounds_ || std::chrono::steady_clock::now() < end_; }

private:
    int rounds_;
    std::chrono::steady_clock::time_point end_;
};
} // namespace ZephTest
