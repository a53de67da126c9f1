#pragma once

#include "input/KeyboardDevice.h"
#include "platform/input/DirectInput.h"

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <string>

namespace IPT
{
// The keyboard read through the device layer once per frame; it also takes the
// window's messages that open the system menu (Alt, F10) and hands key presses
// and characters to an installed character handler.
class Win32Keyboard : public KeyboardDevice_ABC
{
public:
    // The fallback keyboard: no window, no device, no control.
    Win32Keyboard() = default;
    // Takes the device over.
    Win32Keyboard(DI::Device* device, const DI::DeviceInstance& instance, SYS_Window* window);
    ~Win32Keyboard() override;

    void SetInactive(bool inactive) override;
    void ReadHardwareState() override;
    bool IsKeyDown(int32_t code) const override;
    bool GetKeyText(int32_t code, std::string& text) const override;
    void SetCharHandler(CharHandler handler, void* data) override;
    void ClearCharHandler() override;

    const std::string& GetInstanceName() const { return instance_.instanceName; }
    void ConnectMessageHandler();
    void DisconnectMessageHandler();
    // The window-message handler: handled (0) or not.
    int HandleMessage(uint32_t message, uint32_t wParam, uint32_t lParam);

private:
    bool InitControl(const DI::DeviceObjectInstance& object);
    static void FlushInputFrame();

    DI::Device* device_ = nullptr;
    DI::DeviceCaps caps_;
    DI::DeviceInstance instance_;
    boost::signals2::connection connection_;
    CharHandler handler_ = nullptr;
    void* handlerData_ = nullptr;
    uint8_t keys_[DI::kKeyboardStateSize] = {};
};
} // namespace IPT
