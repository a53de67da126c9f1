/*
 * Implements the Direct3D-9-like object over a Machine. Enumeration and format checks answer
 * purely from the machine's adapters and format sets. CreateDevice builds either a NullDevice,
 * which plays the queued creation results, or a GL device. Create picks the back end from a
 * process-wide null machine set by UseNullMachine; when none is set, it initialises SDL video if
 * needed and describes the real machine. Null objects log their calls into a log they share with
 * each device they make.
 */
#include "platform/gpu/Object.h"

#include "platform/gpu/GLDevice.h"
#include "platform/gpu/NullDevice.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace GPU
{
namespace
{
// A function-local static, so the selection exists on first use whatever the static initialisation
// order; it stays empty until UseNullMachine sets it.
std::shared_ptr<Machine>& SelectedNullMachine()
{
    static std::shared_ptr<Machine> machine;
    return machine;
}

// Filters the adapter's modes by exact format. The mode count and the enumeration both use this
// filter, so an index stays valid between the two calls while the machine is unchanged.
std::vector<DisplayMode> ModesOfFormat(const AdapterDescription& adapter, Format format)
{
    std::vector<DisplayMode> modes;
    std::copy_if(adapter.modes.begin(), adapter.modes.end(), std::back_inserter(modes),
                 [format](const DisplayMode& mode) { return mode.Format == format; });
    return modes;
}
} // namespace

Object::Object(const std::shared_ptr<Machine>& machine, Backend backend) : machine_(machine), backend_(backend)
{
}

void Object::Record(const char* name, std::initializer_list<uint32_t> args) const
{
    // GL objects never log, so Log() stays empty for them.
    if (backend_ == Backend::Null)
        log_->push_back(Call{name, args});
}

bool Object::KnownDevice(uint32_t adapter, DeviceType type) const
{
    // A device is known only when the adapter index is in range and the machine has caps for the
    // type; otherwise the Check calls and CreateDevice return ERR_NOTAVAILABLE.
    return adapter < machine_->adapters.size() && machine_->devices.count(type);
}

uint32_t Object::GetAdapterCount() const
{
    return static_cast<uint32_t>(machine_->adapters.size());
}

HRESULT Object::GetAdapterIdentifier(uint32_t adapter, uint32_t, AdapterIdentifier* identifier) const
{
    if (adapter >= machine_->adapters.size() || !identifier)
        return ERR_INVALIDCALL;
    *identifier = AdapterIdentifier();
    const AdapterDescription& description = machine_->adapters[adapter];
    // The identifier is zeroed first and the copy leaves out the last byte, so a description
    // longer than the field is cut and still ends in a terminator.
    std::strncpy(identifier->Description, description.description.c_str(), sizeof identifier->Description - 1);
    std::strncpy(identifier->Driver, description.driver.c_str(), sizeof identifier->Driver - 1);
    return S_OK;
}

uint32_t Object::GetAdapterModeCount(uint32_t adapter, Format format) const
{
    if (adapter >= machine_->adapters.size())
        return 0;
    // An adapter out of range reports zero modes instead of an error.
    return static_cast<uint32_t>(ModesOfFormat(machine_->adapters[adapter], format).size());
}

HRESULT Object::EnumAdapterModes(uint32_t adapter, Format format, uint32_t index, DisplayMode* mode) const
{
    if (adapter >= machine_->adapters.size() || !mode)
        return ERR_INVALIDCALL;
    const auto modes = ModesOfFormat(machine_->adapters[adapter], format);
    // The index counts only modes of the requested format: with Standard, FMT_X8R8G8B8 has seven
    // modes, so index 7 fails.
    if (index >= modes.size())
        return ERR_INVALIDCALL;
    *mode = modes[index];
    return S_OK;
}

HRESULT Object::GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) const
{
    if (adapter >= machine_->adapters.size() || !mode)
        return ERR_INVALIDCALL;
    *mode = machine_->adapters[adapter].desktop;
    return S_OK;
}

HRESULT Object::CheckDeviceType(uint32_t adapter, DeviceType type, Format adapterFormat, Format backBufferFormat,
                                bool windowed) const
{
    Record("CheckDeviceType", {adapter, type, adapterFormat, backBufferFormat, windowed});
    if (!KnownDevice(adapter, type))
        return ERR_NOTAVAILABLE;
    const bool accepted =
        machine_->adapterFormats.count(adapterFormat) && machine_->backBufferFormats.count(backBufferFormat);
    return accepted ? S_OK : ERR_NOTAVAILABLE;
}

