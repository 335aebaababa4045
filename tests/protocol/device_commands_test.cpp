// The command set against a virtual mouse through the real transport: the
// bytes of every command, the sequences of ReadAll, ApplyAll and the factory
// restore, the answers that store nothing, and the round trip of five
// profiles and 32 macros from the store to the mouse and back.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "buttons/button_store.h"
#include "buttons/key_codes.h"
#include "device/virtual_mouse_macros.h"
#include "macros/macro_model.h"
#include "protocol/device_commands.h"
#include "protocol/macro_image.h"
#include "support/mouse_rig.h"
#include "support/test_store.h"
#include "support/sqlite_probe.h"
#include "support/store_probe.h"

using namespace qxtest;

namespace {

using qxtest::Bytes;
using qxtest::TestDevice;
using qxtest::TestStore;

// A request as the mouse receives it: header, data from byte 8 on, checksum.
Bytes Request(uint8_t code, uint8_t qualifier, uint8_t length, const std::vector<std::pair<int, uint8_t>>& bytes)
{
    // Builds the 65-byte report the virtual mouse is expected to log: 0x55 at byte 1, code,
    // qualifier, checksum at byte 4 and length at byte 5, then the given bytes at their positions.
    // For example, Request(0x30, 0xA5, 0x2E, {{8, 2}}) sums 0x2E + 2 = 0x30 into byte 4.
    Bytes report(65, 0);
    report[1] = 0x55;
    report[2] = code;
    report[3] = qualifier;
    report[5] = length;
    for (const auto& [at, value] : bytes)
        report[static_cast<size_t>(at)] = value;
    // The checksum covers byte 5 onward, so the length byte and anything planted at bytes 6 and 7
    // count, but the header bytes 1 to 3 do not. For example, Request(0x0D, 0, 8, {{6, 56}}) gets
    // 8 + 56 = 64.
    unsigned sum = 0;
    for (size_t i = 5; i < report.size(); ++i)
        sum += report[i];
    // Only the low 8 bits of the sum are kept, so a sum above 255 wraps.
    report[4] = static_cast<uint8_t>(sum);
    return report;
}

// Byte 2 of each report is its command code, so tests that use this compare only the order of
// commands, not their contents.
std::vector<uint8_t> Codes(const std::vector<Bytes>& commands)
{
    std::vector<uint8_t> codes;
    for (const Bytes& command : commands)
        codes.push_back(command[2]);
    return codes;
}

// Members are built in declaration order, so clock must stay above device, which is constructed
// with a reference to it.
class CommandTest : public ::testing::Test {
protected:
    // Each context gets the shared device's manager and the test store; the last two fields start
    // empty, and the tests read the failure text from context.error.
    CommandContext Context(int profile = 1) { return CommandContext{*device.manager, t.store, profile, {}, {}}; }

    ManualClock clock;
    TestStore t;
    TestDevice device{clock};
};

// Every case runs on profile 3, so the profile-dependent byte 8 is 2 where the command sends the
// stored profile. ReadButtonSlots(4) sends 3 and WriteButtonSlots(2) sends 1, so that byte is one
// less than the number given.
TEST_F(CommandTest, EveryCommandsBytes)
{
    EXPECT_TRUE(t.store.SetConfigValue(3, KeyName(ConfigKey::DpiIndex), "4"));
    // Stage 4 is set to 30000, and WriteDpiStage below sends 0x90, 0x65 at bytes 12 and 13. Read
    // little-endian, that is 0x6590 = 26000, the same ceiling the planted-value test expects. Byte
    // 11 is 5, the stored index 4 plus one.
    EXPECT_TRUE(t.store.SetConfigValue(3, KeyName(DpiValueKey(4)), "30000"));  // beyond the mouse: clamped
    EXPECT_TRUE(t.store.SetConfigValue(3, KeyName(ConfigKey::ReportRate), "3"));
    struct Case {
        const char* name;
        bool (*run)(CommandContext&);
        Bytes expected;
    };
    const Case cases[] = {
        {"ReadBattery", [](CommandContext& c) { BatteryReading b; return ReadBattery(c, b); },
         Request(0x30, 0xA5, 0x2E, {{8, 2}})},
        {"ReadButtonSlots(4)", [](CommandContext& c) { std::array<FunctionCode, 9> s; return ReadButtonSlots(c, 4, s); },
         Request(0x08, 0xA5, 0x20, {{8, 3}})},
        {"ReadConfig", [](CommandContext& c) { ConfigBlock b; return ReadConfig(c, b); },
         Request(0x0E, 0xA5, 0x2E, {{8, 2}})},
        {"ReadFirmwareVersion", [](CommandContext& c) { std::string v; return ReadFirmwareVersion(c, v); },
         Request(0x03, 0x00, 0x00, {})},
        {"WriteDpiStage", [](CommandContext& c) { return WriteDpiStage(c); },
         Request(0x22, 0xAE, 0x03, {{8, 2}, {11, 5}, {12, 0x90}, {13, 0x65}})},
        {"WriteReportRate", [](CommandContext& c) { return WriteReportRate(c); },
         Request(0x23, 0xAE, 0x03, {{8, 2}, {11, 3}})},
        {"WriteLightMode", [](CommandContext& c) { return WriteLightMode(c, 5); },
         Request(0x21, 0xA5, 0x03, {{8, 2}, {11, 5}})},
        {"WriteButtonSlots(2), defaults", [](CommandContext& c) { return WriteButtonSlots(c, 2); },
         Request(0x09, 0xA5, 0x20, {{8, 1},  {9, 0x20},  {10, 0x01}, {13, 0x20}, {14, 0x02}, {17, 0x20}, {18, 0x04},
                                    {21, 0x20}, {22, 0x08}, {25, 0x20}, {26, 0x10}, {29, 0x21}, {30, 0x55},
                                    {33, 0x21}, {34, 0x38}, {35, 0x01}, {37, 0x21}, {38, 0x38}, {39, 0xFF}})},
        {"EndMacroData via an empty download", [](CommandContext& c) { return DownloadMacros(c) == SequenceResult::Done; },
         Request(0x10, 0xA5, 0x00, {})},
    };
    // Each case gets a fresh context, and only the last report sent is compared, so commands that
    // send more than one report are checked on their final one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CommandContext context = Context(3);
        ASSERT_TRUE(c.run(context)) << context.error;
        EXPECT_EQ(device.Commands().back(), c.expected);
    }
}

