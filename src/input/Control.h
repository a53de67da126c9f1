#pragma once

#include <string>

namespace IPT
{
class Device;
class BinaryControl_ABC;
class AnalogicControl_ABC;

// One readable input of a device as commands see it. A command that uses a
// control consumes it for the rest of the input frame, so one key press never
// triggers two commands; adapters over one control pass consumption through.
class Control_ABC
{
public:
    virtual ~Control_ABC() = default;

    // Per-frame step of an adapter, run by the device manager after the commands.
    virtual void Update() {}
    virtual void ResetConsumed() { consumed_ = false; }
    virtual void Consume() { consumed_ = true; }
    virtual bool IsConsumed() const { return consumed_; }
    // False only for the empty controls that stand for a failed lookup.
    virtual bool IsValid() const { return true; }
    // Views of the control made by the device manager's factories; each request
    // makes a new adapter.
    virtual BinaryControl_ABC* GetOn() = 0;
    virtual BinaryControl_ABC* GetPressed();
    virtual BinaryControl_ABC* GetReleased();
    virtual BinaryControl_ABC* GetDoubleClicked();
    virtual AnalogicControl_ABC* GetAnalogic() = 0;
    virtual Device* GetDevice() const = 0;
    // The control's own number on its device; -1 lets the device use its table position.
    virtual int GetCode() const { return -1; }
    virtual const std::string& GetName(std::string& out) const = 0;

private:
    bool consumed_ = false;
};

class BinaryControl_ABC : public Control_ABC
{
public:
    BinaryControl_ABC* GetOn() override { return this; }
    AnalogicControl_ABC* GetAnalogic() override;
    const std::string& GetName(std::string& out) const override;

    virtual bool IsOn() const = 0;
};

class AnalogicControl_ABC : public Control_ABC
{
public:
    BinaryControl_ABC* GetOn() override;
    AnalogicControl_ABC* GetAnalogic() override { return this; }
    const std::string& GetName(std::string& out) const override;

    virtual float GetValue() const = 0;
};

// Bases of the controls that read a device's state directly.
class BinaryHardwareControl_ABC : public BinaryControl_ABC
{
};

class AnalogicHardwareControl : public AnalogicControl_ABC
{
};

// What a lookup that finds nothing answers: never on, value 0.
class EmptyBinaryControl : public BinaryControl_ABC
{
public:
    bool IsValid() const override { return false; }
    Device* GetDevice() const override;
    bool IsOn() const override { return false; }

    // The one shared instance; code compares pointers with it to detect a failed lookup.
    static EmptyBinaryControl& Shared();
};

class EmptyAnalogicControl : public AnalogicControl_ABC
{
public:
    bool IsValid() const override { return false; }
    Device* GetDevice() const override;
    float GetValue() const override { return 0.0f; }

    static EmptyAnalogicControl& Shared();
};
} // namespace IPT