HRESULT Object::CheckDeviceFormat(uint32_t adapter, DeviceType type, Format, uint32_t usage, ResourceType,
                                  Format format) const
{
    if (!KnownDevice(adapter, type))
        return ERR_NOTAVAILABLE;
    // Usage picks the set. Depth-stencil takes priority over render target, and anything else is
    // checked as a texture; the resource type and the adapter format are ignored.
    const std::set<Format>& accepted = (usage & USAGE_DEPTHSTENCIL)    ? machine_->depthFormats
                                       : (usage & USAGE_RENDERTARGET) ? machine_->renderTargetFormats
                                                                       : machine_->textureFormats;
    return accepted.count(format) ? S_OK : ERR_NOTAVAILABLE;
}

HRESULT Object::CheckDeviceMultiSampleType(uint32_t adapter, DeviceType type, Format format, bool,
                                           uint32_t multiSample, uint32_t* qualityLevels) const
{
    if (!KnownDevice(adapter, type))
        return ERR_NOTAVAILABLE;
    auto own = machine_->multisampleByFormat.find(format);
    // A format with its own entry uses only that set. For example, with
    // multisampleByFormat[FMT_R32F] = {0}, asking for type 4 fails even though the default set
    // lists 4.
    const std::set<uint32_t>& types = own != machine_->multisampleByFormat.end() ? own->second
                                                                                   : machine_->multisampleTypes;
    bool accepted = types.count(multiSample) != 0;
    // Types 2 and above are refused for formats in depthFormatsWithoutMultisample even when the
    // type is listed; types 0 and 1 still pass.
    if (multiSample >= 2 && machine_->depthFormatsWithoutMultisample.count(format))
        accepted = false;
    if (qualityLevels)
        *qualityLevels = accepted ? 1 : 0;
    return accepted ? S_OK : ERR_NOTAVAILABLE;
}

HRESULT Object::CheckDepthStencilMatch(uint32_t adapter, DeviceType type, Format, Format targetFormat,
                                       Format depthFormat) const
{
    if (!KnownDevice(adapter, type))
        return ERR_NOTAVAILABLE;
    // The target may be any render-target or back-buffer format; the adapter format is not
    // compared.
    const bool target = machine_->renderTargetFormats.count(targetFormat) ||
                        machine_->backBufferFormats.count(targetFormat);
    return target && machine_->depthFormats.count(depthFormat) ? S_OK : ERR_NOTAVAILABLE;
}

HRESULT Object::GetDeviceCaps(uint32_t adapter, DeviceType type, Caps* caps) const
{
    if (!caps || !KnownDevice(adapter, type))
        return ERR_NOTAVAILABLE;
    *caps = machine_->devices.at(type);
    // The stored caps are copied and then stamped with the requested adapter and type, so one caps
    // entry serves every adapter.
    caps->AdapterOrdinal = adapter;
    caps->DeviceType = type;
    return S_OK;
}

HRESULT Object::CreateDevice(uint32_t adapter, DeviceType type, SDL_Window* focusWindow, uint32_t behaviourFlags,
                             PresentParameters* parameters, Device** device)
{
    if (!parameters || !device)
        return ERR_INVALIDCALL;
    // The call is logged before the device checks, so rejected creations still appear. The log
    // comes only after the null-pointer check, because the logged values are read from parameters.
    Record("CreateDevice", {adapter, type, behaviourFlags, parameters->Windowed, parameters->MultiSampleType,
                            parameters->BackBufferWidth, parameters->BackBufferHeight, parameters->BackBufferFormat});
    *device = nullptr;
    if (!KnownDevice(adapter, type))
        return ERR_NOTAVAILABLE;
    // When no device window is given, the focus window is written back into the caller's
    // parameters, so the caller sees which window the device uses.
    if (!parameters->DeviceWindow)
        parameters->DeviceWindow = focusWindow;
    if (backend_ == Backend::Null)
    {
        // Each creation consumes one queued result, and a failure leaves *device null.
        const HRESULT result = TakeResult(machine_->createDeviceResults);
        if (Failed(result))
            return result;
        *device = new NullDevice(machine_, type, *parameters, log_);
        return S_OK;
    }
    return GLDevice::Create(machine_, type, *parameters, device);
}

Object* Create()
{
    // A selected null machine takes priority over GL. The object shares that machine, so later
    // changes to the machine are seen by objects already made.
    if (const auto& machine = SelectedNullMachine())
        return new Object(machine, Backend::Null);
    // SDL video is initialised only when it is not already; if that fails, Create returns null
    // instead of an object.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return nullptr;
    return new Object(std::make_shared<Machine>(Machine::Describe()), Backend::GL);
}

void UseNullMachine(const std::shared_ptr<Machine>& machine)
{
    // A null pointer clears the selection, so later Create calls build GL objects; objects already
    // made keep their machine.
    SelectedNullMachine() = machine;
}
} // namespace GPU
