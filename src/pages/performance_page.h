// The performance page (page 47): DPI stages, report rate, lift-off, button
// response time, sensor, wheel, e-sports and sleep options, and the lighting mode.
// Edits go to the store at once; only the lighting mode goes to the mouse at once.
#pragma once

#include <initializer_list>
#include <utility>

#include "pages/page.h"
#include "store/profile_config.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ORMUI {
class DPIControl;
}  // namespace ORMUI

class PerformancePage : public Page {
public:
    // Control ids of the page; the response-time field is the keys page's,
    // shared (response_time_field.h).
    static constexpr int kPlace = 47;
    static constexpr int kResponseTime = 85;
    static constexpr int kDpiReset = 98;
    static constexpr int kFirstStage = 101;  // stages 101..106
    static constexpr int kStageCount = kDpiStages;
    static constexpr int kDpiSlider = 107;
    static constexpr int kDpiUp = 108;
    static constexpr int kDpiDown = 109;
    static constexpr int kRateReset = 113;
    static constexpr int kFirstRate = 114;  // 125 Hz .. 8000 Hz: 114..120
    static constexpr int kLightMode = 123;
    static constexpr int kSleepTime = 126;
    static constexpr int kLiftOff1 = 130;
    static constexpr int kLiftOff2 = 131;
    static constexpr int kSensorA = 135;
    static constexpr int kSensorB = 136;
    static constexpr int kSensorC = 137;
    static constexpr int kWheel0 = 141;
    static constexpr int kWheel1 = 142;
    static constexpr int kEsportsOn = 146;
    static constexpr int kEsportsOff = 147;

    explicit PerformancePage(PageHost host);

    int PlaceId() const override { return kPlace; }
    // Also the response-time field 85 with its label 84 unless the window has them.
    bool Build(ORMUI::MDialog& dlg, ORMUI::MControl& place) override;
    // The report rates offered follow the link.
    void Fill() override;
    void ApplyTexts() override;
    bool Owns(int id) const override;
    bool OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;

    void OnDpiStage(int stage_index) override;  // 0-based; none of 0..5 checks no stage
    void OnReportRate(int rate_code) override;
    void OnLightMode(int mode) override;        // selects without sending

    // The current stage control (101..106) and the window's lighting mode.
    int CurrentStage() const { return current_stage_; }
    int LightMode() const { return light_mode_; }

private:
    // False when an id was taken.
    bool CreateControls(ORMUI::MDialog& dlg, ORMUI::MControl& page);
    void Style();

    bool OnStage(int id, int event);
    bool OnSlider(int event);
    void StepSlider(int delta);
    void OnRateReset();
    void OnDpiReset();
    void OnLightMode();
    void OnSleepTime();
    void StoreSensorFlags();
    // One edit of the current profile, stored at once and sent with the next
    // apply; when the store does not take it the page shows again what the
    // store holds.
    void Store(const std::function<void(ConfigValues&)>& change);
    // The same for an edit the mouse gets at once by task `code` (the
    // lighting mode), or holds already when `code` is 0.
    void StoreSentAtOnce(const std::function<void(ConfigValues&)>& change, int code);
    void StoreRefused();

    ORMUI::DPIControl* Stage(int id) const;
    void ShowStage(int stage_index);
    void SelectStage(int id);
    void SetSlider(int dpi);
    void ShowReadout();
    void Check(int id);
    // Checks the button of `value` among (id, code) pairs; none for another value.
    void ShowChoice(std::initializer_list<std::pair<int, int>> buttons, int value);
    bool IsChecked(int id) const;
    // The rate buttons for the link and the stored code, that code checked.
    void ShowRate(int code);
    void LayoutRates(LinkState link, int code);
    void ShowLightModeChoice(int mode);
    void FillLightList();
    void FillSleepList();

    PageHost host_;
    ORMUI::MDialog* dlg_ = nullptr;
    bool own_response_field_ = false;
    int current_stage_ = kFirstStage;
    int light_mode_ = 3;
};
