// X11 typing through XTest. X has no key event that carries a character, so
// each character is bound to a keycode no key of the keyboard uses, and that
// keycode is pressed and released; xdotool types the same way.
#include "platform/text_output.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

constexpr KeySym kUnicodeKeySym = 0x01000000;

// Latin-1 characters have keysyms equal to their code; the rest, Unicode keysyms.
KeySym KeySymOf(char32_t c)
{
    switch (c) {
    case U'\n':
        return XK_Return;
    case U'\t':
        return XK_Tab;
    case U'\b':
        return XK_BackSpace;
    }
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return c;
    return kUnicodeKeySym | c;
}

}  // namespace

struct DesktopTextOutput::Display {
    ::Display* x = nullptr;
    KeyCode spare = 0;

    ~Display()
    {
        if (!x)
            return;
        // Give the borrowed keycode back before leaving.
        if (spare) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(x, spare, 2, none, 1);
            XSync(x, False);
        }
        XCloseDisplay(x);
    }

    // A keycode of the server's range that no key uses.
    KeyCode FindSpareKeycode()
    {
        int min = 0;
        int max = 0;
        XDisplayKeycodes(x, &min, &max);
        int per_code = 0;
        KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(min), max - min + 1, &per_code);
        if (!map)
            return 0;
        KeyCode found = 0;
        for (int code = max; code >= min && !found; --code) {
            bool empty = true;
            for (int i = 0; i < per_code; ++i)
                empty = empty && map[(code - min) * per_code + i] == NoSymbol;
            if (empty)
                found = static_cast<KeyCode>(code);
        }
        XFree(map);
        return found;
    }

    void Type(char32_t c)
    {
        KeySym sym[2] = {KeySymOf(c), KeySymOf(c)};
        XChangeKeyboardMapping(x, spare, 2, sym, 1);
        XSync(x, False);
        XTestFakeKeyEvent(x, spare, True, CurrentTime);
        XTestFakeKeyEvent(x, spare, False, CurrentTime);
        XSync(x, False);
    }
};

DesktopTextOutput::DesktopTextOutput() : display_(std::make_unique<Display>())
{
    display_->x = XOpenDisplay(nullptr);
    if (!display_->x)
        return;
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display_->x, &event, &error, &major, &minor))
        display_->spare = display_->FindSpareKeycode();
}

DesktopTextOutput::~DesktopTextOutput() = default;

bool DesktopTextOutput::IsConnected() const
{
    return display_->x && display_->spare;
}

unsigned DesktopTextOutput::TypingKeyCode() const
{
    return display_->spare;
}

void DesktopTextOutput::TypeUnit(char16_t unit)
{
    if (!IsConnected())
        return;
    // A surrogate pair is one character: the first half waits for the second.
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        high_surrogate_ = unit;
        return;
    }
    char32_t c = unit;
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
        if (!high_surrogate_)
            return;
        c = 0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    }
    high_surrogate_ = 0;
    display_->Type(c);
}
