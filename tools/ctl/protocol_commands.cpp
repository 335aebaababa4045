// qxv9ctl commands on the mouse's settings: read, apply, set, monitor,
// dump-macro-image, and virtual (commands for a running virtual mouse).
// The settings live in the program's own database unless --db names another.
#include "ctl.h"

#include "buttons/button_function.h"
#include "buttons/button_store.h"
#include "buttons/emoji_table.h"
#include "controller/database.h"
#include "device/virtual_mouse_control.h"
#include "platform/device_notifications.h"
#include "platform/text.h"
#include "platform/text_output.h"
#include "platform/user_folders.h"
#include "protocol/battery_notices.h"
#include "protocol/config_block.h"
#include "protocol/device_commands.h"
#include "protocol/macro_image.h"
#include "protocol/mouse_lock.h"
#include "protocol/notifications.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/user_settings.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

namespace fs = std::filesystem;

// The --db file name must end with this suffix and have at least one character before it.
// OpenStore strips it to get NAME: "A_data_qvd.db" gives "A".
constexpr std::string_view kDatabaseSuffix = "_data_qvd.db";
// The period at which monitor's watcher thread checks g_stop, and the pause before the next poll
// when a poll brought nothing.
constexpr uint32_t kMonitorStepMs = 30;

// Set by the signal handler and read by monitor's loop and its watcher thread. Being atomic lets
// all three touch it without a data race.
std::atomic<bool> g_stop{false};

// Does nothing but store to the atomic flag. RunMonitor installs it for SIGINT and SIGTERM.
extern "C" void OnStop(int)
{
    g_stop = true;
}

}  // namespace

// Walks the arguments in order. An option counts only when its name is found in `allowed` and, for
// options that take a value, when an argument follows it. Anything else starting with "--" is an
// unknown option, so "--db" as the last argument, or "--all" where it is not allowed, is refused.
// Words not starting with "--" go to options.rest in order. The first error prints one message and
// stops.
bool ParseOptions(CtlContext& context, const std::vector<std::string>& arguments, std::string_view allowed,
                  StoreOptions& options)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const bool has_value = i + 1 < arguments.size();
        // A substring search, so "--profile" is allowed by "--db --profile".
        auto allows = [&](std::string_view name) { return allowed.find(name) != std::string_view::npos; };
        if (arg == "--db" && allows("--db") && has_value) {
            options.db = arguments[++i];
            const std::string name = fs::path(options.db).filename().string();
            // The absolute path's parent folder must be named "db", and the file name must end in
            // the suffix with something before it. "/x/db/A_data_qvd.db" passes;
            // "/x/A_data_qvd.db" and "/x/db/_data_qvd.db" fail. OpenStore relies on this shape
            // when it splits the path.
            if (fs::absolute(options.db).parent_path().filename() != "db" || !name.ends_with(kDatabaseSuffix)
                || name.size() == kDatabaseSuffix.size()) {
                std::fprintf(context.err, "qxv9ctl: --db takes a file named FOLDER/db/NAME%s, not %s\n",
                             std::string(kDatabaseSuffix).c_str(), options.db.c_str());
                return false;
            }
        } else if (arg == "--profile" && allows("--profile") && has_value) {
            // The value must be plain digits and must satisfy IsProfile. Anything else is refused
            // with the 1..5 message.
            if (!ParseCount(arguments[++i], options.profile) || !IsProfile(options.profile)) {
                std::fprintf(context.err, "qxv9ctl: --profile takes 1..5, not '%s'\n", arguments[i].c_str());
                return false;
            }
        } else if (arg == "--all" && allows("--all")) {
            options.all = true;
        } else if (arg == "--discard" && allows("--discard")) {
            options.discard = true;
        } else if (arg == "--exit-after" && allows("--exit-after") && has_value) {
            // Zero is refused because RunMonitor reads an exit_after of 0 as "no limit", which is
            // what leaving the option out gives.
            if (!ParseCount(arguments[++i], options.exit_after) || options.exit_after < 1) {
                std::fprintf(context.err, "qxv9ctl: --exit-after takes a count from 1, not '%s'\n",
                             arguments[i].c_str());
                return false;
            }
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(context.err, "qxv9ctl: unknown option '%s'\n", arg.c_str());
            return false;
        } else {
            options.rest.push_back(arg);
        }
    }
    return true;
}

