// The keys page in a window of its own, on a real store, and the hands that
// work it as a user: picking from a button's list, answering the assignment
// dialog, pressing keys in its key field. No X display is used: the dialog
// reads its own window's keys.
#pragma once

#include "support/mouse_rig.h"
#include "support/modal_driver.h"
#include "support/qt_app.h"
#include "support/temp_folder.h"
#include "support/test_store.h"

#include "buttons/button_labels.h"
#include "pages/keys_page.h"
#include "pages/mouse_key_config_dlg.h"
#include "ui/ormui.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace keys_test {

// Where the main window puts its pages.
inline constexpr ORMUI::MRect kPageArea{104, 76, 1109, 700};

using Dialog = MouseKeyConfigDlg;

class KeysWindow : public ORMUI::MDialog {
public:
    explicit KeysWindow(PageHost host) : page(std::move(host)) {}

    void InitUI() override
    {
        ORMUI::MControl* area = CreateControl("MTabLayout", KeysPage::kPlace, kPageArea);
        built = page.Build(*this, *area);
    }
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override
    {
        return page.OnMessage(id, event, p1, p2) ? 1 : 0;
    }

    KeysPage page;
    bool built = false;
};

// A key of a US keyboard as the X server names it: keycode and keysym.
struct XKey {
    unsigned keycode;
    unsigned keysym;
    int qt_key;
};
inline constexpr XKey kKeyA{38, 0x61, Qt::Key_A};
inline constexpr XKey kKeyC{54, 0x63, Qt::Key_C};
inline constexpr XKey kKeyF{41, 0x66, Qt::Key_F};
inline constexpr XKey kKeyEnter{36, 0xFF0D, Qt::Key_Return};
inline constexpr XKey kKeyEscape{9, 0xFF1B, Qt::Key_Escape};
inline constexpr XKey kKeyShift{50, 0xFFE1, Qt::Key_Shift};
inline constexpr XKey kKeyCtrl{37, 0xFFE3, Qt::Key_Control};
inline constexpr XKey kKeyAlt{64, 0xFFE9, Qt::Key_Alt};
inline constexpr XKey kKeySuper{133, 0xFFEB, Qt::Key_Super_L};
inline constexpr XKey kKeyBracket{34, 0x5B, Qt::Key_BracketLeft};
inline constexpr XKey kKeyMail{163, 0x1008FF19, Qt::Key_LaunchMail};  // no usage: the mouse cannot send it

// A press or release of `key` in the dialog's key field, as the window system delivers it.
inline bool SendKey(Dialog& dialog, const XKey& key, bool released)
{
    QKeyEvent event(released ? QEvent::KeyRelease : QEvent::KeyPress, key.qt_key, Qt::NoModifier, key.keycode,
                    key.keysym, 0);
    return dialog.GetControl<ORMUI::MEdit>(Dialog::kKeyField)->UserKey(event);
}
inline void TapKey(Dialog& dialog, const XKey& key)
{
    SendKey(dialog, key, false);
    SendKey(dialog, key, true);
}
inline void Check(Dialog& dialog, int box)
{
    if (!dialog.GetControl<ORMUI::ButtonBase>(box)->GetCheck())
        dialog.GetControl(box)->Click();
}
// As a click into the key field: its window is made the active one first,
// since only a field of the active window takes the focus.
inline bool FocusKeyField(Dialog& dialog)
{
    dialog.activateWindow();
    if (!qxtest::WaitFor([&] { return dialog.isActiveWindow(); }))
        return false;
    return dialog.GetControl<ORMUI::MEdit>(Dialog::kKeyField)->UserFocus();
}
inline std::string KeyFieldText(Dialog& dialog)
{
    return dialog.GetControl<ORMUI::MEdit>(Dialog::kKeyField)->GetEditText();
}
// Picks the value-list entry holding `data`, as a user.
inline bool PickValue(Dialog& dialog, int data)
{
    auto* list = dialog.GetControl<ORMUI::MComboBox>(Dialog::kValueList);
    for (int i = 0; i < list->GetCount(); ++i) {
        if (list->GetItemData(i) == data)
            return list->UserSelect(i);
    }
    return false;
}
inline bool ClickOk(Dialog& dialog)
{
    return dialog.GetControl(Dialog::kOk)->Click();
}

class KeysFixture : public testing::Test {
public:
    void Open()
    {
        window = std::make_unique<KeysWindow>(Host());
        ASSERT_TRUE(window->Create(nullptr, "Keys", ORMUI::kWsPopup | ORMUI::kWsVisible, 0, {0, 0, 1121, 780}));
        ASSERT_TRUE(window->built);
        Page().Fill();
    }

    virtual PageHost Host()
    {
        PageHost host;
        host.store = &t.store;
        host.current_profile = [this] { return profile; };
        host.link = [] { return LinkState::Cable; };
        host.edited = [this] { ++edits; };
        host.typing_key_code = [this] { return typing_key_code; };
        host.can_type = [this] { return can_type; };
        return host;
    }

    KeysPage& Page() { return window->page; }

    template <class T = ORMUI::MControl>
    T* Get(int id) const
    {
        auto* control = window->GetControl<T>(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    ORMUI::MComboBox* List(int label) const { return Get<ORMUI::MComboBox>(KeysPage::ListOfLabel(label)); }
    ORMUI::MouseCtrl* Callouts() const { return Get<ORMUI::MouseCtrl>(KeysPage::kCallouts); }

    // Picks `function` from the list of `label` as a user. A function asked
    // for in the dialog runs `in_dialog` there; false when no dialog opened
    // for it, or one opened for a function stored at once.
    bool Pick(int label, ButtonFunction function, std::function<void(Dialog&)> in_dialog = {})
    {
        const int entry = ChoiceOf(static_cast<int>(function));
        if (entry < 0)
            return false;
        qxtest::ModalDriver<Dialog> driver([&](Dialog& dialog) {
            if (in_dialog)
                in_dialog(dialog);
        });
        if (!List(label)->UserSelect(entry))
            return false;
        return driver.Acted() == !IsDirectChoice(function);
    }

    // The stored row of `key_code`; a row of type 0 when there is none.
    KeyMacroData Row(int key_code)
    {
        KeyMacroData row;
        if (!t.store.GetKeyAssignment(profile, key_code, row))
            return {};
        return row;
    }
    void StoreRow(int key_code, ButtonFunction function, int value, const std::string& desc, int value2 = 0)
    {
        KeyMacroData row;
        row.profile = profile;
        row.key_code = key_code;
        row.macro_type = static_cast<int>(function);
        row.macro_value = value;
        row.macro_value2 = value2;
        row.macro_desc = desc;
        ASSERT_GT(t.store.SaveKeyAssignment(row), 0);
    }
    void UnlockLeftButton()
    {
        ASSERT_TRUE(t.store.UpdateConfig(profile, [](ConfigValues& v) { v.leftbtn_lock = 0; }));
        Page().Fill();
    }

    // Key capture here reads only the dialog's own keys, never a desktop.
    qxtest::ScopedEnv no_display{"DISPLAY", nullptr};
    qxtest::ScopedEnv no_wayland{"WAYLAND_DISPLAY", nullptr};
    qxtest::TestStore t;
    int profile = 1;
    int edits = 0;
    unsigned typing_key_code = 0;
    bool can_type = true;  // the program's typing reaches other programs
    std::unique_ptr<KeysWindow> window;
};

}  // namespace keys_test