// The config write's length 0x2E is 46, exactly bytes 9 through 54. Byte 8 holds profile 4 as 3,
// and the encoded block repeats it at byte 9. Byte 12 is 6, the value the round trip expects for
// every stage count.
TEST_F(CommandTest, WriteConfigCarriesTheProfileTwiceAndTheBlock)
{
    CommandContext context = Context(4);
    ASSERT_TRUE(WriteConfig(context));
    const Bytes sent = device.Commands().back();
    // The encoded block is indexed with report positions, so its byte at index 9 lands at report
    // byte 9.
    const auto block = EncodeConfigBlock(StoredConfig(t.store, 4), 4);
    ASSERT_TRUE(block);
    std::vector<std::pair<int, uint8_t>> bytes{{8, 3}};
    for (int at = 9; at <= 54; ++at)
        bytes.emplace_back(at, (*block)[at]);
    EXPECT_EQ(sent, Request(0x0F, 0xAE, 0x2E, bytes));
    EXPECT_EQ(sent[9], 3);
    EXPECT_EQ(sent[12], 6);
}

// The store accepts the text "300" for the report rate, but every command and sequence that would
// send it refuses it. No command reaches the mouse, and the error names the key.
TEST_F(CommandTest, RefusedValuesSendNothing)
{
    EXPECT_TRUE(t.store.SetConfigValue(1, KeyName(ConfigKey::ReportRate), "300"));
    CommandContext context = Context(1);
    EXPECT_FALSE(WriteConfig(context));
    EXPECT_NE(context.error.find(KeyName(ConfigKey::ReportRate)), std::string::npos);
    EXPECT_FALSE(WriteReportRate(context));
    // A sequence checks everything before it sends anything.
    EXPECT_EQ(ApplyAll(context), SequenceResult::Failed);
    EXPECT_EQ(ApplyProfileReset(context), SequenceResult::Failed);
    EXPECT_EQ(device.CommandCount(), 0u);

    // Profiles 0 and 6 lie just outside the 1 to 5 used everywhere else. Reads and writes alike
    // must refuse them without sending, as shown by the unchanged command count.
    for (const int profile : {0, 6}) {
        const size_t before = device.CommandCount();
        CommandContext bad = Context(profile);
        BatteryReading battery;
        EXPECT_FALSE(ReadBattery(bad, battery));
        EXPECT_FALSE(WriteDpiStage(bad));
        EXPECT_FALSE(WriteButtonSlots(bad, profile));
        EXPECT_EQ(device.CommandCount(), before);
    }
}

// Values planted in the database by hand or by an old program: what apply
// sends for each, or that it refuses before sending anything.
TEST_F(CommandTest, PlantedValuesAreClampedOrRefusedBeforeAnythingIsSent)
{
    // Expected results read from the mouse after a full apply. Byte 14 is read as the 16-bit
    // little-endian stage 0 value. Numbers past the range are clamped: 30000 and above give 26000,
    // and 0 or below give 50. Text with any non-digit is refused. dpi_index is sent plus one, so
    // -1 gives 0 and 6 gives 7. Values that cannot fit their bytes are refused: 256 for the
    // one-byte report rate, and 16777216 (2^24) for a three-byte colour.
    struct Case {
        const char* key;
        const char* text;
        int byte;                  // the configuration byte to look at
        std::optional<int> sent;   // nullopt: refused, nothing sent
    };
    const Case kCases[] = {
        {"dpi_group0_value", "30000", 14, 26000},     {"dpi_group0_value", "65536", 14, 26000},
        {"dpi_group0_value", "99999999", 14, 26000},  {"dpi_group0_value", "-100", 14, 50},
        {"dpi_group0_value", "0", 14, 50},            {"dpi_group0_value", "abc", 14, std::nullopt},
        {"dpi_group0_value", "800x", 14, std::nullopt}, {"button_respondtime", "99", 52, 20},
        {"report_rate", "7", 11, 7},                  {"report_rate", "256", 11, std::nullopt},
        {"report_rate", "abc", 11, std::nullopt},     {"report_rate", "", 11, std::nullopt},
        {"light_mode", "-1", 10, std::nullopt},       {"liftoff_height", "3", 50, 3},
        {"dpi_index", "-1", 13, 0},                   {"dpi_index", "6", 13, 7},
        {"dpi_index", "255", 13, std::nullopt},       {"dpi_index", "two", 13, std::nullopt},
        {"dpi_group3_rgb", "16777216", 35, std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.key) + " = \"" + c.text + "\"");
        // Each case starts from a reset profile, so a value planted by the previous case cannot
        // make this one pass or fail.
        ASSERT_TRUE(t.store.ResetProfile(1, LinkState::Receiver));
        ASSERT_TRUE(t.store.SetConfigValue(1, c.key, c.text));
        // The device keeps logging across cases, so "nothing sent" is measured against the count
        // before this apply.
        const size_t before = device.CommandCount();
        CommandContext context = Context(1);
        const SequenceResult result = ApplyAll(context);
        if (!c.sent) {
            EXPECT_EQ(result, SequenceResult::Failed);
            EXPECT_NE(context.error.find(c.key), std::string::npos) << context.error;
            EXPECT_EQ(device.CommandCount(), before);
            continue;
        }
        ASSERT_EQ(result, SequenceResult::Done) << context.error;
        const VirtualMouseMemory memory = device.Memory();
        const VirtualProfile& profile = memory.profiles[0];
        // Stage 0's value takes two bytes, low byte first; every other byte in the table is a
        // single byte.
        const int value = c.byte == 14 ? ConfigByte(profile, 14) | ConfigByte(profile, 15) << 8 : ConfigByte(profile, c.byte);
        EXPECT_EQ(value, *c.sent);
        std::string text;
        ASSERT_TRUE(t.store.GetConfigValue(1, c.key, text));
        // Clamping happens only in what is sent; the stored text stays exactly as planted.
        EXPECT_EQ(text, c.text) << "the store keeps what it held";
    }
}

