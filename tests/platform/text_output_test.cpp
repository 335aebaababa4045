// Typing on the desktop: nothing happens without a display, and on a private
// Xvfb server each character, an emoji's CJK characters and a character
// outside the BMP reach the focused window as one key press with its keysym.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text_output.h"
#include "platform/xvfb_server.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Sets an environment variable for the test's duration.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        had_ = std::getenv(name) != nullptr;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::string old_;
    bool had_ = false;
};

TEST(DesktopTextOutput, WithoutADisplayTypesNothingQuietly)
{
    ScopedEnv display("DISPLAY", nullptr);
    DesktopTextOutput output;
    EXPECT_FALSE(output.IsConnected());
    for (const char16_t unit : std::u16string(u"[微笑]\U0001F600"))
        output.TypeUnit(unit);
}

// The keysym of the next key press the window gets, by the server's mapping
// of its keycode now (the next character has not been typed yet).
KeySym NextKeyPress(::Display* display)
{
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        int per_code = 0;
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(event.xkey.keycode), 1, &per_code);
        const KeySym sym = map && per_code > 0 ? map[0] : NoSymbol;
        XFree(map);
        return sym;
    }
}

TEST(DesktopTextOutput, EachCharacterArrivesAsItsKeysym)
{
    XvfbServer server;
    if (!server.started())
        GTEST_SKIP() << "no Xvfb";
    std::unique_ptr<::Display, decltype(&XCloseDisplay)> connection(XOpenDisplay(server.name().c_str()),
                                                                    &XCloseDisplay);
    ASSERT_TRUE(connection);
    ::Display* display = connection.get();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; event.type != MapNotify;)
        XNextEvent(display, &event);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    ScopedEnv env("DISPLAY", server.name().c_str());
    DesktopTextOutput output;
    ASSERT_TRUE(output.IsConnected());
    struct Case {
        std::u16string units;
        KeySym keysym;
    };
    const Case cases[] = {
        {u"a", XK_a},
        {u"[", XK_bracketleft},
        {u"微", 0x01000000 | 0x5FAE},
        {u"笑", 0x01000000 | 0x7B11},
        {u"é", XK_eacute},
        {u"\n", XK_Return},
        {u"\U0001F600", 0x01000000 | 0x1F600},  // two surrogates, one key
        {u"]", XK_bracketright},
    };
    for (const Case& c : cases) {
        for (const char16_t unit : c.units)
            output.TypeUnit(unit);
        EXPECT_EQ(NextKeyPress(display), c.keysym) << std::hex << c.keysym;
    }
}

}  // namespace
