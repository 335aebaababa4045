// When the mouse's battery deserves a desktop notice: falling to 15 % and to
// 5 % while not charging, once per crossing, and charging complete. Plain
// rules fed with every battery reading, shared by the window and qxv9ctl.
#pragma once

#include <optional>
#include <string>

enum class BatteryNoticeKind { Low, AlmostEmpty, Charged };

struct BatteryNotice {
    BatteryNoticeKind kind = BatteryNoticeKind::Low;
    int level = 0;
};

constexpr int kBatteryLowLevel = 15;
constexpr int kBatteryAlmostEmptyLevel = 5;
// A warning is given again only after the level rose this far above its
// threshold (or the mouse charged), so a reading that wavers by a point or
// two does not repeat it.
constexpr int kBatteryRearmMargin = 5;

class BatteryNoticeRule {
public:
    // One reading (level 0..100, a ChargeState). The notice it calls for,
    // if any; readings of an unknown state change nothing.
    std::optional<BatteryNotice> Next(int level, int state);
    // The mouse went away: the next reading starts afresh, except that a
    // warning already given is not given again for the same crossing.
    void Forget();

private:
    bool low_armed_ = true;
    bool empty_armed_ = true;
    // The last reading was of a mouse charging below full.
    bool charging_below_full_ = false;
};

// The notice's title and body in the current language.
std::string BatteryNoticeTitle(const BatteryNotice& notice);
std::string BatteryNoticeBody(const BatteryNotice& notice);
