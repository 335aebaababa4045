// Calls the main window holds back while a dialog runs over it: a quit or a
// profile chosen from the tray, a question a read of the mouse calls for.
// They run once no dialog, menu or wait is open, in the order they came, so
// that a dialog's own code never finds the window changed under it.
#pragma once

#include <QObject>

#include <functional>
#include <vector>

namespace ORMUI {
class MWindow;
}

class AfterDialogs : public QObject {
public:
    // `owner` is the main window, whose own run does not count as a dialog.
    explicit AfterDialogs(ORMUI::MWindow& owner);
    ~AfterDialogs() override;

    // Runs `call` now when nothing is open over the program, else once the
    // last dialog has closed.
    void Run(std::function<void()> call);
    // Ends every open dialog and menu as cancelled; a wait for a task is left
    // to end with its task.
    void CancelDialogs();
    bool DialogOpen() const;
    // Drops what is held back: the window is gone.
    void Clear();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void RunHeld();

    ORMUI::MWindow& owner_;
    std::vector<std::function<void()>> held_;
    int timer_ = 0;
};
