/*
 * Builds and runs the performance page: DPI stage tiles with a slider, report-rate buttons,
 * lighting and sleep lists, a response-time field when the keys page has not made one, and a card
 * of lift-off, sensor, wheel and e-sports choices. Build creates the controls, styles them, fills
 * both lists and texts them, and Fill then shows the current profile's ConfigValues from the
 * store. Each user event updates the controls and stores a change through Store or
 * StoreSentAtOnce; when the store refuses a change, the page is filled again from the store and
 * the host is told. dlg_ stays null until every control was made, so no control is touched before
 * that.
 */
#include "pages/performance_page.h"

#include "pages/response_time_field.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/ormui.h"
#include "worker/task_codes.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace ORMUI;

namespace {

// The page's own panels, titles and help marks take the free ids of its range.
enum DecorationId {
    kDpiPanel = 99,
    kDpiHelp = 100,
    kDpiTitle = 110,
    kDpiReadout = 111,
    kRatePanel = 112,
    kRateTitle = 121,
    kRateHelp = 122,
    kLightPanel = 124,
    kLightTitle = 125,
    kSleepTitle = 127,
    kOptionsPanel = 128,
    kLiftOffTitle = 129,
    kLiftOffHelp = 132,
    kSensorTitle = 133,
    kWheelTitle = 134,
    kWheelHelp = 138,
    kEsportsTitle = 139,
    kEsportsHelp = 140,
    // One see-through area per column of the options card: Tab reads a
    // column's choices together, as their title groups them.
    kLiftOffColumn = 143,
    kSensorColumn = 144,
    kWheelColumn = 145,
    kEsportsColumn = 148,
};

// The light list holds one entry per mode text; ShowListValue treats any entry past this count as
// an extra one for a code the list does not offer.
constexpr int kLightModes = kTextLightModeCount;

// Titles and tooltips that only follow the language.
struct TextRef {
    int id;
    int key;
    // True sets the text as the control's tooltip, false as its title.
    bool tooltip;
};
// The three sensor boxes appear twice, once for their title and once for their tooltip.
constexpr TextRef kTexts[] = {
    {PerformancePage::kDpiReset, kTextDpiReset, true},
    {kDpiTitle, kTextDpi, false},
    {kDpiHelp, kTextDpiHelp, true},
    {PerformancePage::kRateReset, kTextRateReset, true},
    {kRateTitle, kTextReportRate, false},
    {kRateHelp, kTextReportRateHelp, true},
    {kLightTitle, kTextLighting, false},
    {kSleepTitle, kTextLightingSleep, false},
    {kLiftOffTitle, kTextLiftOff, false},
    {kLiftOffHelp, kTextLiftOffHelp, true},
    {kSensorTitle, kTextSensor, false},
    {PerformancePage::kSensorA, kTextAngleSnapping, false},
    {PerformancePage::kSensorB, kTextRippleControl, false},
    {PerformancePage::kSensorC, kTextMotionSync, false},
    {PerformancePage::kSensorA, kTextAngleSnappingHelp, true},
    {PerformancePage::kSensorB, kTextRippleControlHelp, true},
    {PerformancePage::kSensorC, kTextMotionSyncHelp, true},
    {kWheelTitle, kTextScrollDirection, false},
    {kWheelHelp, kTextScrollDirectionHelp, true},
    {PerformancePage::kWheel0, kTextScrollStandard, false},
    {PerformancePage::kWheel1, kTextScrollReversed, false},
    {kEsportsTitle, kTextEsports, false},
    {kEsportsHelp, kTextEsportsHelp, true},
    {PerformancePage::kEsportsOn, kTextEsportsOn, false},
    {PerformancePage::kEsportsOff, kTextEsportsOff, false},
};

// Every caption gets a button, so each rate code has an id, but only the first four get a place of
// their own.
constexpr const char* kRateCaptions[] = {"125Hz",  "250Hz",  "500Hz", "1000Hz",
                                         "2000Hz", "4000Hz", "8000Hz"};
constexpr int kRateCount = int(std::size(kRateCaptions));
constexpr int kShownRates = 4;  // the mouse has no rate above 1000 Hz
// With captions 125, 250, 500 and 1000, index 3 is the 1000 Hz button; LayoutRates keeps it
// visible in every layout.
constexpr int kRate1000Button = PerformancePage::kFirstRate + 3;

// The limits of the first stage's key serve every stage, the slider and its steps.
const ConfigKeyInfo& DpiLimits()
{
    return KeyInfo(DpiValueKey(0));
}

constexpr Argb kCardColor = 0xE60F161E;
constexpr Argb kTitleColor = 0xFFFFFFFF;
constexpr Argb kReadoutColor = kColorAccent;

// Only exactly 60 reads as one hour; 30 reads as "30" plus the minutes word, and 90 also reads in
// minutes.
std::string SleepText(int minutes)
{
    if (minutes == 60)
        return "1 " + LanText(kTextHour);
    return std::to_string(minutes) + " " + LanText(kTextMinutes);
}

// Rounds a typed stage value to the steps the mouse offers.
int CommitDpi(int value)
{
    // Clamps to the key's range, then rounds to the nearest 100 with halves going up: 1249 becomes
    // 1200 and 1250 becomes 1300.
    const int v = std::clamp(value, DpiLimits().min, DpiLimits().max);
    return (v + 50) / 100 * 100;
}

MRect Box(int x, int y, int w, int h)
{
    // Takes a width and a height; MRect keeps the right and bottom edges.
    return {x, y, x + w, y + h};
}

// Selects `value` in a list; a value the list does not offer (the mouse may
// hold one) gets an entry of its own at the end, shown as it is, so the
// list never shows a neighbouring choice the mouse would not get.
void ShowListValue(MComboBox& list, int listed_count, int value, const std::string& text)
{
    // Entries past listed_count are extras that an earlier call added for an unlisted value.
    if (list.GetCount() > listed_count) {
        // The entry of an earlier value goes: the list is rebuilt without it.
        std::vector<std::pair<std::string, intptr_t>> keep;
        for (int i = 0; i < listed_count; ++i)
            keep.emplace_back(list.GetItemText(i), list.GetItemData(i));
        list.DelAllItems();
        for (const auto& [item, data] : keep)
            list.AddItem(item, data);
    }
    // When a listed entry carries the value, it is selected and nothing is added.
    if (list.SelectData(value))
        return;
    list.AddItem(text, value);
    list.SelectData(value);
}

}  // namespace

