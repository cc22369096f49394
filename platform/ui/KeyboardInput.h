#pragma once

#include <string_view>

#include "platform/input/KeyCode.h"

namespace host {

class World;

/// The player's keyboard, as a script or a window delivers it.

/// The key goes down in the coming frame: for the input layer's key queries and as the GUI's
/// key event, which types `character` into a focused GUI text field (0 types nothing). The
/// editing keys (Backspace, Delete, Left, Right, Home, End) edit the open on-screen keyboard or
/// the active input field instead, when one of them has the typing.
void keyDown(World& world, KeyCode key, char32_t character);
/// The character a key types on its own: a letter, a digit or a space; 0 for the others.
char32_t characterOf(KeyCode key);
/// Gives the text to what has the typing: the open on-screen keyboard, else the input field or
/// GUI text field that took the typing last. False when nothing takes it.
bool typeText(World& world, std::string_view utf8);

}  // namespace host
