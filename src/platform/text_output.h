// Typing text into whichever application has the keyboard focus, one UTF-16
// code unit at a time as a Unicode key press and release.
#pragma once

#include <memory>

class TextOutput {
public:
    virtual ~TextOutput() = default;
    // Sends one press and its release for the code unit; a character outside
    // the Basic Multilingual Plane arrives as its two surrogates, one call each.
    virtual void TypeUnit(char16_t unit) = 0;
    // The window system's code of the key its typing presses; 0 when there is
    // none. A key event with this code in one of the program's own windows is
    // the program typing, never the user.
    virtual unsigned TypingKeyCode() const { return 0; }
};

// The desktop's keyboard: synthetic key events on the display of this session.
// Without a display (or without the synthetic-input extension) it connects to
// nothing and typing does nothing. One thread at a time.
class DesktopTextOutput : public TextOutput {
public:
    DesktopTextOutput();
    ~DesktopTextOutput() override;
    DesktopTextOutput(const DesktopTextOutput&) = delete;
    DesktopTextOutput& operator=(const DesktopTextOutput&) = delete;

    bool IsConnected() const;
    void TypeUnit(char16_t unit) override;
    // The spare keycode each character is bound to in turn.
    unsigned TypingKeyCode() const override;

private:
    struct Display;
    std::unique_ptr<Display> display_;
    char16_t high_surrogate_ = 0;
};
