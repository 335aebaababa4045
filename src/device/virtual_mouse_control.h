// Text commands for a virtual mouse: what its user does on the device itself
// (the DPI button, report rate, lighting, battery, an emoji button), and
// questions about what it holds. qxv9-virtual-mouse takes them on its standard
// input and on a control socket beside its device socket, where
// `qxv9ctl virtual` sends them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "device/virtual_mouse.h"

struct VirtualControlResult {
    bool ok = false;
    std::string reply;                          // what to show, one or more lines
    std::vector<std::vector<uint8_t>> reports;  // notifications the mouse sends, report id first
};

// One command line: "dpi", "dpi N", "rate N", "light N", "battery LEVEL [STATE]",
// "emoji N", "raw KIND FIRST SECOND", "online", "offline", "show", "macros", "help".
VirtualControlResult RunVirtualMouseCommand(VirtualMouse& mouse, std::string_view line);

// What the control socket sends back: the reply, then a line "ok" or "failed".
std::string VirtualControlReply(const VirtualControlResult& result);

// The text of "help".
std::string VirtualMouseCommandHelp();

// What the mouse holds: running settings, each profile's block and slots, the macros.
std::string DescribeVirtualMouse(VirtualMouse& mouse);

// The control socket of the virtual mouse published at `device_socket`.
std::filesystem::path VirtualControlPath(const std::filesystem::path& device_socket);

// Sends one command line to a control socket and returns its reply; false
// when nothing answers there within timeout_ms or the command failed.
bool SendVirtualMouseCommand(const std::filesystem::path& control_socket, std::string_view line, std::string& reply,
                             int timeout_ms = 2000);
