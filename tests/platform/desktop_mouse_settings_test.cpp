// The rules every mouse settings backend shares (clamping, read-back after a
// write, restoring the defaults) against a fake desktop; the speed scale; and
// the backend that keeps everything in the program's own settings file.
#include "platform/desktop_mouse_settings.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "platform/desktop_mouse_backends.h"
#include "support/fake_desktop_mouse.h"
#include "platform/mouse_settings_cases.h"
#include "platform/per_user_settings.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

using namespace qxtest;

namespace {

using S = MouseSetting;

// Each case in kMouseWriteCases goes to a fresh fake desktop. Exactly one write must reach it,
// already clamped to readBack, and reading the setting must then give readBack.
TEST(DesktopMouseRules, EveryValueIsClampedBeforeItIsWritten)
{
    for (const MouseWriteCase& c : kMouseWriteCases) {
        SCOPED_TRACE(c.name);
        // A fresh fake for each case, so writes from earlier cases cannot add up.
        FakeDesktopMouse desktop;
        EXPECT_TRUE(SetMouseValue(desktop, c.setting, c.written));
        // One write for each call: clamping happens before the desktop sees the value, never as a
        // second write.
        ASSERT_EQ(desktop.writes.size(), 1u);
        EXPECT_EQ(desktop.writes[0].first, c.setting);
        EXPECT_EQ(desktop.writes[0].second, c.readBack);
        EXPECT_EQ(MouseValue(desktop, c.setting), c.readBack);
    }
}

TEST(DesktopMouseRules, RefusedOrChangedWriteFailsAndTheTrueValueReadsBack)
{
    // refuse makes the fake reject the write. Otherwise it accepts the write but keeps kept, as a
    // desktop that rounds or limits values would.
    struct Case {
        const char* name;
        S setting;
        int held;
        int written;
        bool refuse;   // else the desktop accepts but keeps `kept`
        int kept;
    };
    // In "speed kept at the desktop's limit", speed 15 is written, the fake keeps 12, and the call
    // returns false while 12 reads back. In the refused cases, held reads back.
    const Case cases[] = {
        {"speed refused", S::PointerSpeed, 4, 15, true, 0},
        {"speed kept at the desktop's limit", S::PointerSpeed, 4, 15, false, 12},
        {"precision refused", S::PointerPrecision, 1, 0, true, 0},
        {"wheel refused", S::WheelLines, 0, 5, true, 0},
        {"page mode not taken", S::WheelLines, 3, kWheelScrollsPage, false, 3},
        {"double-click refused", S::DoubleClickTime, 500, 340, true, 0},
        {"double-click rounded", S::DoubleClickTime, 500, 410, false, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktopMouse desktop;
        desktop.held[c.setting] = c.held;
        if (c.refuse)
            desktop.refused.insert(c.setting);
        else
            desktop.keptInstead[c.setting] = c.kept;
        // A refused write fails, and so does a write whose read-back differs from the value
        // written.
        EXPECT_FALSE(SetMouseValue(desktop, c.setting, c.written));
        EXPECT_EQ(MouseValue(desktop, c.setting), c.refuse ? c.held : c.kept);
    }
}

TEST(DesktopMouseRules, RestoringDefaultsWritesOnlyWhatDiffers)
{
    struct Case {
        const char* name;
        std::map<S, int> held;
        std::set<S> refused;
        RestoredMouseDefaults expected;
    };
    const Case cases[] = {
        {"all at their defaults", {}, {}, {}},
        {"slow pointer", {{S::PointerSpeed, 4}}, {}, {true, false, false, false, false}},
        {"precision off", {{S::PointerPrecision, 0}}, {}, {false, true, false, false, false}},
        {"one screen per notch", {{S::WheelLines, kWheelScrollsPage}}, {}, {false, false, true, false, false}},
        {"wheel lines 0 set elsewhere", {{S::WheelLines, 0}}, {}, {false, false, true, false, false}},
        {"double-click 500 set elsewhere", {{S::DoubleClickTime, 500}}, {}, {false, false, false, true, false}},
        {"everything changed",
         {{S::PointerSpeed, 20}, {S::PointerPrecision, 0}, {S::WheelLines, 9}, {S::DoubleClickTime, 200}},
         {},
         {true, true, true, true, false}},
        {"speed refused, the rest still restored",
         {{S::PointerSpeed, 20}, {S::WheelLines, 9}, {S::DoubleClickTime, 200}},
         {S::PointerSpeed},
         {true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDesktopMouse desktop;
        for (const auto& [setting, value] : c.held)
            desktop.held[setting] = value;
        // Refused settings make the fake reject writes to them, as a locked desktop key would.
        desktop.refused = c.refused;
        const RestoredMouseDefaults done = RestoreDesktopMouseDefaults(desktop);
        EXPECT_EQ(done.pointerSpeed, c.expected.pointerSpeed);
        EXPECT_EQ(done.pointerPrecision, c.expected.pointerPrecision);
        EXPECT_EQ(done.wheelLines, c.expected.wheelLines);
        EXPECT_EQ(done.doubleClickTime, c.expected.doubleClickTime);
        EXPECT_EQ(done.failed, c.expected.failed);

        // Each bool adds 0 or 1, so the count of restored flags is the number of writes. The
        // refused speed write in the last case still counts as 1, so the fake records attempts as
        // well as accepted writes.
        const size_t expectedWrites = c.expected.pointerSpeed + c.expected.pointerPrecision
                                      + c.expected.wheelLines + c.expected.doubleClickTime;
        EXPECT_EQ(desktop.writes.size(), expectedWrites);
        // A refused speed stays at its held value of 20. Every other setting ends at the defaults
        // whatever it held before.
        EXPECT_EQ(desktop.PointerSpeed(), c.refused.contains(S::PointerSpeed) ? c.held.at(S::PointerSpeed) : 10);
        EXPECT_TRUE(desktop.PointerPrecision());
        EXPECT_EQ(desktop.WheelLines(), 3);
        EXPECT_EQ(desktop.DoubleClickTime(), 550);
    }
}

// Round trip over every step from kMinPointerSpeed to kMaxPointerSpeed: the unit stays within -1
// to 1, returns as the same step, and rises strictly from one step to the next.
TEST(PointerSpeedScale, EveryStepComesBackAsItself)
{
    for (int speed = kMinPointerSpeed; speed <= kMaxPointerSpeed; ++speed) {
        SCOPED_TRACE(speed);
        const double unit = PointerSpeedToUnit(speed);
        EXPECT_GE(unit, -1.0);
        EXPECT_LE(unit, 1.0);
        // Rounding back to the nearest step absorbs the error of the ninths.
        EXPECT_EQ(PointerSpeedFromUnit(unit), speed);
        // libinput keeps the value as a 32-bit float.
        EXPECT_EQ(PointerSpeedFromUnit(static_cast<float>(unit)), speed);
        if (speed > kMinPointerSpeed) {
            EXPECT_GT(unit, PointerSpeedToUnit(speed - 1));
        }
    }
}

TEST(PointerSpeedScale, EndsAndDefaultsMeet)
{
    struct Case {
        double unit;
        int speed;
    };
    // A unit between steps rounds to the nearest one. -0.05 gives 10 - 0.45 = 9.55, which reads as
    // 10, and 0.04 gives 10.36, also 10. Units beyond -1 or 1, infinities included, clamp to 1 or
    // 20, and NaN gives the default 10.
    const Case fromUnit[] = {
        {-1.0, 1}, {-0.5, 6}, {-0.05, 10}, {0.0, 10}, {0.04, 10}, {0.33, 13}, {0.5, 15}, {1.0, 20},
        {-7.0, 1}, {3.0, 20}, {std::nan(""), 10}, {HUGE_VAL, 20}, {-HUGE_VAL, 1},
    };
    for (const Case& c : fromUnit) {
        SCOPED_TRACE(c.unit);
        EXPECT_EQ(PointerSpeedFromUnit(c.unit), c.speed);
    }
    EXPECT_EQ(PointerSpeedToUnit(1), -1.0);
    EXPECT_EQ(PointerSpeedToUnit(10), 0.0);
    EXPECT_EQ(PointerSpeedToUnit(20), 1.0);
    // Steps outside 1 to 20 clamp to the ends of the unit range instead of going past -1 or 1.
    EXPECT_EQ(PointerSpeedToUnit(-3), -1.0);
    EXPECT_EQ(PointerSpeedToUnit(99), 1.0);
}

// home_ is declared before settings_, so the file backend is opened only after the temporary home
// exists. Each test therefore starts with no settings file.
class FileMouseSettingsTest : public ::testing::Test {
protected:
    static std::string Contents()
    {
        // Reads the settings file as raw bytes, so a NUL left over from damage would still show.
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // Writes raw bytes as the whole settings file, creating its folder first.
    static void Put(const std::string& bytes)
    {
        fs::create_directories(SettingsFilePath().parent_path());
        std::ofstream(SettingsFilePath(), std::ios::binary) << bytes;
    }

    TempHome home_;
    // A new backend is opened for each test.
    std::unique_ptr<DesktopMouseSettings> settings_ = OpenFileMouseSettings();
};

TEST_F(FileMouseSettingsTest, KeepsEverythingOnlyInTheProgramsFile)
{
    EXPECT_EQ(settings_->Backend(), MouseSettingsBackend::File);
    // The file backend keeps every setting in the program's own file, so none of them is
    // desktop-wide.
    for (const S setting : {S::PointerSpeed, S::PointerPrecision, S::WheelLines, S::DoubleClickTime})
        EXPECT_FALSE(settings_->IsDesktopWide(setting));
    ExpectEveryWriteReadsBack(*settings_);
    // These are the last values ExpectEveryWriteReadsBack leaves: one Key=value line for each
    // setting, with wheel lines stored under WheelScrollLines and precision as 1.
    EXPECT_EQ(Contents(), "PointerSpeed=1\nPointerPrecision=1\nWheelScrollLines=0\nDoubleClickTime=900\n");
}

TEST_F(FileMouseSettingsTest, MissingFileGivesTheDefaultsAndIsCreatedByTheFirstWrite)
{
    // With no file, each getter gives the default: 10, on, 3 and 550.
    EXPECT_EQ(settings_->PointerSpeed(), 10);
    EXPECT_TRUE(settings_->PointerPrecision());
    EXPECT_EQ(settings_->WheelLines(), 3);
    EXPECT_EQ(settings_->DoubleClickTime(), 550);
    // Restore finds every value at its default, writes nothing, and so creates no file.
    EXPECT_EQ(RestoreDesktopMouseDefaults(*settings_).failed, false);
    EXPECT_FALSE(fs::exists(SettingsFilePath())) << "defaults need no writing";

    ASSERT_TRUE(settings_->SetWheelLines(kWheelScrollsPage));
    // The first write creates the file holding only that key; no defaults are written alongside
    // it.
    EXPECT_EQ(Contents(), "WheelScrollLines=-1\n");
}

TEST_F(FileMouseSettingsTest, KeepsTheProgramsOtherSettings)
{
    // Lines the mouse backend does not own must survive a write in place, with the new key
    // appended after them.
    Put("LCID=3082\nDeviceType=101\n");
    ASSERT_TRUE(settings_->SetDoubleClickTime(340));
    EXPECT_EQ(Contents(), "LCID=3082\nDeviceType=101\nDoubleClickTime=340\n");
    EXPECT_EQ(ReadSetting("LCID"), "3082");
}

TEST_F(FileMouseSettingsTest, HandEditedValuesAreReportedAsTheyStandOrIgnored)
{
    struct Case {
        const char* line;
        S setting;
        int value;
    };
    // A value parses as a decimal integer, and surrounding spaces are allowed. Trailing text, an
    // empty value, hex or a number too large falls back to the default: 3 wheel lines, 550 ms,
    // speed 10 or precision on. Speed is clamped to 1 to 20, but wheel lines of 25 and
    // double-click of 5000 are reported as they stand.
    const Case cases[] = {
        {"WheelScrollLines=0", S::WheelLines, 0},
        {"WheelScrollLines=25", S::WheelLines, 25},
        {"WheelScrollLines=-1", S::WheelLines, kWheelScrollsPage},
        {"WheelScrollLines= 7 ", S::WheelLines, 7},
        {"WheelScrollLines=7x", S::WheelLines, 3},
        {"WheelScrollLines=", S::WheelLines, 3},
        {"WheelScrollLines=99999999999999", S::WheelLines, 3},
        {"DoubleClickTime=500", S::DoubleClickTime, 500},
        {"DoubleClickTime=5000", S::DoubleClickTime, 5000},
        {"DoubleClickTime=fast", S::DoubleClickTime, 550},
        {"PointerSpeed=99", S::PointerSpeed, 20},
        {"PointerSpeed=-4", S::PointerSpeed, 1},
        {"PointerSpeed=0x10", S::PointerSpeed, 10},
        {"PointerPrecision=0", S::PointerPrecision, 0},
        {"PointerPrecision=off", S::PointerPrecision, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Each case replaces the whole file, so only its one line is present.
        Put(std::string(c.line) + "\n");
        EXPECT_EQ(MouseValue(*settings_, c.setting), c.value);
    }
}

TEST_F(FileMouseSettingsTest, DamagedFileGivesTheDefaultsAndIsCleanedByTheNextWrite)
{
    // Pseudo-random bytes from a fixed seed, the same on every run, with NULs and bytes above 127
    // among them.
    std::string garbage(2000, '\0');
    uint32_t state = 11;
    for (char& b : garbage) {
        state = state * 1103515245 + 12345;
        b = static_cast<char>(state >> 16);
    }
    // A well-formed key with non-UTF-8 bytes as its value follows the garbage; it must be ignored
    // like the rest.
    Put(garbage + "\nPointerSpeed=\xff\xfe\n");
    EXPECT_EQ(settings_->PointerSpeed(), 10);
    EXPECT_EQ(settings_->WheelLines(), 3);
    // A write must still succeed over the damage and read back.
    ASSERT_TRUE(settings_->SetPointerSpeed(17));
    EXPECT_EQ(settings_->PointerSpeed(), 17);
    // The rewritten file keeps no NUL byte from the damage.
    EXPECT_EQ(Contents().find('\0'), std::string::npos);
}

TEST_F(FileMouseSettingsTest, UnusableFileRefusesWritesAndShowsTheDefaults)
{
    fs::create_directories(SettingsFilePath());  // a folder where the file belongs
    // Both writes fail while a folder holds the file's place.
    EXPECT_FALSE(settings_->SetPointerSpeed(3));
    EXPECT_FALSE(settings_->SetWheelLines(5));
    // Reads give the defaults instead of failing.
    EXPECT_EQ(settings_->PointerSpeed(), 10);
    EXPECT_EQ(settings_->WheelLines(), 3);
    // All values read as defaults, so restore attempts no write and reports no failure, though any
    // write would fail.
    const RestoredMouseDefaults done = RestoreDesktopMouseDefaults(*settings_);
    EXPECT_FALSE(done.failed) << "nothing differed, nothing written";
}

}  // namespace
