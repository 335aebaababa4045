// The shipped udev rules match the identities of config.xml.
#include "device/udev_rules.h"
#include "platform/user_folders.h"
#include "support/mouse_rig.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace qxtest;

namespace {

TEST(UdevRules, ShippedFileIsTheOneMadeFromConfig)
{
    std::ifstream in(ResourceFolder() / "udev" / kUdevRulesFile);
    ASSERT_TRUE(in) << "data/udev/" << kUdevRulesFile << " next to the program";
    std::stringstream shipped;
    shipped << in.rdbuf();
    // The shipped file must equal, byte for byte, the rules built from the test modes, so a change
    // to the modes needs the file made again.
    EXPECT_EQ(shipped.str(), UdevRules(FilterList(TestModes())));
}

TEST(UdevRules, UsbByAttributesBluetoothByKernelName)
{
    // Each row is link state, vid, pid.
    const int identities[][3] = {
        {0, 0x3554, 0xF5A1},
        {1, 0x3554, 0xF5A1},  // same ids: one rule
        {2, 0x3554, 0xF5A3},
        {1, 0, 0},  // matches no device: no rule
    };
    std::vector<DeviceModeEntry> modes;
    for (const auto& id : identities) {
        DeviceModeEntry mode;
        mode.dev_mode = static_cast<LinkState>(id[0]);
        mode.vid = id[1];
        mode.pid = id[2];
        modes.push_back(mode);
    }
    const std::string rules = UdevRules(modes);
    const std::string usb =
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"3554\", ATTRS{idProduct}==\"f5a1\", TAG+=\"uaccess\"\n";
    // USB ids are matched as lower-case device attributes, the Bluetooth entry by kernel name on
    // bus 0005 with upper-case ids.
    const std::string bluetooth = "SUBSYSTEM==\"hidraw\", KERNELS==\"0005:3554:F5A3.*\", TAG+=\"uaccess\"\n";
    EXPECT_NE(rules.find(usb), std::string::npos);
    // The first and last match sit at one place, so the duplicate entry gave a single rule.
    EXPECT_EQ(rules.find(usb), rules.rfind(usb));
    EXPECT_NE(rules.find(bluetooth), std::string::npos);
    // No 0000 anywhere: the entry with zero ids produced no rule.
    EXPECT_EQ(rules.find("0000"), std::string::npos);
}

}  // namespace
