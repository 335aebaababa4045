/*
 * Maps a DatabaseProblem to its language-text key, reopens a SettingsStore for a folder and name,
 * and builds the localized message about a database that cannot be used. DatabaseMessage chooses
 * which path to show and takes its reason text from DatabaseReasonText.
 */
#include "controller/database.h"

#include "text/lan_text.h"
#include "text/text_keys.h"

int DatabaseReasonText(DatabaseProblem problem)
{
    switch (problem) {
    case DatabaseProblem::FolderBlocked:
        return kTextDatabaseFolderBlocked;
    case DatabaseProblem::IsFolder:
        return kTextDatabaseIsFolder;
    case DatabaseProblem::NoAccess:
        return kTextDatabaseNoAccess;
    case DatabaseProblem::Busy:
        return kTextDatabaseBusy;
    case DatabaseProblem::DiskFull:
        return kTextDatabaseDiskFull;
    case DatabaseProblem::ReadOnly:
        return kTextDatabaseWriteProtected;
    // Problems not listed above, including any added later, get the unreadable text.
    default:
        return kTextDatabaseUnreadable;
    }
}

DatabaseOpening OpenDatabase(SettingsStore& store, const std::filesystem::path& folder, std::string_view name,
                             OpenMode mode)
{
    // The store is closed first, so it holds no earlier file if this open fails.
    store.Close();
    DatabaseOpening opening;
    opening.opened = store.OpenForDevice(folder, name, mode);
    // The moved-aside path is taken whether or not the open succeeded.
    opening.moved_aside = store.TakeMovedAsideFile();
    return opening;
}

std::string DatabaseMessage(const SettingsStore& store, const std::filesystem::path& folder)
{
    const std::string file = store.DatabasePath().empty() ? folder.string() : store.DatabasePath().string();
    // Read-only is checked before IsOpened, so an open but read-only store still gets a message,
    // with only the file filled in.
    if (store.Problem() == DatabaseProblem::ReadOnly)
        return FormatText(LanText(kTextDatabaseReadOnly), {file});
    if (store.IsOpened())
        return {};
    return FormatText(LanText(kTextDatabaseUnusable), {file, LanText(DatabaseReasonText(store.Problem()))});
}
