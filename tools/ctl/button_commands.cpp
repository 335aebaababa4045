// qxv9ctl commands on the button assignments: buttons lists the eight buttons
// as the keys page shows them, assign stores one function the page could
// give (qxv9ctl apply sends it).
#include "ctl.h"

#include "buttons/button_labels.h"
#include "buttons/emoji_table.h"
#include "buttons/key_codes.h"
#include "platform/text.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/user_settings.h"

#include <algorithm>
#include <optional>

namespace {

using F = ButtonFunction;

// The functions that take no value, by their command-line names.
struct Named {
    // Command-line word for the function; ParseFunction matches it ignoring ASCII case, and
    // TokenOf prints it as written here.
    const char* name;
    F function;
};
// Fourteen functions that need no value. ParseFunction accepts each name only as the whole
// assignment. TokenOf maps a stored function back to its name. AssignFunctionsHelp prints them
// seven to a line, so they fill two lines.
constexpr Named kSimple[] = {
    {"left-click", F::LeftClick},   {"middle-click", F::MiddleClick}, {"right-click", F::RightClick},
    {"forward", F::ForwardClick},   {"back", F::BackwardClick},       {"scroll-up", F::ScrollUp},
    {"scroll-down", F::ScrollDown}, {"dpi-up", F::DpiUp},             {"dpi-down", F::DpiDown},
    {"dpi-cycle", F::DpiCycle},     {"device-1", F::DeviceControl1},  {"device-2", F::DeviceControl2},
    {"device-3", F::DeviceControl3}, {"disabled", F::Disabled},
};

// The values the assignment dialog offers, by their command-line names.
struct NamedValue {
    // Name matched ignoring ASCII case; also the word TokenOf prints back.
    const char* name;
    // Stored as the row's macro_value.
    int value;
};
// Only these values get a name back from TokenOf. Any other stored value is listed as "-".
constexpr NamedValue kMultimedia[] = {
    {"play-pause", 2}, {"stop", 3}, {"previous", 4}, {"next", 5}, {"volume-up", 6}, {"volume-down", 7}, {"mute", 8},
};
// Value 8 has no name here, so a stored shortcut 8 is listed as "-" and cannot be assigned from
// the command line.
constexpr NamedValue kShortcuts[] = {
    {"brightness-up", 1}, {"brightness-down", 2}, {"calculator", 3}, {"file-manager", 4},
    {"show-desktop", 5},  {"browser", 6},         {"email", 7},      {"switch-window", 9},
    {"screenshot", 10},   {"copy", 11},           {"paste", 12},     {"cut", 13},
};

// The modifiers in the order a key is written: ctrl+shift+alt+win+KEY.
struct ModifierName {
    const char* name;
    int bit;
};
// TokenOf writes modifiers in this array's order, whatever order they were typed in. For example,
// "shift+ctrl+c" is listed back as "ctrl+shift+c".
constexpr ModifierName kModifierNames[] = {{"ctrl", kModCtrl}, {"shift", kModShift}, {"alt", kModAlt}, {"win", kModWin}};

// Joins words[from..] with single spaces, so a key name the shell split comes back whole. For
// example, {"key","page","up"} with from 1 gives "page up". If from is at or past the end, the
// result is empty.
std::string Join(const std::vector<std::string>& words, size_t from)
{
    std::string text;
    for (size_t i = from; i < words.size(); ++i)
        text += (i > from ? " " : "") + words[i];
    return text;
}

// Folds only A..Z. Bytes above 127 pass through unchanged, so UTF-8 text is not damaged.
std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return lower;
}

// First entry whose name matches ignoring ASCII case; nullopt when none does.
std::optional<int> ValueNamed(std::span<const NamedValue> table, std::string_view name)
{
    for (const NamedValue& entry : table) {
        if (EqualsIgnoreAsciiCase(entry.name, name))
            return entry.value;
    }
    return std::nullopt;
}

