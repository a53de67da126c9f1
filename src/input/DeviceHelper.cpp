/*
 * Implements name lookup and naming over a device's two control tables, using per-Traits maps from
 * name to control number. A lookup goes from name to number through FindNumber, then to a table
 * slot through At, falling back to the shared empty control at each step, so callers never get
 * null. Naming goes the other way, from control to number to the first map entry holding that
 * number. The Create helpers take a slot and hand it to the device manager's adapter factories,
 * and FillEmptyControls puts owned empty controls into unfilled slots.
 */
#include "input/DeviceHelper.h"

#include "input/ControlAdapters.h"
#include "input/DeviceManager.h"

#include <algorithm>

namespace IPT
{
namespace
{
// Control names upper-case in ASCII whatever the user's locale.
std::string UpperCase(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// The name's number, also under an added "KEY_"; -1 when neither is listed.
int32_t FindNumber(const std::map<std::string, int32_t>& names, const std::string& name)
{
    const std::string upper = UpperCase(name);
    auto found = names.find(upper);
    if (found == names.end())
        found = names.find("KEY_" + upper);
    return found == names.end() ? -1 : found->second;
}

template <class Control> Control* At(const std::vector<Control*>& table, int32_t number, Control* none)
{
    // An out-of-range number and a null slot both give the fallback.
    return number >= 0 && static_cast<size_t>(number) < table.size() && table[number] ? table[number] : none;
}

// The first name, in byte order, of the control's number (its place in the
// table when it has none of its own).
template <class Control>
std::string NameOf(const std::map<std::string, int32_t>& names, const std::vector<Control*>& table,
                   const Control* control, const char* unknown)
{
    int32_t number = control->GetCode();
    // A control without its own code is found by its slot, so one in slot 5 looks for the value 5.
    if (number == -1)
        number = static_cast<int32_t>(std::find(table.begin(), table.end(), control) - table.begin());
    // The map iterates in key order, so the first matching name is the smallest in byte order.
    for (const auto& [name, value] : names)
        if (value == number)
            return name;
    return unknown;
}

DeviceManager& Manager()
{
    return *DeviceManager::Get();
}
} // namespace

template <class Traits> BinaryControl_ABC* DeviceHelper<Traits>::GetBinaryControl(const std::string& name)
{
    const int32_t number = FindNumber(binaryNames_, name);
    return number < 0 ? &EmptyBinaryControl::Shared() : GetBinaryControlAt(number);
}

template <class Traits> AnalogicControl_ABC* DeviceHelper<Traits>::GetAnalogicControl(const std::string& name)
{
    const int32_t number = FindNumber(analogicNames_, name);
    return number < 0 ? &EmptyAnalogicControl::Shared() : GetAnalogicControlAt(number);
}

template <class Traits>
std::string DeviceHelper<Traits>::GetBinaryControlName(const BinaryControl_ABC* control) const
{
    return NameOf(binaryNames_, binaryControls_, control, "Unknown binary control");
}

template <class Traits> std::string DeviceHelper<Traits>::GetNextBinaryControlName(const std::string& name) const
{
    // The name is matched exactly here, without the upper-casing or "KEY_" retry that FindNumber
    // applies.
    const auto found = binaryNames_.find(name);
    if (found == binaryNames_.end())
        return "Unknown binary control";
    // Searches only the entries after the given name for the same number; with "ALPHA" and "BETA"
    // both mapped to 7, "ALPHA" gives "BETA" and "BETA" gives the unknown text.
    const auto next = std::find_if(std::next(found), binaryNames_.end(),
                                   [&](const auto& entry) { return entry.second == found->second; });
    return next == binaryNames_.end() ? "Unknown binary control" : next->first;
}

template <class Traits>
std::string DeviceHelper<Traits>::GetAnalogicControlName(const AnalogicControl_ABC* control) const
{
    return NameOf(analogicNames_, analogicControls_, control, "Unknown analogic control");
}

template <class Traits> BinaryControl_ABC* DeviceHelper<Traits>::GetBinaryControlAt(int32_t number) const
{
    return At<BinaryControl_ABC>(binaryControls_, number, &EmptyBinaryControl::Shared());
}

template <class Traits> AnalogicControl_ABC* DeviceHelper<Traits>::GetAnalogicControlAt(int32_t number) const
{
    return At<AnalogicControl_ABC>(analogicControls_, number, &EmptyAnalogicControl::Shared());
}

template <class Traits> BinaryControl_ABC* DeviceHelper<Traits>::CreateAnalogicAsBinary(int32_t number)
{
    // The analogic slot's control is wrapped as a binary one; a missing slot wraps the shared
    // empty control.
    return Manager().CreateAnalogicToBinaryAdapter(GetAnalogicControlAt(number));
}

template <class Traits> AnalogicControl_ABC* DeviceHelper<Traits>::CreateBinaryAsAnalogic(int32_t number)
{
    return Manager().CreateBinaryToAnalogicAdapter(GetBinaryControlAt(number));
}

template <class Traits> BinaryControl_ABC* DeviceHelper<Traits>::CreatePressed(int32_t number)
{
    return Manager().CreatePressedAdapter(GetBinaryControlAt(number));
}

template <class Traits> BinaryControlReleased* DeviceHelper<Traits>::CreateReleased(int32_t number)
{
    return Manager().CreateReleasedAdapter(GetBinaryControlAt(number));
}

template <class Traits> BinaryControl_ABC* DeviceHelper<Traits>::CreateDoubleClicked(int32_t number)
{
    return Manager().CreateDoubleClickedAdapter(GetBinaryControlAt(number));
}

template <class Traits> void DeviceHelper<Traits>::FillEmptyControls()
{
    // Replaces each null slot with a new empty control owned by the table and deleted by ~Device;
    // these are separate instances, so comparing pointers with the shared empty control does not
    // match them, though IsValid still answers false.
    for (size_t number = 0; number < binaryControls_.size(); ++number)
        if (!binaryControls_[number])
            CreateEmptyBinaryControl(static_cast<int32_t>(number));
    for (size_t number = 0; number < analogicControls_.size(); ++number)
        if (!analogicControls_[number])
            CreateEmptyAnalogicControl(static_cast<int32_t>(number));
}

template <class Traits> BinaryControl_ABC* DeviceHelper<Traits>::CreateEmptyBinaryControl(int32_t number)
{
    // at() checks that the number lies inside the table before the slot is written.
    return binaryControls_.at(number) = new EmptyBinaryControl;
}

template <class Traits> AnalogicControl_ABC* DeviceHelper<Traits>::CreateEmptyAnalogicControl(int32_t number)
{
    return analogicControls_.at(number) = new EmptyAnalogicControl;
}

// The member definitions live in this file, so each Traits in use is instantiated here.
template class DeviceHelper<KeyboardTraits>;
template class DeviceHelper<MouseTraits>;
template class DeviceHelper<JoypadTraits>;
} // namespace IPT
