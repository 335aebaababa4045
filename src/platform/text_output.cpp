#include "platform/text_output_typists.h"

#include <cstdlib>
#include <string>

namespace {

bool OnWayland()
{
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return display && *display;
}

// The best way the session offers. On Wayland XTest comes last: XWayland
// hands its keys to X programs only.
std::unique_ptr<Typist> OpenBestTypist()
{
    if (!OnWayland())
        return OpenXTestTypist();
    if (auto typist = OpenVirtualKeyboardTypist())
        return typist;
    if (auto typist = OpenPortalTypist())
        return typist;
    return OpenXTestTypist();
}

bool IsHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

char32_t Join(char16_t high, char16_t low)
{
    return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (low - 0xDC00);
}

// The characters of UTF-16 text; a lone surrogate is left out.
std::u32string Characters(std::u16string_view text)
{
    std::u32string characters;
    for (size_t i = 0; i < text.size(); ++i) {
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            characters += Join(text[i], text[i + 1]);
            ++i;
        } else if (!IsHighSurrogate(text[i]) && !IsLowSurrogate(text[i])) {
            characters += text[i];
        }
    }
    return characters;
}

}  // namespace

const char* TypingMethodText(TypingMethod method)
{
    switch (method) {
    case TypingMethod::None:
        return "none: this desktop does not let programs type";
    case TypingMethod::XTest:
        return "XTest";
    case TypingMethod::VirtualKeyboard:
        return "the compositor's virtual keyboard";
    case TypingMethod::RemoteDesktopPortal:
        return "the remote desktop portal";
    }
    return "";
}

uint32_t KeysymOf(char32_t c)
{
    switch (c) {
    case U'\n':
        return 0xFF0D;  // Return
    case U'\t':
        return 0xFF09;  // Tab
    case U'\b':
        return 0xFF08;  // BackSpace
    }
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF))
        return c;
    return 0x01000000 | c;
}

DesktopTextOutput::DesktopTextOutput() : typist_(OpenBestTypist()) {}

DesktopTextOutput::~DesktopTextOutput() = default;

TypingMethod DesktopTextOutput::Method() const
{
    return typist_ ? typist_->Method() : TypingMethod::None;
}

unsigned DesktopTextOutput::TypingKeyCode() const
{
    return typist_ ? typist_->KeyCode() : 0;
}

void DesktopTextOutput::BeginText(std::u16string_view text)
{
    high_surrogate_ = 0;
    if (typist_)
        typist_->Begin(Characters(text));
}

void DesktopTextOutput::EndText()
{
    if (typist_)
        typist_->End();
}

void DesktopTextOutput::TypeUnit(char16_t unit)
{
    if (!typist_)
        return;
    // A surrogate pair is one character: the first half waits for the second.
    if (IsHighSurrogate(unit)) {
        high_surrogate_ = unit;
        return;
    }
    char32_t c = unit;
    if (IsLowSurrogate(unit)) {
        if (!high_surrogate_)
            return;
        c = Join(high_surrogate_, unit);
    }
    high_surrogate_ = 0;
    typist_->Type(c);
}
