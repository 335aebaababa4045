/*
 * Runs the macro editor page: a list of the store's macros, the selected macro's events, its pause
 * and playback settings, an editor for one event, and recording. editor_ holds the macros, the
 * selection and every change; the page shows its state, turns control events into its calls and
 * passes each EditResult to Edited for messages and host callbacks. target_ names the event the
 * editor shows by macro id, index, type and timestamp, and Retarget checks that it still matches
 * before any edit. Recording feeds a MacroRecorder from a KeyCapture, or from the window's own
 * input through WindowInput when the desktop cannot be read. While recording, every control but
 * the record button is disabled, Fill is deferred until StopRecording, and captures are dropped
 * through retiring_ on a zero-time timer.
 */
#include "pages/macro_page.h"

#include "pages/file_actions.h"
#include "pages/key_capture.h"
#include "pages/message_box.h"
#include "platform/clock.h"
#include "platform/text.h"
#include "protocol/macro_image.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"
#include "ui/ormui.h"
#include "worker/task_codes.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>

using namespace ORMUI;

namespace {

using T = MacroEventType;

// Decorations: panels, headings, labels.
constexpr int kListPanel = 150;
constexpr int kListTitle = 151;
constexpr int kEventPanel = 152;
constexpr int kEventTitle = 153;
constexpr int kColumnStrip = 154;
constexpr int kListBackground = 159;
constexpr int kEditorHint = 160;
constexpr int kColumnLine1 = 161;
constexpr int kColumnLine2 = 162;
constexpr int kColumnNo = 163;
constexpr int kColumnEvent = 164;
constexpr int kColumnValue = 165;
constexpr int kPauseTitle = 171;
constexpr int kPauseFieldBox = 175;
constexpr int kPauseUnit = 177;
constexpr int kPlayTitle = 178;
constexpr int kXLabel = 190;
constexpr int kYLabel = 194;

// SetRecordingLook switches the record button between these two icons.
constexpr const char* kRecordIcon = "icon\\icon_rec.png";
constexpr const char* kStopIcon = "icon\\icon_stop_rec.png";

// The event kinds of the editor's kind list: list data and text.
constexpr int kKindMouse = 1;
// kKindMouse makes ConfigureValueEditor show the button list in place of the value field;
// kKindPause and kKindKey choose the field's limits.
constexpr int kKindKey = 2;
constexpr int kKindPause = 3;
constexpr int kKindPointerUp = 8;
constexpr int kKindPointerDown = 9;
constexpr int kKindPointerLeft = 10;
constexpr int kKindPointerRight = 11;
struct Kind {
    int type;
    int data;
    int text;
};
// Looked up by KindOf from an event's type. Key down and up share one kind, as do mouse down and
// up, so the kind list shows one entry for both. MoveBy is not listed, since OpenEditor gives it
// the move panel instead.
constexpr Kind kKinds[] = {
    {static_cast<int>(T::Pause), kKindPause, kTextPauseEvent},
    {static_cast<int>(T::KeyDown), kKindKey, kTextKeyEvent},
    {static_cast<int>(T::KeyUp), kKindKey, kTextKeyEvent},
    {static_cast<int>(T::MouseDown), kKindMouse, kTextMouseEvent},
    {static_cast<int>(T::MouseUp), kKindMouse, kTextMouseEvent},
    {static_cast<int>(T::MoveUp), kKindPointerUp, kTextPointerUp},
    {static_cast<int>(T::MoveDown), kKindPointerDown, kTextPointerDown},
    {static_cast<int>(T::MoveLeft), kKindPointerLeft, kTextPointerLeft},
    {static_cast<int>(T::MoveRight), kKindPointerRight, kTextPointerRight},
};

// The mouse-button list: its data is the button function it stands for.
struct ButtonEntry {
    ButtonFunction function;
    int text;
};
// The button list is filled from this table in Style, and ApplyTexts renames item i from entry i,
// so list order and table order must stay the same.
constexpr ButtonEntry kButtonEntries[] = {
    {ButtonFunction::LeftClick, kTextLeftClick},       {ButtonFunction::RightClick, kTextRightClick},
    {ButtonFunction::MiddleClick, kTextMiddleClick},   {ButtonFunction::ForwardClick, kTextForwardClick},
    {ButtonFunction::BackwardClick, kTextBackwardClick}, {ButtonFunction::ScrollUp, kTextScrollUp},
    {ButtonFunction::ScrollDown, kTextScrollDown},
};

// Texts that only follow the language.
struct TextRef {
    int id;
    int key;
};
// Applied on every ApplyTexts; the four direction radios also get their text as a tooltip.
constexpr TextRef kTexts[] = {
    {kListTitle, kTextMacros},
    {kEventTitle, kTextEvents},
    {MacroPage::kAddMacro, kTextMacroCaption},
    {MacroPage::kImport, kTextMacroImport},
    {MacroPage::kExport, kTextMacroExport},
    {kEditorHint, kTextEditorHint},
    {kColumnNo, kTextColumnNo},
    {kColumnEvent, kTextColumnEvent},
    {kColumnValue, kTextColumnValue},
    {MacroPage::kInsert, kTextInsert},
    {MacroPage::kDeleteEvent, kTextDeleteEvent},
    {kPauseTitle, kTextPauses},
    {MacroPage::kNoPause, kTextNoPause},
    {MacroPage::kMeasuredPause, kTextMeasuredPause},
    {MacroPage::kFixedPause, kTextFixedPause},
    {kPlayTitle, kTextPlayback},
    {MacroPage::kPlayMode1Radio, kTextRepeatWhileHeld},
    {MacroPage::kPlayMode2Radio, kTextRepeatUntilPressed},
    {MacroPage::kPlayCountRadio, kTextPlayCount},
    {MacroPage::kKindLabel, kTextKindLabel},
    {MacroPage::kValueLabel, kTextValueLabel},
    {MacroPage::kLeft, kTextLeft},
    {MacroPage::kRight, kTextRight},
    {MacroPage::kUp, kTextUp},
    {MacroPage::kDown, kTextDown},
};

// Everything but the record button is still while recording.
constexpr int kStillWhileRecording[] = {
    MacroPage::kMacroList,  MacroPage::kAddMacro,      MacroPage::kImport,         MacroPage::kExport,
    MacroPage::kEventList,  MacroPage::kInsert,        MacroPage::kDeleteEvent,    MacroPage::kNoPause,
    MacroPage::kMeasuredPause, MacroPage::kFixedPause, MacroPage::kFixedPauseField, MacroPage::kPlayMode1Radio,
    MacroPage::kPlayMode2Radio,  MacroPage::kPlayCountRadio,     MacroPage::kPlayCountField, MacroPage::kKind,
    MacroPage::kValueLabel, MacroPage::kValue,         MacroPage::kMouseButtons,   MacroPage::kMoveUp,
    MacroPage::kMoveDown,   MacroPage::kLeft,          MacroPage::kRight,          MacroPage::kXDistance,
    MacroPage::kUp,         MacroPage::kDown,          MacroPage::kYDistance,
};

// The two editor layouts that share the space under the settings: HideEditor hides both, and
// OpenEditor shows one, kMovePanel only for pointer moves.
constexpr int kGeneralPanel[] = {MacroPage::kKindLabel, MacroPage::kKind, MacroPage::kValueLabel,
                                 MacroPage::kValue, MacroPage::kMouseButtons};
constexpr int kMovePanel[] = {kXLabel, MacroPage::kLeft, MacroPage::kRight, MacroPage::kXDistance,
                              kYLabel, MacroPage::kUp,   MacroPage::kDown,  MacroPage::kYDistance};

constexpr Argb kTitleColor = 0xFFFFFFFF;
// A note that tells why something did not happen.
constexpr Argb kWarningColor = 0xFFFFB347;

MRect Box(int x, int y, int w, int h)
{
    return {x, y, x + w, y + h};
}

// A row of the event list: the item's own text, its value as text, and its type, value and
// timestamp.
RecordItem ToRecordItem(const MacroEventItem& item)
{
    return {item.text, EventValueText(item.type, item.value), item.type, item.value, item.timestamp};
}

// A run of pauses longer than the mouse can wait in one event goes to it
// shortened; the run's last pause says how long the mouse waits. The store
// keeps what the user entered.
void NoteShortenedPauses(const std::vector<MacroEventItem>& events, std::vector<RecordItem>& rows)
{
    // Rows must match events one to one, as ShowEvents builds them. Only type and value are copied
    // into the steps given to ShortenedPauses; each run's note goes on its last row, and a run
    // whose last index is past the rows is skipped.
    std::vector<MacroRecord> steps(events.size());
    for (size_t i = 0; i < events.size(); ++i) {
        steps[i].type = events[i].type;
        steps[i].value = events[i].value;
    }
    for (const ShortenedPauseRun& run : ShortenedPauses(steps)) {
        if (run.last < rows.size())
            rows[run.last].valueText += " " + FormatText(LanText(kTextPauseShortened), {std::to_string(run.sent_ms)});
    }
}

// "Button 4 (profile 2), Button 1 (profile 3)".
std::string PlayerNames(const std::vector<MacroPlayer>& players)
{
    // Joins with ", " and no trailing separator; no players gives an empty string.
    std::string names;
    for (const MacroPlayer& player : players) {
        if (!names.empty())
            names += ", ";
        names += FormatText(LanText(kTextButtonInProfile), {std::to_string(player.label), std::to_string(player.profile)});
    }
    return names;
}

// The first entry of kKinds with this type, or null for types it lacks, such as MoveBy.
const Kind* KindOf(int type)
{
    for (const Kind& kind : kKinds) {
        if (kind.type == type)
            return &kind;
    }
    return nullptr;
}

}  // namespace

