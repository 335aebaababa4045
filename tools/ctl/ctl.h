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

// A strict count for an option: decimal digits only, no sign, no blanks,
// within int; false otherwise.
bool ParseCount(std::string_view text, int& value);

struct CtlCommand {
    const char* name;
    const char* arguments;  // shown after the name in the usage text
    const char* summary;
    int (*run)(CtlContext& context, const std::vector<std::string>& arguments);
};

const std::vector<CtlCommand>& CtlCommands();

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

// Names for what the tables hold.
const char* LinkStateName(LinkState state);
const char* DevModeName(LinkState dev_mode);
