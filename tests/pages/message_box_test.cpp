// The message box and the wait dialog on their own: buttons by style, what
// each way of closing answers, and a wait that only its own task ends.
#include "support/box_answerer.h"
#include "ui/ormui.h"
#include "support/qt_app.h"

#include "text/lan_text.h"
#include "pages/message_box.h"
#include "pages/wait_dlg.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

using namespace ORMUI;
using namespace qxtest;

// Each case opens a real box through ShowMessageBox while a BoxAnswerer clicks the given button,
// or presses Escape for 0. It then checks the result, the texts the box showed and its buttons:
// the second button is there only for the OK/Cancel style.
TEST(MessageBox, EveryAnswerByStyleAndButton)
{
    struct Case {
        const char* name;
        int style;
        int answer;  // the button clicked, 0 for Escape
        int result;
        bool cancel_button;
    };
    const Case kCases[] = {
        {"notice, OK", kMessageBoxOk, CUIMessageBox::kOkId, kResultOK, false},
        {"notice, Escape", kMessageBoxOk, 0, kResultCancel, false},
        {"question, OK", kMessageBoxOkCancel, CUIMessageBox::kOkId, kResultOK, true},
        {"question, Cancel", kMessageBoxOkCancel, CUIMessageBox::kCancelId, kResultCancel, true},
        {"question, Escape", kMessageBoxOkCancel, 0, kResultCancel, true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Made before the call, since ShowMessageBox returns only once the box has closed; a fresh
        // one per case lets Seen speak only for this case's box.
        BoxAnswerer answer(c.answer);
        EXPECT_EQ(ShowMessageBox("message", nullptr, "title", c.style), c.result);
        ASSERT_TRUE(answer.Seen());
        EXPECT_EQ(answer.Box().title, "title");
        EXPECT_EQ(answer.Box().message, "message");
        EXPECT_TRUE(answer.Box().buttons[0]);
        EXPECT_EQ(answer.Box().buttons[1], c.cancel_button);
    }
}

// Boxes are built directly and never shown. The OK/Cancel style labels its buttons with texts 23
// and 25. A box with no style set labels OK with text 20 and has no Cancel control at all.
TEST(MessageBox, ButtonsCarryTheirTexts)
{
    CUIMessageBox box;
    box.SetStyle(kMessageBoxOkCancel);
    ASSERT_TRUE(box.Create(nullptr, "MessageBox", kWsPopup, kWsExToolWindow, {0, 0, 430, 230}));
    EXPECT_EQ(box.GetControl(CUIMessageBox::kOkId)->GetTitle(), LanText(23));
    EXPECT_EQ(box.GetControl(CUIMessageBox::kCancelId)->GetTitle(), LanText(25));

    CUIMessageBox notice;
    ASSERT_TRUE(notice.Create(nullptr, "MessageBox", kWsPopup, kWsExToolWindow, {0, 0, 430, 230}));
    EXPECT_EQ(notice.GetControl(CUIMessageBox::kOkId)->GetTitle(), LanText(20));
    EXPECT_EQ(notice.GetControl(CUIMessageBox::kCancelId), nullptr);
}

TEST(MessageBox, AQuestionIsYesOnlyForOk)
{
    struct Case {
        int answer;
        bool yes;
    };
    // Cancel and Escape (0) both give false; only OK answers yes.
    for (const Case& c : {Case{CUIMessageBox::kOkId, true}, Case{CUIMessageBox::kCancelId, false}, Case{0, false}}) {
        SCOPED_TRACE(c.answer);
        BoxAnswerer answer(c.answer);
        EXPECT_EQ(AskQuestion("reset?", nullptr, "Reset"), c.yes);
    }
    // Closed by the window manager.
    QTimer::singleShot(30, [] {
        // The timer fires while the question's modal loop runs. Only a box in its modal loop is
        // closed, so other top-level widgets are left alone, and close() ends it the way a window
        // manager would.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = dynamic_cast<CUIMessageBox*>(widget); box && box->InModalLoop())
                box->close();
        }
    });
    // No answerer here, so the timer's close is the only thing that ends the box, and it must read
    // as no.
    EXPECT_FALSE(AskQuestion("reset?", nullptr, "Reset"));
}