PerformancePage::PerformancePage(PageHost host) : host_(std::move(host)) {}

bool PerformancePage::Owns(int id) const
{
    static constexpr int kSingles[] = {kResponseTime, kDpiReset, kRateReset, kLightMode, kSleepTime, kLiftOff1,
                                       kLiftOff2,     kSensorA,  kSensorB,   kSensorC,   kWheel0,    kWheel1,
                                       kEsportsOn,    kEsportsOff};
    // The ids from kFirstStage through kDpiDown and all seven rate ids, hidden ones included,
    // belong to the page; the remaining ids it owns are in kSingles.
    if ((id >= kFirstStage && id <= kDpiDown) || (id >= kFirstRate && id < kFirstRate + kRateCount))
        return true;
    return std::find(std::begin(kSingles), std::end(kSingles), id) != std::end(kSingles);
}

// ---- Building -----------------------------------------------------------------------

bool PerformancePage::Build(MDialog& dlg, MControl& page)
{
    // The response-time field belongs to the keys page; this page makes it
    // only when that page has not.
    own_response_field_ = !response_time::Exists(dlg) && !dlg.GetControl(kResponseTime);
    // If any control could not be made, dlg_ stays null and the page never acts on anything.
    if (!CreateControls(dlg, page))
        return false;
    dlg_ = &dlg;
    Style();
    FillLightList();
    FillSleepList();
    ApplyTexts();
    // Until the link is known, the rates are laid out for no link with 1000 Hz picked, which shows
    // the first four buttons.
    LayoutRates(LinkState::None, kRate1000);
    return true;
}