// In each case shown, the middle part comes out as 0 whatever the middle byte is, and non-digit
// bytes such as 0 or a space also give 0.
TEST_F(CommandTest, FirmwareVersionText)
{
    EXPECT_EQ(FirmwareVersionText('1', 'A', '3'), "1.0.3");
    EXPECT_EQ(FirmwareVersionText('2', '0', '9'), "2.0.9");
    EXPECT_EQ(FirmwareVersionText(0, 0xFF, ' '), "0.0.0");
    // The same three characters, read through the transport, give the same text as the direct call
    // above.
    device.mouse->WithMemory([](VirtualMouseMemory& m) { m.firmware = "1A3"; });
    CommandContext context = Context();
    std::string text;
    ASSERT_TRUE(ReadFirmwareVersion(context, text));
    EXPECT_EQ(text, "1.0.3");
}

// With no macros, the download sends a 64-byte image as a 56-byte chunk and an 8-byte chunk. Byte
// 6 of the second chunk holds its offset, 56, and the end-of-macro-data command follows.
TEST_F(CommandTest, MacroDownloadChunks)
{
    CommandContext context = Context();
    ASSERT_EQ(DownloadMacros(context), SequenceResult::Done);
    std::vector<Bytes> sent = device.Commands();
    // Three commands: two chunks and the end marker.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], Request(0x0D, 0x00, 56, {}));
    EXPECT_EQ(sent[1], Request(0x0D, 0x00, 8, {{6, 56}}));
    EXPECT_EQ(sent[2], Request(0x10, 0xA5, 0, {}));

    // 112 bytes: two full chunks.
    const int macro = t.store.AddMacro("twelve");
    std::vector<MacroRecord> steps(12);
    for (MacroRecord& step : steps) {
        step.type = static_cast<int>(MacroEventType::KeyDown);
        step.value = 0x41;
    }
    ASSERT_TRUE(t.store.ReplaceMacroRecords(macro, steps));
    ASSERT_EQ(DownloadMacros(context), SequenceResult::Done);
    sent = device.Commands();
    // The device log still holds the first download's three commands, so the second download's
    // chunks are at 3 and 4 and its end marker is at 5.
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_EQ(sent[3][5], 56);
    EXPECT_EQ(sent[4][5], 56);
    EXPECT_EQ(sent[4][6], 56);
    // The table takes the first 64 bytes, so the first macro's data starts at offset 64.
    EXPECT_EQ(sent[3][9], 64);  // offset table entry 0
    // The second chunk starts with the last 8 bytes of the offset table.
    EXPECT_EQ(Bytes(sent[4].begin() + 9, sent[4].begin() + 17), Bytes(8, 0));
    // The first macro's data starts right after the 64-byte table, at byte 17 of the second chunk.
    EXPECT_EQ(Bytes(sent[4].begin() + 17, sent[4].begin() + 21), (Bytes{0x0A, 0x00, 0x42, 0x04}));
    EXPECT_EQ(Bytes(sent[4].end() - 4, sent[4].end()), (Bytes{0x00, 0x00, 0xC2, 0x04}));
    EXPECT_EQ(sent[5][2], kCmdEndMacroData);
}

// Thirty-three macros are one more than the 32 that the round trip downloads successfully. Both
// the download and the full apply refuse before sending any chunk.
TEST_F(CommandTest, MacrosThatDoNotFitAreRefusedBeforeAnythingIsSent)
{
    for (int i = 0; i < 33; ++i)
        EXPECT_GT(t.store.AddMacro("m" + std::to_string(i)), 0);
    CommandContext context = Context();
    EXPECT_EQ(DownloadMacros(context), SequenceResult::MacrosTooLarge);
    EXPECT_EQ(ApplyAll(context), SequenceResult::MacrosTooLarge);
    EXPECT_EQ(device.CommandCount(), 0u);
    EXPECT_FALSE(context.error.empty());
}

// Macros that cannot be read are not "no macros": an apply would erase the
// mouse's macro memory.
TEST_F(CommandTest, MacrosThatCannotBeReadSendNothing)
{
    // Dropping the macro step table makes reading the macros fail; a macro row still exists, so
    // the store is not merely empty.
    ASSERT_GT(t.store.AddMacro("kept on the mouse"), 0);
    ASSERT_EQ(SettingsStoreProbe::Database(t.store).Execute("DROP TABLE t_macrorecord"), kSQLiteOk);
    BatteryReading battery;
    // The unary plus turns each captureless lambda into a plain function pointer, so the three
    // share one type in the initializer list.
    for (auto run : {+[](CommandContext& c, BatteryReading&) { return DownloadMacros(c); },
                     +[](CommandContext& c, BatteryReading&) { return ApplyAll(c); },
                     +[](CommandContext& c, BatteryReading& b) { return RestoreDefaults(c, LinkState::Cable, b); }}) {
        CommandContext context = Context();
        EXPECT_EQ(run(context, battery), SequenceResult::Failed);
        EXPECT_EQ(context.error, "the macros could not be read from the database");
    }
    // macro_downloads stays 0, so the mouse's macro memory was never replaced.
    EXPECT_EQ(device.Memory().macro_downloads, 0);
    EXPECT_EQ(Codes(device.Commands()), std::vector<uint8_t>{});
}

