#pragma once

#include "core/LUA/Binding.h"
#include "gui/GUI/WindowHandler.h"
#include "simulation/models/AbstractModel.h"
#include "simulation/models/ElementDisplay.h"

namespace LSD
{
namespace Detail
{
// The live element of an element's table at index; "bad argument" for anything else, a
// destroyed element included.
template <class Traits> Element<Traits>* ElementArgument(lua_State* state, int index)
{
    void* object = nullptr;
    if (lua_istable(state, index))
    {
        lua_getfield(state, index, "__object");
        object = lua_type(state, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(state, -1) : nullptr;
        lua_pop(state, 1);
    }
    using Published = typename LUA::PublishedClass<Element<Traits>>::Type;
    Element<Traits>* element = LUA::LiveObjects::Contains(object, LUA::TypeTagOf<Published>())
                                   ? dynamic_cast<Element<Traits>*>(static_cast<Published*>(object))
                                   : nullptr;
    if (!element)
        luaL_argerror(state, index, "bad argument");
    return element;
}
} // namespace Detail

template <class Traits> ElementDisplay<Traits>::~ElementDisplay()
{
    ForgetElement();
}

template <class Traits> void ElementDisplay<Traits>::ForgetElement()
{
    if (element_)
        element_->Unwatch(*this);
    element_ = nullptr;
}

template <class Traits> void ElementDisplay<Traits>::OnElementDestroyed(Element<Traits>& /*element*/)
{
    // The element's model goes with it: the display no longer refers to either.
    element_ = nullptr;
    Model = nullptr;
    OwnsModel = false;
    ModelName.clear();
}

template <class Traits> void ElementDisplay<Traits>::AnimateSelf(float seconds)
{
    XUI::ModelDisplay::AnimateSelf(seconds);
    ApplyKeywords();
}

template <class Traits> void ElementDisplay<Traits>::SetModel(MDL::Model_ABC* model)
{
    ResetElement();
    XUI::ModelDisplay::SetModel(model);
}

template <class Traits> void ElementDisplay<Traits>::SetModelByName(const std::string& name)
{
    ResetElement();
    XUI::ModelDisplay::SetModelByName(name);
}

template <class Traits> void ElementDisplay<Traits>::SetElement(Element<Traits>* element)
{
    if (!element)
    {
        ResetElement();
        return;
    }
    if (element != element_)
    {
        ForgetElement();
        element->Watch(*this);
        element_ = element;
    }
    XUI::ModelDisplay::SetModel(element->GetModel());
}

template <class Traits> void ElementDisplay<Traits>::ResetElement()
{
    if (OwnsModel)
        delete Model;
    OwnsModel = false;
    Model = nullptr;
    ModelName.clear();
    ForgetElement();
}

template <class Traits> void ElementDisplay<Traits>::ApplyKeywords()
{
    if (!element_ || !element_->GetModel())
        return;
    element_->UpdateKeywords();
    element_->GetModel()->ApplyKeywords(*element_);
}

template <class Traits> void ElementDisplay<Traits>::RegisterLuaMethods(const LuaPlus::LuaObject& table)
{
    XUI::ModelDisplay::RegisterLuaMethods(table);
    using Self = ElementDisplay<Traits>;
    LUA::RegisterObjectFunction<Self>(table, "SetElement",
                                      [](Self& self, lua_State* state)
                                      {
                                          if (lua_isnil(state, 2))
                                              self.ResetElement();
                                          else
                                              self.SetElement(Detail::ElementArgument<Traits>(state, 2));
                                          return 0;
                                      });
    LUA::RegisterMethod<Self>(table, "ResetElement", &Self::ResetElement);
    LUA::RegisterMethod<Self>(table, "ApplyKeywords", &Self::ApplyKeywords);
}

template <class Traits>
ElementDisplayFactory<Traits>& ElementDisplayFactory<Traits>::Register(GUI::WindowHandler& handler)
{
    static ElementDisplayFactory* factory = new ElementDisplayFactory;
    handler.WidgetFactories[factory->ClassName] = factory;
    return *factory;
}
} // namespace LSD
