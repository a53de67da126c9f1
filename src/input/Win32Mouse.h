#pragma once

#include "input/MouseDevice.h"
#include "platform/input/SwitchStates.h"

#include <boost/signals2/connection.hpp>
#include <cstdint>
#include <vector>

namespace IPT
{
// The mouse built from the window's messages: buttons, double clicks,
// position, per-frame movement and wheel; relative mode for mouse-look.
// The buttons change at reads only, each read taking the messages' changes as
// far as a state the buttons really passed through: a click whose press and
// release come in one message pump reads down once and up at the next read
// after the next pump.
class Win32Mouse : public MouseDevice
{
public:
    // The fallback mouse: no window, not active, every control empty.
    Win32Mouse();
    Win32Mouse(SYS_Window* window, bool doubleClickMessages);
    ~Win32Mouse() override;

    void EndFrame() override;
    BinaryControl_ABC* CreateDoubleClicked(int32_t number) override;
    void ReadHardwareState() override;
    void HideMouse() override;
    void ShowMouse() override;
    int32_t GetX() const override;
    int32_t GetY() const override;
    int32_t GetDeltaX() const override { return GetAxisDelta(0); }
    int32_t GetDeltaY() const override { return GetAxisDelta(1); }
    void SetPosition(int32_t x, int32_t y) override;
    int32_t GetWheelDelta() const override { return wheelDelta_; }
    bool HasWheel() const override { return wheelMessage_ != 0; }
    bool IsInRelativeMode() const override { return relativeMode_; }
    void EnterRelativeMode() override;
    void ExitRelativeMode() override;
    bool HasAxisControl(int32_t index) const override;
    bool HasButton(int32_t button) const override;
    void OnWheel(SYS_Window* window, int32_t delta) override;
    MouseCursor* LoadCursor(const std::string& fileName) override;
    MouseCursor* LoadDefaultCursor() override;
    MouseCursor* LoadCursorResource(uint32_t id) override;

    int32_t GetAxisPosition(int32_t axis) const;
    int32_t GetAxisDelta(int32_t axis) const;
    bool IsButtonDown(int32_t button) const;
    bool IsDoubleClicked(int32_t button) const;
    // A client coordinate in display units, truncated toward zero; the previous
    // position while the client area is empty.
    static int32_t DisplayPosition(int32_t client, int32_t clientSize, int32_t displaySize, int32_t previous);
    // The window-message handler: handled (0, with the result written) or not.
    int HandleMessage(uint32_t message, uint32_t wParam, uint32_t lParam, int* result);

private:
    struct Button
    {
        bool present = false;
        // As the messages leave it: the capture follows it.
        bool held = false;
        // As the last read gave it.
        bool down = false;
        // The last read's press came from a double click.
        bool doubleClicked = false;
    };
    struct Axis
    {
        bool present = false;
        int32_t lastClient = 0;
        int32_t position = 0;
        int32_t delta = 0;
    };

    void CreateControls();
    void OnMove(int32_t x, int32_t y);
    void OnButton(int32_t button, bool down, bool doubleClicked);
    void CaptureAndFocus();
    void ReleaseWhenNoButtonDown();
    // The client point where relative mode keeps the cursor.
    void ClientCentre(int32_t& x, int32_t& y) const;
    void WarpTo(int32_t clientX, int32_t clientY);

    SYS_Window* window_ = nullptr;
    boost::signals2::connection connection_;
    bool active_ = false;
    bool cursorVisible_ = false;
    float savedX_ = 0.0f;
    float savedY_ = 0.0f;
    bool relativeMode_ = false;
    std::vector<Button> buttons_;
    // The buttons' changes waiting for the reads, and whether each press is a double click.
    DI::SwitchStates switches_;
    // The message pump after which the buttons were last read.
    uint32_t readAtPump_ = 0;
    std::vector<Axis> axes_;
    uint32_t wheelMessage_ = 0;
    uint32_t wheelLines_ = 0;
    int32_t wheelAccumulator_ = 0;
    int32_t wheelDelta_ = 0;
};
} // namespace IPT
