// The key field of the macro page's event editor, offscreen: a click arms it,
// the first key it gets is taken (Enter, Tab and Escape too), then Enter and
// Tab store the taken key and Escape keeps the event's own key.
#include "macro_test_support.h"

using namespace ORMUI;
using namespace macro_test;
using keys_test::kKeyA;
using keys_test::kKeyC;
using keys_test::kKeyEnter;
using keys_test::kKeyEscape;
using keys_test::XKey;
using T = MacroEventType;

namespace {

constexpr XKey kKeyTab{23, 0xFF09, Qt::Key_Tab};

class MacroKeyFieldTest : public MacroFixture {
protected:
    void SetUp() override
    {
        Open();
        id = StoreMacro("Keyed", {Item("↓  A", T::KeyDown, 'A', 1), Item("↑  A", T::KeyUp, 'A', 1)});
        window->activateWindow();
        ASSERT_TRUE(qxtest::WaitFor([&] { return window->isActiveWindow(); }));
    }

    // A press and release in the key field, as the window system hands them
    // to the field that has the focus.
    void FieldTap(const XKey& key)
    {
        for (bool released : {false, true}) {
            QKeyEvent event(released ? QEvent::KeyRelease : QEvent::KeyPress, key.qt_key, Qt::NoModifier,
                            key.keycode, key.keysym, 0);
            ASSERT_TRUE(Field(MacroPage::kValue)->UserKey(event));
        }
        qxtest::ProcessEvents();
    }

    int id = 0;
};

struct KeyCase {
    const char* name;
    std::vector<XKey> keys;
    // What the field shows after the first key.
    const char* taken;
    std::vector<std::string> stored;
    bool focused_after;
};

TEST_F(MacroKeyFieldTest, TheFirstKeyIsTakenAndEnterTabOrEscapeEndTheInput)
{
    const std::vector<std::string> old_key{"↓  A", "↑  A"};
    const KeyCase cases[] = {
        {"a key, then Enter stores it", {kKeyC, kKeyEnter}, "C", {"↓  C", "↑  C"}, false},
        {"a key, then Tab stores it", {kKeyC, kKeyTab}, "C", {"↓  C", "↑  C"}, false},
        {"a key, then Escape keeps the event's key", {kKeyC, kKeyEscape}, "C", old_key, false},
        {"a second key is not taken: the first stays", {kKeyC, kKeyA, kKeyEnter}, "C", {"↓  C", "↑  C"}, false},
        {"Enter right after the click is the key; Enter stores it", {kKeyEnter, kKeyEnter}, "Enter",
         {"↓  Enter", "↑  Enter"}, false},
        {"Tab right after the click is the key", {kKeyTab, kKeyEnter}, "Tab", {"↓  Tab", "↑  Tab"}, false},
        {"Escape right after the click is the key; Escape then drops it", {kKeyEscape, kKeyEscape}, "Esc", old_key,
         false},
        {"a key alone keeps the input open", {kKeyC}, "C", old_key, true},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(t.store.ReplaceMacroRecords(id, Records(id, {Item("↓  A", T::KeyDown, 'A', 1),
                                                                 Item("↑  A", T::KeyUp, 'A', 1)})));
        Page().Fill();
        ASSERT_TRUE(Events()->ClickItem(0));
        EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), " A");
        ASSERT_TRUE(Field(MacroPage::kValue)->UserFocus());
        // Armed: empty, the press-a-key prompt shows.
        EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), "");
        for (size_t i = 0; i < c.keys.size(); ++i) {
            FieldTap(c.keys[i]);
            if (i == 0) {
                EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), c.taken);
            }
        }
        EXPECT_EQ(StoredTexts(id), c.stored);
        EXPECT_EQ(ShownTexts(), c.stored);
        EXPECT_EQ(Field(MacroPage::kValue)->HasFocus(), c.focused_after);
        if (!c.focused_after) {
            // The editor shows the event as stored again.
            EXPECT_EQ(Field(MacroPage::kValue)->GetEditText(), c.stored[0].substr(std::string("↓").size() + 1));
        }
        Field(MacroPage::kValue)->UserLeave();
        qxtest::ProcessEvents();
    }
}

TEST_F(MacroKeyFieldTest, LeavingTheFieldStoresTheTakenKeyAndLeavingItArmedKeepsTheOld)
{
    ASSERT_TRUE(Events()->ClickItem(1));
    ASSERT_TRUE(Field(MacroPage::kValue)->UserFocus());
    ASSERT_TRUE(Field(MacroPage::kValue)->UserLeave());
    qxtest::ProcessEvents();
    EXPECT_EQ(StoredTexts(id), (std::vector<std::string>{"↓  A", "↑  A"}));

    ASSERT_TRUE(Field(MacroPage::kValue)->UserFocus());
    FieldTap(kKeyEnter);
    ASSERT_TRUE(Field(MacroPage::kValue)->UserLeave());
    qxtest::ProcessEvents();
    EXPECT_EQ(StoredTexts(id), (std::vector<std::string>{"↓  Enter", "↑  Enter"}));
}

}  // namespace
