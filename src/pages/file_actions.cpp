#include "pages/file_actions.h"

#include "pages/message_box.h"
#include "platform/clock.h"
#include "platform/user_folders.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/file_dialogs.h"
#include "files/file_exchange.h"

#include <string_view>

namespace fs = std::filesystem;

namespace {

// Titles of the messages: the words of the buttons that started the action.
constexpr int kTextProfileImport = 113;
constexpr int kTextProfileExport = 114;
constexpr int kTextMacroImport = 26;
constexpr int kTextMacroExport = 27;
constexpr int kTextTooManyMacros = 415;

enum class FileKind { Profile, Macro };

std::string WithDetail(int text, const std::string& detail)
{
    std::string message = LanText(text);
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
        return WithDetail(kTextFileBadValue, outcome.where);
    case FileStatus::MacrosFull:
        return LanText(kTextTooManyMacros);
    case FileStatus::NoSuchMacro:
        return LanText(kTextMacroGone);
    case FileStatus::StoreFailed:
        return LanText(kTextFileNotStored);
    case FileStatus::WriteFailed:
        return WithDetail(kTextFileNotWritten, file.string());
    case FileStatus::Done:
        break;
    }
    return {};
}

// True when it worked; otherwise says why over the owner.
bool Tell(const FileActionContext& context, const FileOutcome& outcome, FileKind kind, int title,
          const fs::path& file)
{
    if (outcome.Ok())
        return true;
    ORMUI::ShowMessageBox(Message(outcome, kind, file), context.owner, LanText(title), ORMUI::kMessageBoxOk);
    return false;
}

}  // namespace

bool ExportProfileWithDialog(const FileActionContext& context, int profile)
{
    const fs::path file = context.dialogs.AskSaveFile(context.owner, kProfileExportFilter, DocumentsFolder());
    if (file.empty())
        return false;
    return Tell(context, ExportProfileFile(context.store, profile, file), FileKind::Profile, kTextProfileExport,
                file);
}

bool ImportProfileWithDialog(const FileActionContext& context, int profile)
{
    const fs::path file = context.dialogs.AskOpenFile(context.owner, kProfileImportFilter, DocumentsFolder());
    if (file.empty())
        return false;
    return Tell(context, ImportProfileFile(context.store, profile, file), FileKind::Profile, kTextProfileImport,
                file);
}

bool ExportMacroWithDialog(const FileActionContext& context, int macro_id, Clock& clock)
{
    if (macro_id <= 0)
        return false;
    const fs::path folder = context.dialogs.AskFolder(context.owner, kMacroFolderTitle, DocumentsFolder());
    if (folder.empty())
        return false;
    MacroData macro;
    if (!context.store.GetMacro(macro_id, macro))
        return Tell(context, {FileStatus::NoSuchMacro, {}, {}}, FileKind::Macro, kTextMacroExport, {});
    const fs::path file = MacroExportPath(folder, macro.name, clock.NowMs());
    return Tell(context, ExportMacroFile(context.store, macro_id, file), FileKind::Macro, kTextMacroExport, file);
}

int ImportMacroWithDialog(const FileActionContext& context)
{
    const fs::path file = context.dialogs.AskOpenFile(context.owner, kMacroImportFilter, DocumentsFolder());
    if (file.empty())
        return 0;
    int macro_id = 0;
    const FileOutcome outcome = ImportMacroFile(context.store, file, macro_id);
    return Tell(context, outcome, FileKind::Macro, kTextMacroImport, file) ? macro_id : 0;
}
