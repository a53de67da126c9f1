#include "core/SYS/Memory.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace
{
// A pair of benchmarks named "<Name>/ours" and "<Name>/reference" (arguments may
// follow) gets the line "<Name>: ours/reference = <ratio>" after the run. With
// repetitions the ratio is of the medians, which are reported after the single runs.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
        {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median")
                continue;
            // The run's name without the aggregate's suffix, so the median takes the single runs' place.
            Record(run.run_name.str(), run.GetAdjustedRealTime());
        }
    }

    void PrintRatios() const
    {
        for (const auto& [name, times] : times_)
            if (times.ours > 0.0 && times.reference > 0.0)
                std::printf("%s: ours/reference = %.3f\n", name.c_str(), times.ours / times.reference);
    }

private:
    struct PairTimes
    {
        double ours = 0.0;
        double reference = 0.0;
    };

    void Record(const std::string& fullName, double time)
    {
        for (const auto& [role, slot] : {std::pair{"/ours", &PairTimes::ours}, {"/reference", &PairTimes::reference}})
        {
            const size_t at = fullName.find(role);
            const size_t end = at + std::char_traits<char>::length(role);
            if (at == std::string::npos || (end != fullName.size() && fullName[end] != '/'))
                continue;
            const std::string name = fullName.substr(0, at) + fullName.substr(end);
            times_[name].*slot = time;
            return;
        }
    }

    std::map<std::string, PairTimes> times_;
};
} // namespace

int main(int argc, char** argv)
{
    SYS::StartRuntime();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
