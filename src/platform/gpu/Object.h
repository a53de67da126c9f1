#pragma once

#include "platform/gpu/Counted.h"
#include "platform/gpu/Device.h"
#include "platform/gpu/Machine.h"

#include <memory>

namespace GPU
{
enum class Backend
{
    GL,
    Null,
};

// The Direct3D-9-like object: lists what the machine offers and makes devices.
class Object : public Counted
{
public:
    Object(const std::shared_ptr<Machine>& machine, Backend backend);

    uint32_t GetAdapterCount() const;
    HRESULT GetAdapterIdentifier(uint32_t adapter, uint32_t flags, AdapterIdentifier* identifier) const;
    uint32_t GetAdapterModeCount(uint32_t adapter, Format format) const;
    HRESULT EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* mode) const;
    HRESULT GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const;
    HRESULT CheckDeviceType(uint32_t adapter, DeviceType type, Format adapterFormat, Format backBufferFormat,
                            bool windowed) const;
    HRESULT CheckDeviceFormat(uint32_t adapter, DeviceType type, Format adapterFormat, uint32_t usage,
                              ResourceType resourceType, Format format) const;
    HRESULT CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool windowed,
                                       uint32_t multiSample, uint32_t* qualityLevels) const;
    HRESULT CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format adapterFormat, Format targetFormat,
                                   Format depthFormat) const;
    HRESULT GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) const;
    HRESULT CreateDevice(uint32_t adapter, DeviceType type, SDL_Window* focusWindow, uint32_t behaviourFlags,
                         PresentParameters* parameters, Device** device);

    Machine& Hardware() { return *machine_; }
    // Every object and device call, for the null back end; empty for GL.
    CallLog& Log() { return *log_; }
    Backend GetBackend() const { return backend_; }

private:
    ~Object() override = default;
    bool KnownDevice(uint32_t adapter, DeviceType type) const;
    void Record(const char* name, std::initializer_list<uint32_t> args) const;

    std::shared_ptr<Machine> machine_;
    Backend backend_;
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
};

// The object of the selected back end: GL unless a null machine was chosen.
// Null when the GL back end has no video.
Object* Create();
// Makes Create build null objects over this machine (tests); a null pointer goes back to GL.
void UseNullMachine(const std::shared_ptr<Machine>& machine);
} // namespace GPU