// Reverse lookup by value: first match, nullptr when the value has no name.
const char* NameOfValue(std::span<const NamedValue> table, int value)
{
    for (const NamedValue& entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    return nullptr;
}

// Returns 0 for anything that is not a modifier name. ParseKeys relies on every modifier bit being
// nonzero, so 0 can mean "not a modifier".
int ModifierNamed(std::string_view name)
{
    for (const ModifierName& m : kModifierNames) {
        if (EqualsIgnoreAsciiCase(m.name, name))
            return m.bit;
    }
    return 0;
}

// "ctrl+shift+c", "alt+page up", "ctrl+num +", "win": modifier bits and a
// key usage (0 for modifiers alone). False for an unknown key or nothing.
bool ParseKeys(std::string_view text, int& bits, int& usage)
{
    // Both outputs are reset first, so a failed parse leaves no partial bits from a caller's
    // earlier value.
    bits = 0;
    usage = 0;
    std::string_view rest = TrimBlanks(text);
    // Peels "modifier+" prefixes one at a time. For "ctrl+num +", "ctrl" is taken and rest becomes
    // "num +". The next '+' follows "num", which is no modifier, so peeling stops and "num +" is
    // looked up as a key.
    for (;;) {
        const size_t plus = rest.find('+');
        // A '+' at position 0 means the key itself is "+". For example, "ctrl++" leaves rest "+".
        if (plus == std::string_view::npos || plus == 0)
            break;
        const int bit = ModifierNamed(TrimBlanks(rest.substr(0, plus)));
        if (bit == 0)
            break;
        bits |= bit;
        rest = TrimBlanks(rest.substr(plus + 1));
    }
    // A final modifier word means modifiers alone: "win" gives the win bit with usage 0.
    if (const int bit = ModifierNamed(rest)) {
        bits |= bit;
        return true;
    }
    // Linear search over usages 1..255 for the first one whose name matches ignoring ASCII case.
    // An empty rest, as in "ctrl+", skips the search and fails.
    for (int candidate = 1; candidate <= 0xFF && !rest.empty(); ++candidate) {
        const std::string name = UsageName(candidate);
        // The modifier keys are the modifier names; Windows alone is a key.
        if (!name.empty() && EqualsIgnoreAsciiCase(name, rest)) {
            usage = candidate;
            return true;
        }
    }
    return false;
}

// The command-line words that make `row` again; "-" for one the page cannot make.
std::string TokenOf(const KeyMacroData& row, SettingsStore& store)
{
    // macro_type holds the ButtonFunction as an int; it is read back as the enum here.
    const F function = static_cast<F>(row.macro_type);
    // Functions without a value are named by their word alone.
    for (const Named& simple : kSimple) {
        if (simple.function == function)
            return simple.name;
    }
    switch (function) {
    case F::KeyboardKey: {
        std::string text;
        for (const ModifierName& m : kModifierNames) {
            if (row.macro_value2 & m.bit)
                text += (text.empty() ? "" : "+") + std::string(m.name);
        }
        // With no key usage, only the modifiers are written. For example, macro_value2 with just
        // the win bit gives "key win".
        if (row.macro_value != 0) {
            const std::string name = UsageName(row.macro_value);
            // A usage with no name could not be typed back into assign.
            if (name.empty())
                return "-";
            text += (text.empty() ? "" : "+") + Lower(name);
        }
        return "key " + text;
    }
    case F::MacroPlay: {
        MacroData macro;
        // The macro is looked up by id. A macro that is no longer stored shows as "-". The name is
        // quoted so that names with spaces read as one argument.
        return store.GetMacro(row.macro_value, macro) ? "macro \"" + macro.name + "\"" : "-";
    }
    case F::Multimedia:
        if (const char* name = NameOfValue(kMultimedia, row.macro_value))
            return std::string("multimedia ") + name;
        return "-";
    case F::SystemShortcut:
        if (const char* name = NameOfValue(kShortcuts, row.macro_value))
            return std::string("shortcut ") + name;
        return "-";
    case F::Emoji:
        // An index counts as valid only when EmojiCode has a code for it; the same test
        // ParseFunction uses.
        return EmojiCode(row.macro_value).empty() ? "-" : "emoji " + std::to_string(row.macro_value);
    default:
        return "-";
    }
}

// The label 1..8 of an argument; 0 when it is not one.
int LabelArgument(const std::string& text)
{
    // Only a single digit is accepted, so "01" and "10" are refused before parsing. Then "0" and
    // "9" are refused by the range check against kButtonLabels.
    if (text.empty() || text.size() > 1 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int label = ParseDecimal(text);
    return label >= 1 && label <= kButtonLabels ? label : 0;
}

// The assignment `words` (after the button) name, for `profile`. False with
// a message for anything the keys page could not give.
bool ParseFunction(CtlContext& context, SettingsStore& store, const std::vector<std::string>& words,
                   KeyMacroData& data, std::string& name)
{
    // words is never empty here: RunAssign passes everything after the button, and it has checked
    // there are at least two words in all.
    const std::string& kind = words[0];
    const std::string value = Join(words, 1);
    // Prints the reason on the error stream and returns false, so each failure reads as one
    // return.
    auto refuse = [&](const std::string& why) {
        std::fprintf(context.err, "qxv9ctl: %s\n", why.c_str());
        return false;
    };
    // A simple name followed by more words does not match here. It falls through to the general
    // refusal at the end.
    for (const Named& simple : kSimple) {
        if (EqualsIgnoreAsciiCase(kind, simple.name) && words.size() == 1) {
            data.macro_type = static_cast<int>(simple.function);
            // The value is set to 1, not 0. IsStored treats a zero macro_value and macro_value2 as
            // the default, which expects no row at all.
            data.macro_value = 1;
            return true;
        }
    }
    // "default" sets no function fields. Whether IsStored then expects the row gone depends only
    // on the values data already holds.
    if (EqualsIgnoreAsciiCase(kind, "default") && words.size() == 1)
        return true;
    // Every remaining kind needs a value after it.
    if (words.size() < 2)
        return refuse("'" + kind + "' is no function; qxv9ctl --help lists them");
    if (EqualsIgnoreAsciiCase(kind, "key")) {
        int usage = 0;
        // The modifier bits go straight into macro_value2, where TokenOf reads them back.
        if (!ParseKeys(value, data.macro_value2, usage))
            return refuse("no key is named '" + value + "'");
        data.macro_type = static_cast<int>(F::KeyboardKey);
        data.macro_value = usage;
        name = UsageName(usage);
        return true;
    }
    if (EqualsIgnoreAsciiCase(kind, "macro")) {
        std::vector<MacroData> macros;
        // A negative count means the macro list could not be read. This is reported apart from "no
        // such macro".
        if (store.ListMacros(macros) < 0)
            return refuse("the macros could not be read from " + store.DatabasePath().string());
        // Exact, case-sensitive name match. If two macros share a name, the first one listed wins.
        const auto it = std::find_if(macros.begin(), macros.end(), [&](const MacroData& m) { return m.name == value; });
        if (it == macros.end())
            return refuse("there is no macro named '" + value + "'");
        data.macro_type = static_cast<int>(F::MacroPlay);
        data.macro_value = it->macro_id;
        name = it->name;
        return true;
    }
    if (EqualsIgnoreAsciiCase(kind, "multimedia") || EqualsIgnoreAsciiCase(kind, "shortcut")) {
        const bool media = EqualsIgnoreAsciiCase(kind, "multimedia");
        // The explicit span gives both branches of the conditional one type. The two arrays have
        // different sizes, so their own types differ.
        const auto found = ValueNamed(media ? std::span<const NamedValue>(kMultimedia) : kShortcuts, value);
        if (!found)
            return refuse("no " + Lower(kind) + " function is named '" + value + "'");
        data.macro_type = static_cast<int>(media ? F::Multimedia : F::SystemShortcut);
        data.macro_value = *found;
        return true;
    }
    // Emoji takes exactly one word. "emoji 1 2" falls through to the final refusal.
    if (EqualsIgnoreAsciiCase(kind, "emoji") && words.size() == 2) {
        // Only up to three plain digits are parsed. Anything else becomes 0, which is refused when
        // EmojiCode has no code for it.
        const int index = value.find_first_not_of("0123456789") == std::string::npos && value.size() <= 3
                              ? ParseDecimal(value)
                              : 0;
        if (EmojiCode(index).empty())
            return refuse("emoji takes 1.." + std::to_string(kEmojiCount));
        data.macro_type = static_cast<int>(F::Emoji);
        data.macro_value = index;
        return true;
    }
    return refuse("'" + Join(words, 0) + "' is no function; qxv9ctl --help lists them");
}

// Stored as asked: the row there and equal, or no row for the default.
bool IsStored(SettingsStore& store, const KeyMacroData& data)
{
    // The save result is not trusted; success is judged by reading the row back.
    KeyMacroData stored;
    const bool has_row = store.GetKeyAssignment(data.profile, data.key_code, stored);
    // Zero value and zero modifiers mean the default, which is stored as no row.
    if (data.macro_value == 0 && data.macro_value2 == 0)
        return !has_row;
    return has_row && stored.macro_type == data.macro_type && stored.macro_value == data.macro_value
           && stored.macro_value2 == data.macro_value2;
}

// The texts follow the user's language, as the window's do.
void UseInterfaceLanguage()
{
    // 0 means no user language was found; 1033 is used then.
    const int language = UserInterfaceLanguage();
    SetCurrentLanguage(language ? language : 1033);
}

}  // namespace

// Printed by RunAssign after its usage line, on a usage error.
std::string AssignFunctionsHelp()
{
    // Seven names a line.
    std::string simple;
    // A new line starts at every seventh name, indented two spaces. The 14 entries fill two lines,
    // and " default" is appended after the last.
    for (size_t i = 0; i < std::size(kSimple); ++i)
        simple += std::string(i == 0 ? "" : i % 7 == 0 ? "\n  " : " ") + kSimple[i].name;
    // A line of names, wrapped under its first name.
    auto names = [](const std::string& head, std::span<const NamedValue> table) {
        std::string text = "  " + head + " ";
        const std::string indent(text.size(), ' ');
        size_t line_start = 0;
        for (size_t i = 0; i < table.size(); ++i) {
            const std::string name = std::string(i ? "|" : "") + table[i].name;
            if (text.size() - line_start + name.size() > 78) {
                line_start = text.size() + 1;
                text += "\n" + indent;
            }
            text += name;
        }
        return text + "\n";
    };
    return "\nfunctions of assign (BUTTON 1..8, numbered as on the keys page):\n"
           "  " + simple + " default\n"
           "  key [ctrl+][shift+][alt+][win+]KEY   KEY as the keys page names it: a, f5, enter,\n"
           "                                       page up, num 1, windows; or modifiers alone\n"
           "  macro NAME                           a macro of the database\n"
           + names("multimedia", kMultimedia) + names("shortcut", kShortcuts) +
           "  emoji N                              N 1.." + std::to_string(kEmojiCount) +
           ": the mouse has the program type that emoji\n"
           "button 1 stays as it is while its profile's leftbtn_lock is 1 (qxv9ctl set leftbtn_lock 0).\n";
}

// Takes no positional words. StoreUse::Look opens the database without creating or changing it.
int RunButtons(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db --profile", 0, "buttons [--profile N] [--db FILE]", options))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile, StoreUse::Look))
        return kExitFailure;
    UseInterfaceLanguage();
    // The header marks the store's active profile and a locked button 1.
    std::fprintf(context.out, "profile %d%s%s\n", profile, profile == store.GetActiveProfile() ? " (current)" : "",
                 IsLeftButtonLocked(store, profile) ? "; button 1 is locked" : "");
    // A button with no stored row takes its function from ShownButtons, so TokenOf can still name
    // it.
    for (const ShownButton& button : ShownButtons(store, profile)) {
        KeyMacroData row = button.row;
        if (!button.stored)
            row.macro_type = button.function;
        std::string token = TokenOf(row, store);
        // A default with a known function shows both. When button.choice is negative, only
        // "(default)" is printed.
        if (!button.stored)
            token = button.choice >= 0 ? token + " (default)" : "(default)";
        // Tokens can hold macro names from the database, so both columns go through PrintableText
        // before reaching the terminal.
        std::fprintf(context.out, "  %d  %-28s %s\n", button.label, PrintableText(token).c_str(),
                     PrintableText(button.text).c_str());
    }
    return kExitOk;
}

// Expects rest[0] as the button and rest[1..] as the function words.
int RunAssign(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    // Fewer than two words prints the usage and the whole function list.
    if (!ParseOptions(context, arguments, "--db --profile", options) || options.rest.size() < 2) {
        std::fputs("usage: qxv9ctl assign BUTTON FUNCTION [--profile N] [--db FILE]\n", context.err);
        std::fputs(AssignFunctionsHelp().c_str(), context.err);
        return kExitUsage;
    }
    // The button is checked before the store is opened, so a bad label never touches the database.
    const int label = LabelArgument(options.rest[0]);
    if (label == 0) {
        std::fprintf(context.err, "qxv9ctl: BUTTON is 1..%d, not '%s'\n", kButtonLabels, options.rest[0].c_str());
        return kExitUsage;
    }
    SettingsStore store;
    int profile = 0;
    // Opened with the default StoreUse::Change, which does not create a missing database.
    if (!OpenStore(context, options, store, profile))
        return kExitFailure;
    // While the lock is set, button 1 is refused rather than saved.
    if (label == 1 && IsLeftButtonLocked(store, profile)) {
        std::fprintf(context.err,
                     "qxv9ctl: button 1 (the left button) is locked in profile %d; "
                     "qxv9ctl set leftbtn_lock 0 unlocks it\n",
                     profile);
        return kExitUsage;
    }
    // The language is set before ParseFunction and DescribeAssignment produce the texts that are
    // stored and shown.
    UseInterfaceLanguage();
    KeyMacroData data;
    data.profile = profile;
    // Labels are turned into the stored key code; the database keeps key codes, not labels.
    data.key_code = KeyCodeOfLabel(label);
    std::string name;
    if (!ParseFunction(context, store, std::vector<std::string>(options.rest.begin() + 1, options.rest.end()), data,
                       name))
        return kExitUsage;
    data.macro_desc = DescribeAssignment(data, name);
    // The return value is discarded on purpose; IsStored below is the check.
    static_cast<void>(store.SaveKeyAssignment(data));
    if (!IsStored(store, data)) {
        std::fputs("qxv9ctl: the database did not take the assignment\n", context.err);
        return kExitFailure;
    }
    // label is 1..kButtonLabels, so label - 1 indexes the shown buttons in label order.
    const std::string shown = ShownButtons(store, profile)[static_cast<size_t>(label - 1)].text;
    std::fprintf(context.out, "profile %d: button %d = %s (stored; qxv9ctl apply sends it to the mouse)\n", profile,
                 label, shown.c_str());
    return kExitOk;
}
