#pragma once

#include "gui/GUI/AbstractButton.h"

namespace GUI
{
// The push button: its textures and its text.
class Button : public AbstractButton
{
public:
    void Draw() override;
};

// A button drawn with its textures only, sized by its frame texture as a frame is; its text is kept
// but never drawn.
class ToolButton : public AbstractButton
{
public:
    void UpdateWidth() override { Frame::UpdateWidth(); }
    void UpdateHeight() override { Frame::UpdateHeight(); }
};

using ButtonFactory = XMLFactory<Button, AbstractButtonRegister>;
template <> ButtonFactory& ButtonFactory::Instance();
using ToolButtonFactory = XMLFactory<ToolButton, AbstractButtonRegister>;
template <> ToolButtonFactory& ToolButtonFactory::Instance();
} // namespace GUI