// Input of the page's window while recording cannot read the desktop: its
// keys (kept from the controls) and mouse buttons, seen once each where the
// window system hands them to the window.
class WindowInput : public QObject {
public:
    explicit WindowInput(MacroPage& page) : page_(page) {}

protected:
    // Key events are consumed (true) so the window's controls do not act on keys being recorded.
    // Button events pass on (false) so the record button still gets the click that stops
    // recording.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            page_.OnWindowInput(*event);
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
            page_.OnWindowInput(*event);
            return false;
        default:
            return false;
        }
    }

private:
    MacroPage& page_;
};

// editor_ is built from host_.store, so host_ must be initialized first, which the members'
// declaration order decides.
MacroPage::MacroPage(PageHost host, Clock& clock) : host_(std::move(host)), clock_(clock), editor_(*host_.store, clock)
{
}

MacroPage::~MacroPage()
{
    // Before the controls its readers feed go.
    window_input_.reset();
    // The captures go next, the current one and then any retiring one, so no reader outlives the
    // page it calls back.
    capture_.reset();
    retiring_.reset();
}

bool MacroPage::Owns(int id) const
{
    static constexpr int kOwned[] = {kMacroList, kAddMacro,   kImport,    kExport,         kEventList,
                                     kInsert,    kDeleteEvent, kRecord,   kNoPause,        kMeasuredPause,
                                     kFixedPause, kFixedPauseField, kPlayMode1Radio, kPlayMode2Radio, kPlayCountRadio,
                                     kPlayCountField, kKind,  kValue,     kMouseButtons,   kMoveUp,
                                     kMoveDown,  kLeft,       kRight,     kXDistance,      kUp,
                                     kDown,      kYDistance};
    // Decorations, the record note and the settings panel are not claimed.
    return std::find(std::begin(kOwned), std::end(kOwned), id) != std::end(kOwned);
}

// ---- Building -----------------------------------------------------------------------

bool MacroPage::Build(MDialog& dlg, MControl& page)
{
    // dlg_ is set only once every control exists. ApplyTexts also applies the recording look, and
    // HideEditor last leaves the hint shown and both editor layouts hidden.
    if (!CreateControls(dlg, page))
        return false;
    dlg_ = &dlg;
    Style();
    ApplyTexts();
    HideEditor();
    return true;
}

bool MacroPage::CreateControls(MDialog& dlg, MControl& page)
{
    // Three columns inside a 12-pixel margin: macros 262 wide, events 370 wide, and settings with
    // the editor filling the rest up to the right margin.
    const MRect area = page.GetRect();
    const int top = area.top + 12;
    const int bottom = area.bottom - 12;
    const int height = bottom - top;
    bool complete = true;
    auto make = [&](const char* type, int id, const MRect& r, const std::string& text = {}) {
        if (!dlg.CreateControl(type, id, r, text, 0, 0, &page))
            complete = false;
    };

    // The macro list.
    const int listLeft = area.left + 12;
    constexpr int listWidth = 262;
    make("CRoundArea", kListPanel, Box(listLeft, top, listWidth, height));
    make("MText", kListTitle, Box(listLeft + 18, top + 12, listWidth - 36, 30));
    make("CArea", kColumnStrip, Box(listLeft + 12, top + 50, listWidth - 24, 1));
    make("MacroList", kMacroList, Box(listLeft + 10, top + 58, listWidth - 20, height - 170));
    make("MButton", kAddMacro, Box(listLeft + 18, bottom - 100, listWidth - 36, 38));
    // Two buttons side by side in the panel's inner width: (262-36-10)/2 = 108 each, with a 10
    // gap. The event panel's pair works out to (370-46)/2 = 162.
    const int half = (listWidth - 36 - 10) / 2;
    make("MButton", kImport, Box(listLeft + 18, bottom - 52, half, 36));
    make("MButton", kExport, Box(listLeft + 28 + half, bottom - 52, half, 36));

    // The event list.
    const int eventLeft = listLeft + listWidth + 12;
    constexpr int eventWidth = 370;
    make("CRoundArea", kEventPanel, Box(eventLeft, top, eventWidth, height));
    make("MText", kEventTitle, Box(eventLeft + 18, top + 12, eventWidth - 36, 30));
    make("MPicture", kListBackground, Box(eventLeft + 10, top + 50, eventWidth - 20, height - 110));
    make("CArea", kColumnLine1, Box(eventLeft + 10, top + 50, eventWidth - 20, 30));
    make("CArea", kColumnLine2, Box(eventLeft + 10, top + 80, eventWidth - 20, 1));
    make("MText", kColumnNo, Box(eventLeft + 20, top + 50, 40, 30));
    make("MText", kColumnEvent, Box(eventLeft + 64, top + 50, 180, 30));
    make("MText", kColumnValue, Box(eventLeft + 250, top + 50, 100, 30));
    make("CRecordList", kEventList, Box(eventLeft + 12, top + 84, eventWidth - 24, height - 148));
    const int eventHalf = (eventWidth - 36 - 10) / 2;
    make("MButton", kInsert, Box(eventLeft + 18, bottom - 52, eventHalf, 36));
    make("MButton", kDeleteEvent, Box(eventLeft + 28 + eventHalf, bottom - 52, eventHalf, 36));

    // Recording, pause and play settings, and the event editor.
    const int left = eventLeft + eventWidth + 12;
    const int width = area.right - 12 - left;
    const int pad = 18;
    make("CRoundArea", kSettingsPanel, Box(left, top, width, height));
    make("CIconButton", kRecord, Box(left + pad, top + 14, width - 2 * pad, 40));
    make("MText", kRecordNote, Box(left + pad, top + 56, width - 2 * pad, 34));
    make("MText", kPauseTitle, Box(left + pad, top + 92, width - 2 * pad, 24));
    make("CRadioButton", kNoPause, Box(left + pad, top + 118, width - 2 * pad, 26));
    make("CRadioButton", kMeasuredPause, Box(left + pad, top + 144, width - 2 * pad, 26));
    make("CRadioButton", kFixedPause, Box(left + pad, top + 170, 150, 26));
    make("CArea", kPauseFieldBox, Box(left + pad + 156, top + 170, 72, 26));
    make("MEdit", kFixedPauseField, Box(left + pad + 156, top + 170, 72, 26));
    make("MText", kPauseUnit, Box(left + pad + 234, top + 170, 30, 26), "ms");
    make("MText", kPlayTitle, Box(left + pad, top + 206, width - 2 * pad, 24));
    make("CRadioButton", kPlayMode1Radio, Box(left + pad, top + 232, width - 2 * pad, 26));
    make("CRadioButton", kPlayMode2Radio, Box(left + pad, top + 258, width - 2 * pad, 26));
    make("CRadioButton", kPlayCountRadio, Box(left + pad, top + 284, 150, 26));
    make("MEdit", kPlayCountField, Box(left + pad + 156, top + 284, 72, 26));

    // The hint, the general editor and the move editor all start at editorTop and overlap, as do
    // the button list and the value field. HideEditor, OpenEditor and ConfigureValueEditor keep
    // only one of each visible.
    const int editorTop = top + 328;
    make("MText", kEditorHint, Box(left + pad, editorTop, width - 2 * pad, 60));
    make("MText", kKindLabel, Box(left + pad, editorTop, width - 2 * pad, 24));
    make("MComboBox", kKind, Box(left + pad, editorTop + 26, width - 2 * pad, 36));
    make("MText", kValueLabel, Box(left + pad, editorTop + 70, width - 2 * pad, 24));
    make("MComboBox", kMouseButtons, Box(left + pad, editorTop + 96, width - 2 * pad, 36));
    make("MEdit", kValue, Box(left + pad, editorTop + 96, width - 2 * pad, 36));
    make("MButton", kMoveUp, Box(left + pad, editorTop + 146, 34, 34));
    make("MButton", kMoveDown, Box(left + pad + 44, editorTop + 146, 34, 34));
    make("MText", kXLabel, Box(left + pad, editorTop, 24, 30), "X:");
    make("CRadioButton", kLeft, Box(left + pad + 26, editorTop, 90, 30));
    make("CRadioButton", kRight, Box(left + pad + 118, editorTop, 90, 30));
    make("MEdit", kXDistance, Box(left + pad + 212, editorTop, 60, 30));
    make("MText", kYLabel, Box(left + pad, editorTop + 40, 24, 30), "Y:");
    make("CRadioButton", kUp, Box(left + pad + 26, editorTop + 40, 90, 30));
    make("CRadioButton", kDown, Box(left + pad + 118, editorTop + 40, 90, 30));
    make("MEdit", kYDistance, Box(left + pad + 212, editorTop + 40, 60, 30));
    return complete;
}

