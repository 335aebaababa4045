// The settings page (page 50): the desktop's own mouse settings on the left,
// changed at once and without the mouse; the program's settings on the right
// (versions, starting at login, language, the left-button lock and restoring
// factory settings).
#pragma once

#include "pages/page.h"

#include <cstdint>
#include <functional>
#include <string>

class DesktopMouseSettings;

// What the settings page needs of its window besides the PageHost.
struct SettingsPageParts {
    // The desktop's pointer, wheel and double-click settings; never null.
    DesktopMouseSettings* desktop_mouse = nullptr;
    // config.xml's software version.
    std::function<std::string()> software_version;
    // The mouse's and the receiver's firmware versions the worker read last.
    std::function<std::string()> device_version;
    std::function<std::string()> receiver_version;
    // Makes `code` the current language and shows every text of the window
    // in it.
    std::function<void(int code)> apply_language;
    // The database emptied with its defaults recreated, the mouse's restore
    // queued; false when the database could not be reopened (nothing queued).
    std::function<bool()> restore_factory;
    // Asked before a factory restore overwrites changes the mouse has not
    // received; false when the user kept them. None: nothing to keep.
    std::function<bool()> leave_unapplied;
    // Starts the desktop's own mouse panel; false when none was found.
    std::function<bool()> open_mouse_panel;
};

// The double-click times of the slider's positions 0..10: 900 ms down to 200.
int DoubleClickTimeAt(int position);
// The position whose time is `milliseconds`; 0 for a time not in the table.
int DoubleClickPosition(int milliseconds);

class SettingsPage : public Page {
public:
    static constexpr int kPlace = 50;
    static constexpr int kTitle = 233;
    static constexpr int kPointerTitle = 235;
    static constexpr int kPointerText = 236;
    static constexpr int kPointerHelp = 237;
    static constexpr int kSpeedSlider = 238;
    static constexpr int kSpeedSlow = 239;
    static constexpr int kSpeedFast = 240;
    static constexpr int kSpeedValue = 241;
    static constexpr int kPrecision = 242;
    static constexpr int kWheelTitle = 243;
    static constexpr int kWheelSlider = 244;
    static constexpr int kWheelLines = 247;
    static constexpr int kWheelScreen = 248;
    static constexpr int kWheelLineMode = 249;
    static constexpr int kDoubleClickTitle = 250;
    static constexpr int kDoubleClickSlider = 251;
    static constexpr int kDoubleClickSlow = 252;
    static constexpr int kDoubleClickFast = 253;
    static constexpr int kDoubleClickValue = 254;
    static constexpr int kMouseVersionTitle = 257;
    static constexpr int kReceiverVersionTitle = 258;
    static constexpr int kSoftwareVersionTitle = 259;
    static constexpr int kMouseVersion = 260;
    static constexpr int kReceiverVersion = 261;
    static constexpr int kSoftwareVersion = 262;
    static constexpr int kAutostartTitle = 264;
    static constexpr int kAutostart = 265;
    static constexpr int kLanguageTitle = 267;
    static constexpr int kLanguage = 268;
    static constexpr int kFactoryTitle = 270;
    static constexpr int kFactoryRestore = 271;
    static constexpr int kLockTitle = 273;
    static constexpr int kLock = 274;
    static constexpr int kPanelTitle = 275;
    static constexpr int kPanelButton = 276;

    SettingsPage(PageHost host, SettingsPageParts parts);

    int PlaceId() const override { return kPlace; }
    bool Build(ORMUI::MDialog& dlg, ORMUI::MControl& place) override;
    // The left-button lock of the current profile, starting at login, the
    // current language and what the desktop holds now.
    void Fill() override;
    void ApplyTexts() override;
    bool Owns(int id) const override;
    bool OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;
    void OnVersions(const std::string& device, const std::string& receiver) override;

    // Reads the desktop's mouse settings again (the window became active,
    // or the defaults were put back).
    void ShowDesktopSettings();

private:
    bool CreateControls(ORMUI::MDialog& dlg, ORMUI::MControl& place);
    void Style();
    void ShowVersions();
    void ShowHelp();
    void ShowSpeed(int speed);
    void ShowWheel(int lines);
    void ShowDoubleClick(int milliseconds);
    void ShowLock();

    bool OnSpeed(int event);
    void OnPrecision();
    bool OnWheelSlider(int event);
    bool OnWheelEdit(int event);
    void OnWheelMode();
    bool OnDoubleClick(int event);
    void OnAutostart();
    void OnLanguage();
    void OnLock();
    void OnFactoryRestore();
    void OnOpenPanel();
    // True when the mouse can take program settings; otherwise says why.
    bool MouseUsable(int title_key);
    // One write to the desktop, after which the page shows what it holds:
    // a refused or altered value shows as the desktop keeps it.
    void Write(const std::function<bool()>& write);

    bool Checked(int id) const;
    void SetCheck(int id, bool on);

    PageHost host_;
    SettingsPageParts parts_;
    ORMUI::MDialog* dlg_ = nullptr;
    std::string device_version_ = "0.0.0";
    std::string receiver_version_ = "0.0.0";
};