bool PerformancePage::CreateControls(MDialog& dlg, MControl& page)
{
    const MRect area = page.GetRect();
    const int left = area.left + 12;
    const int top = area.top + 12;
    const int width = area.Width() - 24;
    constexpr int gap = 16;
    constexpr int pad = 20;

    // A failed control is recorded, but the others are still made, so the rest of the layout stays
    // whole.
    bool complete = true;
    auto make = [&](const char* type, int id, const MRect& r, const std::string& text = {}) {
        if (!dlg.CreateControl(type, id, r, text, 0, 0, &page))
            complete = false;
    };
    auto title = [&](int id, const MRect& r) { make("MText", id, r); };
    auto help = [&](int id, int x, int y) { make("CHelpButton", id, Box(x, y, 18, 18)); };
    auto reset = [&](int id, int right, int y) { make("CImageButton", id, Box(right - 96, y, 96, 24)); };

    // DPI: six stage tiles in two rows, the slider of the current stage below.
    constexpr int dpiHeight = 236;
    make("CRoundArea", kDpiPanel, Box(left, top, width, dpiHeight));
    title(kDpiTitle, Box(left + pad, top + 14, 80, 26));
    help(kDpiHelp, left + pad + 84, top + 18);
    reset(kDpiReset, left + width - pad, top + 14);
    constexpr int tileGap = 12;
    // Three tiles share a row: the width minus both paddings and two gaps, split three ways. For a
    // width of 900, (900 - 40 - 24) / 3 = 278.
    const int tileWidth = (width - 2 * pad - 2 * tileGap) / 3;
    for (int k = 0; k < kStageCount; ++k) {
        // Stage k goes to column k % 3 and row k / 3, so stage index 4 sits in the middle column
        // of the second row, 60 px lower.
        const int x = left + pad + (k % 3) * (tileWidth + tileGap);
        const int y = top + 54 + (k / 3) * (48 + tileGap);
        make("DPIControl", kFirstStage + k, Box(x, y, tileWidth, 48));
    }
    const int sliderY = top + 180;
    make("CImageButton", kDpiDown, Box(left + pad, sliderY + 4, 32, 32));
    // The slider's width leaves room at the right for the up button and the readout.
    make("DPISlider", kDpiSlider, Box(left + pad + 44, sliderY + 8, width - 2 * pad - 236, 24));
    make("CImageButton", kDpiUp, Box(left + width - pad - 180, sliderY + 4, 32, 32));
    make("MText", kDpiReadout, Box(left + width - pad - 136, sliderY, 136, 40));

    // Report rate beside a card of labelled lists: lighting, sleep and the
    // response time when it is ours.
    const int rowY = top + dpiHeight + gap;
    constexpr int rowHeight = 156;
    // The rate card takes 44 percent of the width; the list card gets the rest after the gap.
    const int rateWidth = width * 44 / 100;
    make("CRoundArea", kRatePanel, Box(left, rowY, rateWidth, rowHeight));
    title(kRateTitle, Box(left + pad, rowY + 14, 146, 26));
    help(kRateHelp, left + pad + 150, rowY + 18);
    reset(kRateReset, left + rateWidth - pad, rowY + 14);
    // The four shown pills share the card's inner width, with three 10 px gaps between them.
    const int pillWidth = (rateWidth - 2 * pad - (kShownRates - 1) * 10) / kShownRates;
    for (int k = 0; k < kRateCount; ++k) {
        // The rates the mouse lacks share the last place; they stay hidden.
        const int slot = std::min(k, kShownRates - 1);
        make("ColorButtonEx", kFirstRate + k, Box(left + pad + slot * (pillWidth + 10), rowY + 76, pillWidth, 40),
             kRateCaptions[k]);
    }

    const int listX = left + rateWidth + gap;
    const int listWidth = left + width - listX;
    constexpr int fieldWidth = 190;
    const int fieldX = listX + listWidth - pad - fieldWidth;
    const int labelWidth = fieldX - listX - pad - 12;
    const int rows = own_response_field_ ? 3 : 2;
    constexpr int rowStep = 46;
    // The rows are centred in the card. With two rows the first starts (156 - 46 - 36) / 2 = 37 px
    // below the card top; with three rows, (156 - 92 - 36) / 2 = 14 px.
    const int firstRow = rowY + (rowHeight - (rows - 1) * rowStep - 36) / 2;
    auto field = [&](int row, int titleId, const char* type, int id) {
        const int y = firstRow + row * rowStep;
        title(titleId, Box(listX + pad, y + 5, labelWidth, 26));
        make(type, id, Box(fieldX, y, fieldWidth, 36));
    };
    make("CRoundArea", kLightPanel, Box(listX, rowY, listWidth, rowHeight));
    field(0, kLightTitle, "MComboBox", kLightMode);
    field(1, kSleepTitle, "MComboBox", kSleepTime);
    const int responseY = firstRow + 2 * rowStep;
    // Only a Failed result marks the build incomplete; any other result of MakeField counts as
    // success.
    if (response_time::MakeField(dlg, page, Box(listX + pad, responseY + 5, labelWidth, 26),
                                 Box(fieldX, responseY, fieldWidth, 36))
        == response_time::Made::Failed)
        complete = false;

    // Lift-off, sensor options, wheel and e-sports side by side; the middle
    // two carry the longest texts.
    const int optY = rowY + rowHeight + gap;
    make("CRoundArea", kOptionsPanel, Box(left, optY, width, 172));
    const int inner = width - 2 * pad;
    // The column edges lie at 0, 23, 50, 77 and 100 percent of the inner width, and each column
    // leaves 12 px free on its right.
    const int columnX[] = {left + pad, left + pad + inner * 23 / 100, left + pad + inner * 50 / 100,
                           left + pad + inner * 77 / 100, left + pad + inner};
    auto columnWidth = [&](int k) { return columnX[k + 1] - columnX[k] - 12; };
    auto section = [&](int k, int columnId, int titleId, int helpId) {
        make("CArea", columnId, Box(columnX[k], optY + 8, columnWidth(k), 172 - 16));
        // A column with a help mark gives 24 px of its title width to the mark.
        const int w = columnWidth(k) - (helpId ? 24 : 0);
        title(titleId, Box(columnX[k], optY + 14, w, 26));
        if (helpId)
            help(helpId, columnX[k] + w + 4, optY + 18);
    };
    auto choice = [&](const char* type, int id, int k, int row, const std::string& text = {}) {
        // Choices stack 36 px apart, starting 52 px below the card top.
        make(type, id, Box(columnX[k], optY + 52 + row * 36, columnWidth(k), 30), text);
    };
    section(0, kLiftOffColumn, kLiftOffTitle, kLiftOffHelp);
    choice("CRadioButton", kLiftOff1, 0, 0, "1.0mm");
    choice("CRadioButton", kLiftOff2, 0, 1, "2.0mm");
    section(1, kSensorColumn, kSensorTitle, 0);
    choice("CCheckButton", kSensorA, 1, 0);
    choice("CCheckButton", kSensorB, 1, 1);
    choice("CCheckButton", kSensorC, 1, 2);
    section(2, kWheelColumn, kWheelTitle, kWheelHelp);
    choice("CRadioButton", kWheel0, 2, 0);
    choice("CRadioButton", kWheel1, 2, 1);
    section(3, kEsportsColumn, kEsportsTitle, kEsportsHelp);
    choice("CRadioButton", kEsportsOn, 3, 0);
    choice("CRadioButton", kEsportsOff, 3, 1);
    return complete;
}

