/*
 * Builds and runs the settings page as two cards. The left card mirrors the desktop's mouse
 * settings: pointer speed, precision, wheel lines and double-click time. The right card holds the
 * program's settings: versions, start at login, language, left-button lock and factory restore.
 * Build makes the controls, styles them and sets their texts, and Fill then shows what the profile
 * store, the desktop and the language settings hold. OnMessage passes value events only to the
 * four slider and edit handlers and passes everything else on clicks only. Desktop writes go
 * through Write, which always shows the desktop's values afterwards; the lock goes to the profile
 * store.
 */
#include "pages/settings_page.h"

#include "platform/desktop_mouse_settings.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/languages.h"
#include "text/text_keys.h"
#include "text/user_settings.h"
#include "ui/ormui.h"

#include <algorithm>
#include <array>
#include <utility>

using namespace ORMUI;

namespace {

// The page's panels take the free ids of its range.
constexpr int kDesktopPanel = 234;
constexpr int kProgramPanel = 255;

// Pairs a control id with its text key; ApplyTexts sets every entry of kTexts in order.
struct TextRef {
    int id;
    int key;
};
// ApplyTexts uses each id here without a null check, so every one must have been made by
// CreateControls.
constexpr TextRef kTexts[] = {
    {SettingsPage::kTitle, kTextGeneral},
    {SettingsPage::kPointerTitle, kTextPointer},
    {SettingsPage::kPointerText, kTextDesktopSettings},
    {SettingsPage::kSpeedSlow, kTextSlow},
    {SettingsPage::kSpeedFast, kTextFast},
    {SettingsPage::kPrecision, kTextPointerPrecision},
    {SettingsPage::kWheelTitle, kTextWheelScrolling},
    {SettingsPage::kWheelLineMode, kTextWheelLines},
    {SettingsPage::kWheelScreen, kTextWheelScreen},
    {SettingsPage::kDoubleClickTitle, kTextDoubleClickSpeed},
    {SettingsPage::kDoubleClickSlow, kTextSlow},
    {SettingsPage::kDoubleClickFast, kTextFast},
    {SettingsPage::kMouseVersionTitle, kTextMouseFirmware},
    {SettingsPage::kReceiverVersionTitle, kTextReceiverFirmware},
    {SettingsPage::kSoftwareVersionTitle, kTextSoftwareVersion},
    {SettingsPage::kAutostartTitle, kTextStartAtLogin},
    {SettingsPage::kLanguageTitle, kTextLanguage},
    {SettingsPage::kFactoryTitle, kTextFactorySettings},
    {SettingsPage::kFactoryRestore, kTextRestore},
    {SettingsPage::kLockTitle, kTextLeftButtonLock},
    {SettingsPage::kPanelTitle, kTextPointer},
    {SettingsPage::kPanelButton, kTextDesktopPanel},
};

// Each desktop setting with the caption the help names it by.
constexpr std::pair<MouseSetting, int> kSettingCaptions[] = {
    {MouseSetting::PointerSpeed, kTextPointer},
    {MouseSetting::PointerPrecision, kTextPointerPrecision},
    {MouseSetting::WheelLines, kTextWheelScrolling},
    {MouseSetting::DoubleClickTime, kTextDoubleClickSpeed},
};

// The speed slider holds positions, not speeds: the shown speed is position + kMinPointerSpeed, so
// position 0 shows the minimum speed.
constexpr int kSpeedPositions = kMaxPointerSpeed - kMinPointerSpeed;  // 0..19
// Positions 0..10, each 70 ms shorter than kMaxDoubleClickTime, so position 10 is
// kMaxDoubleClickTime - 700.
constexpr int kDoubleClickPositions = 10;
constexpr int kDoubleClickStep = 70;
// Style gives both wheel-mode radio buttons this group name.
constexpr const char* kWheelGroup = "SETTINGS_WHEEL_MODE";

constexpr Argb kCardColor = 0xE60F161E;
constexpr Argb kTitleColor = 0xFFFFFFFF;

// Turns x, y, width and height into left, top, right and bottom; for example, Box(10, 20, 30, 40)
// is {10, 20, 40, 60}.
MRect Box(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

// Replaces only the first occurrence of the mark; a text without the mark comes back unchanged.
std::string ReplaceFirst(std::string text, std::string_view mark, const std::string& with)
{
    if (const size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), with);
    return text;
}

}  // namespace

