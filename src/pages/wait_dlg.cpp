/*
 * Shows a small layered popup with a running busy picture until the task it is tied to has
 * finished. TaskFinished sets finished_ and ends the dialog, so when it comes before Run, Run
 * skips the modal loop.
 */
#include "pages/wait_dlg.h"

#include "ui/pictures.h"

namespace ORMUI {

namespace {

constexpr Argb kGrey = 0xFF333333;

}  // namespace

bool WaitDlg::CreateOver(MWindow* parent)
{
    if (!Create(parent, "WaitDlg", kWsPopup | kWsClipSiblings | kWsClipChildren, kWsExToolWindow,
                {0, 0, kSize, kSize}))
        return false;
    CenterWindow(parent && parent->isVisible() ? parent : nullptr);
    return true;
}

bool WaitDlg::TaskFinished(int task_id)
{
    // Completions of other tasks, and a second completion of this one, are ignored and report
    // false.
    if (task_id != task_id_ || finished_)
        return false;
    finished_ = true;
    if (auto* busy = GetControl<CGifPicture>(kPictureId))
        busy->SetRunState(false);
    DoOK();
    return true;
}

void WaitDlg::Run()
{
    if (!finished_)
        ShowModal(true);
}

void WaitDlg::InitUI()
{
    SetLayeredWindow(true);
    auto* busy = CreateControl<CGifPicture>(kPictureId, {1, 1, kSize - 1, kSize - 1});
    busy->SetImage("loading.gif");
    busy->SetRunState(true);
}

bool WaitDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    SetBackColor(kGrey, kGrey);
    SetTopMost(true);
    EnableWndDrag(true);
    return true;
}

}  // namespace ORMUI
