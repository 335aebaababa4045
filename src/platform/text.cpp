/*
 * Text helpers for UTF-8, UTF-16 and Windows-1252, plus lenient and strict number parsing.
 * DecodeUtf8 is the shared decoder: conversion, length counting and truncation all step through
 * text with it. Because of that, an invalid sequence is handled the same way everywhere, as one
 * unit that becomes U+FFFD or '?'. AppendUtf8 is the shared encoder in the other direction. The
 * lenient parsers read a leading number and saturate to the int range, while ParseWholeNumber
 * refuses any text that is not exactly an int.
 */
#include "platform/text.h"

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

int Saturate(long long value)
{
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Unlike TrimBlanks, this counts newline and carriage return as blanks too.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decodes one UTF-8 character at `i`; returns its code point or -1 for an
// invalid sequence, and advances `i` past what was consumed.
long DecodeUtf8(std::string_view s, size_t& i)
{
    // The caller must keep i below s.size(); every caller here loops on that condition.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    long cp = 0;
    long min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        // A stray continuation byte, or a lead byte of F8 or above, is consumed on its own.
        ++i;
        return -1;
    }
    size_t j = i + 1;
    for (int k = 0; k < extra; ++k, ++j) {
        if (j >= s.size() || (static_cast<unsigned char>(s[j]) & 0xC0) != 0x80) {
            // i stops at the offending byte rather than past it. A truncated sequence therefore
            // costs one error, and the character after it is still decoded.
            i = j;
            return -1;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[j]) & 0x3F);
    }
    i = j;
    // Overlong forms, values past U+10FFFF and surrogates are refused after they have been
    // consumed. For example, C0 80 decodes to 0, which is below min 0x80, so it gives -1.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return -1;
    return cp;
}

// Windows-1252 bytes 80..9F; 0 marks the five undefined positions, which map
// to the C1 control of the same value as Windows itself does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

int ParseDecimal(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Leading blanks and one + or - are accepted. Once value passes 2^32 it stops growing, but
        // the remaining digits are still skipped, and Saturate clamps the result: "99999999999"
        // gives INT_MAX and "-99999999999" gives INT_MIN. Text with no digits gives 0.
        if (value <= 1LL << 32)
            value = value * 10 + (text[i] - '0');
    }
    return Saturate(negative ? -value : value);
}

bool ParseWholeNumber(std::string_view text, int& value)
{
    // Strict parsing: surrounding spaces and tabs are trimmed, a minus is optional but a plus is
    // not accepted, and only digits may follow.
    text = TrimBlanks(text);
    const bool negative = !text.empty() && text.front() == '-';
    if (negative)
        text.remove_prefix(1);
    if (text.empty())
        return false;
    long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = 10 * number + (c - '0');
        // Past the int range either way: stop before the sum can overflow.
        if (number > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    // The loop allows INT_MAX + 1 so that "-2147483648" passes; without a minus, that value fails
    // here.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(number);
    return true;
}

int ParseHex(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    // An optional 0x or 0X prefix may follow the blanks. No sign is read, so "-1" gives 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    long long value = 0;
    for (; i < text.size() && HexDigit(text[i]) >= 0; ++i) {
        // This uses the same bound as ParseDecimal: "FFFFFFFF" gives 4294967295, which saturates
        // to INT_MAX.
        if (value <= 1LL << 32)
            value = value * 16 + HexDigit(text[i]);
    }
    return Saturate(value);
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        long cp = DecodeUtf8(text, i);
        if (cp < 0)
            cp = 0xFFFD;
        // A code point above U+FFFF becomes a surrogate pair. For U+1F600, subtracting 0x10000
        // leaves 0xF600; its high ten bits give D83D and its low ten bits give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned long cp = text[i];
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = U+1F600.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, static_cast<char32_t>(cp));
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes, size_t* utf16_units)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    size_t count = 0;
    while (i < n) {
        // Fast path: eight bytes with no high bit set are all ASCII, so they count as eight UTF-16
        // units at once.
        if (n - i >= 8) {
            uint64_t word;
            std::memcpy(&word, p + i, 8);
            if ((word & 0x8080808080808080ULL) == 0) {
                i += 8, count += 8;
                continue;
            }
        }
        const unsigned lead = p[i];
        if (lead < 0x80) {
            ++i, ++count;
            continue;
        }
        size_t length;
        char32_t cp;
        // Lead bytes C0, C1 and F5 or above are refused outright, because they can only start
        // overlong or out-of-range forms.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, cp = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3, cp = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, cp = lead & 0x07;
        else
            return false;
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Three-byte forms below U+0800 and surrogates are refused, as are four-byte forms outside
        // U+10000..U+10FFFF. Two-byte overlongs were already excluded by the C2 lower bound.
        if (length == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            return false;
        if (length == 4 && (cp < 0x10000 || cp > 0x10FFFF))
            return false;
        i += length;
        // A four-byte character needs a surrogate pair in UTF-16, so it counts as two units.
        // *utf16_units is written only when the whole text is valid.
        count += length == 4 ? 2 : 1;
    }
    if (utf16_units)
        *utf16_units = count;
    return true;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        unsigned long cp = b;
        // Bytes below 80, and from A0 upward, equal their code points. In 80..9F, a zero table
        // entry leaves the byte as its C1 control.
        if (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0)
            cp = kCp1252High[b - 0x80];
        AppendUtf8(out, static_cast<char32_t>(cp));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* lossy)
{
    std::string out;
    out.reserve(text.size());
    bool lost = false;
    for (size_t i = 0; i < text.size();) {
        const long cp = DecodeUtf8(text, i);
        char byte = '?';
        bool found = false;
        // ASCII and A0..FF map to the same byte. Other code points are searched for in the table,
        // where a zero entry matches the C1 control at its own position. Anything else, or an
        // invalid sequence, becomes '?' and sets lossy.
        if (cp >= 0 && (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))) {
            byte = static_cast<char>(cp), found = true;
        } else if (cp >= 0) {
            for (size_t k = 0; k < kCp1252High.size(); ++k) {
                const bool undefined = kCp1252High[k] == 0 && cp == static_cast<long>(0x80 + k);
                if (kCp1252High[k] == cp || undefined) {
                    byte = static_cast<char>(0x80 + k), found = true;
                    break;
                }
            }
        }
        lost = lost || !found;
        out += byte;
    }
    if (lossy)
        *lossy = lost;
    return out;
}

