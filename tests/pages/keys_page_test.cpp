// The keys page on a real store, worked as a user would: what it builds, what
// a fill shows, what every pick stores, the assignment dialog of each kind
// with its key capture from the dialog's own keys, and the texts.
#include "keys_test_support.h"

#include "buttons/emoji_table.h"
#include "buttons/key_codes.h"
#include "store/settings_store.h"
#include "text/lan_text.h"
#include "text/text_keys.h"

#include <QApplication>
#include <QTimer>

#include <string>
#include <vector>

using namespace ORMUI;
using namespace keys_test;
using F = ButtonFunction;

namespace {

// Each test starts from the shared fixture's page on a fresh store. The left button's list starts
// locked, so a test that picks for label 1 has to call UnlockLeftButton first.
class KeysPageTest : public KeysFixture {
public:
    void SetUp() override { Open(); }
};

// Checks a control's class by dynamic_cast, so a case table can hold one plain function pointer
// per expected class. A control of a derived class passes too.
template <class T>
bool Is(MControl* control)
{
    return dynamic_cast<T*>(control) != nullptr;
}

// ---- Building ---------------------------------------------------------------------------

TEST_F(KeysPageTest, BuildsEveryControlWithItsClassAndTexts)
{
    // One control to check: its id, a class test and its expected title, where an empty title
    // means no text is checked.
    struct Case {
        int id;
        bool (*is)(MControl*);
        std::string title;
    };
    std::vector<Case> cases = {
        {KeysPage::kMousePanel, Is<CRoundArea>, ""},   {KeysPage::kListPanel, Is<CRoundArea>, ""},
        {KeysPage::kHeading, Is<MText>, LanText(101)}, {KeysPage::kResponsePanel, Is<CRoundArea>, ""},
        {KeysPage::kResponseTitle, Is<MText>, LanText(111)},
        {KeysPage::kResponseTime, Is<NumberEdit>, "8"},
        {KeysPage::kMousePicture, Is<MPicture>, ""},   {KeysPage::kCallouts, Is<MouseCtrl>, ""},
    };
    // Each label adds two controls. Its number text has an id stepping by two from kFirstLabel
    // (label 3 gets kFirstLabel + 4). Its list's id is asked of ListOfLabel rather than worked out
    // here.
    for (int label = 1; label <= kButtonLabels; ++label) {
        cases.push_back({KeysPage::kFirstLabel + 2 * (label - 1), Is<MText>, std::to_string(label)});
        cases.push_back({KeysPage::ListOfLabel(label), Is<MComboBox>, ""});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        MControl* control = Get(c.id);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(c.is(control));
        // Edits are left out of the title check because their text is read through GetEditText
        // just below.
        if (!c.title.empty() && !Is<MEdit>(control)) {
            EXPECT_EQ(control->GetTitle(), c.title);
        }
    }
    EXPECT_EQ(Get<MEdit>(KeysPage::kResponseTime)->GetEditText(), "8");
    // The panel colors are compared as raw 32-bit values; the mouse panel and the response panel
    // share one.
    EXPECT_EQ(Get<CArea>(KeysPage::kMousePanel)->GetColor(), 0xE60F161Eu);
    EXPECT_EQ(Get<CArea>(KeysPage::kListPanel)->GetColor(), 0xE61F2C37u);
    EXPECT_EQ(Get<CArea>(KeysPage::kResponsePanel)->GetColor(), 0xE60F161Eu);
    EXPECT_EQ(Get(KeysPage::kMousePicture)->ImageName(), "device\\img_mouse.png");
    EXPECT_EQ(Get(KeysPage::kCallouts)->ImageName(), "img_key_bkg.png");

    // Every list holds the same entries.
    for (int label = 1; label <= kButtonLabels; ++label) {
        SCOPED_TRACE(label);
        MComboBox* list = List(label);
        EXPECT_EQ(list->ImageName(), "img_combobox.png");
        // The lists must match FunctionChoices entry for entry. Item data is the ButtonFunction
        // value and item text is the choice's text key in the current language, so a change to the
        // choices shows up in every list.
        const auto choices = FunctionChoices();
        ASSERT_EQ(list->GetCount(), int(choices.size()));
        for (size_t i = 0; i < choices.size(); ++i) {
            EXPECT_EQ(list->GetItemData(int(i)), static_cast<int>(choices[i].function));
            EXPECT_EQ(list->GetItemText(int(i)), LanText(choices[i].text_key));
        }
    }

    // The callouts in label order, with their item ids and sides; the first selected.
    const int ids[] = {1, 3, 2, 5, 4, 7, 8, 6};
    // 0 marks a callout on the left of its button and 1 one on the right, indexed in label order
    // like ids; the item ids are not in label order (label 2 has item id 3).
    const int sides[] = {0, 1, 1, 0, 0, 1, 1, 1};
    MouseCtrl* callouts = Callouts();
    ASSERT_EQ(callouts->GetItemCount(), kButtonLabels);
    for (int i = 0; i < kButtonLabels; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(callouts->GetItemID(i), ids[i]);
        EXPECT_EQ(callouts->GetItemCaption(i), LanText(103) + " " + std::to_string(i + 1));
        // The label box and the anchor point are both in the callout control's coordinates, which
        // makes the side test a plain comparison of x values.
        const MRect box = callouts->LabelRect(i);
        const MPoint anchor = callouts->AnchorPoint(i);
        // A left callout's box lies left of its button, a right one's right of it.
        if (sides[i] == 0)
            EXPECT_LT(box.right, anchor.x);
        else
            EXPECT_GT(box.left, anchor.x);
        // Boxes stay inside the callout control.
        EXPECT_GE(box.left, 0);
        // The right edge is bounded by the control's own width, not by any page position.
        EXPECT_LE(box.right, callouts->GetRect().Width());
    }
    EXPECT_EQ(callouts->GetSelectItem(), 0);
    // CurrentButton holds a key code, and label 1's key code is 1, so 0 here means no button is
    // current even though the first callout is selected.
    EXPECT_EQ(Page().CurrentButton(), 0);
}

// Owns tells which ids the page answers messages for: its eight lists and the response time field.
TEST_F(KeysPageTest, OwnsItsListsAndTheResponseTimeOnly)
{
    for (int label = 1; label <= kButtonLabels; ++label)
        EXPECT_TRUE(Page().Owns(KeysPage::ListOfLabel(label))) << label;
    EXPECT_TRUE(Page().Owns(KeysPage::kResponseTime));
    // Ids of the page's other controls, among them the label texts and the callouts, none of which
    // the page should claim.
    for (int id : {57, 59, 60, 61, 63, 77, 82, 83, 84, 86, 87, 88, 89, 90, 91, 92, 101})
        EXPECT_FALSE(Page().Owns(id)) << id;
    // 76 is the eighth list's id. Ids that are not lists map to 0, the no-label answer.
    EXPECT_EQ(KeysPage::LabelOfList(76), 8);
    EXPECT_EQ(KeysPage::LabelOfList(77), 0);
    EXPECT_EQ(KeysPage::LabelOfList(63), 0);
}

// Builds the page into a window where an id it needs is already taken, and expects Build to refuse
// rather than reuse or replace that control.
TEST(KeysPageBuild, APageWhoseIdsAreTakenStaysInert)
{
    struct Case {
        const char* name;
        std::function<void(MDialog&)> frame;
    };
    const Case cases[] = {
        {"a list id", [](MDialog& dlg) { dlg.CreateControl("MText", 70, {0, 0, 10, 10}); }},
        {"the callouts", [](MDialog& dlg) { dlg.CreateControl("MButton", 87, {0, 0, 10, 10}); }},
        {"85 of another kind", [](MDialog& dlg) { dlg.CreateControl("MText", 85, {0, 0, 10, 10}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh store and host for each case, so a refused build cannot carry over into the next
        // case; the host always reports profile 1.
        qxtest::TestStore t;
        PageHost host;
        host.store = &t.store;
        host.current_profile = [] { return 1; };
        // InitUI runs inside Create, so frame takes its id first and Build then meets the clash
        // while the window is being made.
        struct Window : MDialog {
            std::function<void(MDialog&)> frame;
            KeysPage* page = nullptr;
            bool built = false;
            void InitUI() override
            {
                frame(*this);
                // The page is built inside a tab layout created at kPlace over kPageArea, as the
                // page expects as its parent.
                built = page->Build(*this, *CreateControl("MTabLayout", KeysPage::kPlace, kPageArea));
            }
        } window;
        KeysPage page(host);
        window.frame = c.frame;
        window.page = &page;
        // The window itself must still be created: a refused page leaves an empty window, not a
        // failed one.
        ASSERT_TRUE(window.Create(nullptr, "Keys", kWsPopup, 0, {0, 0, 1121, 780}));
        EXPECT_FALSE(window.built);
    }
}

// ---- What a fill shows ------------------------------------------------------------------

TEST_F(KeysPageTest, AFillShowsTheStoredFunctionsAndTheDefaults)
{
    // StoreRow takes a key code, a function, a value, the description and optional modifiers.
    // Descriptions of list functions are their text keys written as decimal strings.
    StoreRow(2, F::DpiCycle, 1, "152");
    StoreRow(4, F::KeyboardKey, 0x04, "Ctrl + A", kModCtrl);
    StoreRow(6, F::Disabled, 1, "162");
    // Key code 8 is shown by label 7. Its list has no entry for this function, so the expected
    // result is the stored text with no entry selected.
    StoreRow(8, F::LeftDoubleClick, 1, "126");  // read from the mouse: not in the lists
    // Key code 9 belongs to no label; its row must neither show up nor move any other label's row.
    StoreRow(9, F::DpiUp, 1, "150");            // a button the page does not show
    Page().Fill();

    struct Expected {
        int label;
        std::string text;
        int entry;  // -1: no entry selected
    };
    // Labels and key codes differ at the end: label 7 shows key code 8 and label 8 shows key code
    // 6. ChoiceOf maps a function value to its list index, so ChoiceOf(24) is the Disabled entry.
    // Labels 1, 3, 5 and 6 have no row and show their defaults at entries 0, 1, 4 and 5.
    const Expected expected[] = {
        {1, LanText(121), 0},          {2, LanText(152), ChoiceOf(17)}, {3, LanText(123), 1},
        {4, "Ctrl + A", ChoiceOf(22)}, {5, LanText(125), 4},            {6, LanText(127), 5},
        {7, LanText(126), -1},         {8, LanText(162), ChoiceOf(24)},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.label);
        EXPECT_EQ(List(e.label)->GetTitle(), e.text);
        EXPECT_EQ(List(e.label)->GetCurSel(), e.entry);
        // The callout text of a label must mirror its list title.
        EXPECT_EQ(Callouts()->GetItemText(e.label - 1), e.text);
    }

    // The eighth button without a row does what the mouse's own function does,
    // which its list has no entry for: the text, not a neighbouring entry.
    ASSERT_TRUE(t.store.DeleteKeyAssignments(profile));
    // With every row gone, each label falls back to its default. Label 8's default, text 90, has
    // no list entry, so it shows the text with a selection of -1. Label 7's default is entry 6.
    Page().Fill();
    EXPECT_EQ(List(8)->GetTitle(), LanText(90));
    EXPECT_EQ(List(8)->GetCurSel(), -1);
    EXPECT_EQ(Callouts()->GetItemText(7), LanText(90));
    EXPECT_EQ(List(7)->GetTitle(), LanText(128));
    EXPECT_EQ(List(7)->GetCurSel(), 6);
}

// StoreRow and Fill both follow the fixture's profile field at the time of the call. Key code 3
// holds a different function in each profile, and each fill must show only the current one.
TEST_F(KeysPageTest, AFillShowsTheCurrentProfile)
{
    StoreRow(3, F::DpiDown, 1, "151");
    profile = 2;
    StoreRow(3, F::ScrollUp, 1, "127");
    Page().Fill();
    EXPECT_EQ(List(3)->GetTitle(), LanText(127));
    profile = 1;
    Page().Fill();
    EXPECT_EQ(List(3)->GetTitle(), LanText(151));
}

TEST_F(KeysPageTest, TheLeftButtonsListFollowsTheLock)
{
    // The lock comes from the profile's config, and the list is disabled while it is set.
    EXPECT_FALSE(List(1)->IsEnabled());  // locked by default
    for (int label = 2; label <= kButtonLabels; ++label)
        EXPECT_TRUE(List(label)->IsEnabled()) << label;
    // A pick on the disabled list is refused outright.
    EXPECT_FALSE(Pick(1, F::DpiUp));

    UnlockLeftButton();
    EXPECT_TRUE(List(1)->IsEnabled());
    ASSERT_TRUE(Pick(1, F::RightClick));
    EXPECT_EQ(Row(1).macro_type, int(F::RightClick));

    // Locked again by another page: the next fill disables it, and a pick
    // that still arrives stores nothing.
    ASSERT_TRUE(t.store.UpdateConfig(profile, [](ConfigValues& v) { v.leftbtn_lock = 1; }));
    // A click message sent straight to label 1's list, as if it arrived after another page had
    // locked the button. The page reports the message as handled, but the lock it reads from the
    // store stops the write.
    EXPECT_TRUE(Page().OnMessage(KeysPage::ListOfLabel(1), kEventClick, 0, 1));
    EXPECT_EQ(Row(1).macro_type, int(F::RightClick));
    // The pick's handling also fills the page again, which picks up the new lock and disables the
    // list.
    EXPECT_FALSE(List(1)->IsEnabled());
}

// ---- Picking a function -----------------------------------------------------------------

TEST_F(KeysPageTest, EveryFunctionOfTheListsWithoutAValueIsStoredAtOnce)
{
    UnlockLeftButton();
    int label = 0;
    int stored = 0;
    for (const FunctionChoice& choice : FunctionChoices()) {
        // Only functions that need no dialog are picked here; the others are covered with the
        // dialog further down.
        if (!IsDirectChoice(choice.function))
            continue;
        // Cycles the labels 1 to 8 and back to 1: from 8, 8 % 8 + 1 gives 1. This is why label 1
        // has to be unlocked first.
        label = label % kButtonLabels + 1;
        SCOPED_TRACE(choice.text_key);
        ASSERT_TRUE(Pick(label, choice.function));
        const int key_code = KeyCodeOfLabel(label);
        const KeyMacroData row = Row(key_code);
        EXPECT_EQ(row.macro_type, int(choice.function));
        // A direct pick always stores value 1 with no modifiers and layer 0, and its description
        // is the choice's text key as a decimal string.
        EXPECT_EQ(row.macro_value, 1);
        EXPECT_EQ(row.macro_value2, 0);
        EXPECT_EQ(row.fn_layer, 0);
        EXPECT_EQ(row.macro_desc, std::to_string(choice.text_key));
        EXPECT_EQ(List(label)->GetTitle(), LanText(choice.text_key));
        EXPECT_EQ(Callouts()->GetItemText(label - 1), LanText(choice.text_key));
        EXPECT_EQ(Callouts()->GetSelectItem(), label - 1);
        EXPECT_EQ(Page().CurrentButton(), key_code);
        // edits counts store writes, so each direct pick has to make exactly one.
        EXPECT_EQ(edits, ++stored);
    }
    // Fourteen entries of the lists need no dialog.
    EXPECT_EQ(stored, 14);
}

TEST_F(KeysPageTest, DisablingButtonFourStoresItForItsOwnButton)
{
    ASSERT_TRUE(Pick(4, F::Disabled));
    const KeyMacroData row = Row(4);
    // Disabled is stored as type 24 with value 1 under button 4's own key code, the same as any
    // other direct pick.
    EXPECT_EQ(row.macro_type, 24);
    EXPECT_EQ(row.macro_value, 1);
    EXPECT_EQ(row.macro_desc, "162");
    EXPECT_EQ(Callouts()->GetItemText(3), LanText(162));
    // Label 8 is the button of key_code 6.
    ASSERT_TRUE(Pick(8, F::DpiUp));
    EXPECT_EQ(Row(6).macro_type, int(F::DpiUp));
    EXPECT_EQ(Callouts()->GetItemText(7), LanText(150));
}

TEST_F(KeysPageTest, AStoreThatRefusesShowsWhatItHolds)
{
    StoreRow(3, F::DpiUp, 1, "150");
    Page().Fill();
    // After the store is closed, the pick still counts as handled but no write succeeds.
    t.store.Close();
    ASSERT_TRUE(Pick(3, F::ScrollDown));
    EXPECT_EQ(edits, 0);
    // Nothing can be read either: the list shows the default, not the pick.
    EXPECT_EQ(List(3)->GetTitle(), LanText(123));
}

// ---- The assignment dialog --------------------------------------------------------------

TEST_F(KeysPageTest, TheDialogShowsWhatItsCategoryAsksFor)
{
    // One dialog category: its title text key, whether it asks for a key, and how many entries its
    // value list holds.
    struct Case {
        F category;
        int title;
        bool keyboard;
        int entries;
    };
    // MacroPlay has 0 entries because this test adds no macros to the store.
    const Case cases[] = {
        {F::KeyboardKey, 160, true, 0}, {F::MacroPlay, 161, false, 0},  {F::Multimedia, 163, false, 7},
        {F::SystemShortcut, 164, false, 12}, {F::Emoji, kTextEmoji, false, 109},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        bool seen = false;
        // The callback runs while the dialog is open; seen proves that the pick really opened it.
        ASSERT_TRUE(Pick(5, c.category, [&](Dialog& dialog) {
            seen = true;
            EXPECT_EQ(dialog.windowTitle().toStdString(), "MouseKeyConfigDlg");
            EXPECT_EQ(dialog.size(), QSize(Dialog::kWidth, Dialog::kHeight));
            EXPECT_EQ(dialog.GetControl(Dialog::kTitle)->GetTitle(), LanText(c.title));
            auto* category = dialog.GetControl<MComboBox>(Dialog::kCategory);
            // The category list holds only the category that was picked and is hidden, so the
            // dialog cannot switch kinds.
            ASSERT_EQ(category->GetCount(), 1);
            EXPECT_EQ(category->GetCurData(), int(c.category));
            EXPECT_EQ(category->GetItemText(0), LanText(c.title));
            EXPECT_FALSE(category->IsVisible());
            // The key field and the four modifier boxes are shown only for a keyboard key, and the
            // value list only for the other kinds.
            EXPECT_EQ(dialog.GetControl(Dialog::kKeyField)->IsVisible(), c.keyboard);
            for (int box : {Dialog::kShiftBox, Dialog::kCtrlBox, Dialog::kWinBox, Dialog::kAltBox})
                EXPECT_EQ(dialog.GetControl(box)->IsVisible(), c.keyboard);
            auto* values = dialog.GetControl<MComboBox>(Dialog::kValueList);
            EXPECT_EQ(values->IsVisible(), !c.keyboard);
            EXPECT_EQ(values->GetCount(), c.entries);
            // The first entry is preselected when there is one; the empty macro list has nothing
            // to select, so it gives -1.
            EXPECT_EQ(values->GetCurSel(), c.entries > 0 ? 0 : -1);
            // Nothing reaches the mouse from the dialog: it confirms, it does not apply.
            EXPECT_EQ(dialog.GetControl(Dialog::kOk)->GetTitle(), LanText(20));
            EXPECT_EQ(dialog.GetControl(Dialog::kClose)->toolTip().toStdString(), LanText(5));
            EXPECT_EQ(dialog.GetControl(Dialog::kClose)->ImageName(), "sysbtn_close.png");
            // Closing with the close button leaves without confirming.
            dialog.GetControl(Dialog::kClose)->Click();
        }));
        EXPECT_TRUE(seen);
        // Closed: nothing stored, the list back to the button's function.
        EXPECT_EQ(Row(5).macro_type, 0);
        EXPECT_EQ(List(5)->GetTitle(), LanText(125));
        EXPECT_EQ(List(5)->GetCurSel(), 4);
    }
    EXPECT_EQ(edits, 0);
}

TEST_F(KeysPageTest, TheDialogsValueListsHoldTheirEntriesInOrder)
{
    struct Entry {
        int data;
        std::string text;
    };
    // The data values are listed in the order the dialog shows them, which is not the order of
    // their texts' keys.
    const std::vector<Entry> multimedia = {{2, LanText(179)}, {3, LanText(182)}, {4, LanText(180)},
                                           {5, LanText(181)}, {6, LanText(175)}, {7, LanText(176)},
                                           {8, LanText(177)}};
    // The shortcut values are not sorted: 5 comes before 4 and 7 before 6, and 8 is absent.
    const std::vector<Entry> shortcuts = {{1, LanText(185)},  {2, LanText(186)},  {3, LanText(187)},
                                          {5, LanText(188)},  {4, LanText(189)},  {7, LanText(191)},
                                          {6, LanText(190)},  {9, LanText(193)},  {10, LanText(194)},
                                          {11, LanText(31)},  {12, LanText(32)},  {13, LanText(36)}};
    // Both value lists go through the same check; each pair copies its vector of entries.
    for (const auto& [category, entries] : {std::pair{F::Multimedia, multimedia}, std::pair{F::SystemShortcut, shortcuts}}) {
        // The callback only inspects the list and never clicks OK, so nothing is stored.
        ASSERT_TRUE(Pick(2, category, [&](Dialog& dialog) {
            auto* list = dialog.GetControl<MComboBox>(Dialog::kValueList);
            ASSERT_EQ(list->GetCount(), int(entries.size()));
            for (size_t i = 0; i < entries.size(); ++i) {
                EXPECT_EQ(list->GetItemData(int(i)), entries[i].data) << i;
                EXPECT_EQ(list->GetItemText(int(i)), entries[i].text) << i;
            }
        }));
    }
}

TEST_F(KeysPageTest, TheEmojiListShowsEachCodeWithItsMeaningInTheLanguage)
{
    struct Case {
        int language;
        int index;
        const char* text;
    };
    const Case cases[] = {
        {1033, 1, "[微笑]  Smile"},      {1033, 12, "[发怒]  Angry"},    {1033, 109, "[转圈]  Twirl"},
        {3082, 12, "[发怒]  Enfadado"},  {3082, 80, "[强]  Pulgar arriba"}, {2070, 12, "[发怒]  Zangado"},
        {2070, 87, "[OK]  De acordo"},   {2070, 109, "[转圈]  Dar voltas"},
    };
    // Puts the language back to 1033 when the scope ends, even when an ASSERT returns from the
    // test early.
    struct English {
        ~English() { SetCurrentLanguage(1033); }
    } english;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.index);
        SetCurrentLanguage(c.language);
        ASSERT_TRUE(Pick(2, F::Emoji, [&](Dialog& dialog) {
            auto* list = dialog.GetControl<MComboBox>(Dialog::kValueList);
            ASSERT_EQ(list->GetCount(), kEmojiCount);
            // Entries are 1-based in their data: entry index - 1 holds emoji index.
            EXPECT_EQ(list->GetItemData(c.index - 1), c.index);
            EXPECT_EQ(list->GetItemText(c.index - 1), c.text);
        }));
    }
    SetCurrentLanguage(1033);
    // Every entry: the code the button types, then a meaning of its own.
    ASSERT_TRUE(Pick(2, F::Emoji, [&](Dialog& dialog) {
        auto* list = dialog.GetControl<MComboBox>(Dialog::kValueList);
        for (int index = 1; index <= kEmojiCount; ++index) {
            const std::string text = list->GetItemText(index - 1);
            // Each text is the emoji's code followed by two spaces and then a meaning; the next
            // check makes sure the meaning is not empty.
            EXPECT_TRUE(text.starts_with(EmojiCode(index) + "  ")) << text;
            EXPECT_GT(text.size(), EmojiCode(index).size() + 2) << text;
        }
    }));
}

TEST_F(KeysPageTest, TheEmojiListSaysWhenThisDesktopLetsNoProgramType)
{
    struct Case {
        F category;
        bool can_type;
        std::string note;
    };
    // The note appears only for emoji when the desktop cannot type. Other kinds never show it.
    const Case cases[] = {
        {F::Emoji, true, ""},
        {F::Emoji, false, LanText(kTextDesktopCannotType)},
        {F::Multimedia, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        // can_type is a fixture flag telling the dialog whether this desktop lets a program type.
        can_type = c.can_type;
        ASSERT_TRUE(Pick(2, c.category, [&](Dialog& dialog) {
            EXPECT_EQ(dialog.GetControl(Dialog::kNote)->GetTitle(), c.note);
            // Still there after the texts change language; an emoji can still be stored.
            dialog.ApplyTexts();
            EXPECT_EQ(dialog.GetControl(Dialog::kNote)->GetTitle(), c.note);
            // OK is clicked directly; even where typing is impossible, the emoji is still stored,
            // and multimedia stores its preselected first value.
            dialog.GetControl(Dialog::kOk)->Click();
        }));
        EXPECT_EQ(Row(2).macro_type, int(c.category));
    }
}

TEST_F(KeysPageTest, EveryValueOfTheDialogIsStoredWithItsDescription)
{
    // Reload is added first so that Fire is not the first macro; the stored value must be the id
    // AddMacro returned for Fire.
    ASSERT_GT(t.store.AddMacro("Reload"), 0);
    const int fire = t.store.AddMacro("Fire");
    ASSERT_GT(fire, 0);
    struct Case {
        const char* name;
        F category;
        int value;
        std::string desc;
        std::string shown;
    };
    // The description depends on the kind. A macro stores its name, multimedia and shortcuts store
    // their text key, and an emoji stores a fixed text, while its shown text is the category's
    // text plus the emoji's code.
    const Case cases[] = {
        {"macro", F::MacroPlay, fire, "Fire", "Fire"},
        {"mute", F::Multimedia, 8, "177", LanText(177)},
        {"play", F::Multimedia, 2, "179", LanText(179)},
        {"show desktop", F::SystemShortcut, 5, "188", LanText(188)},
        {"copy", F::SystemShortcut, 11, "31", LanText(31)},
        {"last emoji", F::Emoji, 109, "表情符号", LanText(kTextEmoji) + " [转圈]"},
    };
    int label = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From 1, label % 7 + 2 gives 3, 5, 7, 2, 4 and 6, which never reaches the locked label 1.
        label = label % 7 + 2;
        ASSERT_TRUE(Pick(label, c.category, [&](Dialog& dialog) {
            EXPECT_TRUE(PickValue(dialog, c.value));
            EXPECT_TRUE(ClickOk(dialog));
        }));
        const KeyMacroData row = Row(KeyCodeOfLabel(label));
        EXPECT_EQ(row.macro_type, int(c.category));
        EXPECT_EQ(row.macro_value, c.value);
        EXPECT_EQ(row.macro_desc, c.desc);
        EXPECT_EQ(List(label)->GetTitle(), c.shown);
        EXPECT_EQ(List(label)->GetCurSel(), ChoiceOf(int(c.category)));
        EXPECT_EQ(Callouts()->GetItemText(label - 1), c.shown);
    }
    // Exactly one store write for each confirmed value.
    EXPECT_EQ(edits, int(std::size(cases)));
}

TEST_F(KeysPageTest, TheDialogOpensOnTheStoredValue)
{
    // Key code 5 holds multimedia value 7, and key code 4 holds a system shortcut.
    StoreRow(5, F::Multimedia, 7, "176");
    StoreRow(4, F::SystemShortcut, 12, "32");
    Page().Fill();
    ASSERT_TRUE(Pick(5, F::Multimedia, [](Dialog& dialog) {
        EXPECT_EQ(dialog.GetControl<MComboBox>(Dialog::kValueList)->GetCurData(), 7);
    }));
    // Another category opens on its first entry.
    ASSERT_TRUE(Pick(4, F::Multimedia, [](Dialog& dialog) {
        EXPECT_EQ(dialog.GetControl<MComboBox>(Dialog::kValueList)->GetCurData(), 2);
    }));
    EXPECT_EQ(Row(4).macro_type, int(F::SystemShortcut));
}

TEST_F(KeysPageTest, OkWithoutAnyMacroIsACancel)
{
    StoreRow(5, F::DpiUp, 1, "150");
    Page().Fill();
    ASSERT_TRUE(Pick(5, F::MacroPlay, [](Dialog& dialog) {
        // With no macros, the dialog says so in its note, and OK then acts as a cancel.
        EXPECT_EQ(dialog.GetControl(Dialog::kNote)->GetTitle(), LanText(kTextNoMacroYet));
        EXPECT_TRUE(ClickOk(dialog));
    }));
    EXPECT_EQ(Row(5).macro_type, int(F::DpiUp));
    EXPECT_EQ(List(5)->GetTitle(), LanText(150));
    EXPECT_EQ(edits, 0);
}

// ---- Key capture ------------------------------------------------------------------------

TEST_F(KeysPageTest, AKeyIsCapturedAndTheModifiersComeFromTheBoxes)
{
    ASSERT_TRUE(Pick(4, F::KeyboardKey, [](Dialog& dialog) {
        // Capture starts only when the key field takes focus, not when the dialog opens.
        EXPECT_FALSE(dialog.IsCapturing());
        ASSERT_TRUE(FocusKeyField(dialog));
        EXPECT_TRUE(dialog.IsCapturing());
        // Without a desktop to read, the dialog says keys come from its window only.
        EXPECT_FALSE(dialog.CaptureReadsDesktop());
        EXPECT_EQ(dialog.GetControl(Dialog::kNote)->GetTitle(), LanText(kTextCaptureInWindowOnly));
        // Ctrl, Shift and Alt held change nothing; C is the key.
        SendKey(dialog, kKeyCtrl, false);
        SendKey(dialog, kKeyShift, false);
        SendKey(dialog, kKeyAlt, false);
        EXPECT_EQ(KeyFieldText(dialog), "");
        EXPECT_EQ(dialog.CapturedKey(), 0);
        TapKey(dialog, kKeyC);
        SendKey(dialog, kKeyShift, true);
        SendKey(dialog, kKeyCtrl, true);
        SendKey(dialog, kKeyAlt, true);
        EXPECT_EQ(KeyFieldText(dialog), "C");
        // CapturedKey reports the key's character code, while the row gets the mouse's usage code
        // for it (0x06).
        EXPECT_EQ(dialog.CapturedKey(), 'C');
        // The boxes are the only source of modifiers; the physically held Ctrl and Alt are not
        // counted.
        Check(dialog, Dialog::kCtrlBox);
        Check(dialog, Dialog::kShiftBox);
        EXPECT_TRUE(ClickOk(dialog));
        // OK ends the capture.
        EXPECT_FALSE(dialog.IsCapturing());
    }));
    const KeyMacroData row = Row(4);
    EXPECT_EQ(row.macro_type, int(F::KeyboardKey));
    EXPECT_EQ(row.macro_value, 0x06);
    EXPECT_EQ(row.macro_value2, kModCtrl | kModShift);
    // The description puts Shift before Ctrl, with spacing as written here, and the row, the list
    // and the callout all show the same string.
    EXPECT_EQ(row.macro_desc, "Shift+ Ctrl + C");
    EXPECT_EQ(List(4)->GetTitle(), "Shift+ Ctrl + C");
    EXPECT_EQ(Callouts()->GetItemText(3), "Shift+ Ctrl + C");
    EXPECT_EQ(edits, 1);
}

TEST_F(KeysPageTest, ShiftAloneChangesNothingAndShiftFStoresFWithoutItsBox)
{
    ASSERT_TRUE(Pick(6, F::KeyboardKey, [](Dialog& dialog) {
        ASSERT_TRUE(FocusKeyField(dialog));
        // Shift tapped alone leaves no key captured.
        TapKey(dialog, kKeyShift);
        EXPECT_EQ(dialog.CapturedKey(), 0);
        SendKey(dialog, kKeyShift, false);
        TapKey(dialog, kKeyF);
        // F while Shift is held captures just F. value2 stays 0 because the Shift box is
        // unchecked.
        SendKey(dialog, kKeyShift, true);
        EXPECT_EQ(KeyFieldText(dialog), "F");
        EXPECT_TRUE(ClickOk(dialog));
    }));
    // Label 6's key code is 7.
    const KeyMacroData row = Row(7);
    EXPECT_EQ(row.macro_value, 0x09);
    EXPECT_EQ(row.macro_value2, 0);
    EXPECT_EQ(row.macro_desc, "F");
}

// Keys the fixed table leaves unnamed keep a name through the dialog: it
// opens on it, and OK stores it with the modifiers, as the mouse sends it.
TEST_F(KeysPageTest, AKeyWithoutAFixedNameOpensOnItsOwnName)
{
    const std::pair<int, const char*> kCases[] = {{0x68, "F13"}, {0x73, "F24"}, {0xE7, "RWindows"}, {0x64, "ISO \\"}};
    for (const auto& [usage, name] : kCases) {
        SCOPED_TRACE(name);
        // Each case overwrites key code 4 with a usage the fixed table has no name for; the name
        // exists only in the stored description.
        StoreRow(4, F::KeyboardKey, usage, std::string("Ctrl + ") + name, kModCtrl);
        Page().Fill();
        const std::string shown = name;
        ASSERT_TRUE(Pick(4, F::KeyboardKey, [&shown](Dialog& dialog) {
            EXPECT_EQ(KeyFieldText(dialog), shown);
            EXPECT_TRUE(ClickOk(dialog));
        }));
        const KeyMacroData row = Row(4);
        // OK without any new key keeps the stored usage, and rebuilds the description from the
        // kept name and the Ctrl modifier.
        EXPECT_EQ(row.macro_value, usage);
        EXPECT_EQ(row.macro_desc, "Ctrl + " + shown);
    }
}

TEST_F(KeysPageTest, TheDialogOpensOnTheStoredKeyAndOkKeepsIt)
{
    StoreRow(4, F::KeyboardKey, 0x04, "Ctrl + A", kModCtrl);
    Page().Fill();
    ASSERT_TRUE(Pick(4, F::KeyboardKey, [](Dialog& dialog) {
        EXPECT_EQ(KeyFieldText(dialog), "A");
        // The boxes open checked from the stored modifiers, here Ctrl alone.
        EXPECT_TRUE(dialog.GetControl<ButtonBase>(Dialog::kCtrlBox)->GetCheck());
        for (int box : {Dialog::kShiftBox, Dialog::kWinBox, Dialog::kAltBox})
            EXPECT_FALSE(dialog.GetControl<ButtonBase>(box)->GetCheck());
        // Entering the field and pressing only a modifier leaves the stored key.
        ASSERT_TRUE(FocusKeyField(dialog));
        // Pressing only a modifier in the field replaces nothing.
        TapKey(dialog, kKeyShift);
        EXPECT_EQ(KeyFieldText(dialog), "A");
        EXPECT_TRUE(ClickOk(dialog));
    }));
    const KeyMacroData row = Row(4);
    EXPECT_EQ(row.macro_value, 0x04);
    EXPECT_EQ(row.macro_value2, kModCtrl);
    EXPECT_EQ(row.macro_desc, "Ctrl + A");
}

TEST_F(KeysPageTest, TheKeyFieldShowsKeysAndNeverTypedText)
{
    ASSERT_TRUE(Pick(2, F::KeyboardKey, [](Dialog& dialog) {
        auto* field = dialog.GetControl<MEdit>(Dialog::kKeyField);
        // Typed text is refused even before the field takes focus.
        EXPECT_FALSE(field->UserType("abc"));
        ASSERT_TRUE(FocusKeyField(dialog));
        // Every key is a key: Enter, Escape and the Windows key too.
        struct Case {
            XKey key;
            const char* name;
            int code;
        };
        // Enter, Escape and the Windows key are captured like any other key and do not act on the
        // dialog; each has its own name and code.
        const Case cases[] = {
            {kKeyEnter, "Enter", 0x0D}, {kKeyEscape, "Esc", 0x1B}, {kKeySuper, "Windows", 0x5B}, {kKeyA, "A", 'A'},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TapKey(dialog, c.key);
            EXPECT_EQ(KeyFieldText(dialog), c.name);
            EXPECT_EQ(dialog.CapturedKey(), c.code);
        }
        // A key without a usage is one the mouse cannot send: not taken.
        TapKey(dialog, kKeyMail);
        EXPECT_EQ(KeyFieldText(dialog), "A");
        EXPECT_TRUE(dialog.isVisible());
        TapKey(dialog, kKeySuper);
        EXPECT_TRUE(ClickOk(dialog));
    }));
    // The Windows key as the key: its usage, sent in the modifier byte.
    const KeyMacroData row = Row(2);
    // The Windows key taken as the key is stored as its usage 0xE3, with value2 left at 0 since no
    // box is checked.
    EXPECT_EQ(row.macro_value, 0xE3);
    EXPECT_EQ(row.macro_value2, 0);
    EXPECT_EQ(row.macro_desc, "Windows");
}

TEST_F(KeysPageTest, TheProgramsOwnTypingIsNeverCaptured)
{
    // typing_key_code marks the key code the program itself types with; key events carrying it are
    // ignored.
    typing_key_code = 255;
    // This key event has the bracket's keysym and Qt key but comes on key code 255, the program's
    // own typing code.
    const XKey typed_bracket{255, 0x5B, Qt::Key_BracketLeft};
    ASSERT_TRUE(Pick(3, F::KeyboardKey, [&](Dialog& dialog) {
        ASSERT_TRUE(FocusKeyField(dialog));
        TapKey(dialog, kKeyC);
        TapKey(dialog, typed_bracket);
        EXPECT_EQ(KeyFieldText(dialog), "C");
        // The same character from a key of the keyboard is the user's.
        TapKey(dialog, kKeyBracket);
        EXPECT_EQ(KeyFieldText(dialog), "[");
        EXPECT_TRUE(ClickOk(dialog));
    }));
    EXPECT_EQ(Row(3).macro_value, 0x2F);
}

TEST_F(KeysPageTest, LeavingTheFieldEndsTheCaptureAndReturningStartsAfresh)
{
    StoreRow(5, F::KeyboardKey, 0x04, "A");
    Page().Fill();
    ASSERT_TRUE(Pick(5, F::KeyboardKey, [](Dialog& dialog) {
        ASSERT_TRUE(FocusKeyField(dialog));
        TapKey(dialog, kKeyC);
        // Leaving the field ends the capture.
        ASSERT_TRUE(dialog.GetControl<MEdit>(Dialog::kKeyField)->UserLeave());
        EXPECT_FALSE(dialog.IsCapturing());
        // Keys outside a capture are nobody's.
        TapKey(dialog, kKeyF);
        EXPECT_EQ(KeyFieldText(dialog), "C");
        // Back in the field: the captured key is forgotten, the stored one shows.
        ASSERT_TRUE(FocusKeyField(dialog));
        EXPECT_EQ(KeyFieldText(dialog), "A");
        EXPECT_EQ(dialog.CapturedKey(), 0);
        EXPECT_TRUE(ClickOk(dialog));
    }));
    EXPECT_EQ(Row(5).macro_value, 0x04);
}

TEST_F(KeysPageTest, OkWithNoKeyAndNoBoxGivesTheButtonItsDefault)
{
    StoreRow(5, F::Disabled, 1, "162");
    Page().Fill();
    // OK with no key and no box removes the row, so the button goes back to its default.
    ASSERT_TRUE(Pick(5, F::KeyboardKey, [](Dialog& dialog) { EXPECT_TRUE(ClickOk(dialog)); }));
    EXPECT_EQ(Row(5).macro_type, 0);
    EXPECT_EQ(List(5)->GetTitle(), LanText(125));
    // Boxes alone are modifiers alone.
    ASSERT_TRUE(Pick(5, F::KeyboardKey, [](Dialog& dialog) {
        // A box with no key stores value 0 with that modifier, described by the modifier's name
        // alone.
        Check(dialog, Dialog::kAltBox);
        EXPECT_TRUE(ClickOk(dialog));
    }));
    const KeyMacroData row = Row(5);
    EXPECT_EQ(row.macro_value, 0);
    EXPECT_EQ(row.macro_value2, kModAlt);
    EXPECT_EQ(row.macro_desc, "Alt");
}

TEST_F(KeysPageTest, EscapeOutsideTheKeyFieldClosesTheDialog)
{
    ASSERT_TRUE(Pick(3, F::Multimedia, [](Dialog& dialog) {
        // Escape goes to the dialog itself rather than to a focused key field, and closes the
        // dialog without storing anything.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
        EXPECT_FALSE(dialog.isVisible());
    }));
    EXPECT_EQ(Row(3).macro_type, 0);
}

// ---- Reset, response time, texts --------------------------------------------------------

TEST_F(KeysPageTest, AProfileResetSelectsTheFirstCallout)
{
    ASSERT_TRUE(Pick(6, F::DpiUp));
    // Label 6 is callout index 5.
    EXPECT_EQ(Callouts()->GetSelectItem(), 5);
    // A profile reset moves the selection to the first callout and clears the current button.
    Page().OnProfileReset();
    EXPECT_EQ(Callouts()->GetSelectItem(), 0);
    EXPECT_EQ(Page().CurrentButton(), 0);
}

TEST_F(KeysPageTest, TheResponseTimeIsKeptBetween0And20)
{
    auto* field = Get<NumberEdit>(KeysPage::kResponseTime);
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The field takes digits only: a minus sign is never typed in.
    for (const Case& c : {Case{"25", "20"}, Case{"-3", "3"}, Case{"0", "0"}, Case{"12", "12"}}) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(field->UserType(c.typed));
        EXPECT_EQ(field->GetEditText(), c.shown);
        ConfigValues v;
        ASSERT_TRUE(t.store.ReadConfig(profile, v));
        EXPECT_EQ(std::to_string(v.button_respondtime), c.shown);
    }
    // The page does not handle focus messages for the field.
    EXPECT_FALSE(Page().OnMessage(KeysPage::kResponseTime, kEventFocus, 0, 0));
    // At least three of the four typings have to write, not necessarily all four.
    EXPECT_GE(edits, 3);
}