// Parses the options and then requires exactly `count` positional words. On either failure it
// prints the usage line, so an option error shows its own message followed by the usage.
bool TakeArguments(CtlContext& context, const std::vector<std::string>& arguments, std::string_view allowed,
                   size_t count, const char* usage, StoreOptions& options)
{
    if (ParseOptions(context, arguments, allowed, options) && options.rest.size() == count)
        return true;
    std::fprintf(context.err, "usage: qxv9ctl %s\n", usage);
    return false;
}

namespace {

std::string DatabaseProblemText(DatabaseProblem problem)
{
    return LanText(DatabaseReasonText(problem));
}

}  // namespace

// Finds the database folder and name, refuses a missing file unless the use is FillFromMouse, and
// maps the use to an OpenMode. It reports a database that was moved aside and turns each open
// failure into one message. Finally it picks the profile: --profile if given, or else the
// database's current one.
bool OpenStore(CtlContext& context, const StoreOptions& options, SettingsStore& store, int& profile, StoreUse use)
{
    fs::path folder;
    std::string name;
    if (options.db.empty()) {
        folder = SettingsStore::ModelFolder(DocumentsFolder());
        name = DeviceNameForType(context.descriptor, kServedDeviceType, "QX-V9");
    } else {
        // Checked by ParseOptions: <folder>/db/<name>_data_qvd.db.
        const fs::path file = fs::absolute(options.db);
        const std::string file_name = file.filename().string();
        // Two parent_path steps go from the file past its db folder: "/x/db/A_data_qvd.db" gives
        // folder "/x" and name "A". DatabaseFile below rebuilds the full path from these two
        // parts.
        folder = file.parent_path().parent_path();
        name = file_name.substr(0, file_name.size() - kDatabaseSuffix.size());
    }
    const fs::path file = SettingsStore::DatabaseFile(folder, name);
    std::error_code ec;
    // fs::exists follows symlinks and fs::is_symlink does not, so a dangling symlink still counts
    // as present and is left for OpenDatabase to judge.
    if (use != StoreUse::FillFromMouse && !fs::exists(file, ec) && !fs::is_symlink(file, ec)) {
        std::fprintf(context.err, "qxv9ctl: there is no settings database %s (qxv9ctl read makes it from the mouse)\n",
                     file.c_str());
        return false;
    }
    // Look maps to LookOnly and Change to Existing. Every other use, which here means
    // FillFromMouse, may create the database.
    const OpenMode mode = use == StoreUse::Look ? OpenMode::LookOnly
        : use == StoreUse::Change                ? OpenMode::Existing
                                                 : OpenMode::Create;
    const DatabaseOpening opening = OpenDatabase(store, folder, name, mode);
    // The file was moved out of the way while it was being opened. The user is told where it went
    // whatever the outcome of the open.
    if (opening.moved_aside)
        std::fprintf(context.err, "qxv9ctl: %s was damaged or not this program's database; it was moved to %s\n",
                     file.c_str(), opening.moved_aside->c_str());
    const bool opened = opening.opened;
    // A database that is not this program's is handled by mode. Look-only commands leave it in
    // place and say so. The other modes report it as having no database, pointing to read, which
    // makes a new one.
    if (!opened && store.Problem() == DatabaseProblem::NotOurs && mode == OpenMode::LookOnly) {
        std::fprintf(context.err,
                     "qxv9ctl: %s is damaged or not this program's settings database; it was left as it is "
                     "(qxv9ctl read moves it aside and makes a new one from the mouse)\n",
                     file.c_str());
        return false;
    }
    if (!opened && store.Problem() == DatabaseProblem::NotOurs) {
        std::fprintf(context.err, "qxv9ctl: there is no settings database %s (qxv9ctl read makes it from the mouse)\n",
                     file.c_str());
        return false;
    }
    if (!opened) {
        std::fprintf(context.err, "qxv9ctl: cannot open the settings database %s: %s\n", file.c_str(),
                     DatabaseProblemText(store.Problem()).c_str());
        return false;
    }
    std::vector<ProfileData> profiles;
    const int active = store.LoadProfiles(profiles);
    // An options.profile of 0 means --profile was not given, so the current profile returned by
    // LoadProfiles is used. IsProfile then catches a database whose current profile is out of
    // range.
    profile = options.profile ? options.profile : active;
    if (!IsProfile(profile)) {
        std::fprintf(context.err, "qxv9ctl: the database %s has no current profile 1..5\n", file.c_str());
        return false;
    }
    return true;
}

