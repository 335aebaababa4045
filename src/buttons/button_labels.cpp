/*
 * Maps the keys page's eight labels to the mouse's button key codes and works out what each label
 * shows for a profile. ShownButtons first gives each label its key code's default function and
 * language text. It then overlays the store's base-layer rows on those defaults, and finally
 * resolves each label's list entry through ChoiceOf on kChoices. kChoices is the single list that
 * ChoiceOf, IsDirectChoice and FunctionChoices all read.
 */
#include "buttons/button_labels.h"

#include <array>

#include "buttons/emoji_table.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

namespace {

using F = ButtonFunction;

// Label N is the N-th entry.
constexpr std::array<int, kButtonLabels> kKeyCodes = {1, 2, 3, 4, 5, 7, 8, 6};

// The page's list; the emoji entry comes last so that every other entry keeps
// its place.
constexpr FunctionChoice kChoices[] = {
    {F::LeftClick, kTextLeftClick},
    {F::MiddleClick, kTextMiddleClick},
    {F::RightClick, kTextRightClick},
    {F::ForwardClick, kTextForwardClick},
    {F::BackwardClick, kTextBackwardClick},
    {F::ScrollUp, kTextScrollUp},
    {F::ScrollDown, kTextScrollDown},
    {F::DpiUp, kTextDpiUp},
    {F::DpiDown, kTextDpiDown},
    {F::DpiCycle, kTextDpiCycle},
    {F::DeviceControl1, kTextDeviceControl1},
    {F::DeviceControl2, kTextDeviceControl2},
    {F::DeviceControl3, kTextDeviceControl3},
    {F::KeyboardKey, kTextKeyboard},
    {F::MacroPlay, kTextMacro},
    {F::Disabled, kTextDisabled},
    {F::Multimedia, kTextMultimedia},
    {F::SystemShortcut, kTextSystemShortcut},
    {F::Emoji, kTextEmoji},
};

}  // namespace

// Label 6 gives key_code 7 and label 8 gives key_code 6; key_code 9 has no label.
int KeyCodeOfLabel(int label)
{
    return label >= 1 && label <= kButtonLabels ? kKeyCodes[static_cast<size_t>(label - 1)] : 0;
}

// Reverse scan through KeyCodeOfLabel: key_code 6 gives label 8, and key_code 9 gives 0.
int LabelOfKeyCode(int key_code)
{
    for (int label = 1; label <= kButtonLabels; ++label) {
        if (KeyCodeOfLabel(label) == key_code)
            return label;
    }
    return 0;
}

std::span<const FunctionChoice> FunctionChoices()
{
    return kChoices;
}

// The index in kChoices, which is also the list position: Emoji gives 18. LeftDoubleClick and the
// DeviceFunction categories give -1.
int ChoiceOf(int macro_type)
{
    for (size_t i = 0; i < std::size(kChoices); ++i) {
        if (static_cast<int>(kChoices[i].function) == macro_type)
            return static_cast<int>(i);
    }
    return -1;
}

// The dialog categories are excluded first. Of the rest, only those listed in kChoices count as
// direct, so DeviceFunction55 is not.
bool IsDirectChoice(ButtonFunction function)
{
    switch (function) {
    case F::KeyboardKey:
    case F::MacroPlay:
    case F::Multimedia:
    case F::SystemShortcut:
    case F::Emoji:
        return false;
    default:
        return ChoiceOf(static_cast<int>(function)) >= 0;
    }
}

// An empty EmojiCode falls through to DisplayText and its fixed emoji description.
std::string ShownText(const KeyMacroData& row)
{
    // Every emoji row has the same description; its code tells them apart.
    if (row.macro_type == static_cast<int>(F::Emoji) && !EmojiCode(row.macro_value).empty())
        return LanText(kTextEmoji) + " " + EmojiCode(row.macro_value);
    std::string text = DisplayText(row);
    if (!text.empty())
        return text;
    // A row the page has no words for still shows what it is.
    const std::string_view name = ButtonFunctionName(row.macro_type);
    // An unnamed type such as 99 shows "#99".
    return name.empty() ? "#" + std::to_string(row.macro_type) : std::string(name);
}

std::vector<ShownButton> ShownButtons(SettingsStore& store, int profile)
{
    std::vector<ShownButton> buttons;
    for (int label = 1; label <= kButtonLabels; ++label) {
        ShownButton button;
        button.label = label;
        button.key_code = KeyCodeOfLabel(label);
        button.function = static_cast<int>(DefaultFunction(button.key_code));
        // With value 1, DescKey returns the category's own key, because the value counts only for
        // Multimedia and SystemShortcut. Unlike a stored row, the text is looked up directly here
        // rather than parsed from a description.
        button.text = LanText(DescKey(button.function, 1));
        buttons.push_back(std::move(button));
    }
    std::vector<KeyMacroData> rows;
    store.ListKeyAssignments(profile, rows);
    for (const KeyMacroData& row : rows) {
        const int label = LabelOfKeyCode(row.key_code);
        // Only base-layer rows that have a label are shown, so key_code 9 rows are skipped. A
        // later row for the same label overwrites an earlier one.
        if (row.fn_layer != 0 || label == 0)
            continue;
        ShownButton& button = buttons[static_cast<size_t>(label - 1)];
        button.function = row.macro_type;
        button.text = ShownText(row);
        button.stored = true;
        button.row = row;
    }
    // Done after the overlay, so the choice follows the stored function rather than the default.
    for (ShownButton& button : buttons)
        button.choice = ChoiceOf(button.function);
    return buttons;
}

bool IsLeftButtonLocked(SettingsStore& store, int profile)
{
    // A failed read makes the function return true (locked) without reading values.
    ConfigValues values;
    return !store.ReadConfig(profile, values) || values.leftbtn_lock != 0;
}