void PerformancePage::Style()
{
    for (int id : {kDpiPanel, kRatePanel, kLightPanel, kOptionsPanel})
        dlg_->GetControl<CArea>(id)->SetColor(kCardColor);
    for (int id : {kDpiTitle, kRateTitle, kLightTitle, kSleepTitle, kLiftOffTitle, kSensorTitle, kWheelTitle,
                   kEsportsTitle}) {
        dlg_->GetControl(id)->SetFontWidth(15);
        dlg_->GetControl(id)->SetTextColor(kTitleColor);
    }
    for (int id : {kDpiReset, kRateReset})
        dlg_->GetControl(id)->SetImage("btn_reset.png");
    dlg_->GetControl(kDpiUp)->SetImage("img_btn_addvalue.png");
    dlg_->GetControl(kDpiDown)->SetImage("img_btn_subtract.png");

    for (int k = 0; k < kStageCount; ++k) {
        DPIControl* stage = Stage(kFirstStage + k);
        // Each set of buttons that together show one choice shares a group name, here the six
        // stage tiles.
        stage->SetGroupName("MOUSE_DPICTRL");
        stage->SetFontWidth(15);
    }
    // The slider counts in hundreds of dpi, so a limit of 800 dpi is slider position 8.
    dlg_->GetControl<DPISlider>(kDpiSlider)->SetRange(DpiLimits().min / 100, DpiLimits().max / 100);
    MControl* readout = dlg_->GetControl(kDpiReadout);
    readout->SetFontWidth(24);
    readout->SetTextColor(kReadoutColor);
    readout->SetAlignment(Align::Right);

    for (int k = 0; k < kRateCount; ++k) {
        auto* pill = dlg_->GetControl<ButtonBase>(kFirstRate + k);
        pill->SetGroupName("REPORTRATE");
        pill->SetFontWidth(15);
    }
    for (int id : {kLiftOff1, kLiftOff2})
        dlg_->GetControl<ButtonBase>(id)->SetGroupName("IDC_PER_STC_LOD");
    for (int id : {kWheel0, kWheel1})
        dlg_->GetControl<ButtonBase>(id)->SetGroupName("IDC_SYS_STC_SROLL");
    for (int id : {kEsportsOn, kEsportsOff})
        dlg_->GetControl<ButtonBase>(id)->SetGroupName("IDC_MOUSE_STC_GAMEMODE");
}

