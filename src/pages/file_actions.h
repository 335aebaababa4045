// The file actions of the window and the macro page: a dialog asks for the
// file, in the folder that kind of file was last taken from or written to,
// the exchange files do the work, and a message box says what went wrong or
// where an export went. UI thread only; nothing here talks to the mouse.
#pragma once

class SettingsStore;
namespace ORMUI {
class FileDialogs;
class MWindow;
}  // namespace ORMUI

struct FileActionContext {
    SettingsStore& store;
    ORMUI::FileDialogs& dialogs;
    // Owns the dialogs and the message boxes.
    ORMUI::MWindow* owner = nullptr;
};

// The dialogs' filters, as the program has always shown them.
inline constexpr const char* kProfileExportFilter = "Profile (*.xml)";
inline constexpr const char* kProfileImportFilter = "MouseKey (*.xml)";
inline constexpr const char* kMacroExportFilter = "Macro (*.xml)";
inline constexpr const char* kMacroImportFilter = "Macros (*.xml)";

// The keys page's export and import buttons and window message 1705.
// True when `profile` was written to the chosen file; the dialog proposes the
// profile's name, and a name without an extension gets ".xml".
bool ExportProfileWithDialog(const FileActionContext& context, int profile);
// True when the chosen file was stored into `profile`: the caller shows the
// profile again. A file that cannot be taken changes nothing.
bool ImportProfileWithDialog(const FileActionContext& context, int profile);

// The macro page's export button (158): asks for a file, proposing
// "<name>.xml", and writes macro `macro_id` there. False when no macro is
// selected (0), the dialog was cancelled or the file could not be written.
bool ExportMacroWithDialog(const FileActionContext& context, int macro_id);
// The macro page's import button (157): asks for a macro file and adds its
// macro. Its key, or 0 when nothing was added (the caller then adds nothing
// to its list).
int ImportMacroWithDialog(const FileActionContext& context);
