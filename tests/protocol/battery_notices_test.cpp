// The battery notices: each threshold once per crossing while not charging,
// a fall past both at once gives the graver one, charging re-arms them, and
// a charge seen under way says when it is complete.
#include "protocol/battery_notices.h"
#include "protocol/device_commands.h"
#include "text/lan_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Short names for the charge states, so each case's readings fit on one line.
constexpr int D = kChargeDischarging;
constexpr int C = kChargeCharging;
constexpr int U = kChargeUnknown;

// One battery report: the level as read and a charge state, which may be a value the rule does not
// know.
struct Reading {
    int level;
    int state;
};

// What each reading of a run calls for: "-" nothing, else the notice and its level.
std::vector<std::string> NoticesOf(const std::vector<Reading>& readings)
{
    // One rule serves the whole run, so each reading sees what the earlier ones armed or used up.
    BatteryNoticeRule rule;
    std::vector<std::string> said;
    for (const Reading& reading : readings) {
        const std::optional<BatteryNotice> notice = rule.Next(reading.level, reading.state);
        if (!notice) {
            said.push_back("-");
            continue;
        }
        // Labels each notice, so "low 15" is a Low notice at level 15.
        const char* kind = notice->kind == BatteryNoticeKind::Low           ? "low"
                           : notice->kind == BatteryNoticeKind::AlmostEmpty ? "empty"
                                                                             : "charged";
        said.push_back(std::string(kind) + " " + std::to_string(notice->level));
    }
    return said;
}

struct Case {
    const char* what;
    std::vector<Reading> readings;
    std::vector<std::string> expected;
};

TEST(BatteryNotices, FollowTheReadings)
{
    // The cases place the thresholds at 15 and 5. A low warning re-arms above 20: 21 does, 20 does
    // not. Charging re-arms both. A level of 255 is reported as 100. A completed charge is
    // announced only after a charging reading below 100 has been seen.
    const Case cases[] = {
        {"a slow fall warns at each threshold once", {{50, D}, {16, D}, {15, D}, {14, D}, {6, D}, {5, D}, {4, D}, {0, D}},
         {"-", "-", "low 15", "-", "-", "empty 5", "-", "-"}},
        {"a fall past both gives the graver notice alone", {{40, D}, {3, D}, {2, D}}, {"-", "empty 3", "-"}},
        {"a start already low warns at once", {{12, D}, {11, D}}, {"low 12", "-"}},
        {"nothing while charging", {{20, C}, {10, C}, {3, C}}, {"-", "-", "-"}},
        {"a wavering reading does not repeat", {{16, D}, {15, D}, {17, D}, {14, D}, {20, D}, {13, D}},
         {"-", "low 15", "-", "-", "-", "-"}},
        {"rising well above re-arms", {{14, D}, {21, D}, {15, D}}, {"low 14", "-", "low 15"}},
        {"charging re-arms both", {{4, D}, {30, C}, {14, D}, {5, D}}, {"empty 4", "-", "low 14", "empty 5"}},
        {"a charge seen under way completes once", {{60, C}, {99, C}, {100, C}, {100, C}, {100, D}},
         {"-", "-", "charged 100", "-", "-"}},
        {"a full mouse found on its cable says nothing", {{100, C}, {100, C}}, {"-", "-"}},
        {"a level above 100 counts as full", {{90, C}, {255, C}}, {"-", "charged 100"}},
        {"unknown readings change nothing", {{14, U}, {0, U}, {30, D}, {14, D}, {16, U}, {13, D}},
         {"-", "-", "-", "low 14", "-", "-"}},
        {"states the rule does not know change nothing", {{10, 7}, {10, 255}}, {"-", "-"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NoticesOf(c.readings), c.expected) << c.what;
}

TEST(BatteryNotices, ForgettingTheMouseKeepsAWarningGivenButNotAChargeUnderWay)
{
    BatteryNoticeRule rule;
    // A warning given before Forget is not repeated at the same level. A charge seen under way
    // before Forget does not turn the next full reading into a completion.
    EXPECT_TRUE(rule.Next(14, D));
    rule.Forget();
    EXPECT_FALSE(rule.Next(14, D));
    EXPECT_FALSE(rule.Next(80, C));
    rule.Forget();
    EXPECT_FALSE(rule.Next(100, C));
}

TEST(BatteryNotices, TextsNameTheLevelInEveryLanguage)
{
    const BatteryNotice notices[] = {{BatteryNoticeKind::Low, 14}, {BatteryNoticeKind::AlmostEmpty, 4},
                                     {BatteryNoticeKind::Charged, 100}};
    // In each language, the body must show the level as digits and hold no unfilled %s, and the
    // three kinds need titles that differ.
    for (int language : {1033, 3082, 2070}) {
        SetCurrentLanguage(language);
        std::vector<std::string> titles;
        for (const BatteryNotice& notice : notices) {
            const std::string body = BatteryNoticeBody(notice);
            EXPECT_NE(body.find(std::to_string(notice.level)), std::string::npos) << language << ": " << body;
            EXPECT_EQ(body.find("%s"), std::string::npos) << body;
            titles.push_back(BatteryNoticeTitle(notice));
            EXPECT_FALSE(titles.back().empty());
        }
        EXPECT_NE(titles[0], titles[1]);
        EXPECT_NE(titles[1], titles[2]);
    }
    // Puts the current language back for later tests; it gives the English title checked next.
    SetCurrentLanguage(1033);
    EXPECT_EQ(BatteryNoticeTitle(notices[0]), "Battery low");
}

}  // namespace
