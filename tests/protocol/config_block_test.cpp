// The configuration block: every field from the store to the wire and back,
// the sensor bits, the DPI bounds, and the values that are clamped, sent as
// stored or refused.
#include <string>

#include <gtest/gtest.h>

#include "protocol/config_block.h"
#include "support/mouse_rig.h"
#include "support/test_store.h"
#include "support/store_probe.h"

using namespace qxtest;

namespace {

using qxtest::Bytes;
using qxtest::TestStore;

// Copies the block into a Bytes vector, so whole blocks compare and print in EXPECT_EQ.
Bytes BlockBytes(const ConfigBlock& block)
{
    return Bytes(block.bytes.begin(), block.bytes.end());
}

// The block of the store's default profile 3, byte by byte from report byte 9.
const Bytes kDefaultBlock = {
    0x02,                                            // 9: profile index
    0x01, 0x02, 0x06, 0x03,                          // 10..13: light, rate, six stages, stage 3
    0xB0, 0x04, 0x40, 0x06, 0x60, 0x09,              // 14..19: 1200, 1600, 2400
    0x10, 0x0E, 0x20, 0x1C, 0x40, 0x38,              // 20..25: 3600, 7200, 14400
    0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // 26..34: colours
    0xFF, 0xFF, 0x00, 0x80, 0x00, 0x80, 0x00, 0xFF, 0xFF,  // 35..43
    0x00, 0x00, 0x00, 0x00, 0x00,                    // 44..48
    0x00, 0x01, 0x30, 0x08, 0x14, 0x01,              // 49..54: scroll, lift-off, sensor 53, 8, 20 min, off
};

TEST(ConfigBlock, DefaultsOfTheStoreOnTheWire)
{
    // Profile 3's stored defaults encode exactly to kDefaultBlock. Its first byte, 0x02, shows the
    // profile goes on the wire as one less than its number.
    TestStore t;
    const auto block = EncodeConfigBlock(StoredConfig(t.store, 3), 3);
    ASSERT_TRUE(block);
    EXPECT_EQ(BlockBytes(*block), kDefaultBlock);
}

TEST(ConfigBlock, SensorBitsMoveBetweenStoreAndDevice)
{
    struct Case {
        int store;
        uint8_t device;
        int back;
    };
    // Store bits 4, 8 and 16 travel as device bits 0x10, 0x01 and 0x20, so 28 = 4 + 8 + 16 gives
    // 0x31. Of 53 (32 + 16 + 4 + 1), only 16 and 4 go out, as 0x30, which reads back as 20. -1 has
    // every bit set and gives all three.
    const Case cases[] = {
        {0, 0x00, 0}, {4, 0x10, 4}, {8, 0x01, 8}, {16, 0x20, 16}, {28, 0x31, 28},
        {53, 0x30, 20},  // bits outside the three options are not sent
        {-1, 0x31, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        EXPECT_EQ(SensorBitsToDevice(c.store), c.device);
        EXPECT_EQ(SensorBitsFromDevice(c.device), c.back);
    }
    // 0xCE holds none of the device bits 0x01, 0x10 or 0x20, so it reads as 0.
    EXPECT_EQ(SensorBitsFromDevice(0xCE), 0);
}

// One stored value changed from the defaults, and the bytes it gives.
struct WireCase {
    const char* name;
    void (*change)(ConfigValues&);
    // Report byte number of the first expected byte, counted as in kDefaultBlock's comments; the
    // rest of expected follows it.
    int byte;
    Bytes expected;
};

TEST(ConfigBlock, ValuesAreClampedOrLeftOutNeverWrapped)
{
    // Each DPI stage is two bytes, low byte first, at 14 + 2 × stage. So dpi[5] lands at 24, and
    // 26000 = 0x6590 goes out as 0x90 0x65. Colours are three bytes, low first, at 26 + 3 × index,
    // so rgb[5] is at 41. The stage byte is dpi_index + 1.
    const WireCase cases[] = {
        {"dpi_count 5 still sends six stages", [](ConfigValues& v) { v.dpi_count = 5; }, 12, {6}},
        {"light mode 9 from the mouse goes back as 9", [](ConfigValues& v) { v.light_mode = 9; }, 10, {9}},
        {"report rate 5 from the mouse goes back as 5", [](ConfigValues& v) { v.report_rate = 5; }, 11, {5}},
        {"report rate 0 goes back as 0", [](ConfigValues& v) { v.report_rate = 0; }, 11, {0}},
        {"lift-off 3 goes back as 3", [](ConfigValues& v) { v.liftoff_height = 3; }, 50, {3}},
        {"sleep 2 minutes goes back as 2", [](ConfigValues& v) { v.sleep_light = 2; }, 53, {2}},
        {"wheel 255 goes back as 255", [](ConfigValues& v) { v.scroll_flag = 255; }, 49, {255}},
        {"stage 9 from the mouse goes back as byte 10", [](ConfigValues& v) { v.dpi_index = 9; }, 13, {10}},
        {"stage byte 0 from the mouse goes back as 0", [](ConfigValues& v) { v.dpi_index = -1; }, 13, {0}},
        {"the third stage is byte 3", [](ConfigValues& v) { v.dpi_index = 2; }, 13, {3}},
        {"response time 25 is clamped", [](ConfigValues& v) { v.button_respondtime = 25; }, 52, {20}},
        {"response time -4 is clamped", [](ConfigValues& v) { v.button_respondtime = -4; }, 52, {0}},
        {"DPI 50 is sent", [](ConfigValues& v) { v.dpi[0] = 50; }, 14, {0x32, 0x00}},
        {"DPI 26000 is sent", [](ConfigValues& v) { v.dpi[5] = 26000; }, 24, {0x90, 0x65}},
        {"DPI 49 is clamped", [](ConfigValues& v) { v.dpi[1] = 49; }, 16, {0x32, 0x00}},
        {"DPI 0 is clamped", [](ConfigValues& v) { v.dpi[1] = 0; }, 16, {0x32, 0x00}},
        {"DPI -100 is clamped", [](ConfigValues& v) { v.dpi[1] = -100; }, 16, {0x32, 0x00}},
        {"DPI 26001 is clamped", [](ConfigValues& v) { v.dpi[2] = 26001; }, 18, {0x90, 0x65}},
        {"DPI 65536 is clamped, not wrapped", [](ConfigValues& v) { v.dpi[3] = 65536; }, 20, {0x90, 0x65}},
        {"DPI 99999999 is clamped", [](ConfigValues& v) { v.dpi[3] = 99999999; }, 20, {0x90, 0x65}},
        {"a colour's three bytes", [](ConfigValues& v) { v.rgb[5] = 0x123456; }, 41, {0x56, 0x34, 0x12}},
        {"e-sports on", [](ConfigValues& v) { v.esports_flag = 2; }, 54, {2}},
        {"sleep after an hour", [](ConfigValues& v) { v.sleep_light = 60; }, 53, {60}},
        {"lift-off 2 mm", [](ConfigValues& v) { v.liftoff_height = 2; }, 50, {2}},
    };
    // One store serves all cases. Each case starts from profile 1's stored values and changes one
    // of them.
    TestStore t;
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigValues values = StoredConfig(t.store, 1);
        c.change(values);
        // The result tests false only when a value is refused, as the next test shows.
        const auto block = EncodeConfigBlock(values, 1);
        ASSERT_TRUE(block);
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ((*block)[c.byte + static_cast<int>(i)], c.expected[i]) << "byte " << c.byte + i;
    }
}

TEST(ConfigBlock, RefusesValuesTheFieldCannotHold)
{
    struct Case {
        const char* name;
        void (*change)(ConfigValues&);
    };
    // Values that do not fit their byte are refused with a reason rather than clamped. So are a
    // colour beyond 24 bits, a stage byte outside 0..255, and a value marked unreadable.
    const Case cases[] = {
        {"report rate 258", [](ConfigValues& v) { v.report_rate = 258; }},
        {"report rate -1", [](ConfigValues& v) { v.report_rate = -1; }},
        {"light mode 256", [](ConfigValues& v) { v.light_mode = 256; }},
        {"lift-off 300", [](ConfigValues& v) { v.liftoff_height = 300; }},
        {"sleep 1000 minutes", [](ConfigValues& v) { v.sleep_light = 1000; }},
        {"scroll 256", [](ConfigValues& v) { v.scroll_flag = 256; }},
        {"e-sports -1", [](ConfigValues& v) { v.esports_flag = -1; }},
        {"colour beyond 24 bits", [](ConfigValues& v) { v.rgb[0] = 0x1000000; }},
        {"negative colour", [](ConfigValues& v) { v.rgb[4] = -1; }},
        {"stage byte 256", [](ConfigValues& v) { v.dpi_index = 255; }},
        {"stage byte -1", [](ConfigValues& v) { v.dpi_index = -2; }},
        {"a DPI stored as text", [](ConfigValues& v) { v.unreadable[size_t(DpiValueKey(2))] = true; }},
        {"a report rate stored as text", [](ConfigValues& v) { v.unreadable[size_t(ConfigKey::ReportRate)] = true; }},
    };
    TestStore t;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigValues values = StoredConfig(t.store, 1);
        c.change(values);
        std::string why;
        EXPECT_FALSE(EncodeConfigBlock(values, 1, &why));
        EXPECT_FALSE(why.empty());
    }
    // Out-of-range profile numbers are refused whatever the values, and the reason must name the
    // profile.
    for (const int profile : {0, 6, -1}) {
        std::string why;
        EXPECT_FALSE(EncodeConfigBlock(StoredConfig(t.store, 1), profile, &why)) << profile;
        EXPECT_NE(why.find("profile"), std::string::npos);
    }
}