void PerformancePage::FillLightList()
{
    auto* list = dlg_->GetControl<MComboBox>(kLightMode);
    list->DelAllItems();
    // The item data is the mode index, 0 to kLightModes - 1, and OnLightMode stores it as the
    // light mode.
    for (int m = 0; m < kLightModes; ++m)
        list->AddItem(LanText(kTextLightModeFirst + m), m);
}

void PerformancePage::FillSleepList()
{
    auto* list = dlg_->GetControl<MComboBox>(kSleepTime);
    list->DelAllItems();
    // The item data is the minute count; OnSleepTime stores it and ApplyTexts re-texts the entry
    // from it.
    for (int minutes : kSleepMinutes)
        list->AddItem(SleepText(minutes), minutes);
}

void PerformancePage::ApplyTexts()
{
    // Texts may be applied before Build or after a failed one; without controls there is nothing
    // to set.
    if (!dlg_)
        return;
    for (const TextRef& t : kTexts) {
        MControl* control = dlg_->GetControl(t.id);
        if (t.tooltip)
            control->SetTooltip(LanText(t.key));
        else
            control->SetTitle(LanText(t.key));
    }
    for (int k = 0; k < kStageCount; ++k)
        dlg_->GetControl(kFirstStage + k)->SetTitle(LanText(kTextStage) + " " + std::to_string(k + 1));
    // Names for screen readers of the controls without a caption.
    dlg_->GetControl(kDpiSlider)->SetAccessibleText(LanText(kTextDpiLevel));
    dlg_->GetControl(kDpiUp)->SetAccessibleText(LanText(kTextDpiUp));
    dlg_->GetControl(kDpiDown)->SetAccessibleText(LanText(kTextDpiDown));
    response_time::ApplyTexts(*dlg_);
    auto* light = dlg_->GetControl<MComboBox>(kLightMode);
    // Only the listed modes are re-texted; an extra entry for the mouse's own code keeps its
    // number.
    for (int m = 0; m < kLightModes; ++m)
        light->SetItemText(m, LanText(kTextLightModeFirst + m));
    auto* sleep = dlg_->GetControl<MComboBox>(kSleepTime);
    // Every entry, an extra one included, is rebuilt from its minute data, so an unlisted value is
    // translated too.
    for (int k = 0; k < sleep->GetCount(); ++k)
        sleep->SetItemText(k, SleepText(int(sleep->GetItemData(k))));
    // The readout ends in the dpi word, so it is rebuilt in the new language as well.
    ShowReadout();
}

// ---- Showing the store ----------------------------------------------------------------

void PerformancePage::Fill()
{
    ConfigValues v;
    // A profile the store cannot read leaves the page showing what it showed before.
    if (!dlg_ || !host_.store->ReadConfig(host_.current_profile(), v))
        return;
    ShowLightModeChoice(v.light_mode);
    response_time::Show(*dlg_, v);
    // A code no button stands for checks none of them.
    ShowChoice({{kEsportsOn, 2}, {kEsportsOff, 1}}, v.esports_flag);

    ShowRate(v.report_rate);

    for (int k = 0; k < kStageCount; ++k) {
        auto* stage = Stage(kFirstStage + k);
        // Each tile takes its value and colour from the profile's arrays at the same index.
        stage->SetValue(v.dpi[static_cast<size_t>(k)]);
        stage->SetColor(ColorRef(v.rgb[static_cast<size_t>(k)]));
    }
    // The stage is selected after the values are set, so the slider takes the selected stage's new
    // value.
    ShowStage(v.dpi_index);

    // Each box is checked when its bit from kSensorOptionBits is set in sensor_flag.
    dlg_->GetControl<ButtonBase>(kSensorA)->SetCheck(v.sensor_flag & kSensorOptionBits[0]);
    dlg_->GetControl<ButtonBase>(kSensorB)->SetCheck(v.sensor_flag & kSensorOptionBits[1]);
    dlg_->GetControl<ButtonBase>(kSensorC)->SetCheck(v.sensor_flag & kSensorOptionBits[2]);

    // Lift-off code 1 is the 1.0mm button and 2 the 2.0mm one; scroll code 0 is standard and 1
    // reversed.
    ShowChoice({{kLiftOff1, 1}, {kLiftOff2, 2}}, v.liftoff_height);
    ShowChoice({{kWheel0, 0}, {kWheel1, 1}}, v.scroll_flag);
    ShowListValue(*dlg_->GetControl<MComboBox>(kSleepTime), int(kSleepMinutes.size()), v.sleep_light,
                  SleepText(v.sleep_light));
}

