// Command files come from the data folders and the player's home: any document
// must read into categories that update without fault. No Lua state is set, so
// no text of the input ever runs.
#include "core/SYS/Memory.h"
#include "core/XML/Platform.h"
#include "input/CommandCategory.h"
#include "input/CommandParser.h"
#include "input/FakeDevices.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SYS::StartRuntime();
    XML::Initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    xercesc::XercesDOMParser reader;
    xercesc::MemBufInputSource source(data, size, "fuzz");
    try
    {
        reader.parse(source);
    }
    catch (...)
    {
        return 0; // the XML layer's loader refuses such a file
    }
    if (reader.getErrorCount() != 0 || !reader.getDocument())
        return 0;
    // A fresh manager per input: modifiers and adapters made by one document
    // stay for the manager's life.
    ZephTest::TestDeviceManager devices;
    IPT::CommandParser parser;
    parser.ParseDocument(reader.adoptDocument());
    for (const char* name : {"game", "A", "B", "default"})
    {
        std::unique_ptr<IPT::CommandCategory> category(parser.CreateCategory(name));
        for (uint32_t time : {20u, 40u, 260u})
        {
            ZephTest::SetGameTime(time);
            devices.ReadHardwareState();
            devices.Keyboard().down[0x1E] = time == 20u;
            category->Update();
            devices.Update();
            devices.EndFrame();
        }
    }
    return 0;
}
