#pragma once

#include "display/Texture.h"
#include "gui/GUI/Container.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WindowHandler.h"
#include "gui/UiText.h"
#include "gui/textures/FontTableSupport.h"
#include "gui/textures/GuiTextureFixture.h"
#include "platform/lua/LuaObject.h"
#include "platform/lua/LuaState.h"
#include "support/LuaStateFixture.h"

#include <string>

namespace ZephTest
{
// Widgets over the window handler and a Lua state, their tree under `root`, deleted before the state.
class GuiWidgetTest : public GuiTextureTest
{
protected:
    void SetUp() override
    {
        GuiTextureTest::SetUp();
        handler = &GUI::WindowHandler::Instance();
        handler->Viewport = GUI::Rect{0, 0, 640, 480};
        handler->ClipRect = GUI::Rect{};
        lua = LuaPlus::LuaState::Create();
        root = new GUI::Container;
    }

    void TearDown() override
    {
        delete root;
        LuaPlus::LuaState::Destroy(lua);
        handler->Viewport = handler->ClipRect = GUI::Rect{};
        GUI::WindowHandler::Release();
        GuiTextureTest::TearDown();
    }

    template <class W> W* Add(W* widget, GUI::Rect rect = {})
    {
        widget->Rect = rect;
        root->AddChild(unsigned(root->Children.size()), widget);
        return widget;
    }

    // The widget of that name from a ".ui" text, made through the window handler's factories.
    GUI::Widget* Create(const std::string& ui, const std::string& name)
    {
        document = ParseUi(ui);
        return document ? document->CreateWidget(nullptr, name) : nullptr;
    }

    std::string Run(const std::string& code) { return RunLua(lua, code); }

    void Publish(GUI::Widget* widget, const std::string& name)
    {
        lua->GetGlobals().SetObject(name.c_str(), GUI::Widget::NewLuaObject(widget, lua));
    }

    // A texture over a region of a display image of a power-of-two size.
    static GUI::Texture* MakeTexture(const std::string& type, int width, int height, uint32_t imageSize = 64)
    {
        DPY::AbstractTexture* image = MakeBlankImage(imageSize, imageSize);
        GUI::FileTextureProperties* properties = GUI::CreateTextureProperties(type);
        properties->Name = type;
        properties->SetRect(0, 0, width, height, 0);
        properties->ReadXML(nullptr);
        auto* texture = new GUI::Texture;
        texture->Properties = properties;
        texture->SetTexture(image);
        return texture;
    }

    GUI::WindowHandler* handler = nullptr;
    LuaPlus::LuaState* lua = nullptr;
    GUI::Container* root = nullptr;
    GUI::ParsedXML* document = nullptr;
};
} // namespace ZephTest
