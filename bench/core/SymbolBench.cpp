/*
 * Compares interning 1,000 distinct path strings into SYS::SymbolManager against an unordered_map
 * that hands each new string the next index. Each is timed twice: interning into an empty table on
 * every iteration, and looking the strings up again in a table filled before timing.
 */
#include "core/SYS/Symbol.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
const std::vector<std::string>& Texts()
{
    // Built on the first call and shared by all four benchmarks; i * 7919 differs for each i, so
    // the 1,000 texts never repeat.
    static const std::vector<std::string> texts = []
    {
        std::vector<std::string> made;
        for (int i = 0; i < 1000; ++i)
            made.push_back("Models/Characters/Walker_" + std::to_string(i * 7919));
        return made;
    }();
    return texts;
}

using ReferenceTable = std::unordered_map<std::string, uint32_t>;

uint32_t InternInReference(ReferenceTable& table, const std::string& text)
{
    // try_emplace inserts only a new text, with the size before insertion as its id, so ids run 0,
    // 1, 2 in first-seen order; a repeat returns its stored id.
    return table.try_emplace(text, static_cast<uint32_t>(table.size())).first->second;
}

void SymbolIntern_ours(benchmark::State& state)
{
    for (auto _ : state)
    {
        SYS::SymbolManager table;
        for (const std::string& text : Texts())
            benchmark::DoNotOptimize(table.Intern(text));
    }
}
BENCHMARK(SymbolIntern_ours)->Name("SymbolIntern/ours");

void SymbolIntern_reference(benchmark::State& state)
{
    for (auto _ : state)
    {
        ReferenceTable table;
        // The empty string takes id 0, so the paths get ids 1 to 1,000.
        InternInReference(table, "");
        for (const std::string& text : Texts())
            benchmark::DoNotOptimize(InternInReference(table, text));
    }
}
BENCHMARK(SymbolIntern_reference)->Name("SymbolIntern/reference");

void SymbolLookup_ours(benchmark::State& state)
{
    // Filled before timing, so each Intern in the loop finds a text already present.
    SYS::SymbolManager table;
    for (const std::string& text : Texts())
        table.Intern(text);
    for (auto _ : state)
        for (const std::string& text : Texts())
            benchmark::DoNotOptimize(table.Intern(text));
}
BENCHMARK(SymbolLookup_ours)->Name("SymbolLookup/ours");

void SymbolLookup_reference(benchmark::State& state)
{
    ReferenceTable table;
    for (const std::string& text : Texts())
        InternInReference(table, text);
    for (auto _ : state)
        for (const std::string& text : Texts())
            benchmark::DoNotOptimize(InternInReference(table, text));
}
BENCHMARK(SymbolLookup_reference)->Name("SymbolLookup/reference");
} // namespace
