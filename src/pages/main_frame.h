// The main window's frame: header, page selector, the pages' places and the
// action bar, in the window's design space of 1121 x 780. The window decides
// what the frame shows; the pages fill their places.
#pragma once

#include "ui/ui_types.h"

#include <QImage>
#include <QSize>

#include <future>
#include <memory>
#include <string>

class QScreen;

namespace ORMUI {

class MDialog;

enum FrameId : int {
    kFrameBackground = 30,
    kFrameDecoration = 31,  // shown on every page but the home page
    kFrameDragArea = 32,
    kFrameLogo = 33,
    kFrameModelPicture = 34,
    kFrameModelName = 35,
    kFrameClose = 36,
    kFrameMinimize = 37,
    kFrameMaximize = 38,
    kFrameBattery = 40,
    kFrameDeviceState = 41,
    kFrameVersion = 42,
    kFrameBrand = 43,
    kFrameLink = 44,
    kFrameTabs = 45,
    kKeysPage = 46,
    kPerformancePage = 47,
    kMacroPage = 48,
    kSparePage = 49,  // a page without a tab of its own
    kSettingsPage = 50,
    kHomePage = 51,
    kProfileList = 60,
    kApplyButton = 88,
    kReadButton = 89,
    kResetProfileButton = 90,
    kImportProfileButton = 91,
    kExportProfileButton = 92,
};

// The ids of the page selector's items; the current page id is one of them.
enum PageTab : int {
    kTabHome = 1,
    kTabKeys = 2,
    kTabPerformance = 3,
    kTabMacros = 4,
    kTabSettings = 6,
};

// The software version shown until config.xml gives one.
inline constexpr const char* kDefaultVersion = "1.2.0.1";

// The place every page shares, and where window messages appear.
inline constexpr MRect kPageRect{104, 76, 1109, 700};
inline constexpr MRect kMessageRect{330, 486, 882, 670};

// The window's background picture is the largest image of the skin; it is
// read and scaled to the size the window will have on another thread,
// started as early as the program likes, so that the first frame does not
// wait for it.
class FrameBackground {
public:
    // Read ahead at `pixels`: the design size, or what the window opens at
    // on a screen too small for it (ExpectedPixels).
    explicit FrameBackground(QSize pixels = DesignPixels());
    // The picture at `pixels`; waits for the reading when it is not done.
    // A null image when the skin has none.
    QImage ScaledTo(const QSize& pixels);

    static QSize DesignPixels();
    // The background's size in pixels once the window is fitted to `screen`.
    static QSize ExpectedPixels(const QScreen& screen);

private:
    QSize ahead_size_;
    std::shared_future<QImage> ahead_;
    QImage other_;  // the last size other than the one read ahead
};

// Creates every frame control, the pages' places empty, the home tab selected.
// Without a `background` the frame starts reading its own.
void BuildMainFrame(MDialog& dlg, std::shared_ptr<FrameBackground> background = nullptr);
// Tooltips, tab captions, action-button captions and the no-device hint in
// the current language.
void ApplyFrameTexts(MDialog& dlg);

// What the frame shows about the device.
struct FrameLook {
    std::string state_text;     // the header's device-state text
    bool link_live = false;     // a mouse is reachable: the state's light is lit
    bool pages_usable = false;  // the page selector is enabled
    bool actions = false;       // the profile list and the action buttons
    bool recording = false;     // a page records input: selector and actions disabled
};
void ShowFrameLook(MDialog& dlg, const FrameLook& look);

// The battery line: "Battery: 80%", with "charging", or "unknown" when the
// charge state says nothing is known (BatteryCtrl's states).
std::string BatteryText(int level, int state);
// The battery icon and its tooltip (the line and what the icon is for).
void ShowFrameBattery(MDialog& dlg, int level, int state);
// The apply button marked, with a tooltip that says why, while the store
// holds changes the mouse has not received.
void ShowUnappliedChanges(MDialog& dlg, bool unapplied);

// Selects tab `index` without reporting it and shows the decoration on every
// page but the home page. Returns the new current page id (-1: no such tab).
int SelectPageTab(MDialog& dlg, int index);
// The page id of the selected tab.
int CurrentPageTab(const MDialog& dlg);
// The place (MTabLayout id) of the page of tab `page_id`; 0 for none.
int PlaceOfTab(int page_id);
// After a tab change made by the user: the decoration follows the page.
void FollowPage(MDialog& dlg, int page_id);
// The maximise button's image after the window was maximised or restored.
void ShowMaximized(MDialog& dlg, bool maximized);

}  // namespace ORMUI
