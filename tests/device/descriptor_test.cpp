/*
 * Checks how LoadDeviceDescriptor turns a config.xml into mouse and mode tables, a version string
 * and a state, and how DeviceNameForType picks a name from the mouse table. Each table-driven test
 * writes XML bytes into a temporary folder, loads them and compares whole mice and modes vectors,
 * so entry order and every field count. Mouse builds the fields a mouse element sets, and Mode
 * copies such an entry and adds the per-mode fields, matching how each mode carries its parent
 * mouse's fields. The shipped resource file is also loaded and pinned to one mouse with four
 * modes.
 */
#include "device/device_descriptor.h"

#include "platform/user_folders.h"
#include "xmlfiles/xml_test_util.h"

#include <optional>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Found by the test framework next to the type, so not in the unnamed namespace.
static void PrintTo(const DeviceModeEntry& e, std::ostream* os)
{
    *os << "{" << e.name << ", " << e.device_type << ", " << e.device_attr << ", mode " << static_cast<int>(e.dev_mode)
        << ", " << std::hex << e.vid << ":" << e.pid << std::dec << ", " << e.desc << ", "
        << e.hid_interface << "}";
}

namespace {

// Sets only the fields a mouse element gives; dev_mode, vid, pid, desc and hid_interface keep
// DeviceModeEntry's defaults, which is what an expected mouse entry must hold to compare equal.
DeviceModeEntry Mouse(const std::string& name, int type, const std::string& attr)
{
    DeviceModeEntry e;
    e.name = name;
    e.device_type = type;
    e.device_attr = attr;
    return e;
}

// Takes the mouse entry by value and overwrites only the per-mode fields, so one mouse can seed
// several modes; for example Mode(m, 1, 0x3554, 0xF5A2) keeps m's name, type and attr and gets
// link state 1 with empty desc and hid_interface.
DeviceModeEntry Mode(DeviceModeEntry e, int mode, int vid, int pid, const std::string& desc = {},
                     const std::string& hid_interface = {})
{
    e.dev_mode = static_cast<LinkState>(mode);
    e.vid = vid;
    e.pid = pid;
    e.desc = desc;
    e.hid_interface = hid_interface;
    return e;
}

// Depends on the config.xml in ResourceFolder, so it fails whenever that file changes: one mouse
// of type 101 with four modes whose link states 0 to 3 sit at matching indexes and whose product
// ids count up from 0xF5A1, so mode 2 has pid 0xF5A3.
TEST(DeviceDescriptor, ShippedFileDescribesTheQxV9)
{
    const DeviceDescriptor d = LoadDeviceDescriptor(ResourceFolder() / "config.xml");
    const DeviceModeEntry mouse = Mouse("QX-V9", 101, "QX-V9");
    EXPECT_EQ(d.mice, std::vector<DeviceModeEntry>{mouse});
    // ASSERT rather than EXPECT because the loop below indexes modes 0 to 3 and would read past a
    // shorter vector.
    ASSERT_EQ(d.modes.size(), 4u);
    for (int mode = 0; mode < 4; ++mode) {
        SCOPED_TRACE(mode);
        const DeviceModeEntry& e = d.modes[mode];
        EXPECT_EQ(static_cast<int>(e.dev_mode), mode);
        EXPECT_EQ(e.vid, 0x3554);
        EXPECT_EQ(e.pid, 0xF5A1 + mode);
        EXPECT_EQ(e.name, "QX-V9");
        EXPECT_EQ(e.device_type, 101);
        EXPECT_FALSE(e.hid_interface.empty());
        // Matched against upper-cased interface paths.
        for (char c : e.hid_interface)
            EXPECT_FALSE(c >= 'a' && c <= 'z') << e.hid_interface;
    }
    EXPECT_EQ(d.modes[0].hid_interface, "&MI_01");
    EXPECT_EQ(d.version, "1.2.0.1");
    // DeviceNameForType returns the mouse's device_attr; here name and attr are both QX-V9, so the
    // test further down tells them apart.
    EXPECT_EQ(DeviceNameForType(d, 101), "QX-V9");
}

// One load to check: the bytes written as config.xml and the exact mice, modes and version the
// loader must return, with name labelling failures through SCOPED_TRACE.
struct Case {
    const char* name;
    std::string xml;
    std::vector<DeviceModeEntry> mice;
    std::vector<DeviceModeEntry> modes;
    std::string version;
};

// Each case pins one file rule: ids read as hexadecimal with or without a 0x or 0X prefix, decimal
// fields take their leading digits and are 0 when empty or absent, only the first device element
// is read, software counts only after device, and a malformed file or another root gives empty
// tables.
TEST(DeviceDescriptor, ReadsTablesByTheFileRules)
{
    const DeviceModeEntry m = Mouse("M", 101, "m-db");
    const Case cases[] = {
        {"two modes under one mouse share its fields",
         "<config><device><mouse name=\"M\" device_type=\"101\" device_attr=\"m-db\">"
         "<mode value=\"0\" vid=\"3554\" pid=\"F5A1\" desc=\"cable\" hid_interface=\"&amp;MI_01\"/>"
         "<mode value=\"1\" vid=\"0x3554\" pid=\"0XF5A2\"/>"
         "</mouse></device></config>",
         {m},
         {Mode(m, 0, 0x3554, 0xF5A1, "cable", "&MI_01"), Mode(m, 1, 0x3554, 0xF5A2)},
         ""},
        {"decimal rules: trailing letters, blanks and sign, empty; a mode of no known link is dropped",
         "<config><device>"
         "<mouse name=\"A\" device_type=\"101abc\"><mode value=\" -2x\" vid=\"\" /></mouse>"
         "<mouse name=\"B\" device_type=\"\"/>"
         "<mouse name=\"C\"/>"
         "</device></config>",
         {Mouse("A", 101, ""), Mouse("B", 0, ""), Mouse("C", 0, "")},
         {},
         ""},
        {"software after device gives the version; its children are skipped",
         "<config><device><mouse name=\"M\" device_type=\"101\" device_attr=\"m-db\"/></device>"
         "<software caption=\"c\" version=\"2.0.1\"><website url=\"u\"/><copyright info=\"i\"/></software></config>",
         {m}, {}, "2.0.1"},
        {"software before device is not found",
         "<config><software version=\"9.9\"/><device><mouse name=\"M\" device_type=\"101\" "
         "device_attr=\"m-db\"/></device></config>",
         {m}, {}, ""},
        {"only the first device element is read; other elements are skipped",
         "<config><note/><device><junk/><mouse name=\"M\" device_type=\"101\" device_attr=\"m-db\">"
         "<other/><mode value=\"3\" vid=\"1\" pid=\"2\"/></mouse><mode value=\"9\"/></device>"
         "<device><mouse name=\"X\"/></device></config>",
         {m}, {Mode(m, 3, 1, 2)}, ""},
        {"mice of other types are kept",
         "<config><device><mouse name=\"O\" device_type=\"7\" device_attr=\"o-db\"><mode value=\"0\" vid=\"1\" pid=\"1\"/></mouse>"
         "<mouse name=\"M\" device_type=\"101\" device_attr=\"m-db\"/></device></config>",
         {Mouse("O", 7, "o-db"), m}, {Mode(Mouse("O", 7, "o-db"), 0, 1, 1)}, ""},
        {"no device element", "<config><software version=\"1\"/></config>", {}, {}, "1"},
        {"another root element", "<settings><device><mouse name=\"M\"/></device></settings>", {}, {}, ""},
        {"malformed: two roots", "<config><device><mouse name=\"M\"/></device></config><config/>", {}, {}, ""},
        {"malformed: unended element", "<config><device><mouse name=\"M\"></device></config>", {}, {}, ""},
        {"not XML at all", "\x01\x02 config", {}, {}, ""},
        {"empty file", "", {}, {}, ""},
    };
    // One folder serves every case, and each case writes config.xml again before loading it.
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(folder / "config.xml", c.xml);
        const DeviceDescriptor d = LoadDeviceDescriptor(folder / "config.xml");
        EXPECT_EQ(d.mice, c.mice);
        EXPECT_EQ(d.modes, c.modes);
        EXPECT_EQ(d.version, c.version);
    }
}

