// The desktop's raw input: every key of a US keyboard and the punctuation keys
// of the Spanish and Portuguese layouts get the codes and names Windows gives
// them, on a private Xvfb with the layout set by setxkbmap; a layout change is
// followed while reading; without a display, or when it goes away, the source
// says so and nothing breaks.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <poll.h>

#include "platform/raw_input.h"
#include "support/private_xvfb.h"

namespace {

using qxtest::PrivateXvfb;
using qxtest::ScopedEnv;

// One key as X reports it and as Windows names it: the X keycode, the virtual-key code, the scan
// code and the key's name. X keycodes are the kernel's key numbers plus 8, so Esc, kernel key 1,
// is keycode 9. Extended keys carry 0x100 over their base scan code, as Right Ctrl 0x11D does
// beside Ctrl 0x1D.
struct KeyRow {
    unsigned keycode;
    int virtual_key;
    int scan_code;
    const char* name;
};

std::string Describe(const KeyRow& row)
{
    // 64 bytes hold any row in these tables; snprintf would cut a longer line rather than overrun.
    char text[64];
    std::snprintf(text, sizeof text, "keycode %u: %02X %03X \"%s\"", row.keycode, row.virtual_key, row.scan_code,
                  row.name);
    return text;
}

// A US PC keyboard with 105 keys plus F13..F24, as Windows reports each key.
const KeyRow kUsKeys[] = {
    {9, 0x1B, 0x01, "Esc"},
    {67, 0x70, 0x3B, "F1"}, {68, 0x71, 0x3C, "F2"}, {69, 0x72, 0x3D, "F3"}, {70, 0x73, 0x3E, "F4"},
    {71, 0x74, 0x3F, "F5"}, {72, 0x75, 0x40, "F6"}, {73, 0x76, 0x41, "F7"}, {74, 0x77, 0x42, "F8"},
    {75, 0x78, 0x43, "F9"}, {76, 0x79, 0x44, "F10"}, {95, 0x7A, 0x57, "F11"}, {96, 0x7B, 0x58, "F12"},
    {107, 0x2C, 0x137, "Prnt Scrn"}, {78, 0x91, 0x46, "Scroll Lock"}, {127, 0x13, 0x45, "Pause"},
    {49, 0xC0, 0x29, "`"},
    {10, 0x31, 0x02, "1"}, {11, 0x32, 0x03, "2"}, {12, 0x33, 0x04, "3"}, {13, 0x34, 0x05, "4"},
    {14, 0x35, 0x06, "5"}, {15, 0x36, 0x07, "6"}, {16, 0x37, 0x08, "7"}, {17, 0x38, 0x09, "8"},
    {18, 0x39, 0x0A, "9"}, {19, 0x30, 0x0B, "0"},
    {20, 0xBD, 0x0C, "-"}, {21, 0xBB, 0x0D, "="}, {22, 0x08, 0x0E, "Backspace"},
    {23, 0x09, 0x0F, "Tab"},
    {24, 'Q', 0x10, "Q"}, {25, 'W', 0x11, "W"}, {26, 'E', 0x12, "E"}, {27, 'R', 0x13, "R"},
    {28, 'T', 0x14, "T"}, {29, 'Y', 0x15, "Y"}, {30, 'U', 0x16, "U"}, {31, 'I', 0x17, "I"},
    {32, 'O', 0x18, "O"}, {33, 'P', 0x19, "P"},
    {34, 0xDB, 0x1A, "["}, {35, 0xDD, 0x1B, "]"}, {51, 0xDC, 0x2B, "\\"},
    {66, 0x14, 0x3A, "Caps Lock"},
    {38, 'A', 0x1E, "A"}, {39, 'S', 0x1F, "S"}, {40, 'D', 0x20, "D"}, {41, 'F', 0x21, "F"},
    {42, 'G', 0x22, "G"}, {43, 'H', 0x23, "H"}, {44, 'J', 0x24, "J"}, {45, 'K', 0x25, "K"},
    {46, 'L', 0x26, "L"},
    {47, 0xBA, 0x27, ";"}, {48, 0xDE, 0x28, "'"}, {36, 0x0D, 0x1C, "Enter"},
    {50, 0xA0, 0x2A, "Shift"}, {94, 0xE2, 0x56, "<"},
    {52, 'Z', 0x2C, "Z"}, {53, 'X', 0x2D, "X"}, {54, 'C', 0x2E, "C"}, {55, 'V', 0x2F, "V"},
    {56, 'B', 0x30, "B"}, {57, 'N', 0x31, "N"}, {58, 'M', 0x32, "M"},
    {59, 0xBC, 0x33, ","}, {60, 0xBE, 0x34, "."}, {61, 0xBF, 0x35, "/"},
    {62, 0xA1, 0x36, "Right Shift"},
    {37, 0xA2, 0x1D, "Ctrl"}, {133, 0x5B, 0x15B, "Left Windows"}, {64, 0xA4, 0x38, "Alt"},
    {65, 0x20, 0x39, "Space"}, {108, 0xA5, 0x138, "Right Alt"}, {134, 0x5C, 0x15C, "Right Windows"},
    {135, 0x5D, 0x15D, "Application"}, {105, 0xA3, 0x11D, "Right Ctrl"},
    {118, 0x2D, 0x152, "Insert"}, {110, 0x24, 0x147, "Home"}, {112, 0x21, 0x149, "Page Up"},
    {119, 0x2E, 0x153, "Delete"}, {115, 0x23, 0x14F, "End"}, {117, 0x22, 0x151, "Page Down"},
    {111, 0x26, 0x148, "Up"}, {113, 0x25, 0x14B, "Left"}, {116, 0x28, 0x150, "Down"},
    {114, 0x27, 0x14D, "Right"},
    {77, 0x90, 0x145, "Num Lock"}, {106, 0x6F, 0x135, "Num /"}, {63, 0x6A, 0x37, "Num *"},
    {82, 0x6D, 0x4A, "Num -"},
    {79, 0x67, 0x47, "Num 7"}, {80, 0x68, 0x48, "Num 8"}, {81, 0x69, 0x49, "Num 9"},
    {86, 0x6B, 0x4E, "Num +"},
    {83, 0x64, 0x4B, "Num 4"}, {84, 0x65, 0x4C, "Num 5"}, {85, 0x66, 0x4D, "Num 6"},
    {87, 0x61, 0x4F, "Num 1"}, {88, 0x62, 0x50, "Num 2"}, {89, 0x63, 0x51, "Num 3"},
    {104, 0x0D, 0x11C, "Num Enter"},
    {90, 0x60, 0x52, "Num 0"}, {91, 0x6E, 0x53, "Num Del"},
    {191, 0x7C, 0x64, "F13"}, {192, 0x7D, 0x65, "F14"}, {193, 0x7E, 0x66, "F15"}, {194, 0x7F, 0x67, "F16"},
    {195, 0x80, 0x68, "F17"}, {196, 0x81, 0x69, "F18"}, {197, 0x82, 0x6A, "F19"}, {198, 0x83, 0x6B, "F20"},
    {199, 0x84, 0x6C, "F21"}, {200, 0x85, 0x6D, "F22"}, {201, 0x86, 0x6E, "F23"}, {202, 0x87, 0x76, "F24"},
};

// The punctuation keys of the Spanish and Portuguese layouts, from the key left
// of 1 to the extra key beside left Shift, with the codes Windows gives them there.
const KeyRow kSpanishKeys[] = {
    {49, 0xDC, 0x29, "º"}, {20, 0xDB, 0x0C, "'"}, {21, 0xDD, 0x0D, "¡"}, {34, 0xBA, 0x1A, "`"},
    {35, 0xBB, 0x1B, "+"}, {47, 0xC0, 0x27, "Ñ"}, {48, 0xDE, 0x28, "´"}, {51, 0xBF, 0x2B, "Ç"},
    {59, 0xBC, 0x33, ","}, {60, 0xBE, 0x34, "."}, {61, 0xBD, 0x35, "-"}, {94, 0xE2, 0x56, "<"},
    {108, 0xA5, 0x138, "Right Alt"},  // AltGr
};

// The keycodes are the same as in the Spanish rows. The keys that differ get other names, and the
// two keys right of P swap their virtual-key codes, 0xBA and 0xBB.
const KeyRow kPortugueseKeys[] = {
    {49, 0xDC, 0x29, "\\"}, {20, 0xDB, 0x0C, "'"}, {21, 0xDD, 0x0D, "«"}, {34, 0xBB, 0x1A, "+"},
    {35, 0xBA, 0x1B, "´"}, {47, 0xC0, 0x27, "Ç"}, {48, 0xDE, 0x28, "º"}, {51, 0xBF, 0x2B, "~"},
    {59, 0xBC, 0x33, ","}, {60, 0xBE, 0x34, "."}, {61, 0xBD, 0x35, "-"}, {94, 0xE2, 0x56, "<"},
    {108, 0xA5, 0x138, "Right Alt"},
};

// ASSERT_TRUE inside this helper returns from it, so the first key with no identity ends the check
// of the remaining rows.
void ExpectKeys(RawInputSource& source, const KeyRow* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const KeyRow& row = rows[i];
        SCOPED_TRACE(Describe(row));
        const std::optional<KeyIdentity> key = source.KeyOfNativeScanCode(row.keycode);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(key->virtual_key, row.virtual_key);
        EXPECT_EQ(key->scan_code, row.scan_code);
        EXPECT_EQ(key->name, row.name);
    }
}

class RawInputOnXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Without Xvfb the whole fixture is skipped rather than failed.
        if (!server_.display())
            GTEST_SKIP() << "Xvfb could not start, so the X11 raw input cannot be tried here";
    }
    PrivateXvfb server_;
};

TEST_F(RawInputOnXvfb, EveryKeyOfTheUsLayout)
{
    // The layout is set and DISPLAY pointed at the server before the source is made, because the
    // source's state is settled at construction.
    ASSERT_TRUE(server_.SetLayout("us"));
    ScopedEnv display("DISPLAY", server_.name().c_str());
    RawInputSource source;
    // The state text is printed if the source is not reading.
    ASSERT_EQ(source.State(), RawInputState::Reading) << RawInputStateText(source.State());
    ExpectKeys(source, kUsKeys, std::size(kUsKeys));
}

TEST_F(RawInputOnXvfb, PunctuationKeysOfTheSpanishAndPortugueseLayouts)
{
    struct Layout {
        const char* name;
        const KeyRow* rows;
        size_t count;
    };
    // Each layout gets a fresh source inside the loop, and DISPLAY is restored at the end of each
    // round.
    const Layout layouts[] = {
        {"es", kSpanishKeys, std::size(kSpanishKeys)},
        {"pt", kPortugueseKeys, std::size(kPortugueseKeys)},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        ASSERT_TRUE(server_.SetLayout(layout.name));
        ScopedEnv display("DISPLAY", server_.name().c_str());
        RawInputSource source;
        ASSERT_TRUE(source.IsReading());
        ExpectKeys(source, layout.rows, layout.count);
        // Letters and digits keep their codes in both.
        EXPECT_EQ(source.KeyOfNativeScanCode(38), (KeyIdentity{'A', 0x1E, "A"}));
        EXPECT_EQ(source.KeyOfNativeScanCode(10), (KeyIdentity{'1', 0x02, "1"}));
    }
}

