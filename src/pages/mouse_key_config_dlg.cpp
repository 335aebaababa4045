/*
 * A modal dialog that assigns one category's value to a mouse button in a profile, reading and
 * writing through the settings store in target_. The keyboard-key category shows a key field fed
 * by a KeyCapture, plus four modifier boxes; every other category shows a value list in the same
 * place instead. InitUI builds the controls, and OnInitDialog then adds the single category item,
 * sets which controls show and loads any stored assignment. Focusing the key field starts a fresh
 * capture, and the field's input-done event ends it. OK assembles a KeyMacroData, saves it and
 * reads it back; if the stored row does not match, store_refused_ is set before the dialog
 * cancels.
 */
#include "pages/mouse_key_config_dlg.h"

#include "buttons/emoji_table.h"
#include "buttons/key_codes.h"
#include "pages/key_capture.h"
#include "platform/text.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/ormui.h"

#include <QKeyEvent>

#include <array>
#include <vector>

using namespace ORMUI;

namespace {

using F = ButtonFunction;

constexpr int W = MouseKeyConfigDlg::kWidth;
constexpr int H = MouseKeyConfigDlg::kHeight;
constexpr Argb kTitleColor = 0xFFB8D3EF;
constexpr Argb kWhite = 0xFFFFFFFF;
constexpr Argb kTitleBarColor = 0x0020160F;  // see-through: the frame draws the bar

struct Modifier {
    int id;
    const char* text;
    int bit;
};
// Each row gives a box id, its caption and the bit that OnOk ORs into macro_value2 and ShowStored
// tests.
constexpr std::array<Modifier, 4> kModifiers{{
    {MouseKeyConfigDlg::kShiftBox, "Shift", kModShift},
    {MouseKeyConfigDlg::kCtrlBox, "Ctrl", kModCtrl},
    {MouseKeyConfigDlg::kWinBox, "Win", kModWin},
    {MouseKeyConfigDlg::kAltBox, "Alt", kModAlt},
}};

// The shortcuts in the order the dialog lists them.
constexpr int kShortcutOrder[] = {1, 2, 3, 5, 4, 7, 6, 9, 10, 11, 12, 13};

bool IsSideModifier(int virtual_key)
{
    // Codes in this inclusive range are ignored by OnCaptured, so a side modifier key never
    // becomes the captured key; modifiers come only from the boxes.
    return virtual_key >= vk::kLeftShift && virtual_key <= vk::kRightMenu;
}

struct Entry {
    std::string text;
    int data;
};

// The values the dialog offers for a list category, macros aside.
std::vector<Entry> FixedEntries(F category)
{
    // Any category other than these three gives an empty list. Row order matters, because
    // ApplyTexts relabels the list by index.
    std::vector<Entry> entries;
    if (category == F::Multimedia) {
        for (const FunctionValue& v : MultimediaValues()) {
            // Only values marked offered are listed.
            if (v.offered)
                entries.push_back({LanText(v.desc_key), v.value});
        }
    } else if (category == F::SystemShortcut) {
        for (int value : kShortcutOrder)
            entries.push_back({LanText(DescKey(static_cast<int>(F::SystemShortcut), value)), value});
    } else if (category == F::Emoji) {
        // The code is what the button types; the meaning is for the reader.
        for (int index = 1; index <= kEmojiCount; ++index)
            entries.push_back({EmojiCode(index) + "  " + LanText(EmojiMeaningKey(index)), index});
    }
    return entries;
}

}  // namespace

MouseKeyConfigDlg::MouseKeyConfigDlg(Target target) : target_(target) {}

MouseKeyConfigDlg::~MouseKeyConfigDlg()
{
    // Before the key field goes: its keys feed the capture.
    capture_.reset();
}

int MouseKeyConfigDlg::Open(MWindow* parent)
{
    LoadBKImage("bk_dialog.png");
    SetBackMode(kBackKeepCorners, 30);
    if (!Create(parent, "MouseKeyConfigDlg", kWsPopup | kWsVisible | kWsClipSiblings | kWsClipChildren,
                kWsExToolWindow, {0, 0, W, H}))
        return kResultNone;
    CenterWindow(parent && parent->isVisible() ? parent : nullptr);
    return ShowModal(true);
}

bool MouseKeyConfigDlg::CaptureReadsDesktop() const
{
    // False while no capture is running.
    return capture_ && capture_->ReadsDesktop();
}

// ---- Building -----------------------------------------------------------------------

