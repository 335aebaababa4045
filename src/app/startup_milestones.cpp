/*
 * Tracks a frame as None, Pending or OnScreen, plus whether the mouse has been read; Shown() and
 * Read() each end in TellReady(), so "ready" goes out exactly once, from whichever of the two
 * comes last.
 */
#include "app/startup_milestones.h"

void StartupMilestones::Tell(std::string_view event) const
{
    if (report_)
        report_(event);
}

bool StartupMilestones::FramePainted()
{
    // A paint while a frame is pending or on screen returns false, so the caller schedules Shown()
    // once per showing.
    if (frame_ != Frame::None)
        return false;
    frame_ = Frame::Pending;
    return true;
}

void StartupMilestones::Shown()
{
    frame_ = Frame::OnScreen;
    Tell("shown");
    TellReady();
}

void StartupMilestones::Hidden()
{
    // A frame on its way is still reported when it arrives.
    if (frame_ == Frame::OnScreen)
        frame_ = Frame::None;
}

void StartupMilestones::Read()
{
    if (read_)
        return;
    read_ = true;
    Tell("read");
    TellReady();
}

void StartupMilestones::TellReady()
{
    if (ready_ || frame_ != Frame::OnScreen || !read_)
        return;
    ready_ = true;
    Tell("ready");
}
