// The macro page in a window of its own, on a real store and a manual clock,
// and the hands that work it: clicks on its controls, keys and clicks as the
// window system delivers them to the window, the popup menus' choices. No X
// display is used unless a test sets one: recording then reads the window.
#pragma once

#include "keys_test_support.h"
#include "support/file_dialog_answers.h"

#include "pages/macro_page.h"
#include "platform/clock.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWindow>

#include <string>
#include <utility>
#include <vector>

namespace macro_test {

class MacroWindow : public ORMUI::MDialog {
public:
    MacroWindow(PageHost host, Clock& clock) : page(std::move(host), clock) {}

    void InitUI() override
    {
        ORMUI::MControl* area = CreateControl("MTabLayout", MacroPage::kPlace, keys_test::kPageArea);
        built = page.Build(*this, *area);
    }
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override
    {
        return page.OnMessage(id, event, p1, p2) ? 1 : 0;
    }
    intptr_t OnWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam) override
    {
        if (page.OnWindowMessage(msg, wparam, lparam))
            return 1;
        return MDialog::OnWindowMessage(msg, wparam, lparam);
    }

    MacroPage page;
    bool built = false;
};

struct Told {
    int title;
    int message;
    bool operator==(const Told&) const = default;
};

class MacroFixture : public testing::Test {
public:
    void Open()
    {
        window = std::make_unique<MacroWindow>(Host(), clock);
        ASSERT_TRUE(window->Create(nullptr, "Macros", ORMUI::kWsPopup | ORMUI::kWsVisible, 0, {0, 0, 1121, 780}));
        ASSERT_TRUE(window->built);
        Page().Fill();
    }

    PageHost Host()
    {
        PageHost host;
        host.store = &t.store;
        host.current_profile = [] { return 1; };
        host.link = [] { return LinkState::Cable; };
        host.edited = [this] { ++edits; };
        host.tell = [this](int title, int message) { told.push_back({title, message}); };
        host.refill_pages = [this] { ++refills; };
        host.recording_changed = [this](bool recording) { recording_calls.push_back(recording); };
        host.file_dialogs = &dialogs;
        host.typing_key_code = [] { return 0u; };
        return host;
    }

    MacroPage& Page() { return window->page; }
    const MacroEditor& Editor() { return window->page.Editor(); }

    template <class T = ORMUI::MControl>
    T* Get(int id) const
    {
        auto* control = window->GetControl<T>(id);
        EXPECT_NE(control, nullptr) << "control " << id;
        return control;
    }
    ORMUI::MacroList* Macros() const { return Get<ORMUI::MacroList>(MacroPage::kMacroList); }
    ORMUI::CRecordList* Events() const { return Get<ORMUI::CRecordList>(MacroPage::kEventList); }
    ORMUI::MEdit* Field(int id) const { return Get<ORMUI::MEdit>(id); }

    // A macro in the store with these events; the page shows the store again
    // with it selected.
    int StoreMacro(const std::string& name, const std::vector<MacroEventItem>& events = {})
    {
        const int id = t.store.AddMacro(name);
        EXPECT_GT(id, 0);
        EXPECT_TRUE(t.store.ReplaceMacroRecords(id, Records(id, events)));
        Page().Fill();
        const int row = Macros()->FindData(id);
        EXPECT_GE(row, 0);
        EXPECT_TRUE(Macros()->ClickItem(row));
        return id;
    }
    static std::vector<MacroRecord> Records(int id, const std::vector<MacroEventItem>& events)
    {
        std::vector<MacroRecord> records;
        for (const MacroEventItem& e : events) {
            MacroRecord r;
            r.macro_id = id;
            r.type = e.type;
            r.value = e.value;
            r.delay_time = static_cast<int>(e.timestamp);
            r.desc = e.text;
            records.push_back(r);
        }
        return records;
    }
    // The macro's events as stored.
    std::vector<MacroEventItem> Stored(int id)
    {
        std::vector<MacroRecord> records;
        t.store.ListMacroRecords(id, records);
        std::vector<MacroEventItem> events;
        for (const MacroRecord& r : records)
            events.push_back({r.desc, r.type, r.value, static_cast<uint32_t>(r.delay_time)});
        return events;
    }
    std::vector<std::string> StoredTexts(int id)
    {
        std::vector<std::string> texts;
        for (const MacroEventItem& e : Stored(id))
            texts.push_back(e.text);
        return texts;
    }
    std::vector<std::string> ShownTexts() const
    {
        std::vector<std::string> texts;
        for (const ORMUI::RecordItem& item : Events()->Items())
            texts.push_back(item.text);
        return texts;
    }

    // A key pressed or released while the window has the focus.
    void WindowKey(const keys_test::XKey& key, bool released)
    {
        QKeyEvent event(released ? QEvent::KeyRelease : QEvent::KeyPress, key.qt_key, Qt::NoModifier, key.keycode,
                        key.keysym, 0);
        QApplication::sendEvent(window->windowHandle(), &event);
    }
    void WindowTap(const keys_test::XKey& key)
    {
        WindowKey(key, false);
        WindowKey(key, true);
    }
    // A press and release of `button` at the centre of `control`, handed to
    // the window as the window system hands it a click.
    void WindowClick(ORMUI::MControl* control, Qt::MouseButton button = Qt::LeftButton)
    {
        const QPoint centre = control->rect().center();
        const QPointF local = control->mapTo(window.get(), centre);
        const QPointF global = control->mapToGlobal(centre);
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, button, button, Qt::NoModifier);
        QApplication::sendEvent(window->windowHandle(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(window->windowHandle(), &release);
    }
    bool ClickRecord() { return Get(MacroPage::kRecord)->Click(); }

    // Picks `item` from the popup menu open now; its choice arrives as a
    // window message.
    bool ChooseFromMenu(int item)
    {
        ORMUI::MenuWnd* menu = window->ActiveMenu();
        if (!menu || !menu->Choose(item))
            return false;
        qxtest::ProcessEvents();
        return true;
    }

    // Recording reads the page's own window here.
    qxtest::ScopedEnv no_display{"DISPLAY", nullptr};
    qxtest::ScopedEnv no_wayland{"WAYLAND_DISPLAY", nullptr};
    qxtest::TestStore t;
    ManualClock clock;
    qxtest::FileDialogAnswers dialogs;
    int edits = 0;
    int refills = 0;
    std::vector<Told> told;
    std::vector<bool> recording_calls;
    std::unique_ptr<MacroWindow> window;
};

inline MacroEventItem Item(const std::string& text, MacroEventType type, int value, uint32_t stamp)
{
    return {text, static_cast<int>(type), value, stamp};
}

}  // namespace macro_test