void MacroPage::Style()
{
    dlg_->GetControl<CArea>(kListPanel)->SetColor(0xE60F161E);
    dlg_->GetControl<CArea>(kEventPanel)->SetColor(0xE61F2C37);
    dlg_->GetControl<CArea>(kSettingsPanel)->SetColor(0xE61F2C37);
    dlg_->GetControl<CArea>(kColumnStrip)->SetColor(0x6680654D);
    dlg_->GetControl<CArea>(kColumnLine1)->SetColor(0x2280654D);
    dlg_->GetControl<CArea>(kColumnLine2)->SetColor(0x665F4E3B);
    dlg_->GetControl<CArea>(kPauseFieldBox)->SetColor(0x33604E3A);
    for (int id : {kListTitle, kEventTitle}) {
        dlg_->GetControl(id)->SetFontWidth(18);
        dlg_->GetControl(id)->SetTextColor(kTitleColor);
    }
    for (int id : {kPauseTitle, kPlayTitle})
        dlg_->GetControl(id)->SetTextColor(kTitleColor);
    for (int id : {kColumnNo, kColumnEvent, kColumnValue, kKindLabel, kValueLabel})
        dlg_->GetControl(id)->SetTextColor(kColorTextDim);
    dlg_->GetControl(kEditorHint)->SetTextColor(kColorTextDim);
    dlg_->GetControl(kEditorHint)->SetVAlignment(VAlign::Top);
    dlg_->GetControl(kRecordNote)->SetTextColor(kColorTextDim);
    dlg_->GetControl(kRecordNote)->SetFontWidth(11);
    dlg_->GetControl(kRecordNote)->SetVAlignment(VAlign::Top);
    dlg_->GetControl(kPauseUnit)->SetFontWidth(12);
    dlg_->GetControl(kListBackground)->SetImage("img_area_content.png");
    dlg_->GetControl<MPicture>(kListBackground)->SetTransparent(0);

    auto* macros = Macros();
    macros->SetMoreImage("btn_more.png");
    macros->SetFontWidth(15);
    macros->SetTextColor(kColorText);
    auto* events = Events();
    events->SetItemIcon("icon\\icon_record.png");
    events->SetMoreImage("btn_more.png");
    events->SetColumns(52, 238);
    events->SetFontWidth(14);
    events->SetTextColor(kColorText);

    for (int id : {kAddMacro, kImport, kExport, kInsert, kDeleteEvent, kRecord})
        dlg_->GetControl(id)->SetImage("img_button.png");
    dlg_->GetControl<CIconButton>(kRecord)->SetIcon(kRecordIcon);
    dlg_->GetControl(kRecord)->SetFontWidth(16);
    dlg_->GetControl(kMoveUp)->SetImage("img_recorditem_up.png");
    dlg_->GetControl(kMoveDown)->SetImage("img_recorditem_down.png");

    // Each trio shares a group name, as do the left/right and up/down pairs below.
    const std::pair<std::array<int, 3>, const char*> groups[] = {
        {{kNoPause, kMeasuredPause, kFixedPause}, "IDC_MACRO_STC_DELAYSET"},
        {{kPlayMode1Radio, kPlayMode2Radio, kPlayCountRadio}, "IDC_MACRO_RADIO_LOOP1"},
    };
    for (const auto& [ids, group] : groups) {
        for (int id : ids) {
            dlg_->GetControl<ButtonBase>(id)->SetGroupName(group);
            dlg_->GetControl(id)->SetImage("btn_radiobox.png");
        }
    }
    for (int id : {kLeft, kRight}) {
        dlg_->GetControl<ButtonBase>(id)->SetGroupName("IDC_MACRO_MOVE_STC_X");
        dlg_->GetControl(id)->SetImage("btn_radiobox.png");
    }
    for (int id : {kUp, kDown}) {
        dlg_->GetControl<ButtonBase>(id)->SetGroupName("IDC_MACRO_MOVE_STC_Y");
        dlg_->GetControl(id)->SetImage("btn_radiobox.png");
    }
    // Defaults until ShowSettings shows a macro's own settings.
    Check(kMeasuredPause);
    Check(kPlayCountRadio);

    auto* pause = Field(kFixedPauseField);
    pause->SetAlignment(Align::Center);
    pause->SetLimitText(5);
    pause->SetDigitsOnly(true);
    pause->SetImage("img_edit.png");
    // The fixed-pause field starts at 10 and disabled; ShowSettings and the pause radios enable it
    // only for a selected macro with fixed pauses.
    pause->SetEditText("10");
    pause->SetEnabled(false);
    auto* count = Field(kPlayCountField);
    count->SetEditText("1");
    count->SetImage("img_edit.png");
    count->SetAlignment(Align::Center);
    count->SetDigitsOnly(true);
    count->SetLimitText(3);
    for (int id : {kValue, kXDistance, kYDistance}) {
        Field(id)->SetImage("img_edit.png");
        Field(id)->SetTextColor(kTitleColor);
        Field(id)->SetAlignment(Align::Center);
    }
    Field(kValue)->SetLimitText(5);
    for (int id : {kXDistance, kYDistance}) {
        Field(id)->SetLimitText(3);
        Field(id)->SetDigitsOnly(true);
    }
    for (int id : {kKind, kMouseButtons}) {
        dlg_->GetControl(id)->SetImage("img_combobox.png");
        dlg_->GetControl(id)->SetTextColor(kTitleColor);
        dlg_->GetControl<MComboBox>(id)->SetTextColorEx(kTitleColor);
    }
    dlg_->GetControl(kKind)->SetAlignment(Align::Center);
    auto* buttons = dlg_->GetControl<MComboBox>(kMouseButtons);
    for (const ButtonEntry& entry : kButtonEntries)
        buttons->AddItem(LanText(entry.text), static_cast<int>(entry.function));
    buttons->SetCurSel(0);
    // No key handler until ConfigureValueEditor sets one for a key event.
    Field(kValue)->SetKeyHandler({});
}

