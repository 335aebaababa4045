// The busy dialog over a device task the user waits for. It is tied to one
// task: only that task's completion ends it, and a completion that arrives
// before the dialog runs makes it end at once.
#pragma once

#include "ui/mdialog.h"

namespace ORMUI {

class WaitDlg : public MDialog {
public:
    static constexpr int kPictureId = 30;
    static constexpr int kSize = 102;

    // Creates the window, not yet shown, centred over `parent`.
    bool CreateOver(MWindow* parent);
    // Ties the dialog to the task with this id (as QueueTask returned it).
    void TieToTask(int task_id) { task_id_ = task_id; }
    int TaskId() const { return task_id_; }
    // A task ended: when it is this dialog's task, the dialog ends (or will
    // not run at all) and the result is true. UI thread.
    bool TaskFinished(int task_id);
    bool IsFinished() const { return finished_; }
    // Shows the dialog modally until its task has ended; returns at once
    // when it already has.
    void Run();

protected:
    void InitUI() override;
    bool OnInitDialog() override;
    // The window manager's close does not end the wait: the task does.
    void OnClose() override {}

private:
    int task_id_ = 0;
    bool finished_ = false;
};

}  // namespace ORMUI
