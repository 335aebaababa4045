// The system's battery reading of an input device: the kernel's power-supply
// entries (a folder laid out as /sys), the HID device's address, and UPower
// played by a service of this test on a private D-Bus daemon. The machine's
// own buses and batteries are never asked.
#include <gio/gio.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/system_battery.h"
#include "support/bus_service.h"
#include "support/child_process.h"
#include "support/fake_power_supply.h"
#include "support/private_bus.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

using namespace qxtest;

// Beside the type, where the test framework looks for it.
void PrintTo(const SystemBattery& b, std::ostream* os)
{
    *os << b.level << "%" << (b.charging ? " charging" : "");
}

namespace {

// The ids that the matching fake entries carry. Entries with kVid + 1 or kPid + 1 stand for other
// devices.
constexpr uint16_t kVid = 0x3554;
constexpr uint16_t kPid = 0xF58A;

// ---- The kernel's entries -----------------------------------------------------------

TEST(KernelBattery, TheEntryOfTheDeviceGivesItsLevelAndCharge)
{
    struct Case {
        const char* name;
        const char* capacity;
        const char* status;
        std::optional<SystemBattery> read;
    };
    // A trailing newline is optional. Capacity is clamped to 100 (150 gives 100). Only a
    // "Charging" status reads as charging: Full, Unknown and no status all give false. A negative,
    // non-numeric, partly numeric, empty or absent capacity gives nothing, and so does the
    // 70-character string, although its digits amount to 42.
    const Case cases[] = {
        {"discharging", "64\n", "Discharging\n", SystemBattery{64, false}},
        {"charging", "15\n", "Charging\n", SystemBattery{15, true}},
        {"full", "100\n", "Full\n", SystemBattery{100, false}},
        {"status unknown", "40", "Unknown", SystemBattery{40, false}},
        {"no status", "40", nullptr, SystemBattery{40, false}},
        {"above 100", "150\n", "Charging\n", SystemBattery{100, true}},
        {"empty", "0\n", "Discharging\n", SystemBattery{0, false}},
        {"negative", "-1\n", "Discharging\n", std::nullopt},
        {"not a number", "full\n", "Full\n", std::nullopt},
        {"number and more", "12abc\n", "Full\n", std::nullopt},
        {"no capacity", nullptr, "Charging\n", std::nullopt},
        {"capacity empty", "", "Charging\n", std::nullopt},
        {"capacity too long", "0000000000000000000000000000000000000000000000000000000000000000000042",
         "Charging\n", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so that no case's entry is seen by the next.
        TempFolder folder;
        FakePowerSupply system(folder.path());
        system.Add("hid-aa:bb:cc:dd:ee:ff-battery", kVid, kPid, c.capacity, c.status);
        EXPECT_EQ(ReadKernelBattery(kVid, kPid, system.Root()), c.read);
    }
}

TEST(KernelBattery, OnlyTheEntryOfThatDeviceCounts)
{
    TempFolder folder;
    FakePowerSupply system(folder.path());
    // A plain battery without device ids, and entries matching only one of the two ids, must all
    // be passed over.
    system.AddPlain("BAT0", "77");
    system.Add("hid-11:22:33:44:55:66-battery", kVid, kPid + 1, "12", "Discharging");
    system.Add("hid-other-battery", kVid + 1, kPid, "13", "Discharging");
    EXPECT_EQ(ReadKernelBattery(kVid, kPid, system.Root()), std::nullopt);

    // On any bus: a receiver that reports its mouse's charge counts too.
    system.Add("hid-usb-battery", kVid, kPid, "58", "Discharging", 0x0003);
    EXPECT_EQ(ReadKernelBattery(kVid, kPid, system.Root()), (SystemBattery{58, false}));

    // A missing root, and the devices folder beside the root, both give nothing rather than
    // failing.
    EXPECT_EQ(ReadKernelBattery(kVid, kPid, folder.path() / "missing"), std::nullopt);
    EXPECT_EQ(ReadKernelBattery(kVid, kPid, folder.path() / "devices"), std::nullopt);
}

TEST(KernelBattery, ADeviceLinkThatLeadsNowhereIsSkipped)
{
    TempFolder folder;
    FakePowerSupply system(folder.path());
    fs::create_directories(system.Root() / "broken");
    // This link's target does not exist, so the capacity of 50 next to it must not be returned.
    fs::create_directory_symlink("../nowhere/0005:3554:F58A.0001", system.Root() / "broken" / "device");
    std::ofstream(system.Root() / "broken" / "capacity") << "50";
    fs::create_directories(system.Root() / "odd-name");
    fs::create_directories(folder.path() / "devices" / "0005-3554-F58A");
    // This target exists, but its name has dashes where the first link's has colons. Its capacity
    // of 51 is not returned either, so neither entry is read.
    fs::create_directory_symlink("../../../devices/0005-3554-F58A", system.Root() / "odd-name" / "device");
    std::ofstream(system.Root() / "odd-name" / "capacity") << "51";
    EXPECT_EQ(ReadKernelBattery(kVid, kPid, system.Root()), std::nullopt);
}

// ---- The HID device's address -------------------------------------------------------

TEST(HidAddress, TheKernelsUniqueNameOfTheNodesDevice)
{
    TempFolder folder;
    const fs::path hidraw = folder.path() / "hidraw";
    // Writes a uevent where the kernel keeps one, under hidraw/<node>/device.
    auto uevent = [&](const std::string& node, const std::string& text) {
        WriteBytes(hidraw / node / "device" / "uevent", text);
    };
    // HID_UNIQ among other keys and in upper case. The cases expect it back in lower case.
    uevent("hidraw3", "DRIVER=hid-generic\nHID_ID=0005:00003554:0000F58A\nHID_NAME=QX-V9\n"
                      "HID_PHYS=00:11:22:33:44:55\nHID_UNIQ=AA:BB:CC:DD:EE:0F\nMODALIAS=hid:b0005\n");
    uevent("hidraw4", "DRIVER=hid-generic\nHID_UNIQ=\n");
    // An HID_UNIQ with characters beyond those of an address gives an empty string, as do an empty
    // one and a missing one.
    uevent("hidraw5", "HID_UNIQ=aa:bb;rm -rf\n");
    uevent("hidraw6", "HID_NAME=no unique name\n");

    struct Case {
        const char* node;
        const char* address;
    };
    // A node is found with or without its /dev/ prefix. An unknown node, a socket path and an
    // empty string all give "".
    const Case cases[] = {
        {"/dev/hidraw3", "aa:bb:cc:dd:ee:0f"},
        {"hidraw3", "aa:bb:cc:dd:ee:0f"},
        {"/dev/hidraw4", ""},
        {"/dev/hidraw5", ""},
        {"/dev/hidraw6", ""},
        {"/dev/hidraw9", ""},
        {"/run/user/1000/qx-v9/devices/mouse.sock", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        EXPECT_EQ(HidDeviceAddress(c.node, hidraw), c.address);
    }
}

// ---- UPower -------------------------------------------------------------------------

struct FakeDevice {
    // The D-Bus object path the device is registered under. The other fields are served as its
    // properties.
    std::string path;
    std::string native_path;
    std::string serial;
    double percentage = 0;
    uint32_t state = 0;  // 1 charging, 2 discharging, 4 full
    // A device with this set to false must not give a reading, even when its serial matches.
    bool present = true;
};

// Declares only what the reader uses: EnumerateDevices on the manager and six read-only device
// properties.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.UPower">
    <method name="EnumerateDevices"><arg name="devices" type="ao" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.UPower.Device">
    <property name="NativePath" type="s" access="read"/>
    <property name="Serial" type="s" access="read"/>
    <property name="Type" type="u" access="read"/>
    <property name="Percentage" type="d" access="read"/>
    <property name="State" type="u" access="read"/>
    <property name="IsPresent" type="b" access="read"/>
  </interface>
</node>)";

// UPower as far as the reader needs it: the device list and each device's
// properties, served from a thread of its own on the private bus.
class FakeUPower {
public:
    // The handlers capture this and read devices_. devices_ is declared before service_, so it is
    // filled before the service exists.
    FakeUPower(const std::string& bus, std::vector<FakeDevice> devices)
        : devices_(std::move(devices)),
          service_(
              bus, kIntrospection,
              [this](const char*, const std::string& method, GVariant*, GDBusMethodInvocation* invocation) {
                  Call(method, invocation);
              },
              [this](const char* path, const std::string& name) { return Property(path, name); })
    {
        service_.Register("/org/freedesktop/UPower", 0);
        for (const FakeDevice& device : devices_)
            service_.Register(device.path, 1);
        // The result of claiming the bus name is kept so that each test can assert on it before
        // querying.
        serving_ = service_.Serve("org.freedesktop.UPower");
    }

    bool Serving() const { return serving_; }

private:
    void Call(const std::string& method, GDBusMethodInvocation* invocation) const
    {
        // Every method but EnumerateDevices is answered with an UnknownMethod error.
        if (method != "EnumerateDevices") {
            g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod", "no");
            return;
        }
        // Lists every device's object path in vector order, the absent one included. The reply is
        // wrapped in a tuple, as D-Bus method replies are.
        GVariantBuilder paths;
        g_variant_builder_init(&paths, G_VARIANT_TYPE("ao"));
        for (const FakeDevice& device : devices_)
            g_variant_builder_add(&paths, "o", device.path.c_str());
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(ao)", &paths));
    }

    // Finds the device by its object path. An unknown path or property gives nullptr. Every device
    // reports the same Type.
    GVariant* Property(const char* path, const std::string& property) const
    {
        for (const FakeDevice& device : devices_) {
            if (device.path != path)
                continue;
            if (property == "NativePath")
                return g_variant_new_string(device.native_path.c_str());
            if (property == "Serial")
                return g_variant_new_string(device.serial.c_str());
            if (property == "Type")
                return g_variant_new_uint32(5);
            if (property == "Percentage")
                return g_variant_new_double(device.percentage);
            if (property == "State")
                return g_variant_new_uint32(device.state);
            if (property == "IsPresent")
                return g_variant_new_boolean(device.present);
        }
        return nullptr;
    }

    std::vector<FakeDevice> devices_;
    bool serving_ = false;
    BusService service_;  // last: stops before the rest goes
};

// Each test gets its own bus daemon, so the machine's buses are never asked.
class UPowerTest : public testing::Test {
protected:
    void SetUp() override
    {
        // An empty address means the daemon did not start, so the test is skipped instead of
        // failed.
        if (bus_.Address().empty())
            GTEST_SKIP() << "dbus-daemon could not start (install the dbus-daemon package)";
    }

    PrivateBus bus_;
};

// A battery with no serial, two mice known by BlueZ path and upper-case serial, one known only by
// a kernel native path, and one not present.
const std::vector<FakeDevice> kDevices = {
    {"/org/freedesktop/UPower/devices/battery_BAT0", "BAT0", "", 91, 2, true},
    {"/org/freedesktop/UPower/devices/mouse_dev_11_22_33_44_55_66", "/org/bluez/hci0/dev_11_22_33_44_55_66",
     "11:22:33:44:55:66", 30, 2, true},
    {"/org/freedesktop/UPower/devices/mouse_dev_AA_BB_CC_DD_EE_0F", "/org/bluez/hci0/dev_AA_BB_CC_DD_EE_0F",
     "AA:BB:CC:DD:EE:0F", 72.6, 1, true},
    {"/org/freedesktop/UPower/devices/mouse_hid_77o88o99oaaobbocc_battery", "hid-77:88:99:aa:bb:cc-battery", "",
     45, 4, true},
    {"/org/freedesktop/UPower/devices/mouse_gone", "/org/bluez/hci0/dev_01_02_03_04_05_06", "01:02:03:04:05:06",
     12, 2, false},
};

TEST_F(UPowerTest, TheDeviceThatNamesTheAddressGivesTheBattery)
{
    FakeUPower upower(bus_.Address(), kDevices);
    ASSERT_TRUE(upower.Serving());
    struct Case {
        const char* address;
        std::optional<SystemBattery> read;
    };
    // 72.6 is expected as 73 (rounded, not truncated); state 1 reads as charging, 4 as not.
    // Lower-case addresses match the upper-case serials. The 77:88 mouse has no serial and is
    // found by its native path.
    const Case cases[] = {
        {"aa:bb:cc:dd:ee:0f", SystemBattery{73, true}},   // BlueZ's path and serial
        {"11:22:33:44:55:66", SystemBattery{30, false}},  // another mouse, discharging
        {"77:88:99:aa:bb:cc", SystemBattery{45, false}},  // the kernel's entry, full
        {"01:02:03:04:05:06", std::nullopt},              // not present
        {"de:ad:be:ef:00:01", std::nullopt},              // none of them
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(ReadUPowerBattery(c.address, bus_.Address()), c.read);
    }
}

TEST_F(UPowerTest, ABusWithoutUPowerAnswersNothingAtOnce)
{
    // A bus without UPower must give nothing within a second, without waiting for a call timeout.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadUPowerBattery("aa:bb:cc:dd:ee:0f", bus_.Address()), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    TempFolder folder;
    // A socket path that does not exist and an unparsable address also give nothing.
    EXPECT_EQ(ReadUPowerBattery("aa:bb:cc:dd:ee:0f", "unix:path=" + (folder.path() / "no-bus").string()),
              std::nullopt);
    EXPECT_EQ(ReadUPowerBattery("aa:bb:cc:dd:ee:0f", "not an address"), std::nullopt);
}

// The kernel's entry first; UPower for a device the kernel has none for, by
// the address of the device's HID node.
TEST_F(UPowerTest, TheSystemsReadingTakesTheKernelFirstThenUPower)
{
    FakeUPower upower(bus_.Address(), kDevices);
    ASSERT_TRUE(upower.Serving());
    TempFolder folder;
    FakePowerSupply system(folder.path());
    // Gives hidraw7 the address of the charging mouse that the fake UPower serves.
    WriteBytes(folder.path() / "hidraw" / "hidraw7" / "device" / "uevent", "HID_UNIQ=aa:bb:cc:dd:ee:0f\n");
    SystemBatterySources sources;
    sources.power_supply = system.Root();
    sources.hidraw = folder.path() / "hidraw";
    sources.upower_bus = bus_.Address();
    const SystemBatteryQuery mouse{kVid, kPid, "/dev/hidraw7"};

    // With no kernel entry yet, the reading comes from UPower: 72.6 rounds to 73, charging.
    EXPECT_EQ(ReadSystemBattery(mouse, sources), (SystemBattery{73, true}));
    system.Add("hid-aa:bb:cc:dd:ee:0f-battery", kVid, kPid, "20\n", "Discharging\n");
    // Once a kernel entry with the same ids exists, its 20 discharging wins over UPower's 73.
    EXPECT_EQ(ReadSystemBattery(mouse, sources), (SystemBattery{20, false}));

    // Without an address UPower cannot say which is ours; asked for nothing
    // when the caller says so.
    fs::remove_all(system.Root());
    // hidraw8 has no uevent, so there is no address and UPower is not matched, even though it
    // serves the mouse.
    EXPECT_EQ(ReadSystemBattery({kVid, kPid, "/dev/hidraw8"}, sources), std::nullopt);
    sources.ask_upower = false;
    // With ask_upower off, nothing is read even though hidraw7 has an address that UPower would
    // match.
    EXPECT_EQ(ReadSystemBattery(mouse, sources), std::nullopt);
}

}  // namespace
