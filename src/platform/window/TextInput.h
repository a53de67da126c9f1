#pragma once

#include "platform/window/Window.h"

// SDL's text input: printable characters (and an input method's composed text) arrive as WM_CHAR
// only while it runs. It is off outside text editing, so that game keys never feed an input method.
namespace Win
{
void StartTextInput();
void StopTextInput();
bool IsTextInputActive();
// Where the text being typed is, in the client coordinates of the focused window: an input method
// shows its candidates beside it.
void SetTextInputRect(const Rect& client);
} // namespace Win
