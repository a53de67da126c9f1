/*
 * Draws push buttons with their text after their textures, and gives the push-button and
 * tool-button factories one lazily built instance each.
 */
#include "gui/GUI/Button.h"

namespace GUI
{
void Button::Draw()
{
    AbstractButton::Draw();
    UpdateText();
    TextBlock.Draw(TextColor.Effective);
}

template <> ButtonFactory& ButtonFactory::Instance()
{
    static ButtonFactory* instance = new ButtonFactory(Vocabulary[kQPushButton]);
    return *instance;
}

template <> ToolButtonFactory& ToolButtonFactory::Instance()
{
    static ToolButtonFactory* instance = new ToolButtonFactory(Vocabulary[kQToolButton]);
    return *instance;
}
} // namespace GUI