// Waits until the source's descriptor is readable (or half a second passes).
void WaitReadable(const RawInputSource& source)
{
    // The poll result is ignored because the caller reads either way. A descriptor of -1 is
    // skipped by poll, so in that case this only waits out the 500 ms.
    pollfd p{source.FileDescriptor(), POLLIN, 0};
    poll(&p, 1, 500);
}

TEST_F(RawInputOnXvfb, FollowsALayoutChangeWhileReading)
{
    ASSERT_TRUE(server_.SetLayout("us"));
    ScopedEnv display("DISPLAY", server_.name().c_str());
    RawInputSource source;
    ASSERT_TRUE(source.IsReading());
    // Keycode 47 is ';' on the US layout; it becomes "Ñ" with VK 0xC0 once es is active.
    EXPECT_EQ(source.KeyOfNativeScanCode(47), (KeyIdentity{0xBA, 0x27, ";"}));

    ASSERT_TRUE(server_.SetLayout("es"));
    // The source sees the change only by reading what the server sends. The loop therefore lets
    // ReadPending handle that input until keycode 47 reports the new code or 5 s pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::optional<KeyIdentity> key;
    while (std::chrono::steady_clock::now() < deadline) {
        WaitReadable(source);
        // A layout change is not key input, so ReadPending must yield nothing.
        EXPECT_TRUE(source.ReadPending().empty());
        key = source.KeyOfNativeScanCode(47);
        if (key && key->virtual_key == 0xC0)
            break;
    }
    EXPECT_EQ(key, (KeyIdentity{0xC0, 0x27, "Ñ"}));
}