void MacroPage::ApplyTexts()
{
    if (!dlg_)
        return;
    for (const TextRef& text : kTexts)
        dlg_->GetControl(text.id)->SetTitle(LanText(text.key));
    // Named by its panel's title, not by the "No." column heading above it.
    Events()->SetAccessibleText(dlg_->GetControl(kEventTitle)->GetTitle());
    for (const TextRef& text : kTexts) {
        if (text.id == kLeft || text.id == kRight || text.id == kUp || text.id == kDown)
            dlg_->GetControl(text.id)->SetTooltip(LanText(text.key));
    }
    auto* buttons = dlg_->GetControl<MComboBox>(kMouseButtons);
    // Relies on the button list holding kButtonEntries in order, as Style added them.
    for (int i = 0; i < buttons->GetCount(); ++i)
        buttons->SetItemText(i, LanText(kButtonEntries[i].text));
    // Re-titles the record button and the record note in the new language.
    SetRecordingLook(IsRecording());
    // Reopens an open editor so its kind text and key tip follow the language; OpenEditor reads
    // whatever event is now at that index.
    if (const int index = target_.index; index >= 0 && !IsRecording())
        OpenEditor(index);
}

// ---- What the page shows ------------------------------------------------------------

MacroList* MacroPage::Macros() const
{
    return dlg_->GetControl<MacroList>(kMacroList);
}

CRecordList* MacroPage::Events() const
{
    return dlg_->GetControl<CRecordList>(kEventList);
}

MEdit* MacroPage::Field(int id) const
{
    return dlg_->GetControl<MEdit>(id);
}

bool MacroPage::Checked(int id) const
{
    return dlg_->GetControl<ButtonBase>(id)->GetCheck();
}

void MacroPage::Check(int id)
{
    dlg_->GetControl<ButtonBase>(id)->SetCheck(true);
}

void MacroPage::Fill()
{
    if (!dlg_)
        return;
    // While recording, the list must keep showing the recorder's events; StopRecording calls Fill
    // again when refill_pending_ is set.
    if (IsRecording()) {
        refill_pending_ = true;
        return;
    }
    refill_pending_ = false;
    // A key edit in progress is ended, since the editor is rebuilt.
    EndKeyEdit();
    // The selected macro's id is kept across Refresh and reselected by id. With macros 7 and 9 and
    // 9 selected at index 1, a Refresh that adds one before them puts 9 at index 2, which is then
    // selected. If the id is gone, editor_'s own selection stays.
    const int keep = editor_.SelectedMacroId();
    editor_.Refresh();
    // After a device task the user stays on the macro being edited.
    const auto& macros = editor_.Macros();
    for (size_t i = 0; i < macros.size(); ++i) {
        if (keep != 0 && macros[i].macro_id == keep && static_cast<int>(i) != editor_.SelectedMacro())
            editor_.SelectMacro(static_cast<int>(i));
    }
    ShowMacros();
    ShowMacro();
}

void MacroPage::ShowMacros()
{
    auto* list = Macros();
    list->DelAllItems();
    // Names lose control characters for display only. Each item's data is its macro id, which
    // OnMacroMenu finds again with FindData.
    for (const MacroListItem& macro : editor_.Macros())
        list->AddItem(WithoutControlCharacters(macro.name), macro.macro_id);
    list->SetCurSel(editor_.SelectedMacro());
}

void MacroPage::ShowMacro()
{
    // Closing the editor first drops a target_ that belonged to the previously shown macro.
    HideEditor();
    ShowSettings();
    ShowEvents();
    ShowRecordNote();
}

void MacroPage::ShowSettings()
{
    const MacroData& settings = editor_.Settings();
    // Fields are editable only when a macro is selected and its radio is on. The fixed-pause text
    // is replaced only when the macro uses fixed pauses, and the count shows 1 in the other
    // playback modes.
    const bool selected = editor_.SelectedMacroId() != 0;
    Check(settings.delay_type == kDelayNone ? kNoPause
          : settings.delay_type == kDelayFixed ? kFixedPause
                                               : kMeasuredPause);
    Field(kFixedPauseField)->SetEnabled(selected && settings.delay_type == kDelayFixed);
    if (settings.delay_type == kDelayFixed)
        Field(kFixedPauseField)->SetEditText(std::to_string(settings.delay_time));
    Check(settings.play_type == kPlayMode1 ? kPlayMode1Radio
          : settings.play_type == kPlayMode2 ? kPlayMode2Radio
                                             : kPlayCountRadio);
    Field(kPlayCountField)->SetEnabled(selected && settings.play_type == kPlayCount);
    Field(kPlayCountField)->SetEditText(std::to_string(settings.play_type == kPlayCount ? settings.play_times : 1));
}

void MacroPage::ShowEvents()
{
    std::vector<RecordItem> rows;
    // While a recorder exists, the list shows the recording as it grows: no selection, scrolled to
    // the end, and without shortened-pause notes, which only describe stored events.
    const std::vector<MacroEventItem>& events = recorder_ ? recorder_->Events() : editor_.Events();
    rows.reserve(events.size());
    for (const MacroEventItem& item : events)
        rows.push_back(ToRecordItem(item));
    if (!recorder_)
        NoteShortenedPauses(events, rows);
    auto* list = Events();
    list->SetItems(std::move(rows), recorder_ ? -1 : editor_.SelectedEvent());
    if (recorder_)
        list->ScrollTo(list->GetCount());
}

void MacroPage::HideEditor()
{
    // Ends any key edit and forgets target_, so later edits through Retarget fail until an editor
    // opens again.
    EndKeyEdit();
    target_ = {};
    for (int id : kGeneralPanel)
        dlg_->GetControl(id)->SetVisible(false);
    for (int id : kMovePanel)
        dlg_->GetControl(id)->SetVisible(false);
    for (int id : {kMoveUp, kMoveDown})
        dlg_->GetControl(id)->SetVisible(false);
    dlg_->GetControl(kEditorHint)->SetVisible(true);
}

// ---- The event editor ---------------------------------------------------------------