size_t Utf16Length(std::string_view text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();) {
        const long cp = DecodeUtf8(text, i);
        // Each invalid sequence counts as one unit, just as it becomes one U+FFFD in Utf8ToUtf16,
        // so the two functions agree on length.
        units += cp >= 0x10000 ? 2 : 1;
    }
    return units;
}

std::string TruncateUtf16(std::string_view text, size_t units)
{
    size_t used = 0;
    size_t i = 0;
    while (i < text.size()) {
        size_t next = i;
        const long cp = DecodeUtf8(text, next);
        const size_t width = cp >= 0x10000 ? 2 : 1;
        // A character that would pass the limit is left out whole, never split. With units 3, "a"
        // U+1F600 "b" keeps "a" U+1F600, which is 1 + 2 units.
        if (used + width > units)
            break;
        used += width;
        i = next;
    }
    return std::string(text.substr(0, i));
}

void AppendUtf8(std::string& out, char32_t cp)
{
    // Chooses 1 to 4 bytes by range; for example, U+00E9 takes two bytes, C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string_view TrimBlanks(std::string_view text)
{
    // Only space, tab, vertical tab and form feed are trimmed; newline and carriage return are
    // kept.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string WithoutControlCharacters(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // Every control character is one byte, never part of a longer character.
    for (char c : text) {
        // Drops bytes below 0x20 and the byte 0x7F. C1 controls take two bytes in UTF-8, so they
        // are kept.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            out += c;
    }
    return out;
}

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Only A..Z are folded; all other bytes, including UTF-8 bytes, must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

size_t FindIgnoreAsciiCase(std::string_view text, std::string_view what, size_t from)
{
    // A from past the end, or a what longer than text, finds nothing. An empty what matches at
    // from when from lies within text.
    for (size_t i = from; i + what.size() <= text.size(); ++i) {
        if (EqualsIgnoreAsciiCase(text.substr(i, what.size()), what))
            return i;
    }
    return std::string_view::npos;
}

std::string HexBytes(std::span<const uint8_t> bytes)
{
    std::string text;
    // item has room for two digits, a space and the terminator. The last space is popped, so
    // {0x0a, 0xff} gives "0a ff".
    char item[4];
    for (const uint8_t b : bytes) {
        std::snprintf(item, sizeof item, "%02x ", b);
        text += item;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}
