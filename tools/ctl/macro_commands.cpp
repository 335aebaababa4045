// qxv9ctl commands on the stored macros: macros lists them with their event
// counts and play settings, macro show prints one macro's events as the
// macro page lists them.
#include "ctl.h"

#include "macros/macro_model.h"
#include "platform/text.h"
#include "store/settings_store.h"

namespace {

// kPlayMode1 and kPlayMode2 have fixed wording. Any other play type counts repeats, with the
// singular only at 1: play_times 1 gives "1 time" and 3 gives "3 times".
std::string PlayText(const MacroData& macro)
{
    switch (macro.play_type) {
    case kPlayMode1:
        return "while held";
    case kPlayMode2:
        return "until pressed again";
    default:
        return std::to_string(macro.play_times) + (macro.play_times == 1 ? " time" : " times");
    }
}

// Only kDelayFixed shows a number, for example delay_time 20 gives "20 ms". Every delay type other
// than none and fixed is shown as "measured".
std::string PauseModeText(const MacroData& macro)
{
    switch (macro.delay_type) {
    case kDelayNone:
        return "none";
    case kDelayFixed:
        return std::to_string(macro.delay_time) + " ms";
    default:
        return "measured";
    }
}

// `text` padded with spaces to `width` characters (not bytes: the arrows
// of the event texts take three).
std::string Padded(const std::string& text, size_t width)
{
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which gives the number of
    // characters. For example, "a→b" is 5 bytes but 3 characters, so a width of 24 adds 21 spaces.
    // Text already at or over the width gets no padding and is not cut.
    size_t chars = 0;
    for (const char c : text)
        chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return text + std::string(chars < width ? width - chars : 0, ' ');
}

}  // namespace

// Lists every macro in one table. All macros and all their event lists are read before anything is
// printed, so a read failure gives MacrosUnread (exit 1) and no partial table.
int RunMacros(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db", 0, "macros [--db FILE]", options))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile, StoreUse::Look))
        return kExitFailure;
    std::vector<MacroData> macros;
    std::vector<std::vector<MacroRecord>> records;
    bool read = store.ListMacros(macros) >= 0;
    for (const MacroData& macro : macros)
        read = store.ListMacroRecords(macro.macro_id, records.emplace_back()) >= 0 && read;
    if (!read)
        return MacrosUnread(context, store);
    // An empty database is not an error: it prints "no macros" and exits 0.
    if (macros.empty()) {
        std::fputs("no macros\n", context.out);
        return kExitOk;
    }
    std::fprintf(context.out, "%-5s %-7s %-20s %-10s %s\n", "ID", "EVENTS", "PLAY", "PAUSES", "NAME");
    for (size_t i = 0; i < macros.size(); ++i) {
        const MacroData& macro = macros[i];
        std::fprintf(context.out, "%-5d %-7zu %-20s %-10s %s\n", macro.macro_id, records[i].size(),
                     PlayText(macro).c_str(), PauseModeText(macro).c_str(), PrintableText(macro.name).c_str());
    }
    return kExitOk;
}

// Parses its own arguments rather than using TakeArguments, because the word "show" is rest[0] and
// the id is rest[1]. Anything other than exactly those two words gives the usage line and exit 2.
int RunMacro(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    const char* usage = "usage: qxv9ctl macro show ID [--db FILE]\n";
    if (!ParseOptions(context, arguments, "--db", options) || options.rest.size() != 2 || options.rest[0] != "show") {
        std::fputs(usage, context.err);
        return kExitUsage;
    }
    const std::string& id_text = options.rest[1];
    int macro_id = 0;
    if (!ParseMacroId(context, id_text, macro_id))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile, StoreUse::Look))
        return kExitFailure;
    MacroData macro;
    // A well-formed id with no stored macro exits 1, not 2, and points to the macros listing.
    if (!store.GetMacro(macro_id, macro)) {
        std::fprintf(context.err, "qxv9ctl: there is no macro %d (qxv9ctl macros lists them)\n", macro_id);
        return kExitFailure;
    }
    std::vector<MacroRecord> records;
    if (store.ListMacroRecords(macro_id, records) < 0)
        return MacrosUnread(context, store);
    std::fprintf(context.out, "macro %d \"%s\": %zu events, plays %s, recorded pauses %s\n", macro.macro_id,
                 PrintableText(macro.name).c_str(), records.size(), PlayText(macro).c_str(),
                 PauseModeText(macro).c_str());
    for (size_t i = 0; i < records.size(); ++i) {
        const MacroRecord& record = records[i];
        // Events are numbered from 1. Each description is padded to 24 characters, not bytes, so
        // the value column lines up even when descriptions hold multibyte arrows.
        std::fprintf(context.out, "%3zu  %s %s\n", i + 1, Padded(PrintableText(record.desc), 24).c_str(),
                     EventValueText(record.type, record.value).c_str());
    }
    return kExitOk;
}
