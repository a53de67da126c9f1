/*
 * Builds a command file in memory and times reading it two ways: the Xerces DOM parser followed by
 * the command parser, which then makes a category for each of the ten groups, against libxml2
 * parsing the same text into a tree and freeing it. Both report the text's size as bytes processed
 * per iteration, so their throughputs compare directly.
 */
#include "core/XML/Platform.h"
#include "input/CommandCategory.h"
#include "input/CommandParser.h"
#include "input/FakeDevices.h"

#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <memory>
#include <string>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

namespace
{
constexpr int kGroups = 10;

// A game's command file: 500 commands in ten groups, held keys, presses,
// joypad axes and mouse buttons.
const std::string& CommandFile()
{
    static const std::string text = []
    {
        const char* const keys[] = {"a", "b", "c", "KEY_SPACE", "KEY_LSHIFT", "KEY_F1", "KEY_UP", "KEY_NUMPAD5"};
        std::string made = "<?xml version=\"1.0\"?>\n<commands>\n";
        int command = 0;
        for (int group = 0; group < kGroups; ++group)
        {
            // Each group holds 40 key commands and 10 axes, 500 commands in all; the counter runs
            // across groups so every name stays unique.
            made += "  <command_group name=\"group" + std::to_string(group) + "\" modifiers=\"SHFT,ALT,CTRL\">\n";
            // Odd i gives binary_on and even binary_pressed, every fifth adds a CTRL modifier, and
            // the keys cycle through eight names; i = 5 gives binary_on, CTRL, KEY_F1.
            for (int i = 0; i < 40; ++i, ++command)
                made += "    <binary_command name=\"Command" + std::to_string(command) + "\">\n" +
                        "      <" + (i % 2 ? "binary_on" : "binary_pressed") + (i % 5 ? "" : " modifiers=\"CTRL\"") +
                        "><binary_control device=\"keyboard\" name=\"" + keys[i % 8] + "\"/></" +
                        (i % 2 ? "binary_on" : "binary_pressed") + ">\n    </binary_command>\n";
            for (int i = 0; i < 10; ++i, ++command)
                made += "    <axis_command name=\"Axis" + std::to_string(command) + "\" maxspeed=\"2\">\n" +
                        "      <analogic_control device=\"joypad\" name=\"X_LEFT\" weight=\"-1\"/>\n" +
                        "      <binary_control device=\"mouse\" name=\"BUTTON_RIGHT\" weight=\"0.5\"/>\n" +
                        "    </axis_command>\n";
            made += "  </command_group>\n";
        }
        return made + "</commands>\n";
    }();
    return text;
}

void CommandFile_ours(benchmark::State& state)
{
    XML::Initialize();
    ZephTest::TestDeviceManager devices;
    const std::string& text = CommandFile();
    for (auto _ : state)
    {
        // A fresh reader each iteration, so its setup is timed too.
        xercesc::XercesDOMParser reader;
        xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(text.data()), text.size(), "bench");
        reader.parse(source);
        IPT::CommandParser parser;
        // adoptDocument takes the document from the reader, so it outlives the reader destroyed at
        // the end of the iteration.
        parser.ParseDocument(reader.adoptDocument());
        for (int group = 0; group < kGroups; ++group)
        {
            // Each category is deleted within its iteration by the unique_ptr.
            std::unique_ptr<IPT::CommandCategory> category(parser.CreateCategory("group" + std::to_string(group)));
            benchmark::DoNotOptimize(category->binaryCommands.size());
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(CommandFile_ours)->Name("CommandFile/ours")->Unit(benchmark::kMicrosecond);

void CommandFile_reference(benchmark::State& state)
{
    const std::string& text = CommandFile();
    for (auto _ : state)
    {
        // Only parsing and freeing are timed here; nothing is built from the tree.
        xmlDocPtr document = xmlReadMemory(text.data(), static_cast<int>(text.size()), "bench", nullptr, 0);
        benchmark::DoNotOptimize(document);
        xmlFreeDoc(document);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(CommandFile_reference)->Name("CommandFile/reference")->Unit(benchmark::kMicrosecond);
} // namespace
