// Typing on the desktop: nothing happens without a display, and on a private
// Xvfb server each character, an emoji's CJK characters and a character
// outside the BMP reach the focused window as one key press with its keysym.
#include <string>

#include <gtest/gtest.h>

#include "platform/text_output.h"
#include "support/temp_folder.h"

// Last: Xlib defines macros (None, Bool) that other headers use as names.
#include "support/private_xvfb.h"

#include <X11/Xutil.h>

using namespace qxtest;

namespace {

TEST(DesktopTextOutput, WithoutADisplayTypesNothingQuietly)
{
    ScopedEnv display("DISPLAY", nullptr);
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    DesktopTextOutput output;
    EXPECT_FALSE(output.IsConnected());
    EXPECT_EQ(output.TypingKeyCode(), 0u);
    for (const char16_t unit : std::u16string(u"[微笑]\U0001F600"))
        output.TypeUnit(unit);
}

// The keysym of the next key press the window gets, by the server's mapping
// of its keycode now (the next character has not been typed yet).
KeySym NextKeyPress(::Display* display, unsigned* keycode)
{
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type != KeyPress)
            continue;
        *keycode = event.xkey.keycode;
        int per_code = 0;
        KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(event.xkey.keycode), 1, &per_code);
        const KeySym sym = map && per_code > 0 ? map[0] : NoSymbol;
        XFree(map);
        return sym;
    }
}

TEST(DesktopTextOutput, EachCharacterArrivesAsItsKeysym)
{
    PrivateXvfb server;
    if (!server.display())
        GTEST_SKIP() << "Xvfb could not start";
    ::Display* display = server.display();
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 100, 100, 0, 0, 0);
    XSelectInput(display, window, KeyPressMask | StructureNotifyMask);
    XMapWindow(display, window);
    for (XEvent event; event.type != MapNotify;)
        XNextEvent(display, &event);
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);

    ScopedEnv env("DISPLAY", server.name().c_str());
    ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
    DesktopTextOutput output;
    ASSERT_EQ(output.Method(), TypingMethod::XTest);
    EXPECT_NE(output.TypingKeyCode(), 0u);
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
        unsigned keycode = 0;
        EXPECT_EQ(NextKeyPress(display, &keycode), c.keysym) << std::hex << c.keysym;
        // Every character goes out on the one key the program's windows ignore.
        EXPECT_EQ(keycode, output.TypingKeyCode());
    }
}

}  // namespace