// ApplyAll sends the macro chunks and end marker, then five slot writes, then the config block,
// the DPI stage and the report rate.
TEST_F(CommandTest, SequencesSendTheirCommandsInOrder)
{
    using V = std::vector<uint8_t>;
    CommandContext context = Context(2);
    ASSERT_EQ(ApplyAll(context), SequenceResult::Done);
    EXPECT_EQ(Codes(device.Commands()), (V{0x0D, 0x0D, 0x10, 0x09, 0x09, 0x09, 0x09, 0x09, 0x0F, 0x22, 0x23}));
    const auto memory = device.Memory();
    EXPECT_EQ(memory.macro_downloads, 1);
    // Applying profile 2 leaves the mouse's active profile at 1, so the mouse counts profiles from
    // 0.
    EXPECT_EQ(memory.active_profile, 1);

    // A separate device whose log starts empty, so the read sequence can be checked on its own.
    TestDevice fresh(clock);
    CommandContext read{*fresh.manager, t.store, 2, {}, {}};
    DeviceReading reading;
    ASSERT_TRUE(ReadAll(read, reading));
    // ReadAll reads the battery first, then five slot reads, then the config block.
    EXPECT_EQ(Codes(fresh.Commands()), (V{0x30, 0x08, 0x08, 0x08, 0x08, 0x08, 0x0E}));
    EXPECT_EQ(reading.config, ConfigContent::Values);
    EXPECT_EQ(reading.battery.level, 100);
    // Reports 1 to 5 are the slot reads, and each carries its 0-based profile, 0 to 4, at byte 8.
    for (int q = 1; q <= 5; ++q)
        EXPECT_EQ(fresh.Commands()[static_cast<size_t>(q)][8], q - 1);

    TestDevice reset(clock);
    CommandContext profile_reset{*reset.manager, t.store, 2, {}, {}};
    ASSERT_EQ(ApplyProfileReset(profile_reset), SequenceResult::Done);
    // A profile reset sends the same writes as ApplyAll but without the macro download.
    EXPECT_EQ(Codes(reset.Commands()), (V{0x09, 0x09, 0x09, 0x09, 0x09, 0x0F, 0x22, 0x23}));
}

// After a factory restore, the report rate stored and the one on the mouse depend on the link: 4
// over the cable and 2 over either receiver. The sequence ends with a battery read, which fills
// the battery argument; here that gives 55.
TEST_F(CommandTest, FactoryRestoreStoresTheReportRateOfTheLink)
{
    const struct {
        VirtualKind kind;
        LinkState link;
        int rate;
    } cases[] = {{VirtualKind::Cable, LinkState::Cable, 4}, {VirtualKind::Receiver, LinkState::Receiver, 2},
                 {VirtualKind::Receiver3, LinkState::Receiver3, 2}};
    for (const auto& c : cases) {
        // Each link gets its own store and device, so one case's stored rate or command log cannot
        // carry into the next.
        TestStore store;
        TestDevice mouse(clock, c.kind);
        mouse.mouse->WithMemory([](VirtualMouseMemory& m) { m.battery_level = 55; });
        CommandContext context{*mouse.manager, store.store, 1, {}, {}};
        BatteryReading battery;
        ASSERT_EQ(RestoreDefaults(context, c.link, battery), SequenceResult::Done) << context.error;
        EXPECT_EQ(StoredValue(store.store, 1, ConfigKey::ReportRate), c.rate);
        EXPECT_EQ(ConfigByte(mouse.Memory().profiles[0], 11), c.rate);
        EXPECT_EQ(battery.level, 55);
        // Unlike ApplyAll, the restore sends no DPI-stage or report-rate command after the config
        // block, and ends with 0x30, the battery read.
        EXPECT_EQ(Codes(mouse.Commands()),
                  (std::vector<uint8_t>{0x0D, 0x0D, 0x10, 0x09, 0x09, 0x09, 0x09, 0x09, 0x0F, 0x30}));
    }
}

// The keys a read from the mouse brings back: all but the version marker,
// the left-button lock and the stage colours.
std::vector<ConfigKey> ReadBackKeys()
{
    // Every key from DpiRgbKey(0) on counts as a colour, so this relies on the colour keys coming
    // last in the key order.
    std::vector<ConfigKey> keys;
    for (const ConfigKeyInfo& info : ConfigKeys()) {
        const bool colour = info.key >= DpiRgbKey(0);
        if (info.key != ConfigKey::Version && info.key != ConfigKey::LeftButtonLock && !colour)
            keys.push_back(info.key);
    }
    return keys;
}

// Those values of a profile's configuration, to compare two stores.
std::vector<int> Settings(SettingsStore& store, int profile)
{
    // Values come in ReadBackKeys order, so index i names the same key in any two results. The
    // round trip relies on that when comparing stores.
    std::vector<int> values;
    for (const ConfigKey key : ReadBackKeys())
        values.push_back(StoredValue(store, profile, key));
    return values;
}