void PerformancePage::ShowChoice(std::initializer_list<std::pair<int, int>> buttons, int value)
{
    // Each button is checked only when its code equals the value, so a value that matches no code
    // unchecks them all.
    for (const auto& [id, code] : buttons)
        dlg_->GetControl<ButtonBase>(id)->SetCheck(code == value);
}

void PerformancePage::OnDpiStage(int stage_index)
{
    if (!dlg_)
        return;
    // A value being typed is kept, but the mouse's choice of stage came
    // later: it is the one that stays, in the store too.
    bool committed = false;
    // EndInput is called before the ||, so every stage ends its input even after an earlier stage
    // already committed.
    for (int k = 0; k < kStageCount; ++k)
        committed = Stage(kFirstStage + k)->EndInput() || committed;
    ShowStage(stage_index);
    // Code 0 stores the index as one the mouse already holds, since the mouse itself reported it.
    if (committed)
        StoreSentAtOnce([stage_index](ConfigValues& v) { v.dpi_index = stage_index; }, 0);
}

void PerformancePage::OnReportRate(int rate_code)
{
    if (dlg_)
        ShowRate(rate_code);
}

void PerformancePage::OnLightMode(int mode)
{
    ShowLightModeChoice(mode);
}

void PerformancePage::ShowLightModeChoice(int mode)
{
    // The mode is kept even before Build, so a later pick and store start from the mouse's code.
    light_mode_ = mode;
    if (dlg_)
        ShowListValue(*dlg_->GetControl<MComboBox>(kLightMode), kLightModes, mode, std::to_string(mode));
}

void PerformancePage::Check(int id)
{
    dlg_->GetControl<ButtonBase>(id)->SetCheck(true);
}

DPIControl* PerformancePage::Stage(int id) const
{
    return dlg_->GetControl<DPIControl>(id);
}

// A stage that is none of the six (the mouse may hold one) checks none; the
// slider stays with the stage it showed.
void PerformancePage::ShowStage(int stage_index)
{
    if (stage_index >= 0 && stage_index < kStageCount) {
        SelectStage(kFirstStage + stage_index);
        return;
    }
    for (int k = 0; k < kStageCount; ++k)
        Stage(kFirstStage + k)->SetCheck(false);
}

void PerformancePage::SelectStage(int id)
{
    // current_stage_ is the tile that the slider, the readout and the up and down buttons work on.
    current_stage_ = id;
    Check(id);
    SetSlider(Stage(id)->GetValue());
}

void PerformancePage::SetSlider(int dpi)
{
    dlg_->GetControl<DPISlider>(kDpiSlider)->SetProgress(dpi / 100);
    ShowReadout();
}

void PerformancePage::ShowReadout()
{
    // A field being retyped holds no value yet: nothing to read out.
    const DPIControl* stage = Stage(current_stage_);
    const std::string text = stage->IsEmpty() ? std::string()
                                              : std::to_string(stage->GetValue()) + " " + LanText(kTextDpi);
    dlg_->GetControl(kDpiReadout)->SetTitle(text);
}

void PerformancePage::ShowRate(int code)
{
    LayoutRates(host_.link(), code);
    // A code no rate button stands for (the mouse may hold one) checks
    // none: the page shows no rate the mouse would not get.
    for (int k = 0; k < kShownRates; ++k)
        dlg_->GetControl<ButtonBase>(kFirstRate + k)->SetCheck(code == kRate125 + k);
}

