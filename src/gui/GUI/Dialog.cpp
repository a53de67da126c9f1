/*
 * Builds a dialog's fixed structure. A background frame is a free child of the root container. The
 * root container's vertical box holds the content container, which has its own frame and a
 * vertical layout inset by that frame's nine-patch corner. Loading a ".ui" widget goes through a
 * document parsed by the window handler. Closing pops the dialog stack only when this dialog is on
 * top.
 */
#include "gui/GUI/Dialog.h"

#include "gui/GUI/DialogStack.h"
#include "gui/GUI/Frame.h"
#include "gui/GUI/LayoutBox.h"
#include "gui/GUI/ParsedXML.h"
#include "gui/GUI/Texture.h"
#include "gui/GUI/TextureProperties.h"
#include "gui/GUI/WindowHandler.h"

#include <algorithm>

namespace GUI
{
namespace
{
// The smaller corner of the frame's nine-patch, 0 without one.
int32_t CornerMargin(const Frame* frame)
{
    // A missing frame, texture or properties gives 0. Blocks of 8 by 12 give a margin of 8.
    const TextureProperties* properties = frame && frame->Texture ? frame->Texture->Properties : nullptr;
    return properties ? static_cast<int32_t>(std::min(properties->GetBlockWidth(), properties->GetBlockHeight())) : 0;
}
} // namespace

Dialog::Dialog()
{
    Background = new Frame;
    Container.AddChild(static_cast<unsigned>(Container.Children.size()), Background);
    auto* box = new LayoutVBox;
    box->HorizontalStretch = 0;
    box->VerticalStretch = 0;
    Container.InstallLayout(box);
    Content = new GUI::Container;
    box->AppendWidget(Content);
    auto* contentFrame = new Frame;
    Content->AddChild(static_cast<unsigned>(Content->Children.size()), contentFrame);
    EnsureContentLayout();
    // The margin is set only after EnsureContentLayout, which makes the layout it is set on.
    Content->Layout->Margin = CornerMargin(contentFrame);
    Content->Layout->HorizontalStretch = 1;
}

Dialog::~Dialog()
{
    // Only the pointers are cleared; this destructor deletes neither widget.
    Background = nullptr;
    Content = nullptr;
}

void Dialog::EnsureContentLayout()
{
    if (!Content->Layout)
        Content->InstallLayout(new LayoutVBox);
}

void Dialog::LoadWidgetFromFile(const std::string& name, const std::string& file)
{
    WindowHandler* handler = WindowHandler::InstancePointer();
    if (ParsedXML* document = handler ? handler->ParseUiFile(file) : nullptr)
        document->LoadIntoDialog(*this, name);
}

void Dialog::Close()
{
    WindowHandler* handler = WindowHandler::InstancePointer();
    if (handler && handler->Dialogs && handler->Dialogs->Top() == this)
        handler->Dialogs->Pop();
}
} // namespace GUI
