/*
 * Turns each battery reading into at most one notice, and builds the notice's title and body from
 * the language texts. Each rule keeps arming flags so a warning fires once per downward crossing,
 * plus a flag that lets a full charge be reported only after charging was seen below full.
 */
#include "protocol/battery_notices.h"

#include "protocol/device_commands.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <algorithm>

std::optional<BatteryNotice> BatteryNoticeRule::Next(int level, int state)
{
    // A reading of any other state returns here, before the arming and charging flags are touched.
    if (state != kChargeDischarging && state != kChargeCharging)
        return std::nullopt;
    level = std::clamp(level, 0, 100);
    const bool charging = state == kChargeCharging;
    // With the header's values, Low rearms above 20 and AlmostEmpty above 10: readings 15, 18, 14
    // give one Low notice, and 21 then 15 give a second.
    if (charging || level > kBatteryLowLevel + kBatteryRearmMargin)
        low_armed_ = true;
    if (charging || level > kBatteryAlmostEmptyLevel + kBatteryRearmMargin)
        empty_armed_ = true;

    std::optional<BatteryNotice> notice;
    if (charging) {
        // Only a charge seen under way completes: a full mouse found on
        // its cable says nothing.
        if (level >= 100 && charging_below_full_)
            notice = BatteryNotice{BatteryNoticeKind::Charged, level};
        charging_below_full_ = level < 100;
        return notice;
    }
    charging_below_full_ = false;
    // A fall past both thresholds at once gives the graver notice alone.
    if (level <= kBatteryAlmostEmptyLevel && empty_armed_) {
        empty_armed_ = false;
        // Clearing Low as well keeps a later reading between 6 and 15 from adding a Low notice
        // after AlmostEmpty.
        low_armed_ = false;
        return BatteryNotice{BatteryNoticeKind::AlmostEmpty, level};
    }
    if (level <= kBatteryLowLevel && low_armed_) {
        low_armed_ = false;
        return BatteryNotice{BatteryNoticeKind::Low, level};
    }
    return std::nullopt;
}

void BatteryNoticeRule::Forget()
{
    // The arming flags are kept, so a mouse that comes back still below a threshold is not warned
    // again.
    charging_below_full_ = false;
}

namespace {

int TitleKey(BatteryNoticeKind kind)
{
    switch (kind) {
    case BatteryNoticeKind::Low:
        return kTextBatteryLowTitle;
    case BatteryNoticeKind::AlmostEmpty:
        return kTextBatteryEmptyTitle;
    case BatteryNoticeKind::Charged:
        break;
    }
    return kTextBatteryChargedTitle;
}

int BodyKey(BatteryNoticeKind kind)
{
    switch (kind) {
    case BatteryNoticeKind::Low:
        return kTextBatteryLowBody;
    case BatteryNoticeKind::AlmostEmpty:
        return kTextBatteryEmptyBody;
    case BatteryNoticeKind::Charged:
        break;
    }
    return kTextBatteryChargedBody;
}

}  // namespace

std::string BatteryNoticeTitle(const BatteryNotice& notice)
{
    return LanText(TitleKey(notice.kind));
}

std::string BatteryNoticeBody(const BatteryNotice& notice)
{
    // The level is passed as the body text's only argument.
    return FormatText(LanText(BodyKey(notice.kind)), {std::to_string(notice.level)});
}