void MacroPage::OpenEditor(int index)
{
    // Hidden first, so an index out of range leaves the hint showing and target_ empty.
    HideEditor();
    const std::vector<MacroEventItem>& events = editor_.Events();
    if (index < 0 || index >= static_cast<int>(events.size()))
        return;
    const MacroEventItem& item = events[static_cast<size_t>(index)];
    // The type and timestamp are kept so Retarget can tell this event from another that has since
    // taken its index.
    target_ = {editor_.SelectedMacroId(), index, item.type, item.timestamp};
    dlg_->GetControl(kEditorHint)->SetVisible(false);
    for (int id : {kMoveUp, kMoveDown})
        dlg_->GetControl(id)->SetVisible(true);

    // Pointer moves use the move panel: the decoded direction checks one radio on each axis, and
    // the distances fill the fields.
    if (item.type == static_cast<int>(T::MoveBy)) {
        for (int id : kMovePanel)
            dlg_->GetControl(id)->SetVisible(true);
        const PointerMove move = DecodePointerMove(item.value);
        Check(move.left ? kLeft : kRight);
        Check(move.up ? kUp : kDown);
        Field(kXDistance)->SetEditText(std::to_string(move.x));
        Field(kYDistance)->SetEditText(std::to_string(move.y));
        return;
    }
    // Shows the general panel without the button list; ConfigureValueEditor shows that list for
    // mouse events.
    for (int id : kGeneralPanel)
        dlg_->GetControl(id)->SetVisible(id != kMouseButtons);
    auto* kind_list = dlg_->GetControl<MComboBox>(kKind);
    kind_list->DelAllItems();
    const Kind* kind = KindOf(item.type);
    // An unknown type leaves the kind list empty and the value field visible with its last
    // configuration.
    if (!kind)
        return;
    // The kind list holds only this event's kind; a click on it reconfigures the field but does
    // not change the event.
    kind_list->AddItem(LanText(kind->text), kind->data);
    kind_list->SetCurSel(0);
    ConfigureValueEditor(kind->data);

    MEdit* value = Field(kValue);
    switch (static_cast<T>(item.type)) {
    case T::Pause:
        value->SetEditText(std::to_string(item.value));
        break;
    case T::KeyDown:
    case T::KeyUp:
        // The text without its arrow: " A" for "↓  A".
        value->SetEditText(item.text.substr(std::min(item.text.size(), std::string("↓").size() + 1)));
        break;
    case T::MouseDown:
    case T::MouseUp: {
        auto* buttons = dlg_->GetControl<MComboBox>(kMouseButtons);
        ButtonFunction shown = ButtonFunction::LeftClick;
        // Scroll steps are told apart by their text and other buttons by value, with left click
        // where nothing matches.
        if (item.text.find(kScrollUpText) != std::string::npos)
            shown = ButtonFunction::ScrollUp;
        else if (item.text.find(kScrollDownText) != std::string::npos)
            shown = ButtonFunction::ScrollDown;
        else if (item.value == kMacroRight)
            shown = ButtonFunction::RightClick;
        else if (item.value == kMacroMiddle)
            shown = ButtonFunction::MiddleClick;
        else if (item.value == kMacroForward)
            shown = ButtonFunction::ForwardClick;
        else if (item.value == kMacroBack)
            shown = ButtonFunction::BackwardClick;
        buttons->SelectData(static_cast<int>(shown));
        break;
    }
    default:
        // Moves from files show their distance; they are not changed here.
        value->SetEditText(std::to_string(item.value));
        value->SetEnabled(false);
        break;
    }
}

void MacroPage::ConfigureValueEditor(int kind)
{
    MEdit* value = Field(kValue);
    auto* buttons = dlg_->GetControl(kMouseButtons);
    // Each call starts the field empty, without a tip and without a key handler, so switching
    // kinds leaves nothing of the last one; OpenEditor writes the event's value afterwards.
    buttons->SetVisible(kind == kKindMouse);
    value->SetVisible(kind != kKindMouse);
    // Disabled while recording, whatever the kind.
    value->SetEnabled(!IsRecording());
    value->SetEditText({});
    value->SetTipInfo({});
    value->SetKeyHandler({});
    if (kind == kKindPause) {
        value->SetLimitText(5);
        value->SetDigitsOnly(true);
        value->SetEditText("10");
    } else if (kind == kKindKey) {
        value->SetLimitText(10);
        value->SetDigitsOnly(false);
        value->SetTipInfo(LanText(kTextMacroPressKey));
        // Window key events reach the capture only while a key edit is on; before focus starts
        // one, or after it ends, typing in the field does nothing here.
        value->SetKeyHandler([this](const QKeyEvent& event) {
            if (capture_ && key_edit_ != KeyEdit::Off)
                capture_->OnWindowKey(event);
        });
    } else {
        value->SetDigitsOnly(true);
    }
}

bool MacroPage::Retarget(const EditTarget& target)
{
    const std::vector<MacroEventItem>& events = editor_.Events();
    // An edit applies only to the event the editor was opened on: the same macro still selected,
    // the index in range, and the same type and timestamp there. If an insert above has moved a
    // different event into index 3, its stamp differs and the edit is dropped. On success editor_
    // selects the event, which its change methods act on.
    if (target.index < 0 || target.macro_id == 0 || target.macro_id != editor_.SelectedMacroId()
        || target.index >= static_cast<int>(events.size()))
        return false;
    const MacroEventItem& item = events[static_cast<size_t>(target.index)];
    if (item.type != target.type || item.timestamp != target.stamp)
        return false;
    editor_.SelectEvent(target.index);
    return true;
}

void MacroPage::OnValueDone()
{
    if (target_.type == static_cast<int>(T::KeyDown) || target_.type == static_cast<int>(T::KeyUp)) {
        // A snapshot of what the capture took; EndKeyEdit then stops any further keys from
        // reaching it.
        const int key = captured_key_;
        const std::string name = captured_name_;
        EndKeyEdit();
        // If the event is gone or has moved, the editor closes rather than change another event.
        if (!Retarget(target_)) {
            HideEditor();
            return;
        }
        if (key == 0) {
            // Left without a key: the event keeps its key, shown again.
            OpenEditor(target_.index);
            return;
        }
        // The new key goes to the selected event, the list is redrawn and the editor reopens on
        // editor_'s selection after the change.
        Edited(editor_.ChangeKey(key, name));
        ShowEvents();
        OpenEditor(editor_.SelectedEvent());
        return;
    }
    // Only pause events take a typed value here; other kinds ignore the field's end of input.
    if (target_.type != static_cast<int>(T::Pause) || !Retarget(target_))
        return;
    // An empty field passes 0 to SetPause.
    const int typed = Field(kValue)->GetEditText().empty() ? 0 : Field(kValue)->GetNumber();
    Edited(editor_.SetPause(typed));
    ShowEvents();
    OpenEditor(editor_.SelectedEvent());
}

void MacroPage::OnMouseButton(intptr_t data)
{
    if (!Retarget(target_))
        return;
    // data is the picked entry's ButtonFunction, the number the button list holds as item data.
    Edited(editor_.ChangeMouseButton(static_cast<ButtonFunction>(data)));
    ShowEvents();
    OpenEditor(editor_.SelectedEvent());
}

void MacroPage::OnPointerMove()
{
    if (!Retarget(target_))
        return;
    // Both radios and both distances are read together, so a click on one radio or the end of
    // input in one distance saves the whole move, with the distances clamped first.
    PointerMove move;
    move.left = Checked(kLeft);
    move.up = Checked(kUp);
    move.x = ClampMoveDistance(Field(kXDistance)->GetNumber());
    move.y = ClampMoveDistance(Field(kYDistance)->GetNumber());
    Edited(editor_.SetPointerMove(move));
    ShowEvents();
    OpenEditor(editor_.SelectedEvent());
}

void MacroPage::StartKeyEdit()
{
    // Only for key events in an open editor, and never while recording.
    if (IsRecording() || (target_.type != static_cast<int>(T::KeyDown) && target_.type != static_cast<int>(T::KeyUp)))
        return;
    // The old capture is dropped and the captured key cleared, so each focus begins Armed with an
    // empty field; the typing key is excluded from the new capture.
    capture_.reset();
    captured_key_ = 0;
    captured_name_.clear();
    key_edit_ = KeyEdit::Armed;
    Field(kValue)->SetEditText({});
    const unsigned typing = host_.typing_key_code ? host_.typing_key_code() : 0u;
    capture_ = std::make_unique<KeyCapture>([this](const RawInputEvent& event) { OnKeyEditKey(event); }, typing);
}