// Shared by the macro listing commands. It returns kExitFailure so that callers can return its
// result directly.
int MacrosUnread(CtlContext& context, const SettingsStore& store)
{
    std::fprintf(context.err, "qxv9ctl: the macros could not be read from %s\n", store.DatabasePath().c_str());
    return kExitFailure;
}

namespace {

// A scan that found a mouse that takes commands; a message otherwise.
bool FindMouse(CtlContext& context)
{
    // Without a usable config.xml no mouse can be recognised, so the scan is not even tried.
    if (!context.DescriptorUsable())
        return false;
    context.Scan();
    const DeviceTableSnapshot table = context.manager.Snapshot();
    // A non-negative `current` means the scan selected a mouse that takes commands.
    if (table.current >= 0)
        return true;
    // The checks run in this order, so exactly one reason is printed: a device that cannot be
    // opened, a Bluetooth link, a receiver with no mouse, a runtime-folder problem, and otherwise
    // no mouse at all.
    if (!table.inaccessible.empty())
        std::fputs("qxv9ctl: the mouse is there but cannot be opened; see qxv9ctl list\n", context.err);
    else if (table.link_state == LinkState::Bluetooth)
        std::fputs("qxv9ctl: the mouse is on Bluetooth, where it cannot be configured\n", context.err);
    else if (!table.devices.empty())
        std::fputs("qxv9ctl: the receiver is there but its mouse is off\n", context.err);
    else if (!TellRuntimeFolderProblem(context))
        std::fputs("qxv9ctl: no QX-V9 mouse found (plug it in, or start qxv9-virtual-mouse)\n", context.err);
    return false;
}

// The commands that talk to the mouse need both, and say which one is missing.
bool OpenStoreAndMouse(CtlContext& context, const StoreOptions& options, SettingsStore& store, int& profile,
                       StoreUse use = StoreUse::Change)
{
    // The store is opened first, so a missing or unreadable database is reported before any scan
    // of the hardware.
    return OpenStore(context, options, store, profile, use) && FindMouse(context);
}

// The mouse for one command sequence, so that another program's sequence
// (the window, another qxv9ctl) never interleaves with it; false with a
// message when it could not be had.
bool LockMouse(CtlContext& context, MouseLock& mouse)
{
    // Waits at most kDeviceLockWait for another program to let go. The lock lives in the caller's
    // `mouse` object, so it covers the caller's whole command sequence.
    mouse = LockCurrentMouse(context.manager, kDeviceLockWait);
    if (mouse.Usable())
        return true;
    // Busy means the wait ran out. The message gives the wait in whole seconds and promises that
    // nothing was sent.
    if (mouse.Busy()) {
        std::fprintf(context.err,
                     "qxv9ctl: another program (the window or another qxv9ctl) is busy with the mouse and did not "
                     "finish within %lld s; nothing was done\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(kDeviceLockWait).count()));
        return false;
    }
    const RuntimeFolderCheck runtime = CheckRuntimeFolder();
    if (!runtime.usable()) {
        std::fprintf(context.err, "qxv9ctl: the mouse cannot be locked: the runtime folder %s cannot be used: %s\n",
                     runtime.folder.c_str(), RuntimeFolderProblemText(runtime.problem));
        return false;
    }
    // Neither busy nor a runtime-folder problem, so the lock file itself could not be created.
    std::fprintf(context.err, "qxv9ctl: the mouse cannot be locked: %s cannot be made\n", mouse.lock.file().c_str());
    return false;
}

const char* RateName(int code)
{
    // Report-rate codes 1 to 4 get their rates. Any other code, including 0, shows as "?".
    switch (code) {
    case 1:
        return "125 Hz";
    case 2:
        return "250 Hz";
    case 3:
        return "500 Hz";
    case 4:
        return "1000 Hz";
    }
    return "?";
}

// "3", or for a stage byte that is none of the six "none (byte 0)".
std::string StageName(int dpi_index)
{
    // Valid stage indexes are printed one-based, so index 2 prints "3". Otherwise WireStage gives
    // the raw byte when there is one, for example "none (byte 0)".
    if (IsStage(dpi_index))
        return std::to_string(dpi_index + 1);
    const std::optional<uint8_t> wire = WireStage(dpi_index);
    return wire ? "none (byte " + std::to_string(*wire) + ")" : "none";
}

// Prints one profile from the database only: its header, every config key, then one line per
// button position. Each config key is shown as a number, except Version, which is shown as text;
// the report rate also gets its rate name. Each button line shows its encoded bytes and the
// function name, or "default". When ReadConfig fails, a note is printed and the keys still follow,
// from a default-constructed ConfigValues.
void PrintProfile(CtlContext& context, SettingsStore& store, int profile, bool current)
{
    std::fprintf(context.out, "profile %d%s\n", profile, current ? " (current)" : "");
    ConfigValues values;
    if (!store.ReadConfig(profile, values))
        std::fputs("  (the settings could not be read)\n", context.out);
    for (const ConfigKeyInfo& key : ConfigKeys()) {
        const std::string value = key.key == ConfigKey::Version ? values.version : std::to_string(values.Get(key.key));
        std::fprintf(context.out, "  %-20s %s", key.name, value.c_str());
        if (key.key == ConfigKey::ReportRate)
            std::fprintf(context.out, " (%s)", RateName(values.report_rate));
        std::fputc('\n', context.out);
    }
    // Encodes the buttons from the stored assignments. The result is indexed by button position,
    // which is the same index as the loop below.
    const auto codes = EncodeProfileButtons(store, profile);
    for (int position = 0; position < kButtonPositions; ++position) {
        const int key_code = KeyCodeForPosition(position);
        KeyMacroData data;
        const bool assigned = store.GetKeyAssignment(profile, key_code, data);
        const auto& code = codes[static_cast<size_t>(position)];
        // "default" is shown when the database holds no assignment for that key code. The encoded
        // bytes are printed either way.
        std::fprintf(context.out, "  button %d             %s  %s\n", key_code, HexBytes(code).c_str(),
                     assigned ? std::string(ButtonFunctionName(data.macro_type)).c_str() : "default");
    }
}

std::string RefusedText(const CommandContext& command)
{
    // An empty command.error means the mouse gave no answer at all. Otherwise the error set by the
    // command sequence is shown.
    return command.error.empty() ? "the mouse did not answer" : command.error;
}

// Says which profiles kept changes the mouse lacks and how to choose.
int RefuseKept(CtlContext& context, const std::vector<int>& kept)
{
    // One message per profile, naming it twice: once in the report and once in the apply command
    // to run. It always returns 1, so read fails whenever anything was kept.
    for (const int q : kept)
        std::fprintf(context.err,
                     "qxv9ctl: profile %d holds changes the mouse has not received, so the read left them as they "
                     "are: send them with qxv9ctl apply --profile %d, or take the mouse's values with qxv9ctl read "
                     "--discard\n",
                     q, q);
    return kExitFailure;
}

// Every profile asked for is read, and all of it is stored in one
// transaction, or nothing is.
bool ReadProfiles(CtlContext& context, SettingsStore& store, const std::vector<int>& profiles, UnsentEdits unapplied,
                  BatteryReading& battery, std::vector<int>& kept)
{
    // Every profile is read inside one FromMouse transaction. Any early return happens before
    // Commit, so the database keeps its old contents, as the messages say. An unopened transaction
    // says whether another program holds the lock.
    SettingsStore::Transaction transaction(store, SettingsStore::Transaction::Kind::FromMouse);
    if (!transaction.IsOpen()) {
        std::fprintf(context.err, "qxv9ctl: nothing was read: %s\n",
                     transaction.IsBusy() ? "another program holds the database locked"
                                          : "the database cannot be written");
        return false;
    }
    // Profiles are read in the given order, so RunRead's chosen profile is read first.
    for (const int q : profiles) {
        CommandContext command{context.manager, store, q, {}, {}};
        DeviceReading reading;
        if (!ReadAll(command, reading, unapplied)) {
            std::fprintf(context.err, "qxv9ctl: reading profile %d failed: %s; the database was left as it was\n", q,
                         RefusedText(command).c_str());
            return false;
        }
        if (reading.config == ConfigContent::Unconfigured)
            std::fprintf(context.out, "the mouse had no configuration for profile %d: it got the stored one\n", q);
        // Overwritten by each profile, so the battery reading printed is the one from the last
        // profile read.
        battery = reading.battery;
        // Merges each profile's kept list without duplicates, so RefuseKept names each profile
        // once.
        for (const int k : reading.kept) {
            if (std::find(kept.begin(), kept.end(), k) == kept.end())
                kept.push_back(k);
        }
    }
    if (transaction.Commit())
        return true;
    // When Commit fails with no database problem recorded, the message falls back to asking about
    // a full disk.
    const std::string why =
        store.Problem() == DatabaseProblem::None ? "is the disk full?" : DatabaseProblemText(store.Problem());
    std::fprintf(context.err, "qxv9ctl: what was read could not be stored (%s); the database was left as it was\n",
                 why.c_str());
    return false;
}

}  // namespace

// The only command that may create the database, through StoreUse::FillFromMouse. The order is:
// open the store, find the mouse, lock it, read every profile, read the firmware, then print.
int RunRead(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!ParseOptions(context, arguments, "--db --profile --all --discard", options) || !options.rest.empty()) {
        std::fputs("usage: qxv9ctl read [--all] [--discard] [--profile N] [--db FILE]\n", context.err);
        return kExitUsage;
    }
    SettingsStore store;
    int profile = 0;
    MouseLock lock;
    if (!OpenStoreAndMouse(context, options, store, profile, StoreUse::FillFromMouse) || !LockMouse(context, lock))
        return kExitFailure;
    // The chosen profile comes first, and --all adds the others in ascending order. For profile 3
    // that gives 3, 1, 2, 4, 5. The list is sorted only later, for printing.
    std::vector<int> profiles{profile};
    // `options.all` is part of the loop condition, so without --all the list keeps only the chosen
    // profile.
    for (int q = kFirstProfile; options.all && q < kFirstProfile + kProfileCount; ++q) {
        if (q != profile)
            profiles.push_back(q);
    }
    BatteryReading battery;
    std::vector<int> kept;
    // --discard makes unsent database edits give way to the mouse's values. Otherwise they are
    // kept and reported in `kept`.
    if (!ReadProfiles(context, store, profiles, options.discard ? UnsentEdits::Discard : UnsentEdits::Keep, battery, kept))
        return kExitFailure;
    CommandContext command{context.manager, store, profile, {}, {}};
    std::string firmware;
    // A failed firmware query does not fail the read. It only prints "not read".
    if (!ReadFirmwareVersion(command, firmware))
        firmware = "not read";
    std::fprintf(context.out, "mouse: %s, firmware %s, battery %d (state %d)\n",
                 LinkStateName(context.manager.GetLinkState()), firmware.c_str(), battery.level, battery.state);
    std::fprintf(context.out, "database: %s\n", store.DatabasePath().c_str());
    std::sort(profiles.begin(), profiles.end());
    for (const int q : profiles)
        PrintProfile(context, store, q, q == profile);
    std::sort(kept.begin(), kept.end());
    // The profiles are printed even when some kept unsent changes. In that case the exit is still
    // 1, after RefuseKept explains each one.
    return kept.empty() ? kExitOk : RefuseKept(context, kept);
}

