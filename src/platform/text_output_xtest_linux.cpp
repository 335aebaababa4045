// X11 typing through XTest. X has no key event that carries a character, so
// each character is bound to a keycode no key of the keyboard uses, and that
// keycode is pressed and released; xdotool types the same way.
#include "platform/text_output_typists.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace {

class XTestTypist : public Typist {
public:
    explicit XTestTypist(::Display* x) : x_(x) {}

    ~XTestTypist() override
    {
        // Give the borrowed keycode back before leaving.
        if (spare_) {
            KeySym none[2] = {NoSymbol, NoSymbol};
            XChangeKeyboardMapping(x_, spare_, 2, none, 1);
            XSync(x_, False);
        }
        XCloseDisplay(x_);
    }

    XTestTypist(const XTestTypist&) = delete;
    XTestTypist& operator=(const XTestTypist&) = delete;

    // A keycode of the server's range that no key uses; false when the
    // server has no XTest or no such keycode.
    bool FindSpareKeycode()
    {
        int event = 0;
        int error = 0;
        int major = 0;
        int minor = 0;
        if (!XTestQueryExtension(x_, &event, &error, &major, &minor))
            return false;
        int min = 0;
        int max = 0;
        XDisplayKeycodes(x_, &min, &max);
        int per_code = 0;
        KeySym* map = XGetKeyboardMapping(x_, static_cast<::KeyCode>(min), max - min + 1, &per_code);
        if (!map)
            return false;
        for (int code = max; code >= min && !spare_; --code) {
            bool empty = true;
            for (int i = 0; i < per_code; ++i)
                empty = empty && map[(code - min) * per_code + i] == NoSymbol;
            if (empty)
                spare_ = static_cast<::KeyCode>(code);
        }
        XFree(map);
        return spare_ != 0;
    }

    TypingMethod Method() const override { return TypingMethod::XTest; }
    unsigned KeyCode() const override { return spare_; }

    void Type(char32_t c) override
    {
        KeySym sym[2] = {KeysymOf(c), KeysymOf(c)};
        XChangeKeyboardMapping(x_, spare_, 2, sym, 1);
        XSync(x_, False);
        XTestFakeKeyEvent(x_, spare_, True, CurrentTime);
        XTestFakeKeyEvent(x_, spare_, False, CurrentTime);
        XSync(x_, False);
    }

private:
    ::Display* x_;
    ::KeyCode spare_ = 0;
};

}  // namespace

std::unique_ptr<Typist> OpenXTestTypist()
{
    ::Display* x = XOpenDisplay(nullptr);
    if (!x)
        return nullptr;
    auto typist = std::make_unique<XTestTypist>(x);
    if (!typist->FindSpareKeycode())
        return nullptr;
    return typist;
}