void MacroPage::OnKeyEditKey(const RawInputEvent& event)
{
    // Only presses of keyboard keys count; releases and buttons are ignored.
    if (event.kind != kRawKeyboardKey || event.released)
        return;
    // Armed: the first key with a usage is taken as the event's new key, Return, Tab and Escape
    // included, and shown in the field.
    if (key_edit_ == KeyEdit::Armed) {
        // A key without a usage is one the mouse cannot press.
        const int usage = VirtualKeyToUsage(event.code);
        if (usage == 0)
            return;
        captured_key_ = event.code;
        // Uses the reader's name when it gives one, else a name made from the usage.
        captured_name_ = event.name.empty() ? ShownKeyName(usage) : event.name;
        Field(kValue)->SetEditText(captured_name_);
        key_edit_ = KeyEdit::Taken;
        return;
    }
    // Keys pressed in other windows do not end the field's input.
    if (key_edit_ != KeyEdit::Taken || !Field(kValue)->HasFocus())
        return;
    // Taken: Return or Tab keeps the key, and Escape drops it.
    if (event.code == vk::kReturn || event.code == vk::kTab)
        FinishKeyEdit(true);
    else if (event.code == vk::kEscape)
        FinishKeyEdit(false);
}

void MacroPage::FinishKeyEdit(bool keep)
{
    key_edit_ = KeyEdit::Ending;
    // Escape clears the captured key, so OnValueDone sees key 0 and shows the old key again.
    if (!keep) {
        captured_key_ = 0;
        captured_name_.clear();
    }
    // EndInput waits for the next turn of the event loop, after this delivery returns. It runs
    // only if no EndKeyEdit or StartKeyEdit changed the state meanwhile, and Qt skips the timer if
    // dlg_ is gone.
    QTimer::singleShot(0, dlg_, [this] {
        if (key_edit_ == KeyEdit::Ending)
            Field(kValue)->EndInput();
    });
}

void MacroPage::EndKeyEdit()
{
    // Nothing to end when the key edit is off.
    if (key_edit_ == KeyEdit::Off)
        return;
    key_edit_ = KeyEdit::Off;
    // The reader may be the one delivering right now.
    retiring_ = std::move(capture_);
    // Destroyed on the next turn of the event loop, after any delivery in progress has returned.
    QTimer::singleShot(0, dlg_, [this] { retiring_.reset(); });
}

// ---- Control events -----------------------------------------------------------------

bool MacroPage::OnMessage(int id, int event, intptr_t p1, intptr_t p2)
{
    if (!dlg_)
        return false;
    // While recording, only the record button acts; other ids are left unhandled.
    if (IsRecording() && id != kRecord)
        return false;
    switch (id) {
    case kMacroList:
        OnMacroListEvent(event, p1, p2);
        return true;
    case kEventList:
        OnEventListEvent(event, p1);
        return true;
    case kValue:
        // Focus on the value field starts a key capture, and the end of its input applies the
        // value.
        if (event == kEventFocus)
            StartKeyEdit();
        else if (event == kEventInputDone)
            OnValueDone();
        return true;
    case kFixedPauseField:
    case kPlayCountField:
    case kXDistance:
    case kYDistance:
        if (event != kEventInputDone)
            return false;
        // Distances apply the pointer move; the pause and count fields save the settings.
        if (id == kXDistance || id == kYDistance)
            OnPointerMove();
        else
            SaveSettings();
        return true;
    default:
        break;
    }
    if (event != kEventClick)
        return false;
    switch (id) {
    case kAddMacro: OnAddMacro(); break;
    case kImport: OnImport(); break;
    case kExport: OnExport(); break;
    case kInsert: OnInsertButton(); break;
    case kDeleteEvent: OnDeleteEvent(); break;
    case kRecord: IsRecording() ? StopRecording() : StartRecording(); break;
    case kNoPause:
    case kMeasuredPause:
    case kFixedPause: OnPauseRadio(); break;
    case kPlayMode1Radio:
    case kPlayMode2Radio:
    case kPlayCountRadio: OnPlayRadio(); break;
    // p2 is the kind list's data; the field is reconfigured and the event is unchanged.
    case kKind: ConfigureValueEditor(static_cast<int>(p2)); break;
    case kMouseButtons: OnMouseButton(p2); break;
    case kMoveUp: OnMove(MoveKind::Up); break;
    case kMoveDown: OnMove(MoveKind::Down); break;
    case kLeft:
    case kRight:
    case kUp:
    case kDown: OnPointerMove(); break;
    default: return false;
    }
    return true;
}

void MacroPage::Edited(const EditResult& result, bool other_pages)
{
    // A message is shown and a refused store is reported even when nothing changed, before the
    // unchanged case returns.
    if (result.message != 0 && host_.tell)
        host_.tell(result.caption, result.message);
    if (result.refused && host_.store_refused)
        host_.store_refused();
    if (!result.changed)
        return;
    // Any change clears the macro-full note.
    if (full_macro_id_ != 0) {
        full_macro_id_ = 0;
        ShowRecordNote();
    }
    if (host_.edited)
        host_.edited();
    // Other pages are refilled only when the caller asks, as renames and deletes do.
    if (other_pages && host_.refill_pages)
        host_.refill_pages();
}

void MacroPage::OnMacroListEvent(int event, intptr_t p1, intptr_t p2)
{
    // Click: p1 is the index. End of input: a rename at index p1. Right click: p1 is the index and
    // p2 the macro id, kept in menu_macro_id_ so the menu acts on that macro even if the list is
    // filled again before a choice.
    if (event == kEventClick) {
        editor_.SelectMacro(static_cast<int>(p1));
        Macros()->SetCurSel(editor_.SelectedMacro());
        ShowMacro();
    } else if (event == kEventInputDone) {
        OnRename(static_cast<int>(p1));
    } else if (event == kEventRightClick) {
        // A click on no row (p1 < 0) or on id 0 opens no menu.
        menu_macro_id_ = p1 >= 0 ? static_cast<int>(p2) : 0;
        if (menu_macro_id_ == 0)
            return;
        const MPoint at = Macros()->LastMenuPoint();
        MenuWnd* menu = MenuWnd::Create(dlg_, {at.x + 2, at.y + 2}, kWmMacroListMenu, 80);
        menu->AddMenu(LanText(kTextCopyMacro), kCopyMacroItem);
        menu->AddMenu(LanText(kTextDeleteMacro), kDeleteMacroItem);
        menu->Show();
    }
}

void MacroPage::OnRename(int index)
{
    const auto& macros = editor_.Macros();
    if (index < 0 || index >= static_cast<int>(macros.size()))
        return;
    // The new name is read from the list item the user edited.
    const std::string name = Macros()->GetItemText(index);
    const EditResult result = editor_.RenameMacro(index, name, host_.current_profile());
    // Empty or refused: the stored name comes back.
    Macros()->SetItemText(index, WithoutControlCharacters(editor_.Macros()[static_cast<size_t>(index)].name));
    // The keys page shows the buttons' macro names.
    Edited(result, true);
}

void MacroPage::OnAddMacro()
{
    const EditResult result = editor_.AddMacro();
    Edited(result);
    // Nothing to redraw when no macro was added.
    if (!result.changed)
        return;
    ShowMacros();
    ShowMacro();
}

void MacroPage::OnImport()
{
    const FileActionContext context{*host_.store, *host_.file_dialogs, dlg_};
    const int id = ImportMacroWithDialog(context);
    // No id means nothing was imported, and the page stays as it is.
    if (id <= 0)
        return;
    editor_.Refresh();
    const auto& macros = editor_.Macros();
    // The imported macro is selected by its id after Refresh.
    for (size_t i = 0; i < macros.size(); ++i) {
        if (macros[i].macro_id == id)
            editor_.SelectMacro(static_cast<int>(i));
    }
    ShowMacros();
    ShowMacro();
    Edited({true, 0, 0, false});
}

void MacroPage::OnExport()
{
    // Export needs a selected macro.
    if (editor_.SelectedMacroId() == 0)
        return;
    const FileActionContext context{*host_.store, *host_.file_dialogs, dlg_};
    ExportMacroWithDialog(context, editor_.SelectedMacroId());
}

