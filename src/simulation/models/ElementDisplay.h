#pragma once

#include "gui/XUI/ModelDisplay.h"
#include "simulation/elements/Element.h"

namespace LSD
{
// A model display bound to an element of the level: it shows the element's own model (which it
// never owns) and lets it follow the element's keywords once a frame. Showing a model by name or
// by pointer unbinds the element first; so does the element's destruction, after which the
// display shows nothing.
template <class Traits> class ElementDisplay : public XUI::ModelDisplay, private ElementWatcher<Traits>
{
public:
    ElementDisplay() = default;
    ~ElementDisplay() override;

    void AnimateSelf(float seconds) override;
    void RegisterLuaMethods(const LuaPlus::LuaObject& table) override;
    void SetModel(MDL::Model_ABC* model) override;
    void RemoveModel() override { ResetElement(); }
    void SetModelByName(const std::string& name) override;

    // Null is ResetElement.
    void SetElement(Element<Traits>* element);
    // Deletes a model the display loaded, then forgets the model, its name and the element.
    void ResetElement();
    // The element's keywords refreshed and applied to its model.
    void ApplyKeywords();

    Element<Traits>* GetElement() const { return element_; }

private:
    void OnElementDestroyed(Element<Traits>& element) override;
    void ForgetElement();

    Element<Traits>* element_ = nullptr;
};

// The ".ui" factory of "ElementDisplay", chained to the model display's, with no properties of its own.
template <class Traits>
class ElementDisplayFactory : public GUI::XMLFactory<ElementDisplay<Traits>, XUI::ModelDisplayFactory>
{
public:
    // Made once, then entered in the handler's factories (replacing an entry of that name).
    static ElementDisplayFactory& Register(GUI::WindowHandler& handler);

private:
    ElementDisplayFactory() : GUI::XMLFactory<ElementDisplay<Traits>, XUI::ModelDisplayFactory>("ElementDisplay") {}
};
} // namespace LSD