void MouseKeyConfigDlg::InitUI()
{
    // A drag strip inside a 1-pixel border, 40 high.
    CreateArea(kTitleBar, {1, 1, W - 1, 41}, kTitleBarColor)->EnableWndDrag(true);
    MControl* title = CreateControl<MText>(kTitle, {W / 2 - 100, 5, W / 2 + 100, 35}, LanText(kTextAssignDialog));
    title->SetTextColor(kTitleColor);
    title->SetFontWidth(18);
    title->SetAlignment(Align::Center);
    CreateControl<CImageButton>(kClose, {W - 40, 10, W - 20, 30})->SetImage("sysbtn_close.png");

    // A hidden 1x1 list that holds only the category item OnInitDialog adds.
    CreateControl<MComboBox>(kCategory, {0, 0, 1, 1})->SetVisible(false);
    // The value list and the key field occupy the same spot; Configure shows only one of them.
    auto* values = CreateControl<MComboBox>(kValueList, {30, 80, W - 30, 120});
    values->SetImage("img_combobox.png");
    values->SetTextColor(kTitleColor);
    values->SetTextColorEx(kTitleColor);
    values->SetFontWidth(15);

    auto* key = CreateControl<MEdit>(kKeyField, {30, 80, W - 30, 110});
    key->SetImage("img_edit.png");
    key->SetTextColor(kTitleColor);
    key->SetFontWidth(15);
    key->SetAlignment(Align::Center);
    key->SetKeyHandler(
        [this](const QKeyEvent& event) {
            // Keys reaching the field go to the running capture, and are dropped when there is
            // none.
            if (capture_)
                capture_->OnWindowKey(event);
        },
        true);

    // A 2 x 2 grid of 150 x 36 boxes: Shift and Ctrl at y 116, Win and Alt at y 152, paired with
    // kModifiers by index.
    const MRect boxes[] = {{30, 116, 180, 152}, {180, 116, 330, 152}, {30, 152, 180, 188}, {180, 152, 330, 188}};
    for (size_t i = 0; i < kModifiers.size(); ++i) {
        MControl* box = CreateControl<CCheckButton>(kModifiers[i].id, boxes[i], kModifiers[i].text);
        box->SetImage("btn_checkbox.png");
        box->SetFontWidth(15);
    }

    MControl* note = CreateControl<MText>(kNote, {30, 192, W - 140, H - 8});
    note->SetFontWidth(12);
    note->SetTextColor(kColorTextDim);

    MControl* ok = CreateControl<MButton>(kOk, {W - 130, H - 50, W - 30, H - 12});
    ok->SetImage("img_button.png");
    ok->SetFontWidth(16);
    ok->SetTextColor(kWhite);
    // The choice first, then its modifiers and OK; the close button, though
    // at the top, is the way out and comes last.
    SetTabOrder({kValueList, kKeyField, kShiftBox, kCtrlBox, kWinBox, kAltBox, kOk, kClose});
    // The category list is still empty at this point, so ApplyTexts only sets the close tooltip,
    // the OK caption and the key-field hint, then returns.
    ApplyTexts();
}

bool MouseKeyConfigDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    auto* category = GetControl<MComboBox>(kCategory);
    // One item, whose data is the category's number.
    category->AddItem(LanText(CategoryTextKey(target_.category)), static_cast<int>(target_.category));
    category->SetCurSel(0);
    // Configure runs first so the list is filled before SelectData looks up the stored value, and
    // the key field is cleared before ShowKey writes it.
    Configure();
    ShowStored();
    // Keys, never composed text.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    return true;
}

void MouseKeyConfigDlg::NameAfterCategory(const std::string& name)
{
    GetControl(kTitle)->SetTitle(name);
    // A reader says the category for the window and for what picks the value.
    setAccessibleName(QString::fromStdString(name));
    GetControl(kKeyField)->SetAccessibleText(name);
    // The category names the title, the window and both value pickers.
    GetControl(kValueList)->SetAccessibleText(name);
}

void MouseKeyConfigDlg::Configure()
{
    NameAfterCategory(LanText(CategoryTextKey(target_.category)));
    const bool keyboard = target_.category == F::KeyboardKey;
    GetControl(kValueList)->SetVisible(!keyboard);
    GetControl(kKeyField)->SetVisible(keyboard);
    GetControl<MEdit>(kKeyField)->SetEditText({});
    for (const Modifier& m : kModifiers)
        GetControl(m.id)->SetVisible(keyboard);
    if (!keyboard)
        FillValueList();
}

