// The ways DesktopTextOutput types, for its chooser and their tests: each
// types whole characters, and each opener gives null when the session does
// not offer its way.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/text_output.h"

class DesktopTextOutput::Typist {
public:
    virtual ~Typist() = default;
    virtual TypingMethod Method() const = 0;
    // The characters of the text about to be typed.
    virtual void Begin(std::u32string_view /*text*/) {}
    virtual void Type(char32_t c) = 0;
    virtual void End() {}
    virtual unsigned KeyCode() const { return 0; }
};

using Typist = DesktopTextOutput::Typist;

// XTest on the X server of DISPLAY.
std::unique_ptr<Typist> OpenXTestTypist();
// The virtual keyboard of the Wayland compositor of WAYLAND_DISPLAY.
std::unique_ptr<Typist> OpenVirtualKeyboardTypist();
// The remote desktop portal on the session bus. Opening only looks for the
// portal; the user is asked (once, thanks to the stored restore token) at
// the first text typed.
std::unique_ptr<Typist> OpenPortalTypist();

// The X keysym that types `c`: Latin-1 characters have keysyms equal to their
// code, the control characters typed have keys of their own, the rest are
// Unicode keysyms.
uint32_t KeysymOf(char32_t c);