class KeysTextsTest : public KeysPageTest {
protected:
    // Restores the language after each test, so tests that follow start in 1033.
    void TearDown() override { SetCurrentLanguage(1033); }
};

TEST_F(KeysTextsTest, ALanguageChangeRewritesEveryText)
{
    ASSERT_TRUE(Pick(3, F::DpiUp));
    SetCurrentLanguage(3082);
    // Guards that the new language really changes this text; otherwise the checks below would pass
    // without proving anything.
    ASSERT_NE(LanText(101), "Button assignment");
    // ApplyTexts rewrites the fixed texts and the list entries, and Fill then rewrites each list's
    // title and the callout texts.
    Page().ApplyTexts();
    Page().Fill();
    EXPECT_EQ(Get(KeysPage::kHeading)->GetTitle(), LanText(101));
    EXPECT_EQ(Get(KeysPage::kResponseTitle)->GetTitle(), LanText(111));
    EXPECT_EQ(List(5)->GetItemText(0), LanText(121));
    // Entry 18 of every list is the emoji entry.
    EXPECT_EQ(List(5)->GetItemText(18), LanText(kTextEmoji));
    EXPECT_EQ(List(3)->GetTitle(), LanText(150));
    // DpiUp's function value is 15, and its list entry must stay selected after the change.
    EXPECT_EQ(List(3)->GetCurSel(), ChoiceOf(15));
    EXPECT_EQ(Callouts()->GetItemCaption(7), LanText(103) + " 8");
    EXPECT_EQ(Callouts()->GetItemText(2), LanText(150));
    // A dialog open during the change follows it too.
    ASSERT_TRUE(Pick(4, F::SystemShortcut, [](Dialog& dialog) {
        // The language changes while the dialog is open; the dialog's own ApplyTexts must rewrite
        // its title, value list and OK button.
        SetCurrentLanguage(2070);
        dialog.ApplyTexts();
        EXPECT_EQ(dialog.GetControl(Dialog::kTitle)->GetTitle(), LanText(164));
        EXPECT_EQ(dialog.GetControl<MComboBox>(Dialog::kValueList)->GetItemText(0), LanText(185));
        EXPECT_EQ(dialog.GetControl(Dialog::kOk)->GetTitle(), LanText(kTextOk));
    }));
}

}  // namespace
