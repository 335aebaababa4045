// Access to the mouse's hidraw nodes on Linux: the udev rules that open them
// to the logged-in user, made from the descriptor's identities, and the hint
// shown when a node is there but cannot be opened.
#pragma once

#include "device/device_descriptor.h"

#include <string>
#include <vector>

// The rules file for the identities of `modes` (usually the filter list):
// USB identities by idVendor/idProduct, Bluetooth (dev_mode 2) by the HID
// device name 0005:VVVV:PPPP, which is all a Bluetooth node has.
std::string UdevRules(const std::vector<DeviceModeEntry>& modes);

// The file name the rules are installed under.
constexpr const char* kUdevRulesFile = "70-qx-v9.rules";

// What the user runs to give themselves access.
std::string UdevAccessHint();
