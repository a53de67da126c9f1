#pragma once

#include "input/Device.h"

#include <cstdint>
#include <map>
#include <string>

namespace IPT
{
class BinaryControlReleased;

// Tags of the three device kinds, which share one implementation of the tables
// and differ only in the names and controls their devices put in them.
struct KeyboardTraits
{
};
struct MouseTraits
{
};
struct JoypadTraits
{
};

// Control tables with name tables, lookups and adapter factories.
template <class Traits> class DeviceHelper : public Device
{
public:
    using NameTable = std::map<std::string, int32_t>;

    // Names are upper-cased (ASCII) and may leave out a "KEY_" prefix.
    BinaryControl_ABC* GetBinaryControl(const std::string& name) override;
    AnalogicControl_ABC* GetAnalogicControl(const std::string& name) override;
    std::string GetBinaryControlName(const BinaryControl_ABC* control) const override;
    std::string GetNextBinaryControlName(const std::string& name) const override;
    std::string GetAnalogicControlName(const AnalogicControl_ABC* control) const override;

    // A number outside the table answers the shared empty control of that side.
    virtual BinaryControl_ABC* GetBinaryControlAt(int32_t number) const;
    virtual AnalogicControl_ABC* GetAnalogicControlAt(int32_t number) const;
    // New adapters over the control at a number, listed by the device manager.
    virtual BinaryControl_ABC* CreateAnalogicAsBinary(int32_t number);
    virtual AnalogicControl_ABC* CreateBinaryAsAnalogic(int32_t number);
    virtual BinaryControl_ABC* CreatePressed(int32_t number);
    virtual BinaryControlReleased* CreateReleased(int32_t number);
    virtual BinaryControl_ABC* CreateDoubleClicked(int32_t number);
    // Puts a new empty control in every table place still empty.
    virtual void FillEmptyControls();
    virtual BinaryControl_ABC* CreateEmptyBinaryControl(int32_t number);
    virtual AnalogicControl_ABC* CreateEmptyAnalogicControl(int32_t number);

protected:
    NameTable binaryNames_;
    NameTable analogicNames_;
};

extern template class DeviceHelper<KeyboardTraits>;
extern template class DeviceHelper<MouseTraits>;
extern template class DeviceHelper<JoypadTraits>;
} // namespace IPT