void MacroPage::OnEventListEvent(int event, intptr_t p1)
{
    const int index = static_cast<int>(p1);
    if (event == kEventClick) {
        // The editor opens on editor_'s selection after SelectEvent, not on the raw index.
        editor_.SelectEvent(index);
        OpenEditor(editor_.SelectedEvent());
        return;
    }
    // A right click on no row is ignored.
    if (event != kEventRightClick || index < 0)
        return;
    editor_.SelectEvent(index);
    Events()->SetCurSel(index);
    OpenEditor(index);
    // The target is copied for the menu, since the editor can be reopened before the choice
    // arrives; OnEventMenu checks this copy.
    menu_target_ = target_;
    const MPoint at = Events()->LastMenuPoint();
    const qreal s = dlg_->Scale();
    // The menu opens 125 scaled pixels to the left of the pointer, so its offset grows with the
    // window scale.
    MenuWnd* menu = MenuWnd::Create(dlg_, {at.x - int(125 * s), at.y + 2}, kWmRecordListMenu, 120);
    // Keeps one text per item: item k gets text kTextEventMenuFirst + (k - kToTopItem).
    static_assert(kToBottomItem - kToTopItem + 1 == kTextEventMenuCount, "one text per item");
    for (int item = kToTopItem; item <= kToBottomItem; ++item)
        menu->AddMenu(LanText(kTextEventMenuFirst + item - kToTopItem), item);
    menu->Show();
}

void MacroPage::OnInsertButton()
{
    if (editor_.SelectedMacroId() == 0)
        return;
    // At the event limit no menu opens, and the user is told why.
    if (editor_.Events().size() >= static_cast<size_t>(kMaxMacroEvents)) {
        if (host_.tell)
            host_.tell(kTextEventCaption, kTextEventLimit);
        return;
    }
    const MRect button = dlg_->GetControl(kInsert)->GetRect();
    // Opened 115 above the insert button, in screen coordinates; each entry's id is the InsertKind
    // it adds.
    MenuWnd* menu = MenuWnd::Create(dlg_, dlg_->ClientToScreen({button.left, button.top - 115}), kWmMacroInsertMenu,
                                    170);
    menu->AddMenu(LanText(kTextInsertMousePair), static_cast<int>(InsertKind::MousePair));
    menu->AddMenu(LanText(kTextInsertKeyPair), static_cast<int>(InsertKind::KeyPair));
    menu->AddMenu(LanText(kTextInsertPause), static_cast<int>(InsertKind::Pause));
    menu->AddMenu(LanText(kTextInsertPointerMove), static_cast<int>(InsertKind::PointerMove));
    menu->Show();
}

void MacroPage::OnDeleteEvent()
{
    // The editor closes, since the event it showed is gone.
    Edited(editor_.DeleteEventGroup());
    ShowEvents();
    HideEditor();
}

void MacroPage::OnMove(MoveKind kind)
{
    if (!Retarget(target_))
        return;
    Edited(editor_.Move(kind));
    ShowEvents();
    OpenEditor(editor_.SelectedEvent());
}

void MacroPage::OnPauseRadio()
{
    // The field follows its radio, and the settings are saved at once.
    Field(kFixedPauseField)->SetEnabled(Checked(kFixedPause) && editor_.SelectedMacroId() != 0);
    SaveSettings();
}

void MacroPage::OnPlayRadio()
{
    Field(kPlayCountField)->SetEnabled(Checked(kPlayCountRadio) && editor_.SelectedMacroId() != 0);
    SaveSettings();
}

void MacroPage::SaveSettings()
{
    MEdit* pause = Field(kFixedPauseField);
    MEdit* count = Field(kPlayCountField);
    // Empty fields are refilled with the defaults before reading, so GetNumber never reads an
    // empty field.
    if (pause->GetEditText().empty())
        pause->SetEditText("10");
    if (count->GetEditText().empty())
        count->SetEditText("1");
    // Shown clamped, as stored.
    const int fixed = ClampFixedPause(pause->GetNumber());
    const int times = ClampPlayTimes(count->GetNumber());
    if (pause->GetEditText() != std::to_string(fixed)) {
        pause->SetEditText(std::to_string(fixed));
        pause->SetTooltip(std::to_string(fixed));
    }
    if (count->GetEditText() != std::to_string(times))
        count->SetEditText(std::to_string(times));
    // No pause wins over fixed, and anything else counts as measured; playback is read the same
    // way, with the count mode last.
    const int delay_type = Checked(kNoPause) ? kDelayNone : Checked(kFixedPause) ? kDelayFixed : kDelayMeasured;
    const int play_type = Checked(kPlayMode1Radio) ? kPlayMode1 : Checked(kPlayMode2Radio) ? kPlayMode2 : kPlayCount;
    const EditResult result = editor_.SaveSettings(delay_type, fixed, play_type, times);
    Edited(result);
    // What the store holds, when it did not take the change.
    if (result.refused)
        ShowSettings();
}

// ---- Window messages: the popup menus' choices ---------------------------------------

bool MacroPage::OnWindowMessage(unsigned msg, uintptr_t, intptr_t lparam)
{
    // Handles only the three popup menus' choices; while recording they are taken and dropped.
    if (!dlg_ || (msg != kWmMacroListMenu && msg != kWmMacroInsertMenu && msg != kWmRecordListMenu))
        return false;
    if (IsRecording())
        return true;
    const int item = static_cast<int>(lparam);
    if (msg == kWmMacroListMenu)
        OnMacroMenu(item);
    else if (msg == kWmMacroInsertMenu)
        OnInsertMenu(item);
    else
        OnEventMenu(item);
    return true;
}

void MacroPage::OnMacroMenu(int item)
{
    // The macro the menu was opened on, wherever it is now.
    const int index = Macros()->FindData(menu_macro_id_);
    // Cleared at once, so each menu's choice acts only once.
    menu_macro_id_ = 0;
    if (index < 0)
        return;
    if (item == kCopyMacroItem) {
        const EditResult result = editor_.CopyMacro(index);
        Edited(result);
        if (result.changed)
            ShowMacros();
        return;
    }
    if (item != kDeleteMacroItem)
        return;
    // The id, not the index, outlives the question.
    const int macro_id = editor_.Macros()[static_cast<size_t>(index)].macro_id;
    if (!ConfirmDelete(index))
        return;
    // The list may have been filled again while the question was open.
    const int now = Macros()->FindData(macro_id);
    if (now < 0)
        return;
    const EditResult result = editor_.DeleteMacro(now);
    if (!result.changed)
        return;
    // After a delete, the first macro is selected, or none (-1) when the list is empty.
    editor_.SelectMacro(editor_.Macros().empty() ? -1 : 0);
    ShowMacros();
    ShowMacro();
    // Buttons that played it went back to their defaults.
    Edited(result, true);
}

bool MacroPage::ConfirmDelete(int index)
{
    const MacroUse use = editor_.Use(index);
    // A macro with no events and no button playing it is deleted without asking.
    if (use.events == 0 && use.players.empty())
        return true;
    const std::string& name = editor_.Macros()[static_cast<size_t>(index)].name;
    // The message names the buttons that play the macro when there are any; otherwise it warns of
    // its events.
    const std::string message = use.players.empty()
        ? FormatText(LanText(kTextDeleteMacroWithEvents), {name})
        : FormatText(LanText(kTextDeleteMacroPlayed), {name, PlayerNames(use.players)});
    return AskQuestion(message, dlg_, LanText(kTextDeleteMacroTitle));
}

void MacroPage::OnInsertMenu(int item)
{
    switch (static_cast<InsertKind>(item)) {
    case InsertKind::KeyPair:
    case InsertKind::MousePair:
    case InsertKind::Pause:
    case InsertKind::PointerMove:
        break;
    default:
        return;
    }
    // The selection the menu was opened with, unless its event has gone.
    if (target_.index >= 0 && !Retarget(target_))
        editor_.SelectEvent(-1);
    // Insert acts on the selection left above: none (-1) when the editor's event has gone,
    // otherwise unchanged, including when no editor is open.
    Edited(editor_.Insert(static_cast<InsertKind>(item)));
    ShowEvents();
    // The editor opens on what Insert selected, if anything.
    if (editor_.SelectedEvent() >= 0)
        OpenEditor(editor_.SelectedEvent());
}

