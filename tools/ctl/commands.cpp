/*
 * Holds the table of qxv9ctl commands. Each row has a command name, the argument text shown in
 * usage, a one-line summary and the function that runs it. Every run function takes the context
 * and an argument vector, and returns one of the kExit codes from ctl.h.
 */
#include "ctl.h"

const std::vector<CtlCommand>& CtlCommands()
{
    // A function-local static, so the table is built once on the first call; since C++11 that
    // initialisation is thread-safe. A new command needs a row here and its Run declaration in
    // ctl.h.
    static const std::vector<CtlCommand> commands = {
        {"list", "", "every interface of the mouse found, its kind and the link state", RunList},
        {"info", "", "link state, the interface commands go to, version texts", RunInfo},
        {"monitor-devices", "[--exit-after N]", "show arrivals and removals until Ctrl+C (or N events)",
         RunMonitorDevices},
        {"udev-rules", "", "print udev rules for the ids in config.xml", RunUdevRules},
        {"read", "[--all] [--discard] [--profile N]",
         "read the mouse into the database and show the current profile (--all: five; --discard: also over "
         "changes not yet applied)",
         RunRead},
        {"apply", "[--profile N]", "send macros, buttons and the profile's settings to the mouse", RunApply},
        {"set", "KEY VALUE [--profile N]", "store one setting (qxv9ctl apply sends it)", RunSet},
        {"export-profile", "FILE [--profile N]", "write the profile's buttons and settings to a profile file",
         RunExportProfile},
        {"import-profile", "FILE [--profile N]", "take a profile file into the profile (qxv9ctl apply sends it)",
         RunImportProfile},
        {"export-macro", "ID FILE", "write the macro with that id to a macro file", RunExportMacro},
        {"import-macro", "FILE", "add the macro of a macro file", RunImportMacro},
        {"buttons", "[--profile N]", "the eight buttons' functions, as the keys page shows them", RunButtons},
        {"assign", "BUTTON FUNCTION [--profile N]", "give button 1..8 a function (below; qxv9ctl apply sends it)",
         RunAssign},
        {"monitor", "[--exit-after N]", "show what the mouse reports by itself until Ctrl+C", RunMonitor},
        {"macros", "", "the stored macros: id, event count, play settings, name", RunMacros},
        {"macro", "show ID", "the events of macro ID, as the macro page lists them", RunMacro},
        {"dump-macro-image", "", "the macro memory image the database's macros make", RunDumpMacroImage},
        {"virtual", "[--name NAME] COMMAND", "play the user of a running qxv9-virtual-mouse (virtual help)",
         RunVirtual},
    };
    // The reference stays valid for the rest of the program.
    return commands;
}
