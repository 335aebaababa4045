// The macro page (page 48): the macro list, the selected macro's events with
// their editor, the pause and play settings, macro files, and recording live
// keys and mouse buttons into a macro. Every change goes through the macro
// editor to the store at once; the mouse gets the macros with the next apply.
#pragma once

#include "macros/macro_editor.h"
#include "macros/macro_recorder.h"
#include "pages/page.h"

#include <QPointer>

#include <memory>

class Clock;
class KeyCapture;
class QEvent;
class QObject;
namespace ORMUI {
class CRecordList;
class MacroList;
class MEdit;
}  // namespace ORMUI

class MacroPage : public Page {
public:
    // The items of the macro list's menu, and of the event list's menu (in
    // the order of their texts from kTextEventMenuFirst).
    enum MacroMenuItem { kCopyMacroItem = 101, kDeleteMacroItem = 102 };
    enum EventMenuItem { kToTopItem = 100, kUpItem, kDownItem, kToBottomItem };

    static constexpr int kPlace = 48;
    static constexpr int kMacroList = 155;
    static constexpr int kAddMacro = 156;
    static constexpr int kImport = 157;
    static constexpr int kExport = 158;
    static constexpr int kEventList = 166;
    static constexpr int kInsert = 167;
    static constexpr int kDeleteEvent = 168;
    static constexpr int kRecordNote = 169;
    // Not 110: the performance page has that id.
    static constexpr int kSettingsPanel = 198;
    static constexpr int kRecord = 170;
    static constexpr int kNoPause = 172;
    static constexpr int kMeasuredPause = 173;
    static constexpr int kFixedPause = 174;
    static constexpr int kFixedPauseField = 176;
    static constexpr int kPlayMode1Radio = 179;
    static constexpr int kPlayMode2Radio = 180;
    static constexpr int kPlayCountRadio = 181;
    static constexpr int kPlayCountField = 182;
    static constexpr int kKindLabel = 183;
    static constexpr int kKind = 184;
    static constexpr int kValue = 185;
    static constexpr int kMouseButtons = 186;
    static constexpr int kValueLabel = 187;
    static constexpr int kMoveUp = 188;
    static constexpr int kMoveDown = 189;
    static constexpr int kLeft = 191;
    static constexpr int kRight = 192;
    static constexpr int kXDistance = 193;
    static constexpr int kUp = 195;
    static constexpr int kDown = 196;
    static constexpr int kYDistance = 197;

    // Inserted events' group numbers and recorded pauses come from `clock`.
    MacroPage(PageHost host, Clock& clock);
    ~MacroPage() override;

    int PlaceId() const override { return kPlace; }
    bool Build(ORMUI::MDialog& dlg, ORMUI::MControl& place) override;
    // The store's macros, the one selected before kept selected while it
    // exists. Held back while recording, and done when it stops.
    void Fill() override;
    void ApplyTexts() override;
    bool Owns(int id) const override;
    bool OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;
    bool OnWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) override;

    const MacroEditor& Editor() const { return editor_; }
    bool IsRecording() const { return recorder_ != nullptr; }
    // True while recording reads the whole desktop; false: only this window.
    bool RecordsDesktop() const;
    // The recording running now; null when none.
    const MacroRecorder* Recorder() const { return recorder_.get(); }

    // A key or mouse button event the window system delivered to the page's
    // window; recorded while recording reads only that window.
    void OnWindowInput(QEvent& event);

private:
    bool CreateControls(ORMUI::MDialog& dlg, ORMUI::MControl& page);
    void Style();

    // What the lists and settings show.
    void ShowMacros();
    void ShowMacro();
    void ShowEvents();
    void ShowSettings();
    void HideEditor();

    // The event editor, tied to the event it was opened for.
    struct EditTarget {
        int macro_id = 0;
        int index = -1;
        int type = 0;
        uint32_t stamp = 0;
    };
    void OpenEditor(int index);
    // Selects the target's event again; false when it is gone or changed.
    bool Retarget(const EditTarget& target);
    void ConfigureValueEditor(int kind);
    void OnValueDone();
    void OnMouseButton(intptr_t data);
    // Both distances clamped to what the mouse can play (0..15), from the
    // fields or a direction radio alike.
    void OnPointerMove();
    // The key field: a click arms it and the first key it then gets is
    // taken, Enter, Tab and Escape too; after that Enter and Tab store the
    // taken key and Escape drops it. Leaving the field stores what it holds.
    enum class KeyEdit { Off, Armed, Taken, Ending };
    void StartKeyEdit();
    void OnKeyEditKey(const RawInputEvent& event);
    // Ends the field's input on the next turn of the event loop: not inside
    // the key's delivery, as the stored key rebuilds the editor.
    void FinishKeyEdit(bool keep);
    void EndKeyEdit();

    void OnMacroListEvent(int event, intptr_t p1, intptr_t p2);
    void OnRename(int index);
    void OnAddMacro();
    void OnImport();
    void OnExport();
    void OnEventListEvent(int event, intptr_t p1);
    void OnInsertButton();
    void OnDeleteEvent();
    void OnMove(MoveKind kind);
    void OnPauseRadio();
    void OnPlayRadio();
    void SaveSettings();
    void OnMacroMenu(int item);
    // Asks before deleting macro `index` when it has events or buttons play
    // it; true to delete.
    bool ConfirmDelete(int index);
    void OnInsertMenu(int item);
    void OnEventMenu(int item);
    // After an edit the mouse does not hold yet: the window marks apply.
    void Edited(const EditResult& result, bool other_pages = false);

    void StartRecording();
    void StopRecording();
    void OnRecorded(const RawInputEvent& event, bool from_desktop);
    void SetRecordingLook(bool recording);
    // What recording is doing, or why the selected macro takes no more.
    void ShowRecordNote();
    bool InsideRecordButton(const QPoint& global) const;

    ORMUI::MacroList* Macros() const;
    ORMUI::CRecordList* Events() const;
    ORMUI::MEdit* Field(int id) const;
    bool Checked(int id) const;
    void Check(int id);

    PageHost host_;
    Clock& clock_;
    MacroEditor editor_;
    ORMUI::MDialog* dlg_ = nullptr;
    EditTarget target_;
    EditTarget menu_target_;
    int menu_macro_id_ = 0;

    // One capture at a time: the key field's, or the recording's.
    std::unique_ptr<KeyCapture> capture_;
    // A capture whose reader is still delivering: released after it returns.
    std::unique_ptr<KeyCapture> retiring_;
    int captured_key_ = 0;
    std::string captured_name_;
    KeyEdit key_edit_ = KeyEdit::Off;

    std::unique_ptr<MacroRecorder> recorder_;
    std::unique_ptr<QObject> window_input_;
    bool refill_pending_ = false;
    // The macro recording last found full (stopped at the limit or refused);
    // its note shows while it is selected and unchanged.
    int full_macro_id_ = 0;
};