TEST_F(RawInputOnXvfb, AServerThatGoesAwayEndsReadingQuietly)
{
    ScopedEnv display("DISPLAY", server_.name().c_str());
    RawInputSource source;
    ASSERT_TRUE(source.IsReading());
    server_.Stop();
    // Allows up to three reads for the source to notice the closed connection.
    for (int i = 0; i < 3 && source.IsReading(); ++i) {
        WaitReadable(source);
        EXPECT_TRUE(source.ReadPending().empty());
    }
    EXPECT_EQ(source.State(), RawInputState::ConnectionLost);
    // After the loss the descriptor is given up, and every call answers empty.
    EXPECT_EQ(source.FileDescriptor(), -1);
    EXPECT_TRUE(source.ReadPending().empty());
    EXPECT_FALSE(source.KeyOfNativeScanCode(38).has_value());
}

TEST(RawInputSource, WithoutADisplayItSaysItCannotStart)
{
    ScopedEnv display("DISPLAY", nullptr);
    RawInputSource source;
    // An unset DISPLAY gives NoDisplay and the same empty answers as a lost connection.
    EXPECT_EQ(source.State(), RawInputState::NoDisplay);
    EXPECT_FALSE(source.IsReading());
    EXPECT_EQ(source.FileDescriptor(), -1);
    EXPECT_TRUE(source.ReadPending().empty());
    EXPECT_FALSE(source.KeyOfNativeScanCode(38).has_value());
    EXPECT_STREQ(RawInputStateText(source.State()), "no X display reachable");
}

// The key events of the program's own window carry the keysym with Shift or
// Num Lock applied; the same table still names the key.
TEST(KeyOfNativeEvent, NamesKeysOfTheProgramsOwnWindow)
{
    // The keycode and keysym as an X key event carries them, with the identity expected back.
    struct Case {
        const char* what;
        unsigned keycode;
        unsigned keysym;
        KeyIdentity key;
    };
    // The keycode's position gives the virtual key and scan code. The keysym gives the name when
    // it differs from the table ("!" for Shift+1, "Й", "ß"), and letters are named by their
    // capital. A keysym of 0 keeps the table's name. A remapped key takes its virtual key from the
    // keysym but its scan code from the position, so Ctrl gets 0x3A.
    const Case cases[] = {
        {"a", 38, 0x61, {'A', 0x1E, "A"}},
        {"Shift+a", 38, 0x41, {'A', 0x1E, "A"}},
        {"Shift+1: the key is 1, named by what it typed", 10, 0x21, {'1', 0x02, "!"}},
        {"keypad 1 with Num Lock", 87, 0xFFB1, {0x61, 0x4F, "Num 1"}},
        {"keypad 1 without Num Lock", 87, 0xFF9C, {0x61, 0x4F, "Num 1"}},
        {"keypad decimal", 91, 0xFFAE, {0x6E, 0x53, "Num Del"}},
        {"Shift+ñ", 47, 0xD1, {0xC0, 0x27, "Ñ"}},
        {"Caps Lock remapped to Ctrl", 66, 0xFFE3, {0xA2, 0x3A, "Ctrl"}},
        {"Shift+Tab", 23, 0xFE20, {0x09, 0x0F, "Tab"}},
        {"right Alt as AltGr", 108, 0xFE03, {0xA5, 0x138, "Right Alt"}},
        {"Alt+Print is Sys_Req", 107, 0xFF15, {0x2C, 0x137, "Prnt Scrn"}},
        {"a key the table does not know, in a known place", 24, 0x6CA, {'Q', 0x10, "Й"}},
        {"a key without a symbol in a known place", 24, 0, {'Q', 0x10, "Q"}},
        {"the dead acute of a Spanish keyboard", 48, 0xFE51, {0xDE, 0x28, "´"}},
        {"a character without a capital form", 20, 0xDF, {0xBD, 0x0C, "ß"}},
        {"a multimedia key", 121, 0x1008FF12, {0, 0, ""}},
        {"a keycode no keyboard has", 255, 0, {0, 0, ""}},
        {"a keycode out of range", 70000, 0x61, {'A', 0, "A"}},
    };
    // A keycode out of range still gets its virtual key and name from the keysym, but scan code 0.
    // An unknown key with an unknown keysym gives all zeros and an empty name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeyOfNativeEvent(c.keycode, c.keysym), c.key);
    }
}

}  // namespace
