/*
 * Runs the export and import actions. A file dialog starts in the folder remembered for that kind
 * of file, the exchange function reads or writes the file, and a message box reports any failure
 * or where an export went. Tell turns a failed outcome into a message, and Remember stores a
 * file's folder only when the action worked. Export adds the saved-to message after both.
 * Cancelled dialogs return false or 0 with no message.
 */
#include "pages/file_actions.h"

#include "pages/message_box.h"
#include "platform/user_folders.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "text/user_settings.h"
#include "ui/file_dialogs.h"
#include "files/file_exchange.h"

#include <string_view>

namespace fs = std::filesystem;

namespace {

std::string WithDetail(int text, const std::string& detail)
{
    std::string message = LanText(text);
    // Only the first %s is replaced; a text without one is shown as it stands.
    if (const size_t at = message.find("%s"); at != std::string::npos)
        message.replace(at, 2, detail);
    return message;
}

std::string Message(const FileOutcome& outcome, FileKind kind, const fs::path& file)
{
    switch (outcome.status) {
    case FileStatus::Unreadable:
        return WithDetail(kTextFileUnreadable, file.string());
    case FileStatus::NotValid:
        return WithDetail(kind == FileKind::Profile ? kTextNotAProfileFile : kTextNotAMacroFile, file.string());
    case FileStatus::BadContent:
        // Bad content names the place given in the outcome rather than the file.
        return WithDetail(kTextFileBadValue, outcome.where);
    case FileStatus::MacrosFull:
        return LanText(kTextMacroLimit);
    case FileStatus::NoSuchMacro:
        return LanText(kTextMacroGone);
    case FileStatus::StoreFailed:
        return LanText(kTextFileNotStored);
    case FileStatus::WriteFailed:
        return WithDetail(kTextFileNotWritten, file.string());
    case FileStatus::Done:
        break;
    }
    // Done gives an empty text.
    return {};
}

// True when it worked; otherwise says why over the owner.
bool Tell(const FileActionContext& context, const FileOutcome& outcome, FileKind kind, int title,
          const fs::path& file)
{
    if (outcome.Ok())
        return true;
    // The title is a language text key, looked up here like the message.
    ORMUI::ShowMessageBox(Message(outcome, kind, file), context.owner, LanText(title), ORMUI::kMessageBoxOk);
    return false;
}

// The folder the dialogs of `kind` start in: where the last file of that kind
// was, else the Documents folder.
fs::path StartFolder(FileKind kind)
{
    fs::path folder = ReadFileFolder(kind);
    // The export actions join this folder with a proposed name, and the imports pass it as it is.
    return folder.empty() ? DocumentsFolder() : folder;
}

// A file the user took or wrote: its folder is where the next dialog starts.
bool Remember(FileKind kind, const fs::path& file, bool done)
{
    if (done)
        WriteFileFolder(kind, file.parent_path());
    return done;
}

// Some desktops' dialogs hand back a name as typed; the import dialog lists
// only *.xml, so an export without an extension could not be found again.
fs::path WithXmlExtension(fs::path file)
{
    // A name with any extension, even one other than .xml, is kept as chosen, while "keys" becomes
    // "keys.xml".
    if (!file.has_extension())
        file += ".xml";
    return file;
}

// An export that worked says where the file went.
bool Export(const FileActionContext& context, const FileOutcome& outcome, FileKind kind, int title,
            const fs::path& file)
{
    // Tell shows any failure and Remember passes its result through, so a failed export shows one
    // message and remembers nothing.
    if (!Remember(kind, file, Tell(context, outcome, kind, title, file)))
        return false;
    const int said = kind == FileKind::Profile ? kTextProfileSavedTo : kTextMacroSavedTo;
    ORMUI::ShowMessageBox(WithDetail(said, file.string()), context.owner, LanText(title), ORMUI::kMessageBoxOk);
    return true;
}

}  // namespace

bool ExportProfileWithDialog(const FileActionContext& context, int profile)
{
    const std::string name = ExchangeFileName(ProfileDisplayName(context.store, profile), "profile");
    const fs::path chosen =
        context.dialogs.AskSaveFile(context.owner, kProfileExportFilter, StartFolder(FileKind::Profile) / name);
    if (chosen.empty())
        return false;
    // The extension is added after the dialog, so the remembered folder and the saved-to message
    // both use the final path.
    const fs::path file = WithXmlExtension(chosen);
    return Export(context, ExportProfileFile(context.store, profile, file), FileKind::Profile, kTextProfileExport,
                  file);
}

bool ImportProfileWithDialog(const FileActionContext& context, int profile)
{
    const fs::path file =
        context.dialogs.AskOpenFile(context.owner, kProfileImportFilter, StartFolder(FileKind::Profile));
    if (file.empty())
        return false;
    const FileOutcome outcome = ImportProfileFile(context.store, profile, file);
    return Remember(FileKind::Profile, file, Tell(context, outcome, FileKind::Profile, kTextProfileImport, file));
}

bool ExportMacroWithDialog(const FileActionContext& context, int macro_id)
{
    // Zero or below means no macro is selected, and nothing is shown.
    if (macro_id <= 0)
        return false;
    MacroData macro;
    if (!context.store.GetMacro(macro_id, macro))
        return Tell(context, {FileStatus::NoSuchMacro, {}, {}}, FileKind::Macro, kTextMacroExport, {});
    const fs::path proposed = StartFolder(FileKind::Macro) / ExchangeFileName(macro.name, "macro");
    const fs::path chosen = context.dialogs.AskSaveFile(context.owner, kMacroExportFilter, proposed);
    if (chosen.empty())
        return false;
    const fs::path file = WithXmlExtension(chosen);
    return Export(context, ExportMacroFile(context.store, macro_id, file), FileKind::Macro, kTextMacroExport, file);
}

int ImportMacroWithDialog(const FileActionContext& context)
{
    const fs::path file = context.dialogs.AskOpenFile(context.owner, kMacroImportFilter, StartFolder(FileKind::Macro));
    if (file.empty())
        return 0;
    int macro_id = 0;
    const FileOutcome outcome = ImportMacroFile(context.store, file, macro_id);
    // A failed import returns 0 even if the outcome set macro_id.
    return Remember(FileKind::Macro, file, Tell(context, outcome, FileKind::Macro, kTextMacroImport, file))
        ? macro_id
        : 0;
}
