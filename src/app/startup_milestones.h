// The milestones tooling waits for at start-up: "shown" once a frame of the
// window has reached the screen, "read" once the mouse has been read, and
// "ready" once both have happened. Each is reported once ("shown" again after
// the window was hidden and painted anew).
#pragma once

#include <functional>
#include <string_view>

class StartupMilestones {
public:
    using Report = std::function<void(std::string_view)>;
    explicit StartupMilestones(Report report) : report_(std::move(report)) {}

    // Any other event for tooling ("look ...", "activated").
    void Tell(std::string_view event) const;

    // A frame was painted: true when the caller is to call Shown() once it
    // has reached the screen.
    bool FramePainted();
    void Shown();
    void Hidden();
    // The mouse has been read.
    void Read();
    bool ReadTold() const { return read_; }

private:
    void TellReady();

    enum class Frame { None, Pending, OnScreen };
    Report report_;
    Frame frame_ = Frame::None;
    bool read_ = false;
    bool ready_ = false;
};
