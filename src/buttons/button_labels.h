// The eight buttons as the keys page and qxv9ctl number and show them: which
// physical button each label stands for, the functions the page offers for
// it, and the text it shows for what the store holds.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "buttons/button_function.h"

class SettingsStore;

constexpr int kButtonLabels = 8;
// The left button's label: the one the lock keeps on its click.
constexpr int kLeftButtonLabel = 1;

// Label 1..8 -> key_code; 0 for any other label.
int KeyCodeOfLabel(int label);
// key_code -> label 1..8; 0 for key_code 9 and anything else.
int LabelOfKeyCode(int key_code);

// One entry of the function lists.
struct FunctionChoice {
    ButtonFunction function;
    int text_key;
};
// The entries of every function list, in list order.
std::span<const FunctionChoice> FunctionChoices();
// The list entry of a function; -1 when the lists have none.
int ChoiceOf(int macro_type);
// Stored at once when picked; the others ask for their value in a dialog
// (key, macro, multimedia, shortcut, emoji).
bool IsDirectChoice(ButtonFunction function);

// What one button shows.
struct ShownButton {
    int label = 0;
    int key_code = 0;
    // The callout's text and the list's shown title.
    std::string text;
    // The stored row's category, or the button's default function.
    int function = 0;
    // The list entry of that function; -1 when the list has none, and the
    // list then shows the text without a selected entry.
    int choice = -1;
    // A row of the store rather than the default.
    bool stored = false;
    KeyMacroData row;
};

// The text a stored assignment shows: a keyboard assignment's own text, an
// emoji's code after the category's name, otherwise the description's
// language text; never empty.
std::string ShownText(const KeyMacroData& row);
// The eight buttons of `profile` in label order.
std::vector<ShownButton> ShownButtons(SettingsStore& store, int profile);

// The left button's list is locked unless the profile's lock is 0; a profile
// whose settings cannot be read counts as locked.
bool IsLeftButtonLocked(SettingsStore& store, int profile);
