// A hand for the program's message boxes in tests: it answers the next box
// that opens and remembers what the box showed.
#pragma once

#include <QObject>

#include <string>

namespace qxtest {

struct SeenBox {
    std::string title;
    std::string message;
    int style = -1;
    bool buttons[3] = {false, false, false};  // 33, 34, 35 exist
};

// Answers the next message box that opens: clicks `button` (33, 34 or 35), or
// presses Escape when it is 0. Keeps watching until it has answered one.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(int button);
    ~BoxAnswerer() override;
    bool Seen() const { return seen_; }
    const SeenBox& Box() const { return box_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int button_;
    int timer_;
    bool seen_ = false;
    SeenBox box_;
};

}  // namespace qxtest