void MouseKeyConfigDlg::FillValueList()
{
    auto* list = GetControl<MComboBox>(kValueList);
    list->DelAllItems();
    // Macros come from the store, with control characters stripped from their names; each row's
    // data is the macro id.
    if (target_.category == F::MacroPlay) {
        std::vector<MacroData> macros;
        target_.store->ListMacros(macros);
        for (const MacroData& macro : macros)
            list->AddItem(WithoutControlCharacters(macro.name), macro.macro_id);
        // The note shows a hint when there are no macros yet, and is cleared otherwise.
        GetControl(kNote)->SetTitle(macros.empty() ? LanText(kTextNoMacroYet) : std::string());
    } else {
        for (const Entry& entry : FixedEntries(target_.category))
            list->AddItem(entry.text, entry.data);
        GetControl(kNote)->SetTitle(EmojiNote());
    }
    // The first row is preselected so OK has something to store. An empty list is left without a
    // selection, which OnOk treats as cancel.
    if (list->GetCount() > 0)
        list->SetCurSel(0);
}

void MouseKeyConfigDlg::ShowStored()
{
    KeyMacroData row;
    // With no stored row, or a row of another category, the dialog keeps its fresh state.
    if (!target_.store->GetKeyAssignment(target_.profile, target_.key_code, row)
        || row.macro_type != static_cast<int>(target_.category))
        return;
    if (target_.category != F::KeyboardKey) {
        GetControl<MComboBox>(kValueList)->SelectData(row.macro_value);
        return;
    }
    // OnOk falls back to this usage and name when no key has been captured.
    stored_usage_ = row.macro_value;
    stored_name_ = ShownKeyName(row.macro_value);
    for (const Modifier& m : kModifiers)
        GetControl<ButtonBase>(m.id)->SetCheck((row.macro_value2 & m.bit) != 0);
    ShowKey();
}

void MouseKeyConfigDlg::ApplyTexts()
{
    GetControl(kClose)->SetTooltip(LanText(kTextClose));
    GetControl(kOk)->SetTitle(LanText(kTextOk));
    GetControl<MEdit>(kKeyField)->SetTipInfo(LanText(kTextPressAKey));
    auto* category = GetControl<MComboBox>(kCategory);
    // Before OnInitDialog has added the category, there is nothing more to relabel.
    if (category->GetCount() == 0)
        return;
    const std::string name = LanText(CategoryTextKey(target_.category));
    category->SetItemText(0, name);
    NameAfterCategory(name);
    // Fixed-list rows are relabelled in place by index, which keeps the selection; macro names are
    // left as they are.
    if (target_.category == F::Multimedia || target_.category == F::SystemShortcut || target_.category == F::Emoji) {
        auto* list = GetControl<MComboBox>(kValueList);
        const std::vector<Entry> entries = FixedEntries(target_.category);
        for (size_t i = 0; i < entries.size(); ++i)
            list->SetItemText(int(i), entries[i].text);
    }
    // Note priority: first the in-window-only capture warning, then the no-macro hint, then the
    // emoji note; otherwise the note is left unchanged.
    if (capture_ && !capture_->ReadsDesktop())
        GetControl(kNote)->SetTitle(LanText(kTextCaptureInWindowOnly));
    else if (target_.category == F::MacroPlay && GetControl<MComboBox>(kValueList)->GetCount() == 0)
        GetControl(kNote)->SetTitle(LanText(kTextNoMacroYet));
    else if (target_.category == F::Emoji)
        GetControl(kNote)->SetTitle(EmojiNote());
}

std::string MouseKeyConfigDlg::EmojiNote() const
{
    // The warning appears only for emoji when target_ says typing is unavailable.
    return target_.category == F::Emoji && !target_.can_type ? LanText(kTextDesktopCannotType) : std::string();
}

// ---- Key capture --------------------------------------------------------------------

void MouseKeyConfigDlg::StartCapture()
{
    // A fresh start: a key held from before is a new press.
    capture_.reset();
    // Cleared before the new capture starts, so the field shows the stored name until a key
    // arrives.
    captured_key_ = 0;
    captured_name_.clear();
    ShowKey();
    // The capture reports each event to OnCaptured and is given target_'s typing key code.
    capture_ = std::make_unique<KeyCapture>([this](const RawInputEvent& event) { OnCaptured(event); },
                                            target_.typing_key_code);
    GetControl(kNote)->SetTitle(capture_->ReadsDesktop() ? std::string() : LanText(kTextCaptureInWindowOnly));
}