void MacroPage::OnEventMenu(int item)
{
    // Taken and cleared, so each menu applies at most once and only to the event it was opened on.
    const EditTarget target = menu_target_;
    menu_target_ = {};
    if (!Retarget(target))
        return;
    switch (item) {
    case kToTopItem: Edited(editor_.Move(MoveKind::ToTop)); break;
    case kUpItem: Edited(editor_.Move(MoveKind::Up)); break;
    case kDownItem: Edited(editor_.Move(MoveKind::Down)); break;
    case kToBottomItem: Edited(editor_.Move(MoveKind::ToBottom)); break;
    default: return;
    }
    ShowEvents();
    OpenEditor(editor_.SelectedEvent());
}

// ---- Recording ----------------------------------------------------------------------

bool MacroPage::RecordsDesktop() const
{
    // True while recording with a capture that reads the desktop; otherwise recording uses the
    // window's input.
    return IsRecording() && capture_ && capture_->ReadsDesktop();
}

void MacroPage::StartRecording()
{
    const int macro_id = editor_.SelectedMacroId();
    // Recording needs a selected macro.
    if (macro_id == 0) {
        if (host_.tell)
            host_.tell(kTextRecord, kTextSelectMacroFirst);
        return;
    }
    // Any key edit is retired first, so capture_ is free for the recording capture.
    EndKeyEdit();
    HideEditor();
    // The fixed pause as it will be used, shown before the first event.
    MEdit* pause = Field(kFixedPauseField);
    // An empty field starts at kMinFixedPause; the clamped value is written back so the field
    // shows what the recording uses.
    const int fixed = ClampFixedPause(pause->GetEditText().empty() ? kMinFixedPause : pause->GetNumber());
    pause->SetEditText(std::to_string(fixed));
    const int delay_type = Checked(kNoPause) ? kDelayNone : Checked(kFixedPause) ? kDelayFixed : kDelayMeasured;
    // Seeded with the macro's current events, the pause choice and the start time from clock_.
    recorder_ = std::make_unique<MacroRecorder>(macro_id, editor_.Events(), delay_type, fixed, clock_.NowMs());
    // A macro that is already full never starts recording; the full note shows instead.
    if (recorder_->IsFull()) {
        recorder_.reset();
        full_macro_id_ = macro_id;
        ShowRecordNote();
        return;
    }
    full_macro_id_ = 0;

    const unsigned typing = host_.typing_key_code ? host_.typing_key_code() : 0u;
    // Every capture delivery is passed as from the desktop; OnRecorded's own check also requires
    // that the capture reads it.
    capture_ = std::make_unique<KeyCapture>([this](const RawInputEvent& event) { OnRecorded(event, true); }, typing);
    // Without the desktop, the window's own input is filtered in; with it, no filter is installed,
    // so no event is seen twice.
    if (!capture_->ReadsDesktop() && dlg_->windowHandle()) {
        window_input_ = std::make_unique<WindowInput>(*this);
        dlg_->windowHandle()->installEventFilter(window_input_.get());
    }
    SetRecordingLook(true);
    ShowEvents();
    if (host_.recording_changed)
        host_.recording_changed(true);
}

void MacroPage::OnWindowInput(QEvent& event)
{
    // Acts only while recording without the desktop, which would report the same input.
    if (!IsRecording() || !capture_ || capture_->ReadsDesktop())
        return;
    if (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) {
        capture_->OnWindowKey(static_cast<QKeyEvent&>(event));
        return;
    }
    auto& mouse = static_cast<QMouseEvent&>(event);
    // The click that stops recording is not part of it.
    if (InsideRecordButton(mouse.globalPosition().toPoint()))
        return;
    capture_->OnWindowButton(mouse);
}

// Tests against the button's rectangle in screen coordinates, built from its mapped top-left
// corner and its size.
bool MacroPage::InsideRecordButton(const QPoint& global) const
{
    const MControl* button = dlg_->GetControl(kRecord);
    return QRect(button->mapToGlobal(QPoint(0, 0)), button->size()).contains(global);
}

void MacroPage::OnRecorded(const RawInputEvent& event, bool from_desktop)
{
    // Deliveries that arrive after recording stopped are ignored.
    if (!recorder_)
        return;
    // From the desktop the record button's click is known by where the
    // pointer is; the window's own clicks were sorted out before.
    if (from_desktop && capture_ && capture_->ReadsDesktop() && event.kind == kRawMouseButton
        && InsideRecordButton(QCursor::pos()))
        return;
    // Ignored events leave the list as it was.
    const MacroRecorder::Outcome outcome = recorder_->Add(event, clock_.NowMs());
    if (outcome == MacroRecorder::Outcome::Ignored)
        return;
    ShowEvents();
    if (outcome != MacroRecorder::Outcome::Full)
        return;
    // Read before StopRecording releases the recorder; the full note is set after it, since
    // StopRecording redraws the note for a stopped page.
    const int macro_id = recorder_->MacroId();
    StopRecording();
    full_macro_id_ = macro_id;
    ShowRecordNote();
}

void MacroPage::StopRecording()
{
    if (!recorder_)
        return;
    // The filter comes off before it is deleted.
    if (window_input_ && dlg_->windowHandle())
        dlg_->windowHandle()->removeEventFilter(window_input_.get());
    window_input_.reset();
    // Called from the reader's own delivery at the limit: it goes after that returns.
    retiring_ = std::move(capture_);
    QTimer::singleShot(0, dlg_, [this] { retiring_.reset(); });

    // recorder_ is emptied before storing, so from here on the page shows and edits the stored
    // events.
    const std::unique_ptr<MacroRecorder> recorder = std::move(recorder_);
    const std::vector<MacroEventItem> events = recorder->Finish();
    // A store that refuses the events tells the user; edited runs only when they were stored.
    const bool stored = editor_.StoreEvents(recorder->MacroId(), events);
    SetRecordingLook(false);
    if (host_.recording_changed)
        host_.recording_changed(false);
    if (stored && host_.edited)
        host_.edited();
    if (!stored && host_.tell)
        host_.tell(kTextRecord, kTextRecordingNotStored);
    // A Fill that came in while recording runs now and rebuilds the list from the store.
    if (refill_pending_) {
        Fill();
        return;
    }
    ShowEvents();
}

void MacroPage::SetRecordingLook(bool recording)
{
    auto* button = dlg_->GetControl<CIconButton>(kRecord);
    button->SetTitle(LanText(recording ? kTextStop : kTextRecord));
    button->SetIcon(recording ? kStopIcon : kRecordIcon);
    // Every listed control follows recording; afterwards the two number fields are enabled again
    // only with their radio on and a macro selected.
    for (int id : kStillWhileRecording)
        dlg_->GetControl(id)->SetEnabled(!recording);
    if (!recording) {
        // Each field only with its radio.
        const bool selected = editor_.SelectedMacroId() != 0;
        Field(kFixedPauseField)->SetEnabled(selected && Checked(kFixedPause));
        Field(kPlayCountField)->SetEnabled(selected && Checked(kPlayCountRadio));
    }
    ShowRecordNote();
}

void MacroPage::ShowRecordNote()
{
    // The full note shows only for the macro that filled, only while it is selected and nothing is
    // recording. The warning colour is used only for that note, and the dim colour for the
    // recording notes and for no note.
    const bool full = !IsRecording() && full_macro_id_ != 0 && full_macro_id_ == editor_.SelectedMacroId();
    std::string note;
    if (IsRecording())
        note = LanText(RecordsDesktop() ? kTextRecordingRuns : kTextRecordingInWindowOnly);
    else if (full)
        note = LanText(kTextMacroFull);
    MControl* control = dlg_->GetControl(kRecordNote);
    control->SetTitle(note);
    control->SetTextColor(full ? kWarningColor : kColorTextDim);
}
