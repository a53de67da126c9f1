/*
 * Times a report that the log's mask filters out against an spdlog debug call on an info-level
 * logger with a null sink. Both carry the same text and an incrementing int, so each figure is the
 * cost of turning a message away.
 */
#include "core/SYS/Report.h"

#include <benchmark/benchmark.h>
#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

namespace
{
// A report at a level the mask leaves out must cost no formatting.
void MaskedReport_ours(benchmark::State& state)
{
    SYS::Log& log = SYS::Log::Instance();
    log.SetFlags(SYS::Log::kOn | 30);
    int value = 0;
    for (auto _ : state)
    {
        SYS::Report(SYS::Debug, 200, "Opening %s (%d)", "Models/Walker.mdm", ++value);
        benchmark::ClobberMemory();
    }
    // Clearing the flags and releasing the singleton keeps this mask from reaching later
    // benchmarks.
    log.SetFlags(0);
    SYS::Log::Release();
}
BENCHMARK(MaskedReport_ours)->Name("MaskedReport/ours");

void MaskedReport_reference(benchmark::State& state)
{
    spdlog::logger logger("bench", std::make_shared<spdlog::sinks::null_sink_st>());
    logger.set_level(spdlog::level::info);
    int value = 0;
    for (auto _ : state)
    {
        logger.debug("Opening {} ({})", "Models/Walker.mdm", ++value);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(MaskedReport_reference)->Name("MaskedReport/reference");
} // namespace