TEST(ConfigBlock, SingleSettingValues)
{
    // The stage byte is the index plus one, with -1 allowed to give 0. 255 and -2 would need 256
    // and -1, so they are refused. IsStage accepts only the six stages 0..5.
    EXPECT_EQ(WireStage(-1), 0);
    EXPECT_EQ(WireStage(3), 4);
    EXPECT_EQ(WireStage(9), 10);
    EXPECT_EQ(WireStage(254), 255);
    EXPECT_FALSE(WireStage(255));
    EXPECT_FALSE(WireStage(-2));
    for (int index = -2; index < 9; ++index)
        EXPECT_EQ(IsStage(index), index >= 0 && index <= 5) << index;
    // A single stage's DPI is clamped into 50..26000. Report rate and light mode pass any code
    // that fits a byte unchanged and refuse the rest.
    EXPECT_EQ(WireStageDpi(26001), 26000);
    EXPECT_EQ(WireStageDpi(49), 50);
    EXPECT_EQ(WireStageDpi(800), 800);
    for (const int code : {0, 1, 4, 5, 255}) {
        EXPECT_EQ(WireReportRate(code), code);
        EXPECT_EQ(WireLightMode(code), code);
    }
    for (const int code : {-1, 256}) {
        EXPECT_FALSE(WireReportRate(code));
        EXPECT_FALSE(WireLightMode(code));
    }
}