void MouseKeyConfigDlg::OnCaptured(const RawInputEvent& event)
{
    // Modifiers come from the boxes; a key without a usage is one the mouse
    // cannot send, so it would show a key the mouse never presses. A key the
    // system gives no name is named as its assignment will show it.
    // A field reached by Tab lets Tab go on: the desktop's copy of that key
    // (or of the Tab that came in) is no key for the button.
    const int usage = VirtualKeyToUsage(event.code);
    // Non-keyboard events, side modifiers and keys without a usage are ignored.
    if (event.kind != kRawKeyboardKey || IsSideModifier(event.code) || usage == 0)
        return;
    if (event.code == vk::kTab && GetControl<MEdit>(kKeyField)->ReachedByTab())
        return;
    captured_key_ = event.code;
    // Uses the system's key name, or ShownKeyName of the usage when the system gives none.
    captured_name_ = event.name.empty() ? ShownKeyName(usage) : event.name;
    ShowKey();
}

void MouseKeyConfigDlg::ShowKey()
{
    // What OK would store: the captured key, else the stored one.
    GetControl<MEdit>(kKeyField)->SetEditText(captured_key_ ? captured_name_ : stored_name_);
}

// ---- Events -------------------------------------------------------------------------

intptr_t MouseKeyConfigDlg::OnMessage(int id, int event, intptr_t, intptr_t)
{
    // Each focus starts a new capture; both key-field events return 1 as handled.
    if (id == kKeyField && event == kEventFocus) {
        StartCapture();
        return 1;
    }
    if (id == kKeyField && event == kEventInputDone) {
        capture_.reset();
        return 1;
    }
    if (event != kEventClick)
        return 0;
    if (id == kClose) {
        DoCancel();
        return 1;
    }
    if (id == kOk) {
        OnOk();
        return 1;
    }
    return 0;
}

void MouseKeyConfigDlg::keyPressEvent(QKeyEvent* event)
{
    // The key field takes every key while it has the focus; elsewhere Escape closes.
    if (event->key() == Qt::Key_Escape)
        DoCancel();
    else
        MDialog::keyPressEvent(event);
}

bool MouseKeyConfigDlg::IsChecked(int id) const
{
    return GetControl<ButtonBase>(id)->GetCheck();
}

void MouseKeyConfigDlg::OnOk()
{
    KeyMacroData data;
    data.profile = target_.profile;
    data.key_code = target_.key_code;
    data.macro_type = static_cast<int>(target_.category);
    std::string name;
    if (target_.category == F::KeyboardKey) {
        // The captured key's usage, or the stored usage when nothing was captured.
        data.macro_value = captured_key_ ? VirtualKeyToUsage(captured_key_) : stored_usage_;
        name = captured_key_ ? captured_name_ : stored_name_;
        for (const Modifier& m : kModifiers)
            data.macro_value2 |= IsChecked(m.id) ? m.bit : 0;
    } else {
        const auto* list = GetControl<MComboBox>(kValueList);
        // Nothing to pick (no macro yet): nothing to store.
        if (list->GetCurSel() < 0) {
            DoCancel();
            return;
        }
        // The selected row's data: the macro id, value or emoji index.
        data.macro_value = int(list->GetCurData());
        name = list->GetItemText(list->GetCurSel());
    }
    data.macro_desc = DescribeAssignment(data, name);
    // The capture stops before the store is written.
    capture_.reset();
    if (Store(data)) {
        DoOK();
        return;
    }
    // Records the refusal, then closes the dialog as a cancel.
    store_refused_ = true;
    DoCancel();
}

bool MouseKeyConfigDlg::Store(const KeyMacroData& data)
{
    // The save's return value is ignored, and the row is read back instead.
    static_cast<void>(target_.store->SaveKeyAssignment(data));
    // Read back: saving the default function deletes the row and returns 0
    // whether or not it worked.
    KeyMacroData stored;
    const bool has_row = target_.store->GetKeyAssignment(data.profile, data.key_code, stored);
    if (data.macro_value == 0 && data.macro_value2 == 0)
        return !has_row;
    // Otherwise type, value and modifiers must all match; the description is not compared.
    return has_row && stored.macro_type == data.macro_type && stored.macro_value == data.macro_value
           && stored.macro_value2 == data.macro_value2;
}