// Out-of-range positions are clamped first: position 12 gives the same time as 10, and position 3
// gives kMaxDoubleClickTime - 210.
int DoubleClickTimeAt(int position)
{
    return kMaxDoubleClickTime - kDoubleClickStep * std::clamp(position, 0, kDoubleClickPositions);
}

// Finds the time by a linear search. A time that is not on the 70 ms grid, such as one set by
// another program, maps to position 0, while the value label still shows the exact time.
int DoubleClickPosition(int milliseconds)
{
    for (int position = 0; position <= kDoubleClickPositions; ++position) {
        if (DoubleClickTimeAt(position) == milliseconds)
            return position;
    }
    return 0;
}

SettingsPage::SettingsPage(PageHost host, SettingsPageParts parts)
    : host_(std::move(host)), parts_(std::move(parts))
{
}

// OnMessage acts only on these ids; titles, value labels and panels are left out, so their
// messages stay unhandled.
bool SettingsPage::Owns(int id) const
{
    static constexpr int kIds[] = {
        kSpeedSlider,       kPrecision, kWheelSlider, kWheelLines,     kWheelScreen, kWheelLineMode,
        kDoubleClickSlider, kAutostart, kLanguage,    kFactoryRestore, kLock,        kPanelButton,
    };
    return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// ---- Building -----------------------------------------------------------------------

bool SettingsPage::Build(MDialog& dlg, MControl& place)
{
    // On failure dlg_ stays null, so ApplyTexts, Fill, ShowDesktopSettings and OnMessage all
    // return without acting.
    if (!CreateControls(dlg, place))
        return false;
    dlg_ = &dlg;
    Style();
    // The language list is filled once, here, and Fill only selects an entry in it.
    auto* list = dlg_->GetControl<MComboBox>(kLanguage);
    // Every language file present is offered: a new language needs no code.
    for (const LanguageEntry& language : ShippedLanguages())
        list->AddItem(language.name, language.code);
    // Both version callbacks are optional; without them the versions stay empty until OnVersions
    // gives them.
    if (parts_.device_version)
        device_version_ = parts_.device_version();
    if (parts_.receiver_version)
        receiver_version_ = parts_.receiver_version();
    ApplyTexts();
    return true;
}

bool SettingsPage::CreateControls(MDialog& dlg, MControl& place)
{
    // Lays out two cards side by side with 12-pixel gaps. For example, with an area 1000 wide:
    // leftWidth = (1000 - 36) / 2 = 482, rightX = left + 506 and rightWidth = 482.
    const MRect area = place.GetRect();
    constexpr int gap = 12;
    constexpr int pad = 24;
    const int top = area.top + gap;
    const int height = area.Height() - 2 * gap;
    const int leftX = area.left + gap;
    const int leftWidth = (area.Width() - 3 * gap) / 2;
    const int rightX = leftX + leftWidth + gap;
    const int rightWidth = area.right - gap - rightX;

    // A failed control does not stop the rest from being made; the result only reports whether all
    // of them were made.
    bool complete = true;
    auto make = [&](const char* type, int id, const MRect& r) {
        if (!dlg.CreateControl(type, id, r, {}, 0, 0, &place))
            complete = false;
    };

    // The desktop's settings: a slider row is "slow", the bar, "fast" and the value.
    make("CRoundArea", kDesktopPanel, Box(leftX, top, leftWidth, height));
    const int x = leftX + pad;
    const int inner = leftWidth - 2 * pad;
    make("MText", kPointerTitle, Box(x, top + 18, inner - 30, 26));
    make("CHelpButton", kPointerHelp, Box(x + inner - 18, top + 22, 18, 18));
    make("MText", kPointerText, Box(x, top + 48, inner, 22));
    // Puts "slow" at the left and the slider from x + 76 to 136 short of the right edge. "Fast"
    // fills x + inner - 124 to - 60, and the value fills the last 56 pixels.
    auto sliderRow = [&](int y, int slow, int slider, int fast, int value) {
        make("MText", slow, Box(x, y, 70, 28));
        make("MSlider", slider, Box(x + 76, y + 2, inner - 76 - 136, 24));
        make("MText", fast, Box(x + inner - 124, y, 64, 28));
        make("MText", value, Box(x + inner - 56, y, 56, 28));
    };
    sliderRow(top + 92, kSpeedSlow, kSpeedSlider, kSpeedFast, kSpeedValue);
    make("CCheckButton", kPrecision, Box(x, top + 136, inner, 30));

    make("MText", kWheelTitle, Box(x, top + 196, inner, 26));
    make("CRadioButton", kWheelLineMode, Box(x, top + 236, inner - 150, 30));
    make("NumberEdit2", kWheelLines, Box(x + inner - 130, top + 233, 130, 36));
    make("MSlider", kWheelSlider, Box(x + 30, top + 280, inner - 30, 24));
    make("CRadioButton", kWheelScreen, Box(x, top + 318, inner, 30));

    make("MText", kDoubleClickTitle, Box(x, top + 380, inner, 26));
    sliderRow(top + 420, kDoubleClickSlow, kDoubleClickSlider, kDoubleClickFast, kDoubleClickValue);

    // The panel row is placed 66 above the card's bottom, whatever the height of the rows above
    // it.
    make("MText", kPanelTitle, Box(x, top + height - 66, inner - 200, 36));
    make("MButton", kPanelButton, Box(x + inner - 190, top + height - 66, 190, 36));

    // The program's settings: a caption on the left, its control on the right.
    make("CRoundArea", kProgramPanel, Box(rightX, top, rightWidth, height));
    const int rx = rightX + pad;
    const int rinner = rightWidth - 2 * pad;
    make("MText", kTitle, Box(rx, top + 18, rinner, 26));
    constexpr int fieldWidth = 190;
    const int fieldX = rx + rinner - fieldWidth;
    const int captionWidth = rinner - fieldWidth - 12;
    int y = top + 70;
    // Each row advances y by 60. The caption, 26 high, is centred in a 36-high band, and the
    // control is right-aligned in the field column and centred too; a 28-high switch sits 4 below
    // y.
    auto row = [&](int caption, const char* type, int id, int width, int height_) {
        make("MText", caption, Box(rx, y + (36 - 26) / 2, captionWidth, 26));
        make(type, id, Box(fieldX + fieldWidth - width, y + (36 - height_) / 2, width, height_));
        y += 60;
    };
    row(kMouseVersionTitle, "MText", kMouseVersion, fieldWidth, 26);
    row(kReceiverVersionTitle, "MText", kReceiverVersion, fieldWidth, 26);
    row(kSoftwareVersionTitle, "MText", kSoftwareVersion, fieldWidth, 26);
    row(kAutostartTitle, "CSwitchButton", kAutostart, 56, 28);
    row(kLanguageTitle, "MComboBox", kLanguage, fieldWidth, 36);
    row(kLockTitle, "CSwitchButton", kLock, 56, 28);
    row(kFactoryTitle, "MButton", kFactoryRestore, 140, 36);
    return complete;
}

// Style uses every control without a null check, so it relies on CreateControls having made them
// all.
void SettingsPage::Style()
{
    for (int id : {kDesktopPanel, kProgramPanel})
        dlg_->GetControl<CArea>(id)->SetColor(kCardColor);
    for (int id : {kPointerTitle, kTitle, kWheelTitle, kDoubleClickTitle}) {
        dlg_->GetControl(id)->SetFontWidth(15);
        dlg_->GetControl(id)->SetTextColor(kTitleColor);
    }
    dlg_->GetControl(kPointerText)->SetTextColor(kColorTextDim);
    for (int id : {kSpeedValue, kDoubleClickValue, kMouseVersion, kReceiverVersion, kSoftwareVersion}) {
        dlg_->GetControl(id)->SetAlignment(Align::Right);
        dlg_->GetControl(id)->SetTextColor(kColorAccent);
    }
    for (int id : {kSpeedFast, kDoubleClickFast})
        dlg_->GetControl(id)->SetAlignment(Align::Right);

    // The sliders hold positions; ShowSpeed, OnSpeed, ShowDoubleClick and OnDoubleClick convert
    // between positions and values.
    dlg_->GetControl<MSlider>(kSpeedSlider)->SetRange(0, kSpeedPositions);
    dlg_->GetControl<MSlider>(kDoubleClickSlider)->SetRange(0, kDoubleClickPositions);
    auto* wheel = dlg_->GetControl<MSlider>(kWheelSlider);
    // The wheel slider and the edit share the range 1..kMaxWheelLines, so a slider position is a
    // line count as it stands.
    wheel->SetRange(1, kMaxWheelLines);
    wheel->SetProgress(kDefaultWheelLines);
    auto* lines = dlg_->GetControl<NumberEdit>(kWheelLines);
    lines->SetRange(1, kMaxWheelLines);
    lines->SetLimitText(2);
    lines->SetDigitsOnly(true);
    for (int id : {kWheelLineMode, kWheelScreen})
        dlg_->GetControl<ButtonBase>(id)->SetGroupName(kWheelGroup);
    // Lines mode is checked until Fill shows the mode the desktop holds.
    SetCheck(kWheelLineMode, true);
}

void SettingsPage::ApplyTexts()
{
    if (!dlg_)
        return;
    for (const TextRef& t : kTexts)
        dlg_->GetControl(t.id)->SetTitle(LanText(t.key));
    // Their nearest texts are the "Slow" ends.
    dlg_->GetControl(kSpeedSlider)->SetAccessibleText(LanText(kTextPointerSpeed));
    dlg_->GetControl(kDoubleClickSlider)->SetAccessibleText(LanText(638));
    ShowHelp();
    ShowVersions();
}

void SettingsPage::ShowHelp()
{
    // The tooltip has two fixed lines and then either one line saying no setting is desktop-wide,
    // or one line for each setting that is not desktop-wide, with its caption in place of the
    // first "%s".
    std::string help = LanText(kTextDesktopHelpTop) + "\n" + LanText(kTextDesktopHelpBottom);
    const DesktopMouseSettings& mouse = *parts_.desktop_mouse;
    const bool none = std::none_of(std::begin(kSettingCaptions), std::end(kSettingCaptions),
                                   [&](const auto& s) { return mouse.IsDesktopWide(s.first); });
    if (none) {
        help += "\n" + LanText(kTextNoneDesktopWide);
    } else {
        for (const auto& [setting, caption] : kSettingCaptions) {
            if (!mouse.IsDesktopWide(setting))
                help += "\n" + ReplaceFirst(LanText(kTextKeptByProgram), "%s", LanText(caption));
        }
    }
    dlg_->GetControl(kPointerHelp)->SetTooltip(help);
}

void SettingsPage::ShowVersions()
{
    dlg_->GetControl(kMouseVersion)->SetTitle(device_version_);
    dlg_->GetControl(kReceiverVersion)->SetTitle(receiver_version_);
    // Without a software-version callback the field is shown empty.
    const std::string software = parts_.software_version ? parts_.software_version() : std::string();
    dlg_->GetControl(kSoftwareVersion)->SetTitle(software);
}

// ---- Showing what is held -------------------------------------------------------------

void SettingsPage::Fill()
{
    if (!dlg_)
        return;
    // Reads each value afresh, so Fill can be called again at any time to show what is held now.
    ShowLock();
    SetCheck(kAutostart, IsAutostartOn());
    dlg_->GetControl<MComboBox>(kLanguage)->SelectData(CurrentLanguage());
    ShowVersions();
    ShowDesktopSettings();
}

void SettingsPage::OnVersions(const std::string& device, const std::string& receiver)
{
    device_version_ = device;
    receiver_version_ = receiver;
    if (dlg_)
        ShowVersions();
}

void SettingsPage::ShowDesktopSettings()
{
    if (!dlg_)
        return;
    const DesktopMouseSettings& mouse = *parts_.desktop_mouse;
    ShowSpeed(mouse.PointerSpeed());
    SetCheck(kPrecision, mouse.PointerPrecision());
    ShowWheel(mouse.WheelLines());
    ShowDoubleClick(mouse.DoubleClickTime());
    // The help is rebuilt as well, since whether a setting is desktop-wide may have changed.
    ShowHelp();
}

void SettingsPage::ShowSpeed(int speed)
{
    dlg_->GetControl<MSlider>(kSpeedSlider)->SetProgress(speed - kMinPointerSpeed);
    dlg_->GetControl(kSpeedValue)->SetTitle(std::to_string(speed));
}

void SettingsPage::ShowWheel(int lines)
{
    // Any count another program set is shown as it is, in lines mode; only
    // page scrolling is the other mode.
    const bool screen = lines < 0;
    SetCheck(screen ? kWheelScreen : kWheelLineMode, true);
    auto* edit = dlg_->GetControl<MEdit>(kWheelLines);
    // In screen mode the edit shows 0 and the slider keeps its last position, and both are
    // disabled.
    edit->SetEditText(std::to_string(screen ? 0 : lines));
    edit->SetEnabled(!screen);
    auto* slider = dlg_->GetControl<MSlider>(kWheelSlider);
    if (!screen)
        slider->SetProgress(lines);
    slider->SetEnabled(!screen);
}

void SettingsPage::ShowDoubleClick(int milliseconds)
{
    dlg_->GetControl<MSlider>(kDoubleClickSlider)->SetProgress(DoubleClickPosition(milliseconds));
    dlg_->GetControl(kDoubleClickValue)->SetTitle(std::to_string(milliseconds));
}

void SettingsPage::ShowLock()
{
    ConfigValues values;
    const bool read = host_.store->ReadConfig(host_.current_profile(), values);
    // A profile that cannot be read is shown as locked.
    SetCheck(kLock, read ? values.leftbtn_lock != 0 : true);
}

// ---- Events ---------------------------------------------------------------------------

bool SettingsPage::OnMessage(int id, int event, intptr_t, intptr_t)
{
    // Messages before Build, or for ids the page does not own, return false so another handler can
    // take them.
    if (!dlg_ || !Owns(id))
        return false;
    // These four act on value events, such as while dragging, as well as on clicks.
    switch (id) {
    case kSpeedSlider:
        return OnSpeed(event);
    case kWheelSlider:
        return OnWheelSlider(event);
    case kWheelLines:
        return OnWheelEdit(event);
    case kDoubleClickSlider:
        return OnDoubleClick(event);
    default:
        break;
    }
    // Every other owned control acts only on a click.
    if (event != kEventClick)
        return false;
    switch (id) {
    case kPrecision:
        OnPrecision();
        break;
    case kWheelScreen:
    case kWheelLineMode:
        OnWheelMode();
        break;
    case kAutostart:
        OnAutostart();
        break;
    case kLanguage:
        OnLanguage();
        break;
    case kLock:
        OnLock();
        break;
    case kFactoryRestore:
        OnFactoryRestore();
        break;
    case kPanelButton:
        OnOpenPanel();
        break;
    default:
        return false;
    }
    return true;
}

void SettingsPage::Write(const std::function<bool()>& write)
{
    // Refused or accepted, the page then shows what the desktop holds.
    static_cast<void>(write());
    ShowDesktopSettings();
}

bool SettingsPage::OnSpeed(int event)
{
    if (event != kEventValue && event != kEventClick)
        return false;
    // While the slider is dragged only the label follows; the speed is written on the click that
    // ends the drag.
    const int speed = dlg_->GetControl<MSlider>(kSpeedSlider)->GetProgress() + kMinPointerSpeed;
    dlg_->GetControl(kSpeedValue)->SetTitle(std::to_string(speed));
    if (event == kEventClick)
        Write([&] { return parts_.desktop_mouse->SetPointerSpeed(speed); });
    return true;
}

void SettingsPage::OnPrecision()
{
    Write([&] { return parts_.desktop_mouse->SetPointerPrecision(Checked(kPrecision)); });
}

bool SettingsPage::OnWheelSlider(int event)
{
    if (event != kEventValue && event != kEventClick)
        return false;
    // The wheel slider's position is the line count itself, with no offset.
    const int lines = dlg_->GetControl<MSlider>(kWheelSlider)->GetProgress();
    dlg_->GetControl<MEdit>(kWheelLines)->SetEditText(std::to_string(lines));
    if (event == kEventClick)
        Write([&] { return parts_.desktop_mouse->SetWheelLines(lines); });
    return true;
}

bool SettingsPage::OnWheelEdit(int event)
{
    // A typed count is committed on Enter or leaving the field; the step
    // buttons commit at once.
    if (event != kEventInputDone && event != kEventClick)
        return false;
    auto* edit = dlg_->GetControl<MEdit>(kWheelLines);
    // A typed 0 or an empty field becomes 1, and the edit is rewritten to show the clamped count.
    const int lines = std::clamp(edit->GetNumber(), 1, kMaxWheelLines);
    const std::string text = std::to_string(lines);
    if (edit->GetEditText() != text)
        edit->SetEditText(text);
    dlg_->GetControl<MSlider>(kWheelSlider)->SetProgress(lines);
    // A count the desktop already holds is not written again.
    if (lines != parts_.desktop_mouse->WheelLines())
        Write([&] { return parts_.desktop_mouse->SetWheelLines(lines); });
    return true;
}

void SettingsPage::OnWheelMode()
{
    DesktopMouseSettings& mouse = *parts_.desktop_mouse;
    if (Checked(kWheelScreen)) {
        Write([&] { return mouse.SetWheelLines(kWheelScrollsPage); });
        return;
    }
    // Choosing lines mode again keeps the count the desktop has.
    if (mouse.WheelLines() >= 0) {
        ShowDesktopSettings();
        return;
    }
    Write([&] { return mouse.SetWheelLines(kDefaultWheelLines); });
}

bool SettingsPage::OnDoubleClick(int event)
{
    if (event != kEventValue && event != kEventClick)
        return false;
    const int time = DoubleClickTimeAt(dlg_->GetControl<MSlider>(kDoubleClickSlider)->GetProgress());
    dlg_->GetControl(kDoubleClickValue)->SetTitle(std::to_string(time));
    if (event == kEventClick)
        Write([&] { return parts_.desktop_mouse->SetDoubleClickTime(time); });
    return true;
}

void SettingsPage::OnAutostart()
{
    // The switch already shows the user's choice; it is set from the system's real state
    // afterwards, and a mismatch is reported.
    const bool wanted = Checked(kAutostart);
    SetAutostart(wanted);
    const bool now = IsAutostartOn();
    SetCheck(kAutostart, now);
    if (now != wanted)
        host_.tell(kTextSettingsNotice, kTextAutostartUnchanged);
}

// Refuses, with a message under the given title, when the pages are disabled or the link is
// Bluetooth.
bool SettingsPage::MouseUsable(int title_key)
{
    if (!host_.look().pages_enabled) {
        host_.tell(title_key, kTextNoDeviceHint);
        return false;
    }
    if (host_.link() == LinkState::Bluetooth) {
        host_.tell(title_key, kTextBluetoothMessage);
        return false;
    }
    return true;
}

void SettingsPage::OnLanguage()
{
    auto* list = dlg_->GetControl<MComboBox>(kLanguage);
    const int code = int(list->GetCurData());
    const int current = CurrentLanguage();
    // A code of 0 or less is treated as no choice, and choosing the language in use does nothing.
    if (code <= 0 || code == current)
        return;
    // Every refusal shows the language in use again.
    if (!MouseUsable(kTextSettingsNotice)) {
        list->SelectData(current);
        return;
    }
    if (!LanguageFileIsComplete(code)) {
        list->SelectData(current);
        host_.tell(kTextSettingsNotice, kTextLanguageFileUnusable);
        return;
    }
    parts_.apply_language(code);
    // Stored once every text shows it: a switch that did not happen is not kept.
    WriteLanguageCode(code);
}

void SettingsPage::OnLock()
{
    if (!MouseUsable(kTextLockTitle)) {
        ShowLock();
        return;
    }
    const bool on = Checked(kLock);
    ConfigValues values;
    // A profile that cannot be read counts as locked, so turning the lock off then asks for
    // confirmation.
    const bool stored_on = !host_.store->ReadConfig(host_.current_profile(), values) || values.leftbtn_lock != 0;
    // Only turning an on lock off asks for confirmation; turning it on never asks.
    if (!on && stored_on && !host_.confirm(kTextLockTitle, kTextUnlockQuestion)) {
        ShowLock();
        return;
    }
    if (!host_.store->UpdateConfig(host_.current_profile(),
                                   [on](ConfigValues& v) { v.leftbtn_lock = on ? 1 : 0; })) {
        ShowLock();
        if (host_.store_refused)
            host_.store_refused();
        return;
    }
    // The keys page enables or disables the left button's list from the store.
    host_.refill_pages();
}

void SettingsPage::OnFactoryRestore()
{
    if (!MouseUsable(kTextLockTitle))
        return;
    // leave_unapplied is optional; when it is given and returns false, the restore stops before
    // the confirmation.
    if (parts_.leave_unapplied && !parts_.leave_unapplied())
        return;
    if (!host_.confirm(kTextFactoryRestoreTitle, kTextFactoryRestoreQuestion))
        return;
    // A failed restore is reported; a successful one gives no message here.
    if (!parts_.restore_factory())
        host_.tell(kTextFactoryRestoreFailedTitle, kTextFactoryRestoreFailed);
}

void SettingsPage::OnOpenPanel()
{
    if (!parts_.open_mouse_panel())
        host_.tell(kTextSettingsNotice, kTextNoMousePanel);
}

// The id must belong to a button control, since the result of GetControl is used without a check.
bool SettingsPage::Checked(int id) const
{
    return dlg_->GetControl<ButtonBase>(id)->GetCheck();
}

void SettingsPage::SetCheck(int id, bool on)
{
    dlg_->GetControl<ButtonBase>(id)->SetCheck(on);
}
