// The macro list and the event list: clicks and right clicks report the row
// under the pointer, program changes report nothing, a rename reports once
// (never when cancelled), and rows stay in view and in step with the
// selection as they are inserted, deleted and scrolled.
#include "ui_test_support.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qxtest;
using namespace ORMUI;

namespace {

class RecordListsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dialog.CreateMain()); }

    RecordingDialog dialog;
};

TEST_F(RecordListsTest, ClicksReportTheRowUnderThePointerAndProgramChangesNothing)
{
    auto* list = dialog.CreateControl<MacroList>(7, {10, 10, 210, 310});
    for (int i = 0; i < 3; ++i)
        list->AddItem("Macro " + std::to_string(i + 1), 100 + i);
    ASSERT_TRUE(list->SetCurSel(2));
    ASSERT_TRUE(list->SetItemText(0, "Renamed"));
    EXPECT_TRUE(dialog.events.empty());

    ASSERT_TRUE(list->ClickItem(1));
    ASSERT_TRUE(list->RightClickItem(2));
    // Below the last row: a right click on no macro.
    ASSERT_TRUE(list->ClickAt(QPointF(20, list->height() - 5), Qt::RightButton));
    ASSERT_TRUE(list->ClickAt(QPointF(20, list->height() - 5)));
    const std::vector<Event> expected = {{7, kEventClick, 1, 101}, {7, kEventRightClick, 2, 102},
                                         {7, kEventRightClick, -1, 0}};
    EXPECT_EQ(dialog.events, expected);
    EXPECT_EQ(list->GetCurSel(), 1);
    EXPECT_EQ(list->FindData(102), 2);
    EXPECT_EQ(list->FindData(9), -1);

    list->SetEnabled(false);
    EXPECT_FALSE(list->ClickItem(0));
    EXPECT_EQ(dialog.events.size(), expected.size());
}

TEST_F(RecordListsTest, ARenameReportsOnceWithTheNewTextAndEscapeKeepsTheOld)
{
    auto* list = dialog.CreateControl<MacroList>(7, {10, 10, 210, 310});
    list->AddItem("Old", 5);
    ASSERT_TRUE(list->UserRename(0, "New"));
    EXPECT_EQ(list->GetItemText(0), "New");
    EXPECT_EQ(dialog.events, (std::vector<Event>{{7, kEventInputDone, 0, 5}}));

    ProcessEvents();  // the first editor is gone
    ASSERT_TRUE(list->BeginRename(0));
    auto* editor = list->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("Dropped");
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(editor, &escape);
    ProcessEvents();
    EXPECT_FALSE(list->IsRenaming());
    EXPECT_EQ(list->GetItemText(0), "New");
    EXPECT_EQ(dialog.events.size(), 1u);
}

RecordItem Row(int n)
{
    return {"row " + std::to_string(n), std::to_string(n), 1, n, static_cast<uint32_t>(n)};
}

TEST_F(RecordListsTest, TheSelectionStaysInViewAndOnItsRowAsRowsComeAndGo)
{
    auto* list = dialog.CreateControl<CRecordList>(8, {10, 10, 310, 160});
    list->SetRowHeight(30);
    std::vector<RecordItem> rows;
    for (int n = 0; n < 40; ++n)
        rows.push_back(Row(n));
    list->SetItems(rows, 30);
    const int shown = list->VisibleRows();
    ASSERT_LT(shown, 40);
    EXPECT_LE(list->TopRow(), 30);
    EXPECT_GT(list->TopRow() + shown, 30);

    // Inserting before the selection moves it along; -1 appends.
    EXPECT_EQ(list->InsertItem(0, Row(100)), 0);
    EXPECT_EQ(list->GetCurSel(), 31);
    EXPECT_EQ(list->InsertItem(-1, Row(101)), 41);
    EXPECT_EQ(list->GetItem(41)->value, 101);
    ASSERT_TRUE(list->DeleteItem(0));
    EXPECT_EQ(list->GetCurSel(), 30);
    ASSERT_TRUE(list->DeleteItem(30));
    EXPECT_EQ(list->GetCurSel(), -1);
    EXPECT_FALSE(list->DeleteItem(99));

    // The wheel scrolls, never past either end.
    list->ScrollTo(0);
    QWheelEvent down(QPointF(5, 5), list->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list, &down);
    EXPECT_EQ(list->TopRow(), 3);
    list->ScrollTo(1000);
    EXPECT_EQ(list->TopRow(), list->GetCount() - shown);
    // A click lands on the row drawn there.
    ASSERT_TRUE(list->ClickItem(5));
    EXPECT_EQ(dialog.events.back(), (Event{8, kEventClick, 5, list->GetItem(5)->value}));
    EXPECT_EQ(list->GetCurSel(), 5);
}

}  // namespace