// Needs an existing database (StoreUse::Change, the OpenStoreAndMouse default), a found mouse and
// the lock, in that order. Then it sends everything through ApplyAll.
int RunApply(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db --profile", 0, "apply [--profile N] [--db FILE]", options))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    MouseLock lock;
    if (!OpenStoreAndMouse(context, options, store, profile) || !LockMouse(context, lock))
        return kExitFailure;
    CommandContext command{context.manager, store, profile, {}, {}};
    // MacrosTooLarge is refused before anything is sent. PartlyApplied means some writes landed
    // and a second apply is needed. Failed falls through to the generic message. Each failure
    // exits 1.
    switch (ApplyAll(command)) {
    case SequenceResult::Done:
        std::fprintf(context.out, "applied: macros, the buttons of all five profiles, and profile %d's settings\n",
                     profile);
        return kExitOk;
    case SequenceResult::MacrosTooLarge:
        std::fprintf(context.err, "qxv9ctl: nothing was sent: %s\n", command.error.c_str());
        return kExitFailure;
    case SequenceResult::PartlyApplied:
        std::fprintf(context.err,
                     "qxv9ctl: the mouse is only partly updated (its macros and its buttons may not match); "
                     "apply again: %s\n",
                     command.error.c_str());
        return kExitFailure;
    case SequenceResult::Failed:
        break;
    }
    std::fprintf(context.err, "qxv9ctl: apply failed: %s\n", RefusedText(command).c_str());
    return kExitFailure;
}