void PerformancePage::LayoutRates(LinkState link, int code)
{
    // On a cable 1000 Hz stands alone only when it is what the profile
    // holds; any other code keeps every rate in sight and in reach.
    const bool alone = link == LinkState::Cable && code == kRate1000;
    for (int k = 0; k < kRateCount; ++k) {
        const int id = kFirstRate + k;
        // On a cable with 1000 Hz stored, only the 1000 Hz button shows; otherwise the first four
        // show. Buttons 4 to 6 never show.
        dlg_->GetControl(id)->SetVisible(id == kRate1000Button || (k < kShownRates && !alone));
    }
}

// ---- Events ------------------------------------------------------------------------------

bool PerformancePage::OnMessage(int id, int event, intptr_t, intptr_t)
{
    if (!dlg_ || !Owns(id))
        return false;
    // Stage, slider and response-time events are handled whatever their type; the other controls
    // act only on a click.
    if (id >= kFirstStage && id < kFirstStage + kStageCount)
        return OnStage(id, event);
    if (id == kDpiSlider)
        return OnSlider(event);
    // Fill is passed for the response-time field to call.
    if (id == kResponseTime)
        return response_time::OnEvent(*dlg_, host_, event, [this] { Fill(); });
    if (event != kEventClick)
        return false;
    switch (id) {
    case kDpiReset:
        OnDpiReset();
        return true;
    case kDpiUp:
        StepSlider(+1);
        return true;
    case kDpiDown:
        StepSlider(-1);
        return true;
    case kRateReset:
        OnRateReset();
        return true;
    // A pick in the light or sleep list arrives here as a click.
    case kLightMode:
        OnLightMode();
        return true;
    case kSleepTime:
        OnSleepTime();
        return true;
    case kLiftOff1:
    case kLiftOff2:
        // The buttons are read after the click, so the button that is now checked decides: 2.0mm
        // stores 2, anything else stores 1.
        Store([this](ConfigValues& v) { v.liftoff_height = IsChecked(kLiftOff2) ? 2 : 1; });
        return true;
    case kSensorA:
    case kSensorB:
    case kSensorC:
        StoreSensorFlags();
        return true;
    case kWheel0:
    case kWheel1:
        Store([this](ConfigValues& v) { v.scroll_flag = IsChecked(kWheel0) ? 0 : 1; });
        return true;
    case kEsportsOn:
    case kEsportsOff:
        Store([this](ConfigValues& v) { v.esports_flag = IsChecked(kEsportsOn) ? 2 : 1; });
        return true;
    default:
        break;
    }
    // Only the four shown rate buttons store, button k as code kRate125 + k; a hidden button falls
    // through to false.
    if (id >= kFirstRate && id < kFirstRate + kShownRates) {
        Store([id](ConfigValues& v) { v.report_rate = id - kFirstRate + kRate125; });
        return true;
    }
    return false;
}

bool PerformancePage::OnStage(int id, int event)
{
    DPIControl* stage = Stage(id);
    switch (event) {
    case kEventClick:
        SelectStage(id);
        // A click makes the tile the current stage and stores its index.
        Store([id](ConfigValues& v) { v.dpi_index = id - kFirstStage; });
        return true;
    case kEventInputDone: {
        // A typed 1249 commits as 1200; the index and the value are stored in one change.
        const int dpi = CommitDpi(stage->GetValue());
        stage->SetValue(dpi);
        SelectStage(id);
        Store([id, dpi](ConfigValues& v) {
            v.dpi_index = id - kFirstStage;
            v.dpi[static_cast<size_t>(id - kFirstStage)] = dpi;
        });
        return true;
    }
    case kEventValue:
        // While typing only the upper bound holds; the lower one would fight
        // the user's first digits.
        if (stage->GetValue() > DpiLimits().max)
            stage->SetValue(DpiLimits().max);
        // An emptied field has no value yet: the slider stays where it was.
        if (Stage(current_stage_)->IsEmpty())
            ShowReadout();
        else
            SetSlider(Stage(current_stage_)->GetValue());
        return true;
    default:
        return false;
    }
}

