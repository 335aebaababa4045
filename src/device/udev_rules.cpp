/*
 * Builds the text of a udev rules file from device identities, one rule per distinct identity and
 * transport, plus the fixed hint shown when a node cannot be opened. Hex4 formats IDs the way each
 * rule kind matches them.
 */
#include "device/udev_rules.h"

#include <cstdio>
#include <set>
#include <utility>

namespace {

std::string Hex4(int value, bool upper)
{
    char text[8];
    // Only the low 16 bits are printed, always as four digits: 0x12345 gives "2345" and 0x1A gives
    // "001a" in lower case.
    std::snprintf(text, sizeof text, upper ? "%04X" : "%04x", static_cast<unsigned>(value) & 0xFFFF);
    return text;
}

}  // namespace

std::string UdevRules(const std::vector<DeviceModeEntry>& modes)
{
    std::string rules =
        "# QX-V9 mouse: lets the logged-in user open its hidraw nodes.\n"
        "# Made from config.xml by `qxv9ctl udev-rules`; install with\n"
        "#   sudo cp 70-qx-v9.rules /etc/udev/rules.d/ && sudo udevadm control --reload && sudo udevadm trigger\n";
    std::set<std::pair<int, int>> usb;
    std::set<std::pair<int, int>> bluetooth;
    for (const DeviceModeEntry& mode : modes) {
        // An entry whose identities are both zero produces no rule.
        if (mode.vid == 0 && mode.pid == 0)
            continue;
        const auto id = std::make_pair(mode.vid, mode.pid);
        if (mode.dev_mode == LinkState::Bluetooth) {
            // The set makes each identity appear once per transport. Bluetooth rules match the
            // upper-case kernel name, while USB rules match lower-case attributes.
            if (bluetooth.insert(id).second)
                rules += "SUBSYSTEM==\"hidraw\", KERNELS==\"0005:" + Hex4(mode.vid, true) + ":" + Hex4(mode.pid, true)
                       + ".*\", TAG+=\"uaccess\"\n";
        } else if (usb.insert(id).second) {
            rules += "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" + Hex4(mode.vid, false) + "\", ATTRS{idProduct}==\""
                   + Hex4(mode.pid, false) + "\", TAG+=\"uaccess\"\n";
        }
    }
    return rules;
}

std::string UdevAccessHint()
{
    return "install the udev rules: sudo cp data/udev/70-qx-v9.rules /etc/udev/rules.d/ "
           "&& sudo udevadm control --reload && sudo udevadm trigger";
}
