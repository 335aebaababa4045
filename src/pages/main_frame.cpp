/*
 * Builds the main window's frame controls on an MDialog and keeps them in step with the program's
 * state afterwards. FrameBackground starts reading the skin's background on a worker thread as
 * soon as it is constructed. BuildMainFrame hands that reader to a BackgroundPicture, which scales
 * the picture each time it paints. BuildMainFrame also creates every other control with its skin
 * images, sets the keyboard tab order and ends with ApplyFrameTexts, which can be called again
 * later to relabel the frame in the current language. The Show*, SelectPageTab, CurrentPageTab and
 * FollowPage functions only find and change controls, so BuildMainFrame must have run on the same
 * dialog first.
 */
#include "pages/main_frame.h"

#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/ormui.h"

#include <QImageReader>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace ORMUI {

namespace {

constexpr Argb kWhite = 0xFFFFFFFF;

// One row per page-selector item: its id, icon path, caption text key and the id of the MTabLayout
// its page lives in. ApplyFrameTexts labels items by index, so item i must stay row i, in the
// order InsertItem added them.
struct Tab {
    int id;
    const char* icon;
    int text;
    int page;
};
constexpr std::array<Tab, 5> kTabs{{
    {kTabHome, "icon\\tab_home.png", kTextTabHome, kHomePage},
    {kTabKeys, "icon\\tab_key.png", kTextTabKeys, kKeysPage},
    {kTabPerformance, "icon\\tab_dpi.png", kTextTabPerformance, kPerformancePage},
    {kTabMacros, "icon\\tab_macro.png", kTextTabMacros, kMacroPage},
    {kTabSettings, "icon\\tab_set.png", kTextTabSettings, kSettingsPage},
}};

struct TextRef {
    int id;
    int key;
};
// Control id paired with the text key of its tooltip; ApplyFrameTexts applies each pair.
constexpr TextRef kTooltips[] = {
    {kFrameClose, kTextClose}, {kFrameMinimize, kTextMinimize}, {kFrameMaximize, kTextMaximize}};

// The action bar, left to right; apply comes last, where the eye ends.
constexpr TextRef kActions[] = {
    {kReadButton, kTextRead},
    {kResetProfileButton, kTextResetProfile},
    {kImportProfileButton, kTextProfileImport},
    {kExportProfileButton, kTextProfileExport},
    {kApplyButton, kTextApply},
};
// What each action does, beside its one-word caption. Apply has its own,
// which changes with the changes the mouse lacks.
constexpr TextRef kActionTips[] = {
    {kReadButton, kTextReadHelp},
    {kResetProfileButton, kTextResetHelp},
    {kImportProfileButton, kTextImportHelp},
    {kExportProfileButton, kTextExportHelp},
};
// Each action button is 120 wide with 12 between buttons, and the last button ends at the row's
// right edge.
constexpr int kActionWidth = 120;
constexpr int kActionGap = 12;
constexpr MRect kActionRow{120, 714, 1097, 752};

constexpr const char* kBackgroundImage = "background.png";
// The same picture drawn at the design size: decoding the double-size one
// and scaling it down costs four times the pixels and memory.
constexpr const char* kDesignBackgroundImage = "background_1x.png";
constexpr QSize kDesignSize{1121, 780};

// Returns the background at exactly `pixels`. At the design size it first tries the 1x picture,
// which is used only if its header reports the design size and it decodes. Otherwise, and at every
// other size, the large picture is read with the decoder scaling to `pixels`. A missing or
// unreadable file gives a null image.
QImage ReadBackground(const QSize& pixels)
{
    if (pixels == kDesignSize) {
        QImageReader reader(QString::fromStdString(SkinPath(kDesignBackgroundImage).string()));
        // QImageReader::size reads only the header, so a 1x file of the wrong size is passed over
        // before any pixels are decoded.
        if (reader.size() == kDesignSize) {
            QImage image = reader.read();
            if (!image.isNull())
                return image;
        }
    }
    QImageReader reader(QString::fromStdString(SkinPath(kBackgroundImage).string()));
    reader.setScaledSize(pixels);
    return reader.read();
}

// The window background (control 30): the skin's picture, stretched.
class BackgroundPicture : public MPicture {
public:
    void SetSource(std::shared_ptr<FrameBackground> image)
    {
        image_ = std::move(image);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // With no source set, nothing is painted.
        if (!image_)
            return;
        // Asks for physical pixels: a 1121 x 780 widget at ratio 2 asks for 2242 x 1560. drawImage
        // then maps that image onto the logical rect.
        const QImage image = image_->ScaledTo(size() * devicePixelRatio());
        if (image.isNull())
            return;
        QPainter p(this);
        p.drawImage(rect(), image);
    }

private:
    // Shared with whoever passed it to BuildMainFrame, so a reader started early is the one
    // painted.
    std::shared_ptr<FrameBackground> image_;
};

// Turns an origin and size into edges: Box(22, 14, 36, 36) is {22, 14, 58, 50}.
MRect Box(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

void BuildHeader(MDialog& dlg)
{
    // A strip across the whole design width, 64 high, that drags the window.
    dlg.CreateArea(kFrameDragArea, {0, 0, 1121, 64})->EnableWndDrag(true);
    dlg.CreateControl<MPicture>(kFrameLogo, Box(22, 14, 36, 36))->SetImage("logo\\logo.png");
    // The model has no picture of its own in this skin; its name says it.
    dlg.CreateControl<MPicture>(kFrameModelPicture, Box(68, 10, 100, 28), "QX-V9")
        ->SetVisible(false);
    MControl* name = dlg.CreateControl<MText>(kFrameModelName, Box(68, 9, 120, 28), "QX-V9");
    name->SetFontWidth(18);
    name->SetTextColor(kWhite);
    MControl* brand = dlg.CreateControl<MText>(kFrameBrand, Box(68, 36, 60, 18), "VORNEX");
    brand->SetFontWidth(11);
    brand->SetTextColor(kColorAccent);
    // Starts at x 128, where the brand text (68 + 60) ends.
    MControl* version = dlg.CreateControl<MText>(kFrameVersion, Box(128, 36, 80, 18), kDefaultVersion);
    version->SetFontWidth(11);
    version->SetTextColor(kColorTextDim);
    // An empty link: nothing to open, so nothing shows.
    dlg.CreateControl<CTextButton>(kFrameLink, Box(212, 36, 1, 18));

    MControl* state = dlg.CreateControl<CDeviceState>(kFrameDeviceState, Box(780, 18, 160, 28));
    state->SetImage("img_state.png");
    state->SetFontWidth(14);
    state->SetAlignment(Align::Center);
    dlg.CreateControl<BatteryCtrl>(kFrameBattery, Box(952, 22, 36, 20));
    dlg.CreateControl<CImageButton>(kFrameMinimize, Box(1011, 18, 28, 28))->SetImage("sysbtn_min.png");
    dlg.CreateControl<CImageButton>(kFrameMaximize, Box(1045, 18, 28, 28))
        ->SetImage("sysbtn_maximize.png");
    dlg.CreateControl<CImageButton>(kFrameClose, Box(1079, 18, 28, 28))->SetImage("sysbtn_close.png");
}

void BuildActionBar(MDialog& dlg)
{
    // The profile list takes the first 220 of the row, from x 120 to 340.
    auto* profiles = dlg.CreateControl<MComboBox>(
        kProfileList, {kActionRow.left, kActionRow.top, kActionRow.left + 220, kActionRow.bottom});
    profiles->SetImage("img_combobox.png");
    profiles->SetAlignment(Align::Center);
    profiles->SetFontWidth(15);
    profiles->SetTextColorEx(kColorText);

    // Start x is chosen so the last button ends at the row's right edge: 1097 - 5 * (120 + 12) +
    // 12 = 449. That gives buttons at 449, 581, 713, 845 and 977, the last ending at 1097.
    int x = kActionRow.right - int(std::size(kActions)) * (kActionWidth + kActionGap) + kActionGap;
    for (const TextRef& action : kActions) {
        MControl* button =
            dlg.CreateControl<MButton>(action.id, {x, kActionRow.top, x + kActionWidth, kActionRow.bottom});
        button->SetImage("img_button.png");
        button->SetFontWidth(15);
        // Only apply gets the accent colour.
        button->SetTextColor(action.id == kApplyButton ? kColorAccent : kWhite);
        x += kActionWidth + kActionGap;
    }
}

}  // namespace

// std::async with launch::async starts the read on its own thread at once. share() turns it into a
// shared_future whose get can run on every paint, where a plain future's get works only once.
FrameBackground::FrameBackground(QSize pixels)
    : ahead_size_(pixels), ahead_(std::async(std::launch::async, [pixels] { return ReadBackground(pixels); }).share())
{
}

QSize FrameBackground::DesignPixels()
{
    return kDesignSize;
}

// The size of the rect FitWindow returns for the screen's available area, times the screen's
// ratio. QSize rounds the product, so 1121 x 780 at ratio 1.5 becomes 1682 x 1170.
QSize FrameBackground::ExpectedPixels(const QScreen& screen)
{
    const QRect available = screen.availableGeometry();
    return FitWindow(kDesignSize, available, available).size() * screen.devicePixelRatio();
}

QImage FrameBackground::ScaledTo(const QSize& pixels)
{
    // Blocks until the worker thread has finished reading.
    const QImage& ahead = ahead_.get();
    // A pixel or two apart from the window's rounding: drawn stretched.
    const QSize apart = pixels - ahead_size_;
    // Within two pixels each way, the read-ahead image is returned and the painter stretches it:
    // ahead 1121 x 780 and asked 1122 x 779 gives apart (1, -1). A null read-ahead image is
    // returned as it is, so a skin without the picture never falls through to a second read.
    if (ahead.isNull() || (std::abs(apart.width()) <= 2 && std::abs(apart.height()) <= 2))
        return ahead;
    // Any other size is read on this thread and kept in other_, so repeated paints at that size
    // read it once; a request at a new size replaces it.
    if (other_.size() != pixels)
        other_ = ReadBackground(pixels);
    return other_;
}

void BuildMainFrame(MDialog& dlg, std::shared_ptr<FrameBackground> background)
{
    // Without a shared reader, one is made here at the design size and starts reading now.
    if (!background)
        background = std::make_shared<FrameBackground>();
    dlg.CreateControl<BackgroundPicture>(kFrameBackground, {0, 0, 1121, 780})->SetSource(std::move(background));
    // Hidden until FollowPage shows it for a page other than home.
    dlg.CreateControl<MPicture>(kFrameDecoration, kPageRect)->SetVisible(false);
    BuildHeader(dlg);

    // Every page place, the spare one included, starts hidden at kPageRect for the pages to fill.
    for (int page : {kKeysPage, kPerformancePage, kMacroPage, kSparePage, kSettingsPage, kHomePage})
        dlg.CreateControl<MTabLayout>(page, kPageRect)->SetVisible(false);

    // A column of tabs along the left edge, below the header.
    // Items wider than their icons, so that every caption fits on one line.
    auto* tabs = dlg.CreateControl<MTabCtrl>(kFrameTabs, Box(10, 88, 88, 5 * 64 + 4 * 6));
    tabs->SetItemSize(84, 64);
    for (const Tab& tab : kTabs)
        tabs->InsertItem(tab.id, tab.icon, {}, tab.page);
    // Item 0 is the home row of kTabs.
    tabs->SetSelectItem(0);

    BuildActionBar(dlg);
    // Tab walks the shown page first, then what acts on the whole mouse.
    std::vector<int> order{kProfileList};
    for (const TextRef& action : kActions)
        order.push_back(action.id);
    order.insert(order.end(), {kFrameTabs, kFrameMinimize, kFrameMaximize, kFrameClose});
    // The order is the profile list, the five actions left to right, the selector, then the three
    // window buttons.
    dlg.SetTabOrder(std::move(order));
    // The header link opens nothing: no stop of its own.
    dlg.GetControl(kFrameLink)->setFocusPolicy(Qt::NoFocus);
    // Comes last because it reads the battery and apply-button state, so every control must exist.
    ApplyFrameTexts(dlg);
}

void ApplyFrameTexts(MDialog& dlg)
{
    for (const TextRef& t : kTooltips)
        dlg.GetControl(t.id)->SetTooltip(LanText(t.key));
    auto* tabs = dlg.GetControl<MTabCtrl>(kFrameTabs);
    tabs->SetAccessibleText(LanText(kTextPages));
    for (size_t i = 0; i < kTabs.size(); ++i) {
        // Index i is the item InsertItem added from kTabs[i]; each page place gets the same
        // caption for readers.
        tabs->SetItemText(int(i), LanText(kTabs[i].text));
        dlg.GetControl(kTabs[i].page)->SetAccessibleText(LanText(kTabs[i].text));
    }
    dlg.GetControl(kProfileList)->SetAccessibleText(LanText(kTextProfile));
    // The link is announced with whatever the brand text currently shows.
    dlg.GetControl(kFrameLink)->SetAccessibleText(dlg.GetControl(kFrameBrand)->GetTitle());
    for (const TextRef& action : kActions)
        dlg.GetControl(action.id)->SetTitle(LanText(action.key));
    for (const TextRef& tip : kActionTips)
        dlg.GetControl(tip.id)->SetTooltip(LanText(tip.key));
    dlg.GetControl(kFrameDeviceState)->SetTooltip(LanText(kTextLinkHelp));
    const auto* battery = dlg.GetControl<BatteryCtrl>(kFrameBattery);
    // Re-derives the battery and apply tooltips from the controls' own state, so a language change
    // needs nothing from outside.
    ShowFrameBattery(dlg, battery->GetLevel(), battery->GetState());
    ShowUnappliedChanges(dlg, dlg.GetControl<MButton>(kApplyButton)->IsMarked());
}

std::string BatteryText(int level, int state)
{
    // Unknown charge gives its own text, with no level.
    if (state == BatteryCtrl::kUnknown)
        return LanText(kTextBatteryUnknown);
    const int key = state == BatteryCtrl::kCharging ? kTextBatteryCharging : kTextBatteryLevel;
    std::string text = LanText(key);
    // Only the first "%s" is replaced, with the level clamped: 130 shows as 100 and -5 as 0. A
    // text without "%s" is returned unchanged.
    if (const size_t at = text.find("%s"); at != std::string::npos)
        text.replace(at, 2, std::to_string(std::clamp(level, 0, 100)));
    return text;
}

void ShowFrameBattery(MDialog& dlg, int level, int state)
{
    auto* battery = dlg.GetControl<BatteryCtrl>(kFrameBattery);
    battery->SetBatteryInfo(level, state);
    // Two lines: the charge, then what the icon is for.
    battery->SetTooltip(BatteryText(level, state) + "\n" + LanText(kTextBatteryHelp));
}

void ShowUnappliedChanges(MDialog& dlg, bool unapplied)
{
    auto* apply = dlg.GetControl<MButton>(kApplyButton);
    apply->SetMarked(unapplied);
    // The tooltip switches between why apply is marked and what apply does.
    apply->SetTooltip(LanText(unapplied ? kTextUnappliedChanges : kTextApplyHelp));
}

void ShowFrameLook(MDialog& dlg, const FrameLook& look)
{
    dlg.GetControl(kFrameDeviceState)->SetTitle(look.state_text);
    dlg.GetControl<CDeviceState>(kFrameDeviceState)->SetLit(look.link_live);
    // The selector is enabled only while pages are usable and nothing is recording.
    dlg.GetControl(kFrameTabs)->SetEnabled(look.pages_usable && !look.recording);
    for (int id : {kProfileList, kApplyButton, kReadButton, kResetProfileButton, kImportProfileButton,
                   kExportProfileButton}) {
        // Visibility and enabled state are set independently, so hidden actions are still disabled
        // while recording.
        dlg.GetControl(id)->SetVisible(look.actions);
        dlg.GetControl(id)->SetEnabled(!look.recording);
    }
}

int SelectPageTab(MDialog& dlg, int index)
{
    auto* tabs = dlg.GetControl<MTabCtrl>(kFrameTabs);
    // A refused index returns -1 and leaves the decoration as it was.
    if (!tabs->SetSelectItem(index))
        return -1;
    const int page = tabs->GetItemID(index);
    FollowPage(dlg, page);
    return page;
}

int CurrentPageTab(const MDialog& dlg)
{
    const auto* tabs = dlg.GetControl<MTabCtrl>(kFrameTabs);
    return tabs->GetItemID(tabs->GetSelectItem());
}

int PlaceOfTab(int page_id)
{
    // Linear search: kTabSettings (6) gives kSettingsPage (50), and an id in no row gives 0.
    for (const Tab& tab : kTabs) {
        if (tab.id == page_id)
            return tab.page;
    }
    return 0;
}

void FollowPage(MDialog& dlg, int page_id)
{
    // The decoration shows on every page but home.
    dlg.GetControl(kFrameDecoration)->SetVisible(page_id != kTabHome);
}

void ShowMaximized(MDialog& dlg, bool maximized)
{
    // The same button swaps its image between restore and maximise.
    dlg.GetControl(kFrameMaximize)->SetImage(maximized ? "sysbtn_restore.png" : "sysbtn_maximize.png");
}

}  // namespace ORMUI
