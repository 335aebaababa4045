/*
 * Builds the keys page into a dialog and keeps it in step with the settings store. The page has a
 * mouse area with the picture and a callout control, a column of numbered function lists with one
 * per button label, and the shared response-time field. Build creates and styles the controls,
 * adds one callout per label, fills every list with the same entries and then names them. Until
 * Build succeeds dlg_ stays null, and the public methods that touch controls return early. Fill
 * shows what the store holds for the current profile; a pick in a list stores a function at once
 * or opens the assignment dialog, and both paths end in Fill. Label n owns list id kFirstList +
 * 2(n-1) and number text kFirstLabel + 2(n-1), so the two id runs interleave.
 */
#include "pages/keys_page.h"

#include "buttons/button_labels.h"
#include "pages/mouse_key_config_dlg.h"
#include "pages/response_time_field.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/ormui.h"
#include "text/text_keys.h"

#include <array>
#include <string>
#include <vector>

using namespace ORMUI;

namespace {

constexpr Argb kMousePanelColor = 0xE60F161E;
constexpr Argb kListPanelColor = 0xE61F2C37;
constexpr Argb kResponsePanelColor = 0xE60F161E;
constexpr Argb kWhite = 0xFFFFFFFF;

// The mouse picture's size and where it sits in the callout control.
// The largest picture of the start page.
constexpr const char* kMousePictureImage = "device\\img_mouse.png";
constexpr int kMouseWidth = 280;
constexpr int kMouseHeight = 400;
// Used both to place the picture and as the callout control's origin in Style, so callout points
// given on the picture land on it; moving one without the other would misplace every callout.
constexpr MPoint kMouseAt{180, 124};
// Size of each callout's caption box, handed to the callout control in Style.
constexpr int kLabelWidth = 140;
constexpr int kLabelHeight = 46;

// One callout per label, in label order. Points are on the mouse picture:
// left of it a box ends at `from`, right of it one begins at `to`; the other
// point is the button on the picture.
struct Callout {
    // The callout control's own item id, passed to AddItem; a callout is tied to its label by its
    // place in the table (label n is entry n-1), not by this id.
    int item_id;
    int side;
    MPoint from;
    MPoint to;
};
// Sized by kButtonLabels: an extra initializer fails to compile, and a missing one leaves a zeroed
// entry that AddCallouts would still add.
constexpr std::array<Callout, kButtonLabels> kCalloutPlaces{{
    {1, MouseCtrl::kLeft, {-24, -2}, {80, 50}},     // left button
    {3, MouseCtrl::kRight, {200, 50}, {304, -2}},   // right button
    {2, MouseCtrl::kRight, {156, 88}, {304, 110}},  // wheel click
    {5, MouseCtrl::kLeft, {-24, 178}, {36, 195}},   // front side button
    {4, MouseCtrl::kLeft, {-24, 234}, {36, 237}},   // rear side button
    {7, MouseCtrl::kRight, {156, 62}, {304, 54}},   // wheel up
    {8, MouseCtrl::kRight, {156, 114}, {304, 166}}, // wheel down
    {6, MouseCtrl::kRight, {150, 141}, {304, 222}}, // button behind the wheel
}};

// Turns a position and size into the control library's corner rectangle: Box(10, 20, 30, 40) is
// {10, 20, 40, 60}.
MRect Box(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

// The callout caption of a label: the localized button text, a space, then the number, so label 3
// ends in " 3". AddCallouts and ApplyTexts both use it, so a language change rebuilds the same
// shape.
std::string Caption(int label)
{
    return LanText(kTextKeysButton) + " " + std::to_string(label);
}

}  // namespace

// Inverts ListOfLabel: only ids at an even offset from kFirstList, up to the last label's list,
// map back. 64 gives (64-62)/2+1 = 2; 63 is at an odd offset (a number label) and gives 0, as does
// any id below kFirstList.
int KeysPage::LabelOfList(int id)
{
    if (id < kFirstList || id > ListOfLabel(kButtonLabels) || (id - kFirstList) % 2 != 0)
        return 0;
    return (id - kFirstList) / 2 + 1;
}

KeysPage::KeysPage(PageHost host) : host_(std::move(host))
{
    // The page is built only once a mouse answers; its picture is decoded
    // meanwhile, while the window starts.
    ReadSkinImageAhead(kMousePictureImage);
}

// Claims only the response-time field and the lists; the panels, number texts and callouts are not
// claimed, so their events are left to others.
bool KeysPage::Owns(int id) const
{
    return id == kResponseTime || LabelOfList(id) != 0;
}

MComboBox* KeysPage::List(int label) const
{
    return dlg_->GetControl<MComboBox>(ListOfLabel(label));
}

MouseCtrl* KeysPage::Callouts() const
{
    return dlg_->GetControl<MouseCtrl>(kCallouts);
}

// ---- Building -------------------------------------------------------------------------

bool KeysPage::Build(MDialog& dlg, MControl& page)
{
    // A failed creation returns before dlg_ is set, so the page stays inert. The order after it
    // matters: Style and the later steps reach controls through dlg_; AddCallouts adds the items
    // ApplyTexts recaptions by index; FillLists adds entries with empty text that ApplyTexts then
    // names by index.
    if (!CreateControls(dlg, page))
        return false;
    dlg_ = &dlg;
    Style();
    AddCallouts();
    FillLists();
    ApplyTexts();
    return true;
}

bool KeysPage::CreateControls(MDialog& dlg, MControl& page)
{
    // Two columns: a 640-wide mouse area at the page's left, and a list column starting 16 pixels
    // past it and running to the page's right edge. The list column is split into a 516-high list
    // panel and, 16 below it, the response panel filling what is left.
    const MRect area = page.GetRect();
    const int left = area.left;
    const int top = area.top;
    constexpr int gap = 16;
    constexpr int mouseWidth = 640;
    const int listX = left + mouseWidth + gap;
    const int listWidth = area.right - listX;
    constexpr int listHeight = 516;
    constexpr int pad = 20;

    bool complete = true;
    // Records a failed creation but goes on, so every control that can be made is made and the
    // caller sees one false at the end.
    auto make = [&](const char* type, int id, const MRect& r, const std::string& text = {}) {
        if (!dlg.CreateControl(type, id, r, text, 0, 0, &page))
            complete = false;
    };

    make("CRoundArea", kMousePanel, Box(left, top, mouseWidth, area.Height()));
    make("MPicture", kMousePicture,
         Box(left + kMouseAt.x, top + kMouseAt.y, kMouseWidth, kMouseHeight));
    make("MouseCtrl", kCallouts, Box(left, top, mouseWidth, area.Height()));

    make("CRoundArea", kListPanel, Box(listX, top, listWidth, listHeight));
    make("MText", kHeading, Box(listX + pad, top + 16, listWidth - 2 * pad, 32));
    constexpr int rowStep = 56;
    for (int label = 1; label <= kButtonLabels; ++label) {
        // Rows 56 apart, starting 62 below the top: label n sits at top + 62 + 56(n-1), so label 3
        // is at top+174.
        const int y = top + 62 + (label - 1) * rowStep;
        make("MText", kFirstLabel + 2 * (label - 1), Box(listX + pad, y, 28, 40), std::to_string(label));
        make("MComboBox", ListOfLabel(label), Box(listX + pad + 40, y, listWidth - 2 * pad - 40, 40));
    }

    const int responseY = top + listHeight + gap;
    const int responseHeight = area.bottom - responseY;
    make("CRoundArea", kResponsePanel, Box(listX, responseY, listWidth, responseHeight));
    // Centres a 36-high box in the response panel: with a panel 100 high, fieldY is responseY +
    // 32. The 26-high text box beside it sits 5 lower, on the same line, and leaves room on the
    // right for the 130-wide value box.
    const int fieldY = responseY + (responseHeight - 36) / 2;
    const response_time::Made field = response_time::MakeField(
        dlg, page, Box(listX + pad, fieldY + 5, listWidth - 2 * pad - 140, 26),
        Box(listX + listWidth - pad - 130, fieldY, 130, 36));
    if (field == response_time::Made::Failed)
        return false;
    // The performance page was built first and shows the field itself.
    if (field == response_time::Made::Elsewhere)
        if (MControl* panel = dlg.GetControl(kResponsePanel))
            panel->SetVisible(false);
    return complete;
}

void KeysPage::Style()
{
    // Reaches every control without a null check; Build calls it only after CreateControls
    // reported all of them made.
    dlg_->GetControl<CArea>(kMousePanel)->SetColor(kMousePanelColor);
    dlg_->GetControl<CArea>(kListPanel)->SetColor(kListPanelColor);
    dlg_->GetControl<CArea>(kResponsePanel)->SetColor(kResponsePanelColor);
    MControl* heading = dlg_->GetControl(kHeading);
    heading->SetFontWidth(18);
    heading->SetTextColor(kWhite);
    auto* mouse = dlg_->GetControl<MPicture>(kMousePicture);
    mouse->SetImage(kMousePictureImage);
    mouse->SetShowMode(ShowMode::Fit);
    for (int label = 1; label <= kButtonLabels; ++label) {
        MControl* number = dlg_->GetControl(kFirstLabel + 2 * (label - 1));
        number->SetFontWidth(16);
        number->SetTextColor(kColorAccent);
        number->SetAlignment(Align::Center);
        MComboBox* list = List(label);
        list->SetImage("img_combobox.png");
        list->SetAlignment(Align::Center);
        list->SetFontWidth(15);
        list->SetTextColorEx(kColorText);
    }
    MouseCtrl* callouts = Callouts();
    callouts->SetImage("img_key_bkg.png");
    callouts->SetFontWidth(14);
    callouts->SetOrigin(kMouseAt);
    callouts->SetLabelSize(kLabelWidth, kLabelHeight);
}

void KeysPage::AddCallouts()
{
    MouseCtrl* callouts = Callouts();
    for (int label = 1; label <= kButtonLabels; ++label) {
        const Callout& c = kCalloutPlaces[size_t(label - 1)];
        callouts->AddItem(c.item_id, Caption(label), c.side, c.from, c.to);
    }
    // The first callout starts selected, as OnProfileReset restores it.
    callouts->SetSelectItem(0);
}

void KeysPage::FillLists()
{
    // DelAllItems keeps a second call from doubling entries. Each entry gets empty text and the
    // function's number as data, which OnPick reads back with GetCurData. ApplyTexts later gives
    // the texts by index, in the same FunctionChoices order.
    for (int label = 1; label <= kButtonLabels; ++label) {
        MComboBox* list = List(label);
        list->DelAllItems();
        for (const FunctionChoice& choice : FunctionChoices())
            list->AddItem({}, static_cast<int>(choice.function));
    }
}

void KeysPage::ApplyTexts()
{
    // Returns before Build. Otherwise it renames all entries in the current language and re-sets
    // each callout caption, leaving each callout's function text to Fill.
    if (!dlg_)
        return;
    dlg_->GetControl(kHeading)->SetTitle(LanText(kTextKeysHeading));
    Callouts()->SetAccessibleText(LanText(kTextKeysHeading));
    // Each text once: every list holds the same entries.
    std::vector<std::string> texts;
    for (const FunctionChoice& choice : FunctionChoices())
        texts.push_back(LanText(choice.text_key));
    for (int label = 1; label <= kButtonLabels; ++label) {
        MComboBox* list = List(label);
        const std::string shown = list->GetTitle();
        for (size_t i = 0; i < texts.size(); ++i)
            list->SetItemText(int(i), texts[i]);
        // The shown text is the button's, which Fill sets; keep it until then.
        list->SetTitle(shown);
        list->SetAccessibleText(FormatText(LanText(kTextButtonFunction), {std::to_string(label)}));
        Callouts()->SetItemCaption(label - 1, Caption(label));
    }
    response_time::ApplyTexts(*dlg_);
}

// ---- Showing the store ------------------------------------------------------------------

void KeysPage::Fill()
{
    if (!dlg_)
        return;
    const int profile = host_.current_profile();
    ConfigValues config;
    const bool config_read = host_.store->ReadConfig(profile, config);
    MouseCtrl* callouts = Callouts();
    // Each shown button's list gets its selection and then its title, and its callout gets the
    // same text.
    for (const ShownButton& button : ShownButtons(*host_.store, profile)) {
        MComboBox* list = List(button.label);
        // A function the list lacks is shown by its text alone, never as a
        // neighbouring entry.
        list->SetCurSel(button.choice);
        list->SetTitle(button.text);
        callouts->SetItemText(button.label - 1, button.text);
    }
    // An unread configuration counts as unlocked for the tooltip but still disables the left list.
    // The list is usable only when the store answered and its lock is off, and the tooltip
    // explains only a real lock.
    const bool locked = config_read && config.leftbtn_lock != 0;
    List(kLeftButtonLabel)->SetEnabled(config_read && !locked);
    List(kLeftButtonLabel)->SetTooltip(locked ? LanText(kTextLeftButtonLockedHelp) : std::string());
    // The response time keeps its last shown value when the configuration cannot be read.
    if (config_read)
        response_time::Show(*dlg_, config);
}

void KeysPage::OnProfileReset()
{
    // Clears the remembered button even before Build; the callout selection waits for the
    // controls.
    current_button_ = 0;
    if (dlg_)
        Callouts()->SetSelectItem(0);
}

void KeysPage::SelectCallout(int label)
{
    Callouts()->SetSelectItem(label - 1);
}

// ---- Events ------------------------------------------------------------------------------

bool KeysPage::OnMessage(int id, int event, intptr_t, intptr_t)
{
    // Nothing happens before Build or for ids the page does not claim. Response-time events go to
    // the shared field's handler, which is given Fill to show the store after it acts. List events
    // other than clicks are left to others.
    if (!dlg_ || !Owns(id))
        return false;
    if (id == kResponseTime)
        return response_time::OnEvent(*dlg_, host_, event, [this] { Fill(); });
    if (event != kEventClick)
        return false;
    OnPick(LabelOfList(id));
    return true;
}

void KeysPage::OnPick(int label)
{
    // current_button_ is set before any check, so a refused pick still names the button as the
    // last one used.
    const int key_code = KeyCodeOfLabel(label);
    current_button_ = key_code;
    SelectCallout(label);
    const intptr_t data = List(label)->GetCurData();
    // The lock may have come on since the list was last filled.
    if (label == kLeftButtonLabel && IsLeftButtonLocked(*host_.store, host_.current_profile())) {
        Fill();
        return;
    }
    // Data that is no known choice is not stored; Fill puts the list back on the stored function.
    if (ChoiceOf(int(data)) < 0) {
        Fill();
        return;
    }
    if (IsDirectChoice(static_cast<ButtonFunction>(data)))
        StoreDirect(key_code, int(data));
    else
        OpenDialog(key_code, int(data));
}

// The save's own answer is ignored: success is judged by reading the assignment back and checking
// that it holds this function with value 1. Fill runs before the callbacks, so they see the page
// already showing the store. At most one of edited or store_refused is called, and each only when
// the host provides it.
void KeysPage::StoreDirect(int key_code, int function)
{
    KeyMacroData data;
    data.profile = host_.current_profile();
    data.key_code = key_code;
    data.macro_type = function;
    data.macro_value = 1;
    data.macro_desc = DescribeAssignment(data);
    static_cast<void>(host_.store->SaveKeyAssignment(data));
    KeyMacroData stored;
    const bool taken = host_.store->GetKeyAssignment(data.profile, key_code, stored)
                       && stored.macro_type == function && stored.macro_value == 1;
    Fill();
    if (taken && host_.edited)
        host_.edited();
    if (!taken && host_.store_refused)
        host_.store_refused();
}

void KeysPage::OpenDialog(int key_code, int function)
{
    MouseKeyConfigDlg::Target target;
    target.store = host_.store;
    target.profile = host_.current_profile();
    target.key_code = key_code;
    target.category = static_cast<ButtonFunction>(function);
    // Missing host callbacks mean no typing key (0) and typing allowed.
    target.typing_key_code = host_.typing_key_code ? host_.typing_key_code() : 0;
    target.can_type = !host_.can_type || host_.can_type();
    MouseKeyConfigDlg dialog(target);
    const int result = dialog.Open(dlg_);
    // Whatever the answer, the list goes back to what the store holds.
    Fill();
    // edited follows only an OK answer, while store_refused follows whenever the dialog reports a
    // refused store, even after OK.
    if (result == kResultOK && host_.edited)
        host_.edited();
    if (dialog.StoreRefused() && host_.store_refused)
        host_.store_refused();
}
