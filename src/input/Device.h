#pragma once

#include <string>
#include <vector>

namespace IPT
{
class BinaryControl_ABC;
class AnalogicControl_ABC;

// The face every input device shows the rest of the input system: two tables
// of controls indexed by control number, lookups by name and names of controls.
class Device
{
public:
    Device() = default;
    // Deletes the controls of both tables.
    virtual ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // Clears the consumed flag of every control.
    virtual void EndFrame();
    virtual void Update() {}
    virtual void SetInactive(bool inactive) { inactive_ = inactive; }
    virtual bool IsInactive() const { return inactive_; }
    virtual bool IsMounted() const { return mounted_; }
    // A failed lookup answers the shared empty control of its side, never null.
    virtual BinaryControl_ABC* GetBinaryControl(const std::string& name) = 0;
    virtual AnalogicControl_ABC* GetAnalogicControl(const std::string& name) = 0;
    virtual std::string GetBinaryControlName(const BinaryControl_ABC* control) const = 0;
    // The next alias of a name: the following name of the same control.
    virtual std::string GetNextBinaryControlName(const std::string& name) const = 0;
    virtual std::string GetAnalogicControlName(const AnalogicControl_ABC* control) const = 0;
    // The kind name by which the device manager finds the device.
    virtual std::string GetName() const = 0;

protected:
    std::vector<BinaryControl_ABC*> binaryControls_;
    std::vector<AnalogicControl_ABC*> analogicControls_;
    bool mounted_ = false;
    bool inactive_ = true;
};

// The device of the empty controls and of controls that belong to no one device.
class EmptyDevice : public Device
{
public:
    BinaryControl_ABC* GetBinaryControl(const std::string& name) override;
    AnalogicControl_ABC* GetAnalogicControl(const std::string& name) override;
    std::string GetBinaryControlName(const BinaryControl_ABC* control) const override;
    std::string GetNextBinaryControlName(const std::string& name) const override;
    std::string GetAnalogicControlName(const AnalogicControl_ABC* control) const override;
    std::string GetName() const override { return "Unknown device"; }

    static EmptyDevice& Shared();
};
} // namespace IPT