int RunSet(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!ParseOptions(context, arguments, "--db --profile", options) || options.rest.size() != 2) {
        std::fputs("usage: qxv9ctl set KEY VALUE [--profile N] [--db FILE]\n", context.err);
        return kExitUsage;
    }
    const std::string& key = options.rest[0];
    const std::string& text = options.rest[1];
    const ConfigKeyInfo* known = FindConfigKey(key);
    // A key whose rule is Text counts as unknown here. The list that follows leaves such keys out,
    // so it shows only the keys that set accepts.
    if (!known || known->rule == ValueRule::Text) {
        std::fprintf(context.err, "qxv9ctl: unknown key '%s'; the keys are:\n", key.c_str());
        for (const ConfigKeyInfo& entry : ConfigKeys()) {
            if (entry.rule != ValueRule::Text)
                std::fprintf(context.err, "  %s\n", entry.name);
        }
        return kExitUsage;
    }
    int value = 0;
    std::string why;
    // Digits and a sign only: a blank is a slip of the command line.
    if (text != TrimBlanks(text) || !ParseWholeNumber(text, value)) {
        std::fprintf(context.err, "qxv9ctl: %s takes a whole number, not '%s'\n", key.c_str(),
                     PrintableText(text).c_str());
        return kExitUsage;
    }
    // The range check runs before the database is opened, so a bad value exits 2 without touching
    // any file.
    if (!CheckKeptValue(known->key, value, why)) {
        std::fprintf(context.err, "qxv9ctl: value out of range: %s\n", why.c_str());
        return kExitUsage;
    }
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile))
        return kExitFailure;
    // UpdateConfig passes this profile's values to the lambda, which changes only the one key. The
    // mouse is not contacted.
    if (!store.UpdateConfig(profile, [&](ConfigValues& values) { values.Set(known->key, value); })) {
        // The reason is appended only when the store recorded a problem. Otherwise the line ends
        // after "the value".
        std::fprintf(context.err, "qxv9ctl: the database %s did not take the value%s%s\n", store.DatabasePath().c_str(),
                     store.Problem() == DatabaseProblem::None ? "" : ": ",
                     store.Problem() == DatabaseProblem::None ? "" : DatabaseProblemText(store.Problem()).c_str());
        return kExitFailure;
    }
    std::fprintf(context.out, "profile %d: %s = %d (stored; qxv9ctl apply sends it to the mouse)\n", profile,
                 key.c_str(), value);
    return kExitOk;
}

