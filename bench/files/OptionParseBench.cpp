// Parsing a large option file, against Boost.PropertyTree's INI parser on the same text.
#include "core/SYS/OptionFormat.h"

#include <benchmark/benchmark.h>
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <sstream>
#include <string>

namespace
{
// 200 sections of 50 keys, in the layout both parsers read.
const std::string& LargeOptionText()
{
    // A lambda builds the text once, on the first call, and it is kept for the whole process. The
    // cost of building it therefore stays out of every timed loop, and both benchmarks parse the
    // very same bytes.
    static const std::string text = []
    {
        std::string built;
        for (int section = 0; section < 200; ++section)
        {
            built += "[Section" + std::to_string(section) + "]\r\n";
            // Each value is the product of the section and key numbers followed by two more
            // tokens: section 3, key 7 gives "Key7 = 21 0.5f 1.25f". Every line ends in CRLF.
            for (int key = 0; key < 50; ++key)
                built += "Key" + std::to_string(key) + " = " + std::to_string(section * key) + " 0.5f 1.25f\r\n";
            built += "\r\n";
        }
        return built;
    }();
    return text;
}

void OptionParse_ours(benchmark::State& state)
{
    const std::string& text = LargeOptionText();
    for (auto _ : state)
    {
        // Both outputs are new in each pass, so every parse starts from empty containers and the
        // time includes filling them.
        SYS::OptionSections sections;
        std::string lastValue;
        benchmark::DoNotOptimize(SYS::ParseOptionText(text.data(), text.data() + text.size(), sections, lastValue));
    }
    // Passes times the text's size, so the result reads as parsing throughput.
    state.SetBytesProcessed(state.iterations() * text.size());
}

void OptionParse_reference(benchmark::State& state)
{
    const std::string& text = LargeOptionText();
    for (auto _ : state)
    {
        // The stream is rebuilt each pass because read_ini consumes it, so building it counts in
        // the reference's time.
        std::istringstream stream(text);
        boost::property_tree::ptree tree;
        boost::property_tree::ini_parser::read_ini(stream, tree);
        benchmark::DoNotOptimize(tree.size());
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

BENCHMARK(OptionParse_ours)->Name("OptionParse/ours");
BENCHMARK(OptionParse_reference)->Name("OptionParse/reference");
} // namespace