bool PerformancePage::OnSlider(int event)
{
    auto* slider = dlg_->GetControl<DPISlider>(kDpiSlider);
    // The slider position, in hundreds, is scaled to dpi, clamped and written back, so the slider
    // never rests outside the limits. With a minimum of 400, position 3 snaps to 4.
    const int dpi = std::clamp(slider->GetProgress() * 100, DpiLimits().min, DpiLimits().max);
    slider->SetProgress(dpi / 100);
    Stage(current_stage_)->SetValue(dpi);
    ShowReadout();
    // Other slider events only move the tile and the readout; only a click stores the value.
    if (event == kEventClick) {
        const size_t stage = static_cast<size_t>(current_stage_ - kFirstStage);
        Store([stage, dpi](ConfigValues& v) { v.dpi[stage] = dpi; });
    }
    return true;
}

void PerformancePage::StepSlider(int delta)
{
    auto* slider = dlg_->GetControl<DPISlider>(kDpiSlider);
    // One step is 100 dpi. A step past a limit is clamped back by OnSlider, and the step is
    // treated as a click, so it is stored.
    slider->SetProgress(slider->GetProgress() + delta);
    OnSlider(kEventClick);
}

void PerformancePage::OnRateReset()
{
    if (!host_.confirm(kTextRateReset, kTextRateResetQuestion))
        return;
    // The default rate depends on the link at the time of the reset.
    const int code = DefaultReportRate(host_.link());
    Store([code](ConfigValues& v) { v.report_rate = code; });
    ShowRate(code);
}

void PerformancePage::OnDpiReset()
{
    if (!host_.confirm(kTextDpiReset, kTextDpiResetQuestion))
        return;
    for (int k = 0; k < kStageCount; ++k)
        Stage(kFirstStage + k)->SetEnabled(true);
    // The stored defaults show at once, colours included; a store that does
    // not take them shows what it holds.
    const bool stored = host_.store->ResetDpiStages(host_.current_profile());
    // edited is called only when the reset was stored; Fill then shows either the defaults or what
    // the store still holds.
    if (stored && host_.edited)
        host_.edited();
    Fill();
    if (!stored && host_.store_refused)
        host_.store_refused();
}

void PerformancePage::OnLightMode()
{
    const intptr_t data = dlg_->GetControl<MComboBox>(kLightMode)->GetCurData();
    // A negative item data means no entry is picked, and nothing is stored.
    if (data < 0)
        return;
    // The mouse's own code, when picked again, goes back as it came.
    light_mode_ = int(data);
    // The window's lighting mode must be set before the lighting task is queued, since that task
    // sends it.
    host_.set_light_mode(light_mode_);
    // Sent at once: nothing waits for apply.
    StoreSentAtOnce([this](ConfigValues& v) { v.light_mode = light_mode_; }, kTaskLighting);
}

void PerformancePage::OnSleepTime()
{
    const intptr_t data = dlg_->GetControl<MComboBox>(kSleepTime)->GetCurData();
    // Data of zero or below stores nothing.
    if (data > 0)
        Store([data](ConfigValues& v) { v.sleep_light = int(data); });
}

void PerformancePage::StoreSensorFlags()
{
    int flags = 0;
    const int boxes[] = {kSensorA, kSensorB, kSensorC};
    // The flags are rebuilt from all three boxes, not only the clicked one; A and C checked give
    // their two bits combined.
    for (size_t k = 0; k < std::size(boxes); ++k)
        flags |= IsChecked(boxes[k]) ? kSensorOptionBits[k] : 0;
    Store([flags](ConfigValues& v) { v.sensor_flag = flags; });
}

bool PerformancePage::IsChecked(int id) const
{
    return dlg_->GetControl<ButtonBase>(id)->GetCheck();
}

void PerformancePage::Store(const std::function<void(ConfigValues&)>& change)
{
    // A refused change fills the page from the store again, undoing the control's new state, and
    // edited is called only on success.
    if (!host_.store->UpdateConfig(host_.current_profile(), change)) {
        StoreRefused();
        return;
    }
    if (host_.edited)
        host_.edited();
}

void PerformancePage::StoreSentAtOnce(const std::function<void(ConfigValues&)>& change, int code)
{
    // No edited call follows, since the mouse gets the change at once or already holds it.
    if (!host_.store_sent_at_once(change, code))
        StoreRefused();
}

void PerformancePage::StoreRefused()
{
    // The page is filled first, so the controls show what the store holds before the host reports
    // the refusal.
    Fill();
    if (host_.store_refused)
        host_.store_refused();
}
