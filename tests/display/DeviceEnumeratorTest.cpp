/*
 * Tests DeviceEnumerator against a Machine description on the null backend. Each test copies the
 * standard machine and changes its adapter modes, device caps or format checks. It then runs
 * Enumerate through an Enumeration and inspects the resulting tree of adapters, devices and format
 * combinations. Enumeration owns the Object handed to the enumerator and releases it at scope end,
 * and FindCombination searches the first adapter's devices. The cases cover mode filtering and
 * sorting, the pruning of empty devices and adapters, the lists each combination receives, and
 * failure when no object is set.
 */
#include "display/DeviceEnumerator.h"

#include <gtest/gtest.h>
#include <memory>

using namespace GPU;
using DPY::DeviceEnumerator;

namespace
{
// Wraps one enumeration run: it creates an Object over a copy of the machine with the null backend
// and points the enumerator at it.
struct Enumeration
{
    explicit Enumeration(const Machine& machine)
        : object(new Object(std::make_shared<Machine>(machine), Backend::Null))
    {
        // Every run turns on the depth buffer and mixed vertex processing before Enumerate is
        // called, so the expected lists below are built with both on.
        enumerator.object = object;
        enumerator.usesDepthBuffer = true;
        enumerator.usesMixedVertexProcessing = true;
    }
    // Releases the object created in the constructor when the run goes out of scope.
    ~Enumeration() { object->Release(); }

    Object* object;
    DeviceEnumerator enumerator;
};

// Returns the first combination on adapter 0 that has the given back-buffer format and windowed
// flag, or nullptr if there is none; at(0) throws if the enumerator kept no adapter.
const DPY::FormatCombination* FindCombination(const DeviceEnumerator& enumerator, Format backBuffer, bool windowed)
{
    for (const auto& device : enumerator.adapters.at(0)->devices)
        for (const auto& combination : device->combinations)
            if (combination->backBufferFormat == backBuffer && combination->windowed == windowed)
                return combination.get();
    return nullptr;
}
} // namespace

TEST(DeviceEnumerator, KeepsModesWithinTheLimitsSortedAndAdaptersWithDevices)
{
    Machine machine = Machine::Standard();
    // The list is unsorted, mixes two formats and holds two 800x600 entries that differ only in
    // refresh rate, so the four kept modes test both sort keys: 640, 800 at 60, 800 at 75, then
    // 1024.
    machine.adapters[0].modes = {{800, 600, 75, FMT_X8R8G8B8}, {800, 600, 60, FMT_X8R8G8B8},
                                 {320, 240, 60, FMT_X8R8G8B8}, {640, 480, 60, FMT_R5G6B5},
                                 {1024, 768, 60, FMT_X8R8G8B8}};
    Enumeration run(machine);
    ASSERT_EQ(run.enumerator.Enumerate(), S_OK);
    ASSERT_EQ(run.enumerator.adapters.size(), 1u);
    const auto& modes = run.enumerator.adapters[0]->displayModes;
    ASSERT_EQ(modes.size(), 4u) << "320x240 is below the minimum";
    EXPECT_EQ(modes[0].Width, 640u) << "sorted by width first";
    EXPECT_EQ(modes[1].RefreshRate, 60u) << "the lower rate of two equal sizes first";
    EXPECT_EQ(modes[2].RefreshRate, 75u);
    EXPECT_EQ(modes[3].Width, 1024u);

    Machine small = Machine::Standard();
    small.adapters[0].modes = {{320, 240, 60, FMT_X8R8G8B8}};
    Enumeration smallRun(small);
    ASSERT_EQ(smallRun.enumerator.Enumerate(), S_OK);
    EXPECT_TRUE(smallRun.enumerator.adapters.empty())
        << "no accepted mode leaves no adapter format, so no device, so no adapter";
}

TEST(DeviceEnumerator, DeviceTypesWithoutCapsLeaveNoRecord)
{
    Machine machine = Machine::Standard();
    // Giving the reference device type hardware caps adds it after HAL; device types left without
    // caps get no entry.
    machine.devices[DEVTYPE_REF] = Machine::HardwareCaps();
    Enumeration run(machine);
    ASSERT_EQ(run.enumerator.Enumerate(), S_OK);
    const auto& devices = run.enumerator.adapters[0]->devices;
    ASSERT_EQ(devices.size(), 2u) << "no software device is registered";
    EXPECT_EQ(devices[0]->deviceType, DEVTYPE_HAL);
    EXPECT_EQ(devices[1]->deviceType, DEVTYPE_REF);
}