// Builds a block as a mouse's answer, from bytes laid out like kDefaultBlock.
ConfigBlock BlockOf(const Bytes& bytes)
{
    ConfigBlock block;
    std::copy(bytes.begin(), bytes.end(), block.bytes.begin());
    return block;
}

TEST(ConfigBlock, WhatAnAnswerHolds)
{
    // Zero in the light, rate and stage-count bytes makes an empty answer. With a stage count
    // back, 0xFF in bytes 14..16 marks an unconfigured mouse, and one byte differing there makes
    // it values again.
    ConfigBlock block = BlockOf(kDefaultBlock);
    EXPECT_EQ(ClassifyConfigBlock(block), ConfigContent::Values);
    block[10] = block[11] = block[12] = 0;
    EXPECT_EQ(ClassifyConfigBlock(block), ConfigContent::Nothing);
    block[12] = 6;
    block[14] = block[15] = block[16] = 0xFF;
    EXPECT_EQ(ClassifyConfigBlock(block), ConfigContent::Unconfigured);
    block[16] = 0xFE;
    EXPECT_EQ(ClassifyConfigBlock(block), ConfigContent::Values);
}

TEST(ConfigBlock, StoresWhatTheMouseKeeps)
{
    TestStore t;
    // Decoding skips the profile byte and the colours. It clamps DPI into 50..26000 as it reads,
    // so 49 becomes 50 and 26001 becomes 26000, while stages left from kDefaultBlock give 7200 and
    // 14400. Byte 12 sets both dpi_flag and dpi_count. Stage byte 1 gives index 0.
    ConfigBlock block = BlockOf(kDefaultBlock);
    block[9] = 4;  // not read back
    block[10] = 5;
    block[11] = 4;
    block[12] = 4;
    block[13] = 1;
    block[14] = 0x31;  // 49: clamped
    block[15] = 0x00;
    block[16] = 0x32;  // 50
    block[17] = 0x00;
    block[18] = 0x91;  // 26001: clamped
    block[19] = 0x65;
    block[20] = 0x90;  // 26000
    block[21] = 0x65;
    block[26] = 0x12;  // colours are not read back
    block[49] = 1;
    block[50] = 2;
    block[51] = 0x31;
    block[52] = 17;
    block[53] = 5;
    block[54] = 2;
    ConfigValues v = ConfigValues::Defaults();
    DecodeConfigBlock(block, v);
    EXPECT_EQ(v.light_mode, 5);
    EXPECT_EQ(v.report_rate, 4);
    EXPECT_EQ(v.dpi_flag, 4);
    EXPECT_EQ(v.dpi_count, 4);
    EXPECT_EQ(v.dpi_index, 0);
    EXPECT_EQ(v.dpi, (std::array{50, 50, 26000, 26000, 7200, 14400}));
    EXPECT_EQ(v.rgb, ConfigValues::Defaults().rgb);
    EXPECT_EQ(v.scroll_flag, 1);
    EXPECT_EQ(v.liftoff_height, 2);
    // 0x31 carries all three sensor options: 4 + 8 + 16 = 28.
    EXPECT_EQ(v.sensor_flag, 28);
    EXPECT_EQ(v.button_respondtime, 17);
    EXPECT_EQ(v.sleep_light, 5);
    EXPECT_EQ(v.esports_flag, 2);
}

