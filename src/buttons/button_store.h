// Button assignments between the settings store and the mouse's button table:
// the nine codes of a profile to write, and a code read back into the store.
#pragma once

#include <array>

#include "buttons/button_function.h"

class SettingsStore;

// The codes of positions 0..8 for `profile`: a button's stored assignment, or
// its default code when it has none.
std::array<FunctionCode, kButtonPositions> EncodeProfileButtons(SettingsStore& store, int profile);

// Stores what the code read from `position` stands for, replacing the button's
// row; a code that decodes to nothing leaves the row as it was (false).
bool StoreDecodedButton(SettingsStore& store, int profile, int position, const FunctionCode& code);
