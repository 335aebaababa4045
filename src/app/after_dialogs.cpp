/*
 * Holds calls in first-in-first-out order and runs them only while no modal widget, popup or other
 * window's modal loop is open over the main window. Run queues a call and tries at once. RunHeld
 * takes calls from the front until a dialog turns out to be open, starts a 50 ms timer while any
 * remain and kills it once the queue is empty. CancelDialogs cancels the open dialogs but passes
 * over wait dialogs.
 */
#include "app/after_dialogs.h"

#include "pages/wait_dlg.h"
#include "ui/mdialog.h"

#include <QApplication>
#include <QDialog>
#include <QTimerEvent>
#include <QWidget>

namespace {

// Held calls look again this often; only while some are held.
constexpr int kLookAgainMs = 50;

}  // namespace

AfterDialogs::AfterDialogs(ORMUI::MWindow& owner) : owner_(owner) {}

AfterDialogs::~AfterDialogs()
{
    // Killing the timer here keeps any timerEvent from arriving after destruction.
    Clear();
}

void AfterDialogs::Run(std::function<void()> call)
{
    held_.push_back(std::move(call));
    RunHeld();
}

bool AfterDialogs::DialogOpen() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return true;
    // A dialog that ended is hidden before its run returns to its caller.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* window = dynamic_cast<ORMUI::MWindow*>(widget);
        // The owner's own run is excluded; any other MWindow still inside its modal loop counts,
        // even though it is already hidden.
        if (window && window != &owner_ && window->InModalLoop())
            return true;
    }
    return false;
}

void AfterDialogs::CancelDialogs()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Wait dialogs are skipped: they end with their task.
        if (widget == &owner_ || dynamic_cast<ORMUI::WaitDlg*>(widget))
            continue;
        if (auto* dialog = dynamic_cast<ORMUI::MDialog*>(widget); dialog && dialog->InModalLoop())
            dialog->DoCancel();
        else if (auto* qt_dialog = qobject_cast<QDialog*>(widget); qt_dialog && qt_dialog->isVisible())
            qt_dialog->reject();
    }
}

void AfterDialogs::Clear()
{
    held_.clear();
    if (timer_)
        killTimer(timer_);
    timer_ = 0;
}

void AfterDialogs::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timer_)
        RunHeld();
}

void AfterDialogs::RunHeld()
{
    while (!held_.empty() && !DialogOpen()) {
        // The call is moved out and erased before it runs, since it may Run more calls or Clear
        // the queue. The loop asks DialogOpen again before each call, because a call may open a
        // dialog.
        const std::function<void()> call = std::move(held_.front());
        held_.erase(held_.begin());
        call();
    }
    if (held_.empty() && timer_) {
        killTimer(timer_);
        timer_ = 0;
    } else if (!held_.empty() && !timer_) {
        timer_ = startTimer(kLookAgainMs);
    }
}