TEST(ConfigBlock, StageByteIsKeptAsTheMouseSentIt)
{
    TestStore t;
    const struct {
        uint8_t wire;
        int stored;
    } cases[] = {{0, -1}, {1, 0}, {6, 5}, {7, 6}, {9, 8}, {255, 254}};
    for (const auto& c : cases) {
        ConfigBlock block = BlockOf(kDefaultBlock);
        block[13] = c.wire;
        ConfigValues values;
        DecodeConfigBlock(block, values);
        EXPECT_EQ(values.dpi_index, c.stored) << int(c.wire);
    }
}

TEST(ConfigBlock, RangesForValuesSetByHand)
{
    struct Case {
        ConfigKey key;
        int value;
        bool accepted;
    };
    // Hand-set values meet tighter ranges than the wire takes. DPI must be 200..14400 rather than
    // 50..26000, and report rate 0 and sensor 53 are refused though both encode. In each case a
    // refusal comes with a reason, and an acceptance leaves why empty.
    const Case cases[] = {
        {ConfigKey::LightMode, 6, true},          {ConfigKey::LightMode, 7, false},      {ConfigKey::ReportRate, 0, false},
        {ConfigKey::ReportRate, 4, true},         {ConfigKey::DpiIndex, 5, true},        {ConfigKey::DpiIndex, 6, false},
        {DpiValueKey(0), 200, true},  {DpiValueKey(5), 14400, true}, {DpiValueKey(3), 199, false},
        {DpiValueKey(2), 14401, false}, {DpiRgbKey(1), 0xFFFFFF, true}, {DpiRgbKey(1), -1, false},
        {ConfigKey::SensorFlag, 28, true},        {ConfigKey::SensorFlag, 53, false},    {ConfigKey::SensorFlag, -4, false},
        {ConfigKey::SleepLight, 30, true},        {ConfigKey::SleepLight, 2, false},     {ConfigKey::ButtonRespondTime, 21, false},
        {ConfigKey::LiftoffHeight, 2, true},      {ConfigKey::EsportsFlag, 0, false},   {ConfigKey::ScrollFlag, 1, true},
        {ConfigKey::LeftButtonLock, 2, false},       {ConfigKey::DpiCount, 0, false},
    };
    for (const Case& c : cases) {
        std::string why;
        // KeyInfo's name labels the failure messages.
        const char* name = KeyInfo(c.key).name;
        EXPECT_EQ(CheckConfigValue(c.key, c.value, why), c.accepted) << name << " " << c.value;
        EXPECT_EQ(why.empty(), c.accepted) << name;
    }
}

}  // namespace
