// Text helpers shared by every subsystem: the program's decimal and hexadecimal
// number rules, and conversions between UTF-8, UTF-16 and the 8-bit code page.
// Texts are UTF-8 in std::string everywhere in the program.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Leading blanks and one sign allowed; stops at the first non-digit; no digits
// gives 0. Saturates at the int range instead of overflowing.
int ParseDecimal(std::string_view text);

// A whole number in the int range: blanks around it and one '-' allowed,
// nothing else. False for empty text, other characters or overflow.
bool ParseWholeNumber(std::string_view text, int& value);

// Hexadecimal with an optional 0x prefix (and leading blanks); empty or no
// digits gives 0. Saturates at the int range.
int ParseHex(std::string_view text);

// UTF-16 from UTF-8; an invalid sequence becomes U+FFFD, the rest is kept.
std::u16string Utf8ToUtf16(std::string_view text);
// UTF-8 from UTF-16; a lone surrogate becomes U+FFFD, the rest is kept.
std::string Utf16ToUtf8(std::u16string_view text);
// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates);
// `utf16_units` then gets the number of UTF-16 units the text takes.
bool IsValidUtf8(std::string_view bytes, size_t* utf16_units = nullptr);

// The 8-bit "ANSI" code page of the program: Windows-1252.
std::string Cp1252ToUtf8(std::string_view bytes);
// Characters Windows-1252 cannot hold become '?'; `lossy` tells whether any did.
std::string Utf8ToCp1252(std::string_view text, bool* lossy = nullptr);

// Bytes as lower-case hexadecimal pairs separated by one blank ("55 0e a5").
std::string HexBytes(std::span<const uint8_t> bytes);

// Appends the UTF-8 form of one code point.
void AppendUtf8(std::string& out, char32_t cp);

// The text without blanks (space, tab, vertical tab, form feed) at either end.
std::string_view TrimBlanks(std::string_view text);

// The text without control characters (below U+0020, and U+007F): what a
// name keeps, so that no list shows it split and no terminal acts on it.
std::string WithoutControlCharacters(std::string_view text);

// Equal when compared without regard to ASCII letter case.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// Where `what` first occurs in `text` from `from` on, ASCII letter case
// aside; npos when it does not.
size_t FindIgnoreAsciiCase(std::string_view text, std::string_view what, size_t from = 0);

// Number of UTF-16 code units the UTF-8 text takes.
size_t Utf16Length(std::string_view text);
// The text cut to at most `units` UTF-16 code units, never inside a character.
std::string TruncateUtf16(std::string_view text, size_t units);