// Two ways on or neither: every way of closing but the two buttons is Cancel,
// and Enter chooses nothing.
TEST(MessageBox, AChoiceIsTheButtonClickedAndCancelOtherwise)
{
    struct Case {
        const char* name;
        int answer;  // the button clicked, 0 for Escape
        Choice choice;
    };
    // Escape counts as Cancel, just as the Cancel button does.
    const Case kCases[] = {
        {"first", CUIMessageBox::kOkId, Choice::First},
        {"second", CUIMessageBox::kSecondId, Choice::Second},
        {"cancel", CUIMessageBox::kCancelId, Choice::Cancel},
        {"escape", 0, Choice::Cancel},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        BoxAnswerer answer(c.answer);
        EXPECT_EQ(AskChoice("message", nullptr, "title", "Apply now", "Discard"), c.choice);
        ASSERT_TRUE(answer.Seen());
        EXPECT_EQ(answer.Box().style, kMessageBoxChoice);
        EXPECT_TRUE(answer.Box().buttons[0] && answer.Box().buttons[1] && answer.Box().buttons[2]);
    }
    // Checks the two given titles and the stock Cancel text, then sends Return. The box must stay
    // in its modal loop, because Enter picks no choice; close() then ends it, and the call must
    // return Cancel.
    QTimer::singleShot(30, [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = dynamic_cast<CUIMessageBox*>(widget);
            if (!box || !box->InModalLoop())
                continue;
            EXPECT_EQ(box->GetControl(CUIMessageBox::kOkId)->GetTitle(), "Apply now");
            EXPECT_EQ(box->GetControl(CUIMessageBox::kSecondId)->GetTitle(), "Discard");
            EXPECT_EQ(box->GetControl(CUIMessageBox::kCancelId)->GetTitle(), LanText(25));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            EXPECT_TRUE(box->InModalLoop()) << "Enter chose for the user";
            box->close();
        }
    });
    EXPECT_EQ(AskChoice("message", nullptr, "title", "Apply now", "Discard"), Choice::Cancel);
}

// The wait is tied to task 7. Finishing task 6 at about 20 ms returns false and leaves it open.
// Task 7, about 20 ms later, ends Run, hides the dialog and stops the busy picture.
TEST(WaitDlg, OnlyItsOwnTaskEndsIt)
{
    WaitDlg wait;
    ASSERT_TRUE(wait.CreateOver(nullptr));
    wait.TieToTask(7);
    auto* busy = wait.GetControl<CGifPicture>(WaitDlg::kPictureId);
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->IsRunning());
    EXPECT_EQ(wait.size(), QSize(WaitDlg::kSize, WaitDlg::kSize));

    bool other_ended_it = false;
    QTimer::singleShot(20, [&] {
        other_ended_it = wait.TaskFinished(6);
        // Scheduled from inside the first timer, so task 6 is always reported before task 7.
        QTimer::singleShot(20, [&] { wait.TaskFinished(7); });
    });
    wait.Run();
    EXPECT_FALSE(other_ended_it);
    EXPECT_TRUE(wait.IsFinished());
    EXPECT_FALSE(wait.isVisible());
    EXPECT_FALSE(busy->IsRunning());
    // A second completion of the same task changes nothing.
    EXPECT_FALSE(wait.TaskFinished(7));
}

// TaskFinished before Run returns true and is kept, so Run returns at once. The failsafe's DoOK
// after 2000 ms only stops a failure from hanging the test, and the check against 1000 ms tells
// the two endings apart.
TEST(WaitDlg, ACompletionBeforeItRunsIsRemembered)
{
    WaitDlg wait;
    ASSERT_TRUE(wait.CreateOver(nullptr));
    wait.TieToTask(3);
    EXPECT_TRUE(wait.TaskFinished(3));
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, [&] { wait.DoOK(); });
    failsafe.start(2000);
    QElapsedTimer ran;
    ran.start();
    wait.Run();
    EXPECT_LT(ran.elapsed(), 1000);
    EXPECT_FALSE(wait.isVisible());
}

TEST(WaitDlg, TheWindowManagerCannotCloseIt)
{
    WaitDlg wait;
    ASSERT_TRUE(wait.CreateOver(nullptr));
    wait.TieToTask(1);
    bool still_running = false;
    // close() must leave the dialog in its modal loop; only finishing task 1 ends Run, and without
    // it the test would never return.
    QTimer::singleShot(20, [&] {
        wait.close();
        still_running = wait.InModalLoop();
        wait.TaskFinished(1);
    });
    wait.Run();
    EXPECT_TRUE(still_running);
}
