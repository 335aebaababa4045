// qxv9ctl commands on profile and macro files: export-profile,
// import-profile, export-macro and import-macro, through the same code as
// the window. Exit 0 done, 1 a file that cannot be read or written (or a
// database that does not take it), 2 a file that is not a valid one.
#include "ctl.h"

#include "platform/text.h"
#include "store/settings_store.h"
#include "files/file_exchange.h"

namespace {

// Turns a FileOutcome into an exit code and, on failure, one line on context.err. Done gives 0 and
// prints nothing. Unreadable and WriteFailed give 1 and name the file. NotValid and BadContent
// give 2, and `kind` goes into their wording. The callers print their own success line only when
// this returns kExitOk.
int Finish(CtlContext& context, const FileOutcome& outcome, const char* kind)
{
    // Both may quote the file's own text.
    const std::string where_text = PrintableText(outcome.where);
    // Both strings are locals that live for the whole function, so the c_str pointers taken below
    // stay valid in every fprintf of the switch.
    const std::string why_text = PrintableText(outcome.why);
    const char* where = where_text.c_str();
    const char* why = why_text.c_str();
    switch (outcome.status) {
    case FileStatus::Done:
        return kExitOk;
    case FileStatus::Unreadable:
        std::fprintf(context.err, "qxv9ctl: cannot read %s: %s\n", where, why);
        return kExitFailure;
    case FileStatus::WriteFailed:
        std::fprintf(context.err, "qxv9ctl: cannot write %s: %s\n", where, why);
        return kExitFailure;
    // NotValid reports only the reason. BadContent also prints `where`, the spot inside the file
    // that was refused.
    case FileStatus::NotValid:
        std::fprintf(context.err, "qxv9ctl: not a valid %s file: %s; nothing was changed\n", kind, why);
        return kExitUsage;
    case FileStatus::BadContent:
        std::fprintf(context.err, "qxv9ctl: not a valid %s file: %s: %s; nothing was changed\n", kind, where, why);
        return kExitUsage;
    // These three cases have no message of their own. They leave the switch and share the generic
    // line below.
    case FileStatus::MacrosFull:
    case FileStatus::NoSuchMacro:
    case FileStatus::StoreFailed:
        break;
    }
    // Reached only by the cases that break out of the switch. Only the reason is printed here, and
    // the exit is 1, not 2, because the file itself was acceptable.
    std::fprintf(context.err, "qxv9ctl: %s; nothing was changed\n", why);
    return kExitFailure;
}

}  // namespace

// Takes exactly one positional FILE; only --db and --profile are accepted. The profile comes from
// --profile, or else from the database's current one, as OpenStore picks it.
int RunExportProfile(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db --profile", 1, "export-profile FILE [--profile N] [--db FILE]",
                       options))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    // StoreUse::Look opens the database look-only, and OpenStore refuses a database file that does
    // not exist, so exporting never creates one.
    if (!OpenStore(context, options, store, profile, StoreUse::Look))
        return kExitFailure;
    const std::string& file = options.rest[0];
    // The success line goes to context.out, and only after Finish has reported nothing wrong.
    const int code = Finish(context, ExportProfileFile(store, profile, file), "profile");
    if (code == kExitOk)
        std::fprintf(context.out, "profile %d written to %s\n", profile, file.c_str());
    return code;
}

// Same argument shape as export-profile. The store is opened with the default use instead of
// StoreUse::Look because the import writes into the database.
int RunImportProfile(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db --profile", 1, "import-profile FILE [--profile N] [--db FILE]",
                       options))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile))
        return kExitFailure;
    const std::string& file = options.rest[0];
    const int code = Finish(context, ImportProfileFile(store, profile, file), "profile");
    // The import changes only the database. The message points to apply because the mouse is not
    // contacted here.
    if (code == kExitOk)
        std::fprintf(context.out, "profile %d taken from %s (stored; qxv9ctl apply sends it to the mouse)\n",
                     profile, file.c_str());
    return code;
}

// Takes two positionals, ID then FILE. The id is checked before the database is opened, so an id
// like "0" or "x" exits 2 without touching any file.
int RunExportMacro(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db", 2, "export-macro ID FILE [--db FILE]", options))
        return kExitUsage;
    const std::string& id_text = options.rest[0];
    const std::string& file = options.rest[1];
    int macro_id = 0;
    // ParseMacroId prints its own message. It accepts 1 to 9 ASCII digits whose value is at least
    // 1.
    if (!ParseMacroId(context, id_text, macro_id))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile, StoreUse::Look))
        return kExitFailure;
    const int code = Finish(context, ExportMacroFile(store, macro_id, file), "macro");
    if (code == kExitOk)
        std::fprintf(context.out, "macro %d written to %s\n", macro_id, file.c_str());
    return code;
}

// ImportMacroFile reports the id it gave the new macro through `macro_id`. That id is used only
// for the success line.
int RunImportMacro(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db", 1, "import-macro FILE [--db FILE]", options))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile))
        return kExitFailure;
    const std::string& file = options.rest[0];
    int macro_id = 0;
    const int code = Finish(context, ImportMacroFile(store, file, macro_id), "macro");
    if (code == kExitOk) {
        MacroData macro;
        // The macro is read back only to show its name. A failure is ignored, and the line then
        // shows whatever name a default-constructed MacroData holds.
        static_cast<void>(store.GetMacro(macro_id, macro));
        std::fprintf(context.out, "macro %d \"%s\" taken from %s\n", macro_id, PrintableText(macro.name).c_str(),
                     PrintableText(file).c_str());
    }
    return code;
}