// Profile index 1 (profile 2) gets zero light mode, report rate and byte 12, with byte 13 set to
// 6. ReadAll reports the block as saying nothing and changes none of the stored values.
TEST_F(CommandTest, AConfigurationThatSaysNothingIsNotStored)
{
    device.mouse->WithMemory([](VirtualMouseMemory& m) {
        ConfigByte(m.profiles[1], 10) = ConfigByte(m.profiles[1], 11) = ConfigByte(m.profiles[1], 12) = 0;
        ConfigByte(m.profiles[1], 13) = 6;
    });
    const auto before = Settings(t.store, 2);
    CommandContext context = Context(2);
    DeviceReading reading;
    ASSERT_TRUE(ReadAll(context, reading));
    EXPECT_EQ(reading.config, ConfigContent::Nothing);
    EXPECT_EQ(Settings(t.store, 2), before);
}

// With the mouse's configuration erased, ReadAll stores nothing and instead writes the stored
// block. The last command is the config write with byte 8 = 2, and the mouse's profile 3 block
// then matches the encoding exactly.
TEST_F(CommandTest, AMouseWithoutConfigurationGetsTheStoredOne)
{
    device.mouse->WithMemory(EraseConfiguration);
    EXPECT_TRUE(t.store.SetConfigValue(3, KeyName(ConfigKey::LightMode), "4"));
    const auto before = Settings(t.store, 3);
    CommandContext context = Context(3);
    DeviceReading reading;
    ASSERT_TRUE(ReadAll(context, reading));
    EXPECT_EQ(reading.config, ConfigContent::Unconfigured);
    EXPECT_EQ(Settings(t.store, 3), before);
    EXPECT_EQ(device.Commands().back()[2], kCmdWriteConfig);
    EXPECT_EQ(device.Commands().back()[8], 2);
    const auto block = EncodeConfigBlock(StoredConfig(t.store, 3), 3);
    EXPECT_EQ(device.Memory().profiles[2].config, block->bytes);
    // Erased slots decode to nothing: the buttons keep their rows.
    std::vector<KeyMacroData> rows;
    EXPECT_EQ(t.store.ListKeyAssignments(1, rows), 0);
}

// Level and charge state come from separate fields of the mouse's memory, and a read reports them
// separately.
TEST_F(CommandTest, TheBatteryReadingKeepsLevelAndChargeStateApart)
{
    device.mouse->WithMemory([](VirtualMouseMemory& m) {
        m.battery_level = 57;
        m.charge_state = 1;
    });
    CommandContext context = Context(1);
    DeviceReading reading;
    ASSERT_TRUE(ReadAll(context, reading)) << context.error;
    EXPECT_TRUE(reading.battery_read);
    EXPECT_EQ(reading.battery.level, 57);
    EXPECT_EQ(reading.battery.state, 1);
}

// Only the battery command goes unanswered. ReadAll still succeeds, marks the battery as not read
// with an unknown charge state, and still stores the configuration, as light mode 5 shows.
TEST_F(CommandTest, ABatteryThatDoesNotAnswerLeavesTheReadWhole)
{
    device.mouse->WithMemory([](VirtualMouseMemory& m) { ConfigByte(m.profiles[0], 10) = 5; });
    VirtualFaults faults;
    faults.no_answer = true;
    faults.only_code = kCmdReadBattery;
    device.mouse->SetFaults(faults);
    CommandContext context = Context(1);
    DeviceReading reading;
    ASSERT_TRUE(ReadAll(context, reading)) << context.error;
    EXPECT_FALSE(reading.battery_read);
    EXPECT_EQ(reading.battery.state, kChargeUnknown);
    EXPECT_EQ(reading.config, ConfigContent::Values);
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::LightMode), 5);
}

// The slot of position 2 in the mouse's memory of profile `index` (0-based).
void SetSlot(VirtualMouseMemory& m, int index, const FunctionCode& code)
{
    // Each position takes 4 bytes, so position 2 starts at byte 8 of the profile's slots.
    std::copy(code.begin(), code.end(), m.profiles[static_cast<size_t>(index)].slots.begin() + 8);
}

