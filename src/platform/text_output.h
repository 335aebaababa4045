// Typing text into whichever application has the keyboard focus, one UTF-16
// code unit at a time as a Unicode key press and release.
#pragma once

#include <memory>
#include <string_view>

class TextOutput {
public:
    virtual ~TextOutput() = default;
    // Before the first unit of a text: an output that must make its keyboard
    // able to type the text's characters does so here, in one step.
    virtual void BeginText(std::u16string_view /*text*/) {}
    // Sends one press and its release for the code unit; a character outside
    // the Basic Multilingual Plane arrives as its two surrogates, one call each.
    virtual void TypeUnit(char16_t unit) = 0;
    // After the last unit: the keyboard as it was before BeginText.
    virtual void EndText() {}
    // False when typing reaches no program on this desktop.
    virtual bool CanType() const { return true; }
    // The window system's code of the key its typing presses; 0 when there is
    // none. A key event with this code in one of the program's own windows is
    // the program typing, never the user.
    virtual unsigned TypingKeyCode() const { return 0; }
};

// How the desktop of this session lets a program type.
enum class TypingMethod {
    None,                 // it does not: no display, or a Wayland desktop offering neither way below
    XTest,                // X11, or XWayland (then only X programs get the keys)
    VirtualKeyboard,      // a Wayland compositor with zwp_virtual_keyboard_v1 (sway and the wlroots family)
    RemoteDesktopPortal,  // the desktop portal's remote desktop (GNOME, KDE Plasma); asks the user once
};

// English words for a method, for the developers' tools.
const char* TypingMethodText(TypingMethod method);

// The desktop's keyboard, by the best method the session offers, chosen when
// it is made: on Wayland (WAYLAND_DISPLAY set) the compositor's virtual
// keyboard, else the remote desktop portal, else XWayland's XTest; on X11,
// XTest. With none, typing does nothing. One thread at a time.
class DesktopTextOutput : public TextOutput {
public:
    DesktopTextOutput();
    ~DesktopTextOutput() override;
    DesktopTextOutput(const DesktopTextOutput&) = delete;
    DesktopTextOutput& operator=(const DesktopTextOutput&) = delete;

    TypingMethod Method() const;
    bool IsConnected() const { return Method() != TypingMethod::None; }

    void BeginText(std::u16string_view text) override;
    void TypeUnit(char16_t unit) override;
    void EndText() override;
    bool CanType() const override { return IsConnected(); }
    // XTest's spare keycode each character is bound to in turn; 0 for the
    // other methods, whose keys never reach the program's own X windows
    // as its typing.
    unsigned TypingKeyCode() const override;

    // One way of typing whole characters.
    class Typist;

private:
    std::unique_ptr<Typist> typist_;
    char16_t high_surrogate_ = 0;
};