// A path that does not exist and a directory with an XML name must both give empty tables, and
// DeviceNameForType then returns its third argument, which is empty when omitted.
TEST(DeviceDescriptor, MissingOrUnreadableFileGivesEmptyTables)
{
    TempFolder folder;
    // A directory at the path makes the name exist without being a readable file.
    std::filesystem::create_directory(folder / "folder.xml");
    for (const char* name : {"missing.xml", "folder.xml"}) {
        SCOPED_TRACE(name);
        const DeviceDescriptor d = LoadDeviceDescriptor(folder / name);
        EXPECT_TRUE(d.mice.empty());
        EXPECT_TRUE(d.modes.empty());
        EXPECT_EQ(d.version, "");
        EXPECT_EQ(DeviceNameForType(d, 101), "");
        EXPECT_EQ(DeviceNameForType(d, 101, "fallback"), "fallback");
    }
}

// Without a usable file no mouse is recognised: the program must say why
// rather than look as if no mouse were plugged in.
TEST(DeviceDescriptor, SaysWhetherTheFileIsMissingOrDamaged)
{
    // One expected load state; bytes left empty means no config.xml is written at all.
    struct StateCase {
        const char* name;
        std::optional<std::string> bytes;  // nothing: no file
        DescriptorState state;
    };
    // Damaged covers every file that exists but yields no usable table. The vendor-id case shows
    // that one bad id damages the whole file even though its second mode is well formed, and pid
    // 1F5A1 fails for having five hexadecimal digits.
    const StateCase kCases[] = {
        {"no file", std::nullopt, DescriptorState::Missing},
        {"empty", "", DescriptorState::Damaged},
        {"not XML", "\x01\x02 binary bytes", DescriptorState::Damaged},
        {"cut off", "<config><device><mouse name=\"QX-V9\" device_type=\"101\"", DescriptorState::Damaged},
        {"another root", "<settings/>", DescriptorState::Damaged},
        {"no mouse", "<config><device/><software version=\"1\"/></config>", DescriptorState::Damaged},
        {"one mouse", "<config><device><mouse name=\"A\" device_type=\"101\" device_attr=\"A\">"
         "<mode value=\"0\" vid=\"0x3554\" pid=\"F5A1\"/></mouse></device></config>",
         DescriptorState::Read},
        {"a mouse without a mode",
         "<config><device><mouse name=\"A\" device_type=\"101\" device_attr=\"A\"/></device></config>",
         DescriptorState::Damaged},
        {"only modes of links the program does not know",
         "<config><device><mouse name=\"A\"><mode value=\"7\" vid=\"1\" pid=\"2\"/></mouse></device></config>",
         DescriptorState::Damaged},
        {"a vendor id that is not hexadecimal",
         "<config><device><mouse name=\"A\"><mode value=\"0\" vid=\"0x35G4\" pid=\"F5A1\"/>"
         "<mode value=\"1\" vid=\"3554\" pid=\"F5A2\"/></mouse></device></config>",
         DescriptorState::Damaged},
        {"a product id past four digits",
         "<config><device><mouse name=\"A\"><mode value=\"0\" vid=\"3554\" pid=\"1F5A1\"/></mouse></device></config>",
         DescriptorState::Damaged},
    };
    for (const StateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // A fresh folder per case, so the no-file case cannot see a config.xml left by an earlier
        // case.
        TempFolder folder;
        if (c.bytes)
            WriteBytes(folder / "config.xml", *c.bytes);
        EXPECT_EQ(LoadDeviceDescriptor(folder / "config.xml").state, c.state);
    }
    // The shipped file must load as Read, not only give the right tables.
    EXPECT_EQ(LoadDeviceDescriptor(ResourceFolder() / "config.xml").state, DescriptorState::Read);
}

// Builds the descriptor by hand, so no file is read. Types 101 appear twice and the lookup returns
// the device_attr of the first, "first", not its name "B" nor the later "second".
TEST(DeviceDescriptor, DeviceNameIsTheFirstMouseOfTheType)
{
    DeviceDescriptor d;
    d.mice = {Mouse("A", 7, "seven"), Mouse("B", 101, "first"), Mouse("C", 101, "second")};
    EXPECT_EQ(DeviceNameForType(d, 101), "first");
    EXPECT_EQ(DeviceNameForType(d, 7), "seven");
    // No mouse has type 5, so the given fallback is returned.
    EXPECT_EQ(DeviceNameForType(d, 5, "none"), "none");
}

}  // namespace
