// qxv9ctl: the mouse from the command line, on the same core as the window.
// Each command is one row of the command table in commands.cpp.
#pragma once

#include "device/device_descriptor.h"
#include "device/hid_device_manager.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // no mouse, or the mouse did not answer
constexpr int kExitUsage = 2;

struct CtlContext {
    HidDeviceManager& manager;
    DeviceDescriptor descriptor;             // config.xml of the resource folder
    std::vector<DeviceModeEntry> filter_list;  // its identities of the served device type
    std::FILE* out = stdout;
    std::FILE* err = stderr;

    // A fresh scan of the machine's interfaces.
    void Scan();
    // False, with a message, when config.xml is missing or damaged: then no
    // mouse can be recognised, which is not the same as none plugged in.
    bool DescriptorUsable();
};

// Virtual mice are found in the runtime folder: when it cannot be used, that
// is why none is seen, which "no mouse" alone would hide. Says so on the
// error stream and returns true then.
bool TellRuntimeFolderProblem(CtlContext& context);

// A strict count for an option: decimal digits only, no sign, no blanks,
// within int; false otherwise.
bool ParseCount(std::string_view text, int& value);

struct CtlCommand {
    const char* name;
    const char* arguments;  // shown after the name in the usage text
    const char* summary;
    int (*run)(CtlContext& context, const std::vector<std::string>& arguments);
};

// Text from the database or a file as it may reach the terminal: control
// characters (C0, DEL, C1) written as \xNN, so that a name can neither move
// the cursor nor split a row; invalid UTF-8 as U+FFFD.
std::string PrintableText(std::string_view text);

// A macro id (digits, from 1 on); false with a message otherwise.
bool ParseMacroId(CtlContext& context, std::string_view text, int& id);

const std::vector<CtlCommand>& CtlCommands();

class SettingsStore;

// The options every store command takes, and what is left of the arguments.
struct StoreOptions {
    std::string db;
    int profile = 0;  // 0: the store's current profile
    bool all = false;
    bool discard = false;
    int exit_after = 0;
    std::vector<std::string> rest;
};
// False with a message for an option that is not one of `allowed`.
bool ParseOptions(CtlContext& context, const std::vector<std::string>& arguments, std::string_view allowed,
                  StoreOptions& options);
// ParseOptions with exactly `count` words beside the options; otherwise
// false with "usage: qxv9ctl `usage`".
bool TakeArguments(CtlContext& context, const std::vector<std::string>& arguments, std::string_view allowed,
                   size_t count, const char* usage, StoreOptions& options);
// What a command does with the database. Only `read`, which fills it from
// the mouse, creates a missing one (or one in place of a file that is not
// this program's database): any other command on a missing file (a typo in
// --db) would work on the defaults, and apply would send them. A command
// that only looks never creates, changes or moves anything.
enum class StoreUse { Change, Look, FillFromMouse };
// Opens the program's database, or the --db file (which must be named like
// one: <folder>/db/<name>_data_qvd.db). `profile` gets --profile, or the
// current one.
bool OpenStore(CtlContext& context, const StoreOptions& options, SettingsStore& store, int& profile,
               StoreUse use = StoreUse::Change);
// Says that the macros of `store` could not be read (a database that another
// program holds, or damaged past its opening); returns the failure exit code.
int MacrosUnread(CtlContext& context, const SettingsStore& store);

// The commands of device_commands.cpp.
int RunList(CtlContext& context, const std::vector<std::string>& arguments);
int RunInfo(CtlContext& context, const std::vector<std::string>& arguments);
int RunMonitorDevices(CtlContext& context, const std::vector<std::string>& arguments);
int RunUdevRules(CtlContext& context, const std::vector<std::string>& arguments);

// The commands of protocol_commands.cpp.
int RunRead(CtlContext& context, const std::vector<std::string>& arguments);
int RunApply(CtlContext& context, const std::vector<std::string>& arguments);
int RunSet(CtlContext& context, const std::vector<std::string>& arguments);
int RunMonitor(CtlContext& context, const std::vector<std::string>& arguments);
int RunDumpMacroImage(CtlContext& context, const std::vector<std::string>& arguments);
int RunVirtual(CtlContext& context, const std::vector<std::string>& arguments);

// The commands of file_commands.cpp.
int RunExportProfile(CtlContext& context, const std::vector<std::string>& arguments);
int RunImportProfile(CtlContext& context, const std::vector<std::string>& arguments);
int RunExportMacro(CtlContext& context, const std::vector<std::string>& arguments);
int RunImportMacro(CtlContext& context, const std::vector<std::string>& arguments);

// The commands of macro_commands.cpp.
int RunMacros(CtlContext& context, const std::vector<std::string>& arguments);
int RunMacro(CtlContext& context, const std::vector<std::string>& arguments);

// Names for what the tables hold.
const char* LinkStateName(LinkState state);
const char* DevModeName(LinkState dev_mode);

// The commands of button_commands.cpp, and the function names assign takes.
int RunButtons(CtlContext& context, const std::vector<std::string>& arguments);
int RunAssign(CtlContext& context, const std::vector<std::string>& arguments);
std::string AssignFunctionsHelp();
