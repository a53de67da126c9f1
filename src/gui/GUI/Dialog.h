#pragma once

#include "gui/GUI/Root.h"

namespace GUI
{
class Frame;

// The root menus, the loading screen and scripted dialogs are made of: a background
// frame outside any layout, and a content container held by the root container's
// vertical box, which a ".ui" document's widget replaces. Shown by pushing it on
// the window handler's dialog stack.
class Dialog : public Root
{
public:
    Dialog();
    ~Dialog() override;

    // Called once loading changed the content.
    virtual void OnContentLoaded() {}

    // The named widget of the ".ui" file becomes the content; nothing changes when
    // the file cannot be read.
    void LoadWidgetFromFile(const std::string& name, const std::string& file);
    // Pops the dialog when it is the top of the dialog stack.
    void Close();
    // The content container has a vertical box, made when it has no layout.
    void EnsureContentLayout();

    GUI::Frame* Background = nullptr;
    GUI::Container* Content = nullptr;
};
} // namespace GUI