// Profile 2 already has a stored assignment for the button at position 2, and the mouse now holds
// a different code there for both profiles. A trigger makes the store reject any new profile-2
// assignment row. ReadAll must fail and leave the database file byte-for-byte as before. That
// includes profile 1's light mode 5 and its button, so the read's store writes succeed or fail
// together.
TEST_F(CommandTest, AReadTheStoreCannotKeepStoresNothing)
{
    const FunctionCode on_mouse = {0x10, 0x05, 0x04, 0x00};
    const FunctionCode in_store = {0x10, 0x00, 0x3E, 0x00};
    std::vector<MacroData> none;
    const auto stored = DecodeFunctionCode(2, in_store, 2, none);
    ASSERT_TRUE(stored);
    ASSERT_GT(t.store.SaveKeyAssignment(*stored), 0);
    ASSERT_TRUE(t.store.MarkApplied(2));  // as if the mouse had it once
    device.mouse->WithMemory([&](VirtualMouseMemory& m) {
        SetSlot(m, 0, on_mouse);
        SetSlot(m, 1, on_mouse);
        ConfigByte(m.profiles[0], 10) = 5;
    });
    // Profile 1's button is taken, profile 2's replacement is not: its old
    // row must survive, and profile 1's must not be half-read.
    ASSERT_EQ(SettingsStoreProbe::Database(t.store).Execute(
                  "CREATE TRIGGER refuse_profile_2 BEFORE INSERT ON t_key_macro_data WHEN NEW.profile = 2 "
                  "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              kSQLiteOk);
    // The whole database file is dumped, so any write the failed read kept would show up as a
    // difference.
    const std::string before = Dump(t.File());
    CommandContext context = Context(1);
    DeviceReading reading;
    EXPECT_FALSE(ReadAll(context, reading));
    EXPECT_FALSE(context.error.empty());
    EXPECT_EQ(Dump(t.File()), before);
    KeyMacroData row;
    ASSERT_TRUE(t.store.GetKeyAssignment(2, stored->key_code, row));
    EXPECT_EQ(row.macro_value, stored->macro_value);
}

// ---- The round trip: five profiles and 32 macros, store -> mouse -> store.

constexpr int kMacros = 32;

// Builds a deterministic macro for each index n that exercises every step kind ExpectedEvents
// handles. Step values vary with n, so the 32 macros differ from one another.
std::vector<MacroRecord> MacroSteps(int n)
{
    using T = MacroEventType;
    auto step = [](T type, int value, std::string desc = {}) {
        MacroRecord record;
        record.type = static_cast<int>(type);
        record.value = value;
        record.desc = std::move(desc);
        return record;
    };
    const int key = 0x41 + n % 26;
    std::vector<MacroRecord> steps;
    // A pause before any event has nothing to delay; ExpectedEvents skips it because no event
    // exists yet.
    if (n % 3 == 0)
        steps.push_back(step(T::Pause, 70));  // leading: dropped
    steps.push_back(step(T::KeyDown, key));
    steps.push_back(step(T::Pause, 10 + n));
    steps.push_back(step(T::KeyUp, key));
    steps.push_back(step(T::KeyDown, 0xA0 + n % 6));  // a modifier
    steps.push_back(step(T::MouseDown, 1 << (n % 5)));
    // For n = 0 this pause is 0, so the mouse-down before it gets the default delay of 10 instead.
    steps.push_back(step(T::Pause, 300 * n));
    steps.push_back(step(T::MouseUp, 1 << (n % 5)));
    steps.push_back(step(n % 2 ? T::MouseDown : T::MouseUp, 0, n % 2 ? "Scroll Up" : "Scroll Down"));
    steps.push_back(step(n % 2 ? T::WheelUp : T::WheelDown, 0));
    // Types 8 to 11 with a value below 16, handled by whichever branch of ExpectedEvents each type
    // reaches.
    steps.push_back(step(static_cast<T>(8 + n % 4), n % 16));
    // x and the pointer's second coordinate are taken mod 16, so each fits the 4 bits it gets in
    // the event code.
    steps.push_back(step(T::MoveBy, PointerMoveValue({n % 16, n % 2 == 0, (n / 2) % 16, n % 3 == 0})));
    steps.push_back(step(T::Pause, n));
    steps.push_back(step(T::KeyUp, 0xA0 + n % 6));
    if (n % 4 == 0)
        steps.push_back(step(T::Pause, 1000 + n));  // trailing
    return steps;
}

// What the mouse must play for the steps, worked out step by step.
std::vector<VirtualMacroEvent> ExpectedEvents(const std::vector<MacroRecord>& steps)
{
    using T = MacroEventType;
    std::vector<VirtualMacroEvent> events;
    // Pauses add up in pending and are credited to the event before them once the next event
    // arrives. If they total 0, that event gets a delay of 10 instead. For n = 5, the pause of
    // 1500 becomes the mouse-down's delay, while the key-up followed by no pause gets 10.
    int pending = 0;
    for (const MacroRecord& step : steps) {
        const T type = static_cast<T>(step.type);
        if (type == T::Pause) {
            if (!events.empty())
                pending += step.value;
            continue;
        }
        // Steps with no pause between them still get 10, so no event other than the last has a
        // delay of 0.
        if (!events.empty())
            events.back().delay = pending > 0 ? pending : 10;
        pending = 0;
        VirtualMacroEvent event;
        event.press = true;
        if (type == T::KeyDown || type == T::KeyUp) {
            event.code = static_cast<uint8_t>(VirtualKeyToUsage(step.value));
            // Modifier usages give kind 1 and other keys kind 2.
            event.kind = IsModifierUsage(event.code) ? 1 : 2;
            event.press = type == T::KeyDown;
        } else if (step.desc == "Scroll Up" || type == T::WheelUp) {
            event.kind = 4;
            event.code = 0x01;
        } else if (step.desc == "Scroll Down" || type == T::WheelDown) {
            event.kind = 4;
            event.code = 0xFF;
        } else if (type == T::MouseDown || type == T::MouseUp) {
            event.kind = 3;
            event.code = static_cast<uint8_t>(step.value);
            event.press = type == T::MouseDown;
        } else if (type == T::MoveBy) {
            const PointerMove move = DecodePointerMove(step.value);
            event.kind = 6;
            // x goes in the high nibble and y in the low: x = 3 and y = 5 give 0x35.
            event.code = static_cast<uint8_t>(move.x << 4 | move.y);
            event.left = move.left;
            event.up = move.up;
        } else {
            event.kind = 6;
            event.code = static_cast<uint8_t>(step.value);
        }
        events.push_back(event);
    }
    // The last event takes the trailing pauses as they are, with no default of 10. For n = 4 the
    // final key-up gets 1004, and for n = 1 it gets 0. Every MacroSteps list has events, so back()
    // always exists here.
    events.back().delay = pending;
    events.back().last = true;
    return events;
}

// The code of position j in profile q: every kind of assignment, spread over
// the buttons and profiles.
FunctionCode RoundTripCode(int q, int j)
{
    // Fourteen fixed codes cover the other kinds of assignment, and picks 14 and 15 add a macro
    // and a disabled button. For q = 1 and j = 11, pick is 14, giving macro (7 + 11) % 32 = 18.
    // For j = 12, pick is 15, giving the disabled code for that position.
    const FunctionCode pool[] = {
        {0x20, 0x01, 0x00, 0x00}, {0x20, 0x04, 0x00, 0x00}, {0x20, 0x01, 0x02, 0x00}, {0x21, 0x38, 0x01, 0x00},
        {0xF0, 0x01, 0x03, 0x00}, {0xF0, 0x02, 0x01, 0x00}, {0x30, 0xCD, 0x00, 0x00}, {0x30, 0xE9, 0x00, 0x00},
        {0x10, 0x08, 0x08, 0x00}, {0x10, 0x05, 0x04, 0x00}, {0x50, 0x11, 0x00, 0x00}, {0x21, 0xAA, 0x00, 0x00},
        {0x30, 0x92, 0x01, 0x00}, {0x10, 0x00, 0x3E, 0x00},
    };
    const int pick = (3 * q + j) % 16;
    if (pick == 14)
        return {0x70, static_cast<uint8_t>((7 * q + j) % kMacros), 0x01, 0x00};
    if (pick == 15)
        return DisabledCode(KeyCodeForPosition(j));
    return pool[pick];
}

void FillStore(SettingsStore& store)
{
    // Macros are added in order 0 to 31 under the names "macro n"; the fresh store in the round
    // trip adds the same names in the same order.
    for (int n = 0; n < kMacros; ++n) {
        const int macro = store.AddMacro("macro " + std::to_string(n));
        ASSERT_GT(macro, 0);
        ASSERT_TRUE(store.ReplaceMacroRecords(macro, MacroSteps(n)));
    }
    // Indexed by profile 1 to 5, so those profiles get 3, 5, 10, 20 and 30.
    const int sleep[] = {1, 3, 5, 10, 20, 30, 60};
    for (int q = 1; q <= 5; ++q) {
        // A failed ASSERT inside the lambda returns only from the lambda; the test goes on and is
        // marked failed.
        auto set = [&](const std::string& key, int value) { ASSERT_TRUE(store.SetConfigValue(q, key, std::to_string(value))); };
        set(KeyName(ConfigKey::LightMode), q);
        set(KeyName(ConfigKey::ReportRate), q % 4 + 1);
        set(KeyName(ConfigKey::DpiIndex), q);
        // Stage values stay under the 26000 ceiling; the largest is 200 + 2000 + 5000 = 7200. The
        // largest colour is 0x010203 * 10 + 0x500000 = 0x5A141E, which still fits three bytes.
        for (int s = 0; s < 6; ++s) {
            set(KeyName(DpiValueKey(s)), 200 + 400 * q + 1000 * s);
            set(KeyName(DpiRgbKey(s)), 0x010203 * (q + s) + 0x100000 * q);
        }
        set(KeyName(ConfigKey::ScrollFlag), q % 2);
        set(KeyName(ConfigKey::LiftoffHeight), 1 + q % 2);
        set(KeyName(ConfigKey::SensorFlag), 4 * (q % 2) + 8 * (q % 3 == 0) + 16 + 32);
        set(KeyName(ConfigKey::ButtonRespondTime), 3 * q);
        set(KeyName(ConfigKey::SleepLight), sleep[q]);
        set(KeyName(ConfigKey::EsportsFlag), 1 + q % 2);
        // Positions are stored through the decoded form, so the round trip also tests that each
        // code decodes and encodes back to the same bytes.
        for (int j = 0; j < kButtonPositions; ++j)
            ASSERT_TRUE(StoreDecodedButton(store, q, j, RoundTripCode(q, j))) << q << " " << j;
    }
}

// The mouse's block of profile q against the store, field by field.
void ExpectProfileMatchesStore(const VirtualProfile& mouse, SettingsStore& store, int q)
{
    // Byte 9 holds the 0-based profile, and byte 13 holds the index plus one. Stage values are two
    // bytes at 14 + 2s, and colours are three bytes at 26 + 3s, all low byte first.
    SCOPED_TRACE("profile " + std::to_string(q));
    ConfigValues values;
    ASSERT_TRUE(store.ReadConfig(q, values));
    auto value = [&](ConfigKey key) { return values.Get(key); };
    EXPECT_EQ(ConfigByte(mouse, 9), q - 1);
    EXPECT_EQ(ConfigByte(mouse, 10), value(ConfigKey::LightMode));
    EXPECT_EQ(ConfigByte(mouse, 11), value(ConfigKey::ReportRate));
    EXPECT_EQ(ConfigByte(mouse, 12), 6);
    EXPECT_EQ(ConfigByte(mouse, 13), value(ConfigKey::DpiIndex) + 1);
    for (int s = 0; s < 6; ++s) {
        EXPECT_EQ(ConfigByte(mouse, 14 + 2 * s) | ConfigByte(mouse, 15 + 2 * s) << 8, value(DpiValueKey(s)));
        const int rgb = value(DpiRgbKey(s));
        EXPECT_EQ(ConfigByte(mouse, 26 + 3 * s) | ConfigByte(mouse, 27 + 3 * s) << 8 | ConfigByte(mouse, 28 + 3 * s) << 16, rgb);
    }
    EXPECT_EQ(ConfigByte(mouse, 49), value(ConfigKey::ScrollFlag));
    EXPECT_EQ(ConfigByte(mouse, 50), value(ConfigKey::LiftoffHeight));
    const int sensor = value(ConfigKey::SensorFlag);
    // Sensor bits 4, 8 and 16 map to 0x10, 0x01 and 0x20, and bit 32 is not sent. Profile 3's 60
    // therefore gives 0x31.
    EXPECT_EQ(ConfigByte(mouse, 51), (sensor & 4 ? 0x10 : 0) | (sensor & 8 ? 0x01 : 0) | (sensor & 16 ? 0x20 : 0));
    EXPECT_EQ(ConfigByte(mouse, 52), value(ConfigKey::ButtonRespondTime));
    EXPECT_EQ(ConfigByte(mouse, 53), value(ConfigKey::SleepLight));
    EXPECT_EQ(ConfigByte(mouse, 54), value(ConfigKey::EsportsFlag));
    // Slots hold 4 bytes per position, in position order.
    for (int j = 0; j < kButtonPositions; ++j) {
        const FunctionCode code = RoundTripCode(q, j);
        EXPECT_EQ(Bytes(mouse.slots.begin() + 4 * j, mouse.slots.begin() + 4 * j + 4), Bytes(code.begin(), code.end()))
            << "position " << j;
    }
}

// Each profile is applied in turn to one device. The mouse's five blocks and its decoded macro
// memory are then checked against the store, and everything is read back into a second store and
// compared.
TEST_F(CommandTest, FiveProfilesAndThirtyTwoMacrosGoToTheMouseAndComeBack)
{
    FillStore(t.store);
    for (int q = 1; q <= 5; ++q) {
        CommandContext context = Context(q);
        ASSERT_EQ(ApplyAll(context), SequenceResult::Done) << context.error;
    }
    const VirtualMouseMemory memory = device.Memory();
    for (int q = 1; q <= 5; ++q)
        ExpectProfileMatchesStore(memory.profiles[static_cast<size_t>(q - 1)], t.store, q);

    // The decoded macro memory must hold exactly 32 macros, in the order they were added, each
    // matching the events worked out from its steps.
    const auto macros = DecodeMacroMemory(memory.macro_memory);
    ASSERT_EQ(macros.size(), static_cast<size_t>(kMacros));
    for (int n = 0; n < kMacros; ++n) {
        SCOPED_TRACE("macro " + std::to_string(n));
        const auto expected = ExpectedEvents(MacroSteps(n));
        ASSERT_EQ(macros[static_cast<size_t>(n)].size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const VirtualMacroEvent& got = macros[static_cast<size_t>(n)][i];
            SCOPED_TRACE("event " + std::to_string(i) + ": " + DescribeMacroEvent(got));
            EXPECT_EQ(got.kind, expected[i].kind);
            EXPECT_EQ(got.press, expected[i].press);
            EXPECT_EQ(got.code, expected[i].code);
            EXPECT_EQ(got.delay, expected[i].delay);
            EXPECT_EQ(got.last, expected[i].last);
            EXPECT_EQ(got.left, expected[i].left);
            EXPECT_EQ(got.up, expected[i].up);
        }
    }

    // A fresh store with the same macros reads everything back.
    TestStore fresh;
    for (int n = 0; n < kMacros; ++n)
        EXPECT_GT(fresh.store.AddMacro("macro " + std::to_string(n)), 0);
    for (int q = 1; q <= 5; ++q) {
        CommandContext context{*device.manager, fresh.store, q, {}, {}};
        DeviceReading reading;
        ASSERT_TRUE(ReadAll(context, reading)) << context.error;
    }
    for (int q = 1; q <= 5; ++q) {
        SCOPED_TRACE("profile " + std::to_string(q));
        std::vector<int> expected = Settings(t.store, q);
        std::vector<int> got = Settings(fresh.store, q);
        // Every stage count reads back as the six the program sends; only
        // the three sensor options travel.
        const std::vector<ConfigKey> order = ReadBackKeys();
        for (size_t i = 0; i < order.size(); ++i) {
            if (order[i] == ConfigKey::DpiFlag || order[i] == ConfigKey::DpiCount)
                expected[i] = 6;
            if (order[i] == ConfigKey::SensorFlag)
                expected[i] &= 4 | 8 | 16;
            EXPECT_EQ(got[i], expected[i]) << KeyInfo(order[i]).name;
        }
        // Key codes run from 1 to kButtonPositions; each assignment's type and both values must
        // come back unchanged.
        for (int key_code = 1; key_code <= kButtonPositions; ++key_code) {
            KeyMacroData sent;
            KeyMacroData back;
            ASSERT_TRUE(t.store.GetKeyAssignment(q, key_code, sent));
            ASSERT_TRUE(fresh.store.GetKeyAssignment(q, key_code, back)) << key_code;
            EXPECT_EQ(back.macro_type, sent.macro_type) << key_code;
            EXPECT_EQ(back.macro_value, sent.macro_value) << key_code;
            EXPECT_EQ(back.macro_value2, sent.macro_value2) << key_code;
        }
    }
}

// Right after construction, the mouse's slots and blocks for all five profiles must equal what the
// store would encode for a fresh profile.
TEST_F(CommandTest, AFreshMouseHoldsTheStoresDefaults)
{
    // What the factory memory holds is what the program would send for a fresh store.
    const VirtualMouseMemory memory = device.Memory();
    for (int q = 1; q <= 5; ++q) {
        const auto codes = EncodeProfileButtons(t.store, q);
        for (int j = 0; j < kButtonPositions; ++j) {
            const auto& code = codes[static_cast<size_t>(j)];
            const auto& slots = memory.profiles[static_cast<size_t>(q - 1)].slots;
            EXPECT_EQ(Bytes(slots.begin() + 4 * j, slots.begin() + 4 * j + 4), Bytes(code.begin(), code.end()));
        }
        const auto block = EncodeConfigBlock(StoredConfig(t.store, q), q);
        EXPECT_EQ(memory.profiles[static_cast<size_t>(q - 1)].config, block->bytes);
    }
    // Read back, it gives the defaults as the mouse keeps them.
    CommandContext context = Context(1);
    DeviceReading reading;
    ASSERT_TRUE(ReadAll(context, reading));
    // After one read, profile 1 holds the values the mouse keeps: six stages, sensor 20 (bits 4
    // and 16), index 2, and 14400 for stage 5.
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::DpiCount), 6);
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::SensorFlag), 20);
    EXPECT_EQ(StoredValue(t.store, 1, ConfigKey::DpiIndex), 2);
    EXPECT_EQ(StoredValue(t.store, 1, DpiValueKey(5)), 14400);
}

}  // namespace
