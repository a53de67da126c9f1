/*
 * Times parsing one generated XML document of about 1.5 MB into a DOM, with Xerces as ours and
 * libxml2's xmlReadMemory as the reference, reported in milliseconds. Both benchmarks share the
 * document, which is built once on first use and then parsed from memory in every iteration. Each
 * benchmark also reports its bytes processed, so the two can be compared as throughput.
 */
#include "core/XML/Platform.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <string>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace
{
// A definition-like document of 20000 elements, about 1.5 MB.
const std::string& LargeDocument()
{
    // An immediately invoked lambda fills the static, so the 20000 elements are concatenated once,
    // on the first call, and every later call returns the same string.
    static const std::string text = []
    {
        std::string made = "<?xml version=\"1.0\"?>\n<definitions>\n";
        for (int i = 0; i < 20000; ++i)
            made += "  <element name=\"element" + std::to_string(i) + "\" kind=\"agent\">\n    <position><x>" +
                    std::to_string(i * 0.5) + "</x><y>1.25</y><z>-3</z></position>\n  </element>\n";
        return made + "</definitions>\n";
    }();
    return text;
}

void ParseLargeDocument_ours(benchmark::State& state)
{
    // Runs before the parser is constructed inside the loop, so every Xerces object is created
    // after initialisation.
    XML::Initialize();
    const std::string& text = LargeDocument();
    for (auto _ : state)
    {
        xercesc::XercesDOMParser parser;
        // The source reads the string's bytes in place. The string is a function-local static, so
        // it outlives every parse.
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "bench");
        parser.parse(source);
        benchmark::DoNotOptimize(parser.getDocument());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseLargeDocument_ours)->Name("ParseLargeDocument/ours")->Unit(benchmark::kMillisecond);

void ParseLargeDocument_reference(benchmark::State& state)
{
    const std::string& text = LargeDocument();
    for (auto _ : state)
    {
        xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench", nullptr, 0);
        benchmark::DoNotOptimize(document);
        // Freeing the document is inside the loop and so is timed, just as the Xerces parser and
        // its document are destroyed at the end of each iteration.
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(ParseLargeDocument_reference)->Name("ParseLargeDocument/reference")->Unit(benchmark::kMillisecond);
} // namespace