// Needs the database and the mouse, but holds no lock while watching. Only a stage write-back
// takes the lock, for that one write.
int RunMonitor(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!ParseOptions(context, arguments, "--db --exit-after", options) || !options.rest.empty()) {
        std::fputs("usage: qxv9ctl monitor [--exit-after N] [--db FILE]\n", context.err);
        return kExitUsage;
    }
    SettingsStore store;
    int profile = 0;
    if (!OpenStoreAndMouse(context, options, store, profile))
        return kExitFailure;
    std::fprintf(context.out, "watching the mouse's notifications (profile %d); Ctrl+C to stop\n", profile);
    std::fflush(context.out);

    // g_stop is cleared before the handlers are installed and the watcher starts, so the loop
    // begins in the running state.
    g_stop = false;
    std::signal(SIGINT, OnStop);
    std::signal(SIGTERM, OnStop);
    std::stop_source stop;
    // Signal handlers only set the atomic. This thread turns that into a stop request, at most
    // kMonitorStepMs late, so a Poll waiting on the token returns. It ends when g_stop is set,
    // which every exit path does before join.
    std::thread watcher([&stop] {
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(kMonitorStepMs));
        stop.request_stop();
    });
    // The battery notices the window gives, in the user's language.
    const int language = UserInterfaceLanguage();
    // A language of 0 falls back to 1033 for the battery notice texts.
    SetCurrentLanguage(language ? language : 1033);
    BatteryNoticeRule notices;
    NotificationPoller poller(context.manager.GetClock());
    int seen = 0;
    // An exit_after of 0 means no limit. Every poll that returns something other than Nothing
    // counts toward the limit, ignored notifications included.
    while (!g_stop && (options.exit_after == 0 || seen < options.exit_after)) {
        const PollOutcome outcome = poller.Poll(context.manager, store, profile, stop.get_token());
        using Kind = PollOutcome::Kind;
        if (outcome.kind != Kind::Nothing)
            ++seen;
        switch (outcome.kind) {
        case Kind::Nothing:
            // A failed read is reported only when no stop was requested. g_stop is set before
            // join, so the watcher can end and join returns.
            if (outcome.read_failed && !g_stop) {
                std::fputs("qxv9ctl: the mouse is gone\n", context.err);
                g_stop = true;
                watcher.join();
                return kExitFailure;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kMonitorStepMs));
            continue;
        case Kind::StageWriteBack: {
            CommandContext command{context.manager, store, profile, stop.get_token(), {}};
            MouseLock lock;
            // The lock is held only for this write and is released at the end of the case block.
            // If locking fails, WriteDpiStage is not called, and LockMouse has already printed
            // why.
            const bool sent = LockMouse(context, lock) && WriteDpiStage(command);
            ConfigValues values;
            // The stage printed comes from the database, and "unknown" is shown when that read
            // fails.
            const std::string stage = store.ReadConfig(profile, values) ? StageName(values.dpi_index) : "unknown";
            std::fprintf(context.out, "the mouse asks for its stage: stage %s %s\n", stage.c_str(),
                         sent ? "sent" : "not sent");
            break;
        }
        case Kind::StageAndRate:
            // The stage is printed only when it changed. The report rate is printed on every
            // notice of this kind.
            if (outcome.stage_changed)
                std::fprintf(context.out, "DPI stage %s, ", StageName(outcome.stage_index).c_str());
            std::fprintf(context.out, "report rate %d (%s)\n", outcome.report_rate, RateName(outcome.report_rate));
            break;
        case Kind::LightMode:
            std::fprintf(context.out, "lighting mode %d\n", outcome.light_mode);
            break;
        case Kind::Battery:
            std::fprintf(context.out, "battery %d%% (state %d)\n", outcome.battery_level, outcome.battery_state);
            // `notices` lives for the whole loop, so it is given every battery report in order.
            // Only some reports yield a notice to print.
            if (const auto notice = notices.Next(outcome.battery_level, outcome.battery_state))
                std::fprintf(context.out, "notice: %s: %s\n", BatteryNoticeTitle(*notice).c_str(),
                             BatteryNoticeBody(*notice).c_str());
            break;
        case Kind::Emoji:
            std::fprintf(context.out, "emoji button %d: %s\n", outcome.emoji, EmojiCode(outcome.emoji).c_str());
            break;
        case Kind::Other:
            std::fprintf(context.out, "notification of kind 0x%02X (%d, %d), ignored\n", outcome.report.kind,
                         outcome.report.first, outcome.report.second);
            break;
        }
        std::fflush(context.out);
    }
    // Reached on a stop request or once exit_after notifications were seen. The watcher is stopped
    // and joined before the exit with 0.
    g_stop = true;
    watcher.join();
    return kExitOk;
}

