// Typing text into whichever application has the keyboard focus, one UTF-16
// code unit at a time as a Unicode key press and release.
#pragma once

class TextOutput {
public:
    virtual ~TextOutput() = default;
    // Sends one press and its release for the code unit; a character outside
    // the Basic Multilingual Plane arrives as its two surrogates, one call each.
    virtual void TypeUnit(char16_t unit) = 0;
};
