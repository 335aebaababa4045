// Typing on the desktop: nothing happens without a display, and on a private
// Xvfb server each character, an emoji's CJK characters and a character
// outside the BMP reach the focused window as one key press with its keysym.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/text_output.h"
#include "support/programs.h"
#include "support/temp_folder.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace qxtest;

namespace {

TEST(DesktopTextOutput, WithoutADisplayTypesNothingQuietly)
{
    ScopedEnv display("DISPLAY", nullptr);
    DesktopTextOutput output;
    EXPECT_FALSE(output.IsConnected());
    for (const char16_t unit : std::u16string(u"[微笑]\U0001F600"))
        output.TypeUnit(unit);
}

// A display connection that closes itself.
struct DisplayCloser {
    void operator()(::Display* display) const { XCloseDisplay(display); }
};
using DisplayConnection = std::unique_ptr<::Display, DisplayCloser>;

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
    Xvfb server("640x480x24");
    if (server.Display().empty())
        GTEST_SKIP() << "Xvfb could not start";
    const DisplayConnection connection(XOpenDisplay(server.Display().c_str()));
    ASSERT_TRUE(connection);
    ::Display* display = connection.get();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; event.type != MapNotify;)
        XNextEvent(display, &event);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    ScopedEnv env("DISPLAY", server.Display().c_str());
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