// Builds the macro image from every stored macro without contacting the mouse. It prints a summary
// line and then a hex dump.
int RunDumpMacroImage(CtlContext& context, const std::vector<std::string>& arguments)
{
    StoreOptions options;
    if (!TakeArguments(context, arguments, "--db", 0, "dump-macro-image [--db FILE]", options))
        return kExitUsage;
    SettingsStore store;
    int profile = 0;
    if (!OpenStore(context, options, store, profile, StoreUse::Look))
        return kExitFailure;
    std::vector<MacroData> macros;
    std::vector<std::vector<MacroRecord>> steps;
    std::vector<std::string> names;
    bool read = store.ListMacros(macros) >= 0;
    for (const MacroData& macro : macros) {
        names.push_back(macro.name);
        // As in RunMacros, one steps entry and one name are added per macro, even on a failed
        // read, so all three vectors stay index-matched.
        read = store.ListMacroRecords(macro.macro_id, steps.emplace_back()) >= 0 && read;
    }
    if (!read)
        return MacrosUnread(context, store);
    const MacroImage image = BuildMacroImage(steps, names);
    // When the stored macros cannot form an image, the builder's reason is printed and the exit is
    // 1.
    if (image.status != MacroImageStatus::Built) {
        std::fprintf(context.err, "qxv9ctl: the mouse could not take these macros: %s\n", image.problem.c_str());
        return kExitFailure;
    }
    std::fprintf(context.out, "%zu macros, %zu bytes of %zu, %zu WriteMacroData chunks\n", macros.size(),
                 image.bytes.size(), kMacroImageMax, MacroChunkCount(image.bytes.size()));
    // Sixteen bytes per line, with a hex offset. For 40 bytes this gives lines at 0000 (16 bytes),
    // 0010 (16) and 0020 (8).
    for (size_t at = 0; at < image.bytes.size(); at += 16) {
        const size_t n = std::min<size_t>(16, image.bytes.size() - at);
        std::fprintf(context.out, "%04zx  %s\n", at, HexBytes(std::span(image.bytes).subspan(at, n)).c_str());
    }
    return kExitOk;
}

