// The assignment dialog of one button: a key with its modifiers, captured
// live, or a macro, a multimedia function, a shortcut or an emoji picked from
// a list. OK stores the assignment; closing the dialog stores nothing.
#pragma once

#include "buttons/button_function.h"
#include "ui/mdialog.h"

#include <memory>
#include <string>

class KeyCapture;
class SettingsStore;
struct RawInputEvent;

class MouseKeyConfigDlg : public ORMUI::MDialog {
public:
    static constexpr int kTitleBar = 30;
    static constexpr int kTitle = 31;
    static constexpr int kClose = 32;
    static constexpr int kCategory = 33;  // holds the category; never shown
    static constexpr int kValueList = 34;
    static constexpr int kKeyField = 35;
    static constexpr int kShiftBox = 36;
    static constexpr int kCtrlBox = 37;
    static constexpr int kWinBox = 38;
    static constexpr int kAltBox = 39;
    static constexpr int kNote = 40;  // why a dialog offers less than usual
    static constexpr int kOk = 41;
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 260;

    // The button the dialog assigns, in which profile, and the kind of value
    // it asks for: KeyboardKey, MacroPlay, Multimedia, SystemShortcut or Emoji.
    struct Target {
        SettingsStore* store = nullptr;
        int profile = 0;
        int key_code = 0;
        ButtonFunction category = ButtonFunction::KeyboardKey;
        // The key the program's own typing presses; never captured.
        unsigned typing_key_code = 0;
        // The program's typing reaches other programs (the emoji list says
        // when it does not).
        bool can_type = true;
    };

    explicit MouseKeyConfigDlg(Target target);
    ~MouseKeyConfigDlg() override;

    // Shows the dialog over `parent` until OK or a close: kResultOK when OK
    // stored the assignment, kResultCancel (or kResultNone) otherwise.
    int Open(ORMUI::MWindow* parent);

    // Live capture runs (between the key field's focus and its end).
    bool IsCapturing() const { return capture_ != nullptr; }
    // The capture reads the desktop, not only this window's keys.
    bool CaptureReadsDesktop() const;
    // The key captured since the field took the focus; 0 for none.
    int CapturedKey() const { return captured_key_; }
    // OK was pressed but the store did not take the assignment.
    bool StoreRefused() const { return store_refused_; }

    void ApplyTexts() override;

protected:
    void InitUI() override;
    bool OnInitDialog() override;
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Configure();
    void NameAfterCategory(const std::string& name);
    void FillValueList();
    std::string EmojiNote() const;
    void ShowStored();
    void StartCapture();
    void OnCaptured(const RawInputEvent& event);
    void ShowKey();
    void OnOk();
    bool Store(const KeyMacroData& data);
    bool IsChecked(int id) const;

    Target target_;
    // The stored key of a keyboard assignment, shown until a key is captured.
    int stored_usage_ = 0;
    std::string stored_name_;
    int captured_key_ = 0;  // virtual-key code
    std::string captured_name_;
    std::unique_ptr<KeyCapture> capture_;
    bool store_refused_ = false;
};