TEST(DeviceEnumerator, CombinationListsFollowTheChecks)
{
    Machine machine = Machine::Standard();
    machine.multisampleByFormat[FMT_R5G6B5] = {};
    // D24S8 is marked as unable to multisample, so it is still listed as a depth format but
    // produces the conflict entries checked below.
    machine.depthFormatsWithoutMultisample = {FMT_D24S8};
    // The four low interval bits plus IMMEDIATE: the fullscreen combination is expected to list
    // IMMEDIATE, 0, 1, 2, 4 and 8.
    machine.devices[DEVTYPE_HAL].PresentationIntervals = 0xF | PRESENT_INTERVAL_IMMEDIATE;
    Enumeration run(machine);
    ASSERT_EQ(run.enumerator.Enumerate(), S_OK);

    EXPECT_EQ(FindCombination(run.enumerator, FMT_R5G6B5, true), nullptr)
        << "a back buffer without any multisample type is dropped";
    const DPY::FormatCombination* full = FindCombination(run.enumerator, FMT_X8R8G8B8, false);
    const DPY::FormatCombination* windowed = FindCombination(run.enumerator, FMT_X8R8G8B8, true);
    ASSERT_NE(full, nullptr);
    ASSERT_NE(windowed, nullptr);
    EXPECT_EQ(full->depthStencilFormats, (std::vector<Format>{FMT_D16, FMT_D24X8, FMT_D24S8, FMT_D32}));
    EXPECT_EQ(full->multisampleTypes, (std::vector<uint32_t>{0, 1, 2, 4}));
    ASSERT_EQ(full->conflicts.size(), 2u) << "D24S8 with types 2 and 4";
    EXPECT_EQ(full->conflicts[0].depthFormat, FMT_D24S8);
    EXPECT_EQ(full->conflicts[1].multisampleType, 4u);
    EXPECT_EQ(full->presentationIntervals,
              (std::vector<uint32_t>{PRESENT_INTERVAL_IMMEDIATE, 0, 1, 2, 4, 8}));
    EXPECT_EQ(windowed->presentationIntervals, (std::vector<uint32_t>{PRESENT_INTERVAL_IMMEDIATE, 0, 1}))
        << "windowed combinations never list TWO, THREE or FOUR";
    EXPECT_EQ(full->vertexProcessingKinds, (std::vector<int32_t>{DPY::kHardwareVertexProcessing,
                                                                  DPY::kMixedVertexProcessing,
                                                                  DPY::kSoftwareVertexProcessing}));
}

TEST(DeviceEnumerator, VertexProcessingKindsFollowTheCapsAndTheCallback)
{
    struct Case
    {
        const char* what;
        uint32_t devCaps;
        bool refuseSoftware;
        std::vector<int32_t> kinds;
    };
    // Each case sets the HAL DevCaps and whether the confirm callback refuses the software kind.
    // Without transform-and-lighting caps only one kind remains, and refusing it leaves nothing,
    // so the device and the adapter are pruned.
    const Case cases[] = {
        {"pure device", DEVCAPS_HWTRANSFORMANDLIGHT | DEVCAPS_PUREDEVICE, false, {3, 2, 1, 0}},
        {"no transform and lighting", 0, false, {0}},
        {"nothing accepted", 0, true, {}},
    };
    for (const Case& c : cases)
    {
        Machine machine = Machine::Standard();
        machine.devices[DEVTYPE_HAL].DevCaps = c.devCaps;
        Enumeration run(machine);
        // The callback captures the case by reference; it runs during Enumerate in the same
        // iteration, so c is still alive.
        run.enumerator.confirm = [&](const Caps&, int32_t kind, Format, Format) {
            return !(c.refuseSoftware && kind == DPY::kSoftwareVertexProcessing);
        };
        ASSERT_EQ(run.enumerator.Enumerate(), S_OK) << c.what;
        if (c.kinds.empty())
        {
            EXPECT_TRUE(run.enumerator.adapters.empty()) << c.what << ": no combination, no device, no adapter";
            continue;
        }
        EXPECT_EQ(FindCombination(run.enumerator, FMT_X8R8G8B8, true)->vertexProcessingKinds, c.kinds) << c.what;
    }
}

TEST(DeviceEnumerator, FailsWithoutObject)
{
    // A default-constructed enumerator has no object set, and Enumerate reports E_FAIL.
    DeviceEnumerator enumerator;
    EXPECT_EQ(enumerator.Enumerate(), E_FAIL);
}