// --name picks NAME.ctl in the virtual device folder. Without it the folder is scanned, and
// exactly one .ctl file must be there. All other words are joined with single spaces and sent as
// one command line.
int RunVirtual(CtlContext& context, const std::vector<std::string>& arguments)
{
    std::string name;
    std::vector<std::string> words;
    for (size_t i = 0; i < arguments.size(); ++i) {
        // A trailing --name with no word after it is kept as an ordinary command word.
        if (arguments[i] == "--name" && i + 1 < arguments.size())
            name = arguments[++i];
        else
            words.push_back(arguments[i]);
    }
    if (words.empty()) {
        std::fprintf(context.err, "usage: qxv9ctl virtual [--name NAME] COMMAND\n\ncommands:\n%s",
                     VirtualMouseCommandHelp().c_str());
        return kExitUsage;
    }
    const RuntimeFolderCheck runtime = CheckRuntimeFolder();
    if (!runtime.usable()) {
        std::fprintf(context.err, "qxv9ctl: the runtime folder %s cannot be used: %s\n", runtime.folder.c_str(),
                     RuntimeFolderProblemText(runtime.problem));
        return kExitFailure;
    }
    fs::path control;
    if (!name.empty()) {
        control = VirtualDeviceFolder() / (name + ".ctl");
    } else {
        std::error_code ec;
        int found = 0;
        // The error_code form means a missing or unreadable folder yields no entries instead of an
        // exception. It then counts as no virtual mouse running.
        for (const auto& entry : fs::directory_iterator(VirtualDeviceFolder(), ec)) {
            if (entry.path().extension() == ".ctl") {
                control = entry.path();
                ++found;
            }
        }
        // Several mice are a usage error (exit 2). None leaves `control` empty, which is caught
        // below with exit 1.
        if (found > 1) {
            std::fputs("qxv9ctl: several virtual mice are running; choose one with --name\n", context.err);
            return kExitUsage;
        }
    }
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "" : " ") + word;
    std::string reply;
    // Also catches a --name that points to a .ctl file that does not exist.
    if (control.empty() || !fs::exists(control)) {
        std::fputs("qxv9ctl: no virtual mouse is running (start qxv9-virtual-mouse)\n", context.err);
        return kExitFailure;
    }
    // On success the reply goes to stdout. On failure, an empty reply means no answer (exit 1),
    // and a non-empty reply is the virtual mouse's own error, printed with exit 2.
    if (SendVirtualMouseCommand(control, line, reply)) {
        std::fputs(reply.c_str(), context.out);
        // The program types the button's emoji on this desktop: say how, or that it cannot.
        if (EqualsIgnoreAsciiCase(words[0], "emoji"))
            std::fprintf(context.out, "typing: %s\n", TypingMethodText(DesktopTextOutput().Method()));
        return kExitOk;
    }
    if (reply.empty()) {
        std::fprintf(context.err, "qxv9ctl: the virtual mouse at %s did not answer\n", control.c_str());
        return kExitFailure;
    }
    std::fprintf(context.err, "qxv9ctl: %s", reply.c_str());
    return kExitUsage;
}
