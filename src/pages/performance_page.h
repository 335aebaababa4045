// The performance page (page 47): DPI stages, report rate, lift-off, button
// response time, sensor, wheel, e-sports and sleep options, and the lighting mode.
// Edits go to the store at once; only the lighting mode goes to the mouse at once.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace ORMUI {
class DPIControl;
class MControl;
class MDialog;
}  // namespace ORMUI
class SettingsStore;

// What the page needs from its window. Every member must be set.
struct PerformancePageHost {
    SettingsStore* store = nullptr;
    // The store's profile key (1..5) the page edits.
    std::function<int()> current_profile;
    // -1 none, 0 cable, 1 receiver, 2 Bluetooth, 3 second receiver kind.
    std::function<int()> link_state;
    // The window's lighting mode, which the lighting task sends; set before
    // that task is queued.
    std::function<void(int mode)> set_light_mode;
    std::function<void(int code)> queue_task;
    // A two-button question; true only for the confirming button.
    std::function<bool(int title_key, int message_key)> confirm;
};

class PerformancePage {
public:
    // Control ids of the page; the response-time edit sits in the frame.
    static constexpr int kResponseTime = 85;
    static constexpr int kDpiReset = 98;
    static constexpr int kFirstStage = 101;  // stages 101..106
    static constexpr int kStageCount = 6;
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

    static constexpr int kMinDpi = 200;
    static constexpr int kMaxDpi = 14400;
    static constexpr int kMaxResponseTime = 20;

    explicit PerformancePage(PerformancePageHost host);

    // Creates every control of the page inside `page` (the MTabLayout 47),
    // and the response-time edit 85 with its label 84 unless the frame has
    // them. UI thread, once, from the window's InitUI. False when a control
    // could not be made (its id taken by another part of the window): the
    // page then shows nothing and handles nothing.
    bool Build(ORMUI::MDialog& dlg, ORMUI::MControl& page);
    // Shows the stored values of `profile`; `link_state` decides which
    // report rates are offered. Runs no handler and stores nothing.
    void Fill(SettingsStore& store, int profile, int link_state);
    // A control event routed by id. False when the id is not the page's or
    // the event is not one the control acts on.
    bool OnMessage(int id, int event, intptr_t p1, intptr_t p2);
    // True for the ids the window routes here.
    static bool OwnsControl(int id);

    // Notifications from the mouse; the store already holds the new values.
    void ShowDpiStage(int stage_index);  // 0-based, clamped to 0..5
    void ShowReportRate(int rate_code);
    void ShowLightMode(int mode);        // selects without sending
    // Re-reads every text after a language change.
    void ApplyTexts();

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
    bool OnResponseTime(int event);
    void StoreSensorFlags();
    void Store(const std::string& key, int value);

    ORMUI::DPIControl* Stage(int id) const;
    void SelectStage(int id);
    void SetSlider(int dpi);
    void ShowReadout();
    void Check(int id);
    bool IsChecked(int id) const;
    void CheckRate(int code);
    void LayoutRates(int link_state);
    void FillLightList();
    void FillSleepList();

    PerformancePageHost host_;
    ORMUI::MDialog* dlg_ = nullptr;
    bool own_response_title_ = false;
    int current_stage_ = kFirstStage;
    int light_mode_ = 3;
};
