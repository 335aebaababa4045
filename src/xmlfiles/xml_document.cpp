/*
 * Loads, edits and saves XML kept as UTF-8 text with an index of its elements. Loading decodes the
 * bytes into text_ by byte order mark, by declared encoding, or by a test for UTF-8. Parse then
 * scans the tags into elements_, a flat vector whose first entry is the document; entries link
 * parent, children and siblings by index, with 0 meaning none. FindElement, EnterElement and
 * LeaveElement move a cursor made of parent_, current_ and child_. AddElement and SetAttribute
 * edit text_ in place and shift the stored offsets, so no reparse is needed. SaveFile writes the
 * loaded form back, and each step appends records to log_.
 */
#include "xmlfiles/xml_document.h"

#include "platform/atomic_file.h"
#include "platform/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace {

// Encodings are decided from the first block of a file only.
constexpr size_t kFirstBlock = 1024;
// The log stops growing once it is longer than this (UTF-16 units)...
constexpr size_t kMaxLogLength = 999;
// ...and one value never takes more than this, so a huge tag name cannot
// blow it up.
constexpr size_t kMaxLogValue = 100;
// Our documents are kilobytes; anything near this is not one of them.
constexpr uintmax_t kMaxFileSize = uintmax_t{256} << 20;

// Ansi stands for the 8-bit code page, Windows-1252.
enum class Encoding { Utf8, Utf16Le, Utf16Be, Utf32Le, Latin1, Ansi };

// A charset name as a declaration may give it, matched without regard to ASCII case.
struct Charset {
    std::string_view name;
    Encoding encoding;
};

// Names not listed here read and write with the 8-bit code page, Windows-1252.
constexpr Charset kCharsets[] = {
    {"utf-8", Encoding::Utf8},           {"utf8", Encoding::Utf8},
    {"unicode-1-1-utf-8", Encoding::Utf8},
    {"utf-16", Encoding::Utf16Le},       {"utf-16le", Encoding::Utf16Le},
    {"ucs-2", Encoding::Utf16Le},        {"unicode", Encoding::Utf16Le},
    {"iso-10646-ucs-2", Encoding::Utf16Le},
    {"utf-16be", Encoding::Utf16Be},     {"unicodefffe", Encoding::Utf16Be},
    {"utf-32", Encoding::Utf32Le},       {"utf-32le", Encoding::Utf32Le},
    {"iso-8859-1", Encoding::Latin1},    {"iso_8859-1", Encoding::Latin1},
    {"iso8859-1", Encoding::Latin1},     {"latin1", Encoding::Latin1},
    {"l1", Encoding::Latin1},            {"cp819", Encoding::Latin1},
    {"ibm819", Encoding::Latin1},        {"csisolatin1", Encoding::Latin1},
    {"iso-ir-100", Encoding::Latin1},
    {"windows-1252", Encoding::Ansi},    {"cp1252", Encoding::Ansi},
    {"x-cp1252", Encoding::Ansi},        {"us-ascii", Encoding::Ansi},
    {"ascii", Encoding::Ansi},
};

// A named character reference and the code point it stands for.
struct Entity {
    std::string_view name;
    char32_t code;
};

// The character entities of HTML 4, and apos.
constexpr Entity kEntities[] = {
    {"quot", 34}, {"amp", 38}, {"apos", 39}, {"lt", 60}, {"gt", 62},
    {"nbsp", 160}, {"iexcl", 161}, {"cent", 162}, {"pound", 163}, {"curren", 164},
    {"yen", 165}, {"brvbar", 166}, {"sect", 167}, {"uml", 168}, {"copy", 169},
    {"ordf", 170}, {"laquo", 171}, {"not", 172}, {"shy", 173}, {"reg", 174},
    {"macr", 175}, {"deg", 176}, {"plusmn", 177}, {"sup2", 178}, {"sup3", 179},
    {"acute", 180}, {"micro", 181}, {"para", 182}, {"middot", 183}, {"cedil", 184},
    {"sup1", 185}, {"ordm", 186}, {"raquo", 187}, {"frac14", 188}, {"frac12", 189},
    {"frac34", 190}, {"iquest", 191}, {"Agrave", 192}, {"Aacute", 193}, {"Acirc", 194},
    {"Atilde", 195}, {"Auml", 196}, {"Aring", 197}, {"AElig", 198}, {"Ccedil", 199},
    {"Egrave", 200}, {"Eacute", 201}, {"Ecirc", 202}, {"Euml", 203}, {"Igrave", 204},
    {"Iacute", 205}, {"Icirc", 206}, {"Iuml", 207}, {"ETH", 208}, {"Ntilde", 209},
    {"Ograve", 210}, {"Oacute", 211}, {"Ocirc", 212}, {"Otilde", 213}, {"Ouml", 214},
    {"times", 215}, {"Oslash", 216}, {"Ugrave", 217}, {"Uacute", 218}, {"Ucirc", 219},
    {"Uuml", 220}, {"Yacute", 221}, {"THORN", 222}, {"szlig", 223}, {"agrave", 224},
    {"aacute", 225}, {"acirc", 226}, {"atilde", 227}, {"auml", 228}, {"aring", 229},
    {"aelig", 230}, {"ccedil", 231}, {"egrave", 232}, {"eacute", 233}, {"ecirc", 234},
    {"euml", 235}, {"igrave", 236}, {"iacute", 237}, {"icirc", 238}, {"iuml", 239},
    {"eth", 240}, {"ntilde", 241}, {"ograve", 242}, {"oacute", 243}, {"ocirc", 244},
    {"otilde", 245}, {"ouml", 246}, {"divide", 247}, {"oslash", 248}, {"ugrave", 249},
    {"uacute", 250}, {"ucirc", 251}, {"uuml", 252}, {"yacute", 253}, {"thorn", 254},
    {"yuml", 255},
    {"OElig", 338}, {"oelig", 339}, {"Scaron", 352}, {"scaron", 353}, {"Yuml", 376},
    {"fnof", 402}, {"circ", 710}, {"tilde", 732},
    {"Alpha", 913}, {"Beta", 914}, {"Gamma", 915}, {"Delta", 916}, {"Epsilon", 917},
    {"Zeta", 918}, {"Eta", 919}, {"Theta", 920}, {"Iota", 921}, {"Kappa", 922},
    {"Lambda", 923}, {"Mu", 924}, {"Nu", 925}, {"Xi", 926}, {"Omicron", 927},
    {"Pi", 928}, {"Rho", 929}, {"Sigma", 931}, {"Tau", 932}, {"Upsilon", 933},
    {"Phi", 934}, {"Chi", 935}, {"Psi", 936}, {"Omega", 937},
    {"alpha", 945}, {"beta", 946}, {"gamma", 947}, {"delta", 948}, {"epsilon", 949},
    {"zeta", 950}, {"eta", 951}, {"theta", 952}, {"iota", 953}, {"kappa", 954},
    {"lambda", 955}, {"mu", 956}, {"nu", 957}, {"xi", 958}, {"omicron", 959},
    {"pi", 960}, {"rho", 961}, {"sigmaf", 962}, {"sigma", 963}, {"tau", 964},
    {"upsilon", 965}, {"phi", 966}, {"chi", 967}, {"psi", 968}, {"omega", 969},
    {"thetasym", 977}, {"upsih", 978}, {"piv", 982},
    {"ensp", 8194}, {"emsp", 8195}, {"thinsp", 8201}, {"zwnj", 8204}, {"zwj", 8205},
    {"lrm", 8206}, {"rlm", 8207}, {"ndash", 8211}, {"mdash", 8212}, {"lsquo", 8216},
    {"rsquo", 8217}, {"sbquo", 8218}, {"ldquo", 8220}, {"rdquo", 8221}, {"bdquo", 8222},
    {"dagger", 8224}, {"Dagger", 8225}, {"bull", 8226}, {"hellip", 8230},
    {"permil", 8240}, {"prime", 8242}, {"Prime", 8243}, {"lsaquo", 8249},
    {"rsaquo", 8250}, {"oline", 8254}, {"frasl", 8260}, {"euro", 8364},
    {"image", 8465}, {"weierp", 8472}, {"real", 8476}, {"trade", 8482},
    {"alefsym", 8501}, {"larr", 8592}, {"uarr", 8593}, {"rarr", 8594}, {"darr", 8595},
    {"harr", 8596}, {"crarr", 8629}, {"lArr", 8656}, {"uArr", 8657}, {"rArr", 8658},
    {"dArr", 8659}, {"hArr", 8660}, {"forall", 8704}, {"part", 8706}, {"exist", 8707},
    {"empty", 8709}, {"nabla", 8711}, {"isin", 8712}, {"notin", 8713}, {"ni", 8715},
    {"prod", 8719}, {"sum", 8721}, {"minus", 8722}, {"lowast", 8727}, {"radic", 8730},
    {"prop", 8733}, {"infin", 8734}, {"ang", 8736}, {"and", 8743}, {"or", 8744},
    {"cap", 8745}, {"cup", 8746}, {"int", 8747}, {"there4", 8756}, {"sim", 8764},
    {"cong", 8773}, {"asymp", 8776}, {"ne", 8800}, {"equiv", 8801}, {"le", 8804},
    {"ge", 8805}, {"sub", 8834}, {"sup", 8835}, {"nsub", 8836}, {"sube", 8838},
    {"supe", 8839}, {"oplus", 8853}, {"otimes", 8855}, {"perp", 8869}, {"sdot", 8901},
    {"lceil", 8968}, {"rceil", 8969}, {"lfloor", 8970}, {"rfloor", 8971},
    {"lang", 9001}, {"rang", 9002}, {"loz", 9674}, {"spades", 9824}, {"clubs", 9827},
    {"hearts", 9829}, {"diams", 9830},
};
// The length of the longest name in kEntities, so NamedReference can give up on any longer run of
// letters.
constexpr size_t kMaxEntityName = 8;

bool IsSpace(char c)
{
    // The four characters XML counts as white space.
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// What ends a tag or attribute name.
constexpr std::array<bool, 256> kNameEnd = [] {
    // Built at compile time: true for white space, '/', '>', the two quote characters and '='.
    std::array<bool, 256> table{};
    for (unsigned char c : std::string_view(" \t\r\n/>\"'="))
        table[c] = true;
    return table;
}();

bool EndsName(char c)
{
    return kNameEnd[static_cast<unsigned char>(c)];
}

// Holds a one in each of its eight bytes; multiplied by a byte value, it repeats that byte in
// every byte of the word.
constexpr uint64_t kOnes = 0x0101010101010101ULL;

// The next '<' from `pos`, or `n`. Between tags there is mostly a line break
// and some indentation, too little to pay for a call into memchr; long runs
// of text still get it.
size_t FindTagStart(const char* t, size_t pos, size_t n)
{
    // Up to 16 bytes are checked one by one before memchr takes the rest.
    for (const size_t near = std::min(n, pos + 16); pos < near; ++pos) {
        if (t[pos] == '<')
            return pos;
    }
    const void* hit = pos < n ? std::memchr(t + pos, '<', n - pos) : nullptr;
    // Returns n when no '<' is left.
    return hit ? static_cast<const char*>(hit) - t : n;
}

// How often `wanted` occurs, eight bytes at a time.
size_t CountByte(std::string_view s, char wanted)
{
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    // wanted is repeated in every byte, so the XOR below leaves a zero byte exactly where word
    // holds wanted.
    const uint64_t pattern = kOnes * static_cast<unsigned char>(wanted);
    size_t count = 0;
    size_t i = 0;
    // i never passes s.size(), so the unsigned difference cannot wrap.
    for (; s.size() - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, s.data() + i, 8);
        const uint64_t v = word ^ pattern;
        // One in the low bit of every zero byte of v; the multiply adds
        // the bytes up into the top one.
        const uint64_t zeros = (~(((v & kLow7) + kLow7) | v | kLow7)) >> 7;
        // There are at most eight ones, so the sum fits in the top byte: two matching bytes put
        // 0x02 there and add 2 to the count.
        count += (zeros * kOnes) >> 56;
    }
    // The last seven bytes or fewer, one at a time.
    for (; i < s.size(); ++i)
        count += s[i] == wanted;
    return count;
}

// A start tag begins with a letter, '_', ':' or any character from '{' up,
// which takes in every non-ASCII character.
bool StartsName(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || b == '_' || b == ':' || b >= '{';
}


// Whether the bytes stop in the middle of a multi-byte character.
bool EndsInsideCharacter(std::string_view s)
{
    // Steps back over up to three continuation bytes to the lead byte and compares the length of
    // the sequence it starts with the bytes that follow it. If the last two bytes are a three-byte
    // lead and one continuation byte, the sequence needs 3 but has 2, so the text ends inside a
    // character. Three trailing continuation bytes give false.
    for (size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const size_t need = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 && c <= 0xEF ? 3
                            : c >= 0xC2 && c <= 0xDF ? 2 : 1;
        return need > back;
    }
    return false;
}

// Well-formed UTF-8 from any bytes: invalid sequences become U+FFFD.
std::string ValidUtf8(std::string_view s)
{
    // Text that is already valid is copied unchanged; only invalid text takes the round trip.
    if (IsValidUtf8(s))
        return std::string(s);
    return Utf16ToUtf8(Utf8ToUtf16(s));
}

// The code point at `i` of well-formed UTF-8; advances `i`.
char32_t NextCodePoint(std::string_view s, size_t& i)
{
    // `s` must be valid UTF-8, and i must be before its end.
    const auto lead = static_cast<unsigned char>(s[i++]);
    if (lead < 0x80)
        return lead;
    const size_t extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    // The lead byte keeps 5, 4 or 3 payload bits for 1, 2 or 3 extra bytes. For "é", stored as
    // 0xC3 0xA9, this gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    char32_t cp = lead & (0x3F >> extra);
    // Stops at the end of `s` if a sequence is cut short.
    for (size_t k = 0; k < extra && i < s.size(); ++k)
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

std::string Latin1ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    // Each byte becomes the code point with the same number.
    for (char c : bytes)
        AppendUtf8(out, static_cast<unsigned char>(c));
    return out;
}

std::string Utf8ToLatin1(std::string_view text, bool* lossy)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        *lossy = *lossy || cp > 0xFF;
        out += cp > 0xFF ? '?' : static_cast<char>(cp);
    }
    return out;
}

void AppendUtf16(std::string& out, std::string_view text, bool big_endian)
{
    // Each UTF-16 unit becomes two bytes, with the high byte first when big_endian is set.
    const std::u16string units = Utf8ToUtf16(text);
    out.reserve(out.size() + 2 * units.size());
    for (char16_t u : units) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
}

void AppendUtf32(std::string& out, std::string_view text)
{
    // Always little-endian: four bytes per code point, lowest first, with no byte order mark.
    for (size_t i = 0; i < text.size();) {
        const char32_t cp = NextCodePoint(text, i);
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>((cp >> shift) & 0xFF);
    }
}

Encoding EncodingForName(std::string_view name)
{
    for (const Charset& charset : kCharsets) {
        if (EqualsIgnoreAsciiCase(charset.name, name))
            return charset.encoding;
    }
    // Unknown names, including the empty name, fall back to Windows-1252.
    return Encoding::Ansi;
}

// True for the encodings whose units are wider than one byte.
bool IsUnicodeUnits(Encoding encoding)
{
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be ||
           encoding == Encoding::Utf32Le;
}

// Characters that XML 1.0 does not allow in a document (control characters,
// U+FFFE, U+FFFF) are left out; tab, line feed and carriage return are
// written as references, which keep them through a reader's normalisation
// of attribute values. `value` is valid UTF-8.
std::string Escape(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
        case '<': out += "&lt;"; break;
        case '&': out += "&amp;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // Any other character below 0x20 is dropped.
            if (static_cast<unsigned char>(c) < 0x20)
                break;
            // The three-byte forms of the two characters named above are dropped whole; i skips
            // their last two bytes.
            if (value.substr(i, 3) == "\xEF\xBF\xBE" || value.substr(i, 3) == "\xEF\xBF\xBF") {
                i += 2;
                break;
            }
            out += c;
        }
    }
    return out;
}

bool IsScalarValue(char32_t cp)
{
    // Rejects 0, the surrogate range, and anything past the last code point.
    return cp != 0 && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

// "&#65;", "&#x41;" at `i` (the ampersand): the character and the length of
// the reference, or 0 when it is not one we take.
size_t NumericReference(std::string_view s, size_t i, char32_t& cp)
{
    // i is the '&' and i + 1 is the '#'; only a lowercase x marks hexadecimal. "&#x41;" reads 4
    // and 1 as 0x41 and returns 6, the length of the whole reference.
    size_t j = i + 2;
    const bool hex = j < s.size() && s[j] == 'x';
    if (hex)
        ++j;
    const size_t first = j;
    uint64_t value = 0;
    for (; j < s.size(); ++j) {
        int digit;
        const char c = s[j];
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            break;
        // Past the last code point the value only has to stay invalid.
        value = std::min<uint64_t>(value * (hex ? 16 : 10) + digit, 0x110000);
    }
    // No digits, no ';' after them, or a value that is not a scalar value means this is not a
    // reference, and Unescape keeps the '&' as text.
    if (j == first || j >= s.size() || s[j] != ';' || !IsScalarValue(static_cast<char32_t>(value)))
        return 0;
    cp = static_cast<char32_t>(value);
    return j + 1 - i;
}

size_t NamedReference(std::string_view s, size_t i, char32_t& cp)
{
    size_t j = i + 1;
    // Scans letters and digits, stopping one past the longest name so that a longer run is seen as
    // too long.
    while (j < s.size() && j - i - 1 <= kMaxEntityName &&
           ((s[j] >= 'a' && s[j] <= 'z') || (s[j] >= 'A' && s[j] <= 'Z') ||
            (s[j] >= '0' && s[j] <= '9')))
        ++j;
    const size_t length = j - i - 1;
    if (length == 0 || length > kMaxEntityName || j >= s.size() || s[j] != ';')
        return 0;
    const std::string_view name = s.substr(i + 1, length);
    // An exact match first keeps "Aacute" and "aacute" apart.
    for (const Entity& entity : kEntities) {
        if (entity.name == name) {
            cp = entity.code;
            // The length counts the '&' and the ';': "&amp;" gives 5.
            return length + 2;
        }
    }
    // A second pass matches without regard to case, so "&AMP;" still reads as '&'.
    for (const Entity& entity : kEntities) {
        if (EqualsIgnoreAsciiCase(entity.name, name)) {
            cp = entity.code;
            return length + 2;
        }
    }
    return 0;
}

// Replaces each character reference in a raw value with its UTF-8 form. A '&' that starts no
// reference is kept, and the scan goes on from the character after it.
std::string Unescape(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) {
        const size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(raw.substr(i));
            break;
        }
        out.append(raw.substr(i, amp - i));
        char32_t cp = 0;
        const bool numeric = amp + 1 < raw.size() && raw[amp + 1] == '#';
        const size_t length = numeric ? NumericReference(raw, amp, cp) : NamedReference(raw, amp, cp);
        if (length == 0) {
            out += '&';
            i = amp + 1;
        } else {
            AppendUtf8(out, cp);
            i = amp + length;
        }
    }
    return out;
}

// One attribute inside a start tag; offsets into the scanned area.
struct AttributeSpan {
    size_t name_begin = 0;
    size_t name_end = 0;
    // has_value is false for a bare name with no '='; its value offsets then stay 0.
    bool has_value = false;
    size_t raw_begin = 0;     // the value with its quotes
    size_t raw_end = 0;
    size_t value_begin = 0;   // the value itself
    size_t value_end = 0;
};

// The first attribute of `area` whose name satisfies `match`.
// Quotes are taken as the tag scanner takes them, wherever they stand, so an
// edit never replaces half of a quoted part and changes where the tag ends.
template <typename Match>
bool FindAttribute(std::string_view area, Match match, AttributeSpan& found)
{
    size_t i = 0;
    const size_t n = area.size();
    // Steps over one character, or over a whole quoted run; a quote that is never closed runs to
    // the end of the area.
    auto past = [area, n](size_t at) {
        if (area[at] != '"' && area[at] != '\'')
            return at + 1;
        const size_t close = area.find(area[at], at + 1);
        return close == std::string_view::npos ? n : close + 1;
    };
    while (i < n) {
        while (i < n && IsSpace(area[i]))
            ++i;
        const size_t name_begin = i;
        while (i < n && !EndsName(area[i]))
            ++i;
        if (i == name_begin) {
            // A stray '/', '=' or quoted part: step over it.
            if (i < n)
                i = past(i);
            continue;
        }
        AttributeSpan span;
        span.name_begin = name_begin;
        span.name_end = i;
        size_t j = i;
        while (j < n && IsSpace(area[j]))
            ++j;
        // For a name with no '=', there is no value and the scan resumes right after the name.
        if (j < n && area[j] == '=') {
            ++j;
            while (j < n && IsSpace(area[j]))
                ++j;
            span.has_value = true;
            span.raw_begin = j;
            if (j < n && (area[j] == '"' || area[j] == '\'')) {
                const size_t close = area.find(area[j], j + 1);
                span.value_begin = j + 1;
                // An unclosed quote takes the rest of the area as the value.
                span.value_end = close == std::string_view::npos ? n : close;
                span.raw_end = close == std::string_view::npos ? n : close + 1;
            } else {
                size_t k = j;
                // An unquoted value ends at white space, but quoted runs inside it are stepped
                // over whole: in a=x"y z"w the value is x"y z"w.
                while (k < n && !IsSpace(area[k]))
                    k = past(k);
                span.value_begin = j;
                span.value_end = span.raw_end = k;
            }
            i = span.raw_end;
        }
        // Only names are matched, never text inside a value, because the value has already been
        // stepped over.
        if (match(area.substr(span.name_begin, span.name_end - span.name_begin))) {
            found = span;
            return true;
        }
    }
    return false;
}

std::string_view RawValue(std::string_view area, const AttributeSpan& span)
{
    return area.substr(span.value_begin, span.value_end - span.value_begin);
}

// The encoding named by an XML declaration at the start of `block`, or by the
// charset of an HTML meta element in it; empty when there is none.
std::string DeclaredEncoding(std::string_view block)
{
    size_t start = 0;
    while (start < block.size() && IsSpace(block[start]))
        ++start;
    // Only a declaration at the very start, after any white space, counts. If it gives no
    // encoding, meta elements are not looked at.
    if (block.substr(start, 5) == "<?xml") {
        // With no "?>", the area runs to the end of the block.
        const size_t end = std::min(block.find("?>", start), block.size());
        const std::string_view area = block.substr(start + 5, end - start - 5);
        AttributeSpan span;
        if (FindAttribute(area, [](std::string_view n) { return n == "encoding"; }, span))
            return std::string(RawValue(area, span));
        return {};
    }
    for (size_t meta = FindIgnoreAsciiCase(block, "<meta"); meta != std::string_view::npos;
         meta = FindIgnoreAsciiCase(block, "<meta", meta + 5)) {
        const size_t end = std::min(block.find('>', meta), block.size());
        const std::string_view area = block.substr(meta + 5, end - meta - 5);
        AttributeSpan span;
        // A charset attribute takes precedence. Otherwise an http-equiv of content-type supplies
        // the name from its content: content="text/html; charset=iso-8859-1" gives iso-8859-1.
        if (FindAttribute(area, [](std::string_view n) { return EqualsIgnoreAsciiCase(n, "charset"); }, span))
            return std::string(RawValue(area, span));
        if (!FindAttribute(area, [](std::string_view n) { return EqualsIgnoreAsciiCase(n, "http-equiv"); }, span) ||
            !EqualsIgnoreAsciiCase(RawValue(area, span), "content-type") ||
            !FindAttribute(area, [](std::string_view n) { return EqualsIgnoreAsciiCase(n, "content"); }, span))
            continue;
        const std::string_view content = RawValue(area, span);
        const size_t charset = FindIgnoreAsciiCase(content, "charset=");
        if (charset == std::string_view::npos)
            continue;
        const std::string_view rest = content.substr(charset + 8);
        // The name ends at ';', a blank, a tab, or the end of the value.
        return std::string(rest.substr(0, std::min(rest.find_first_of("; \t"), rest.size())));
    }
    return {};
}

using FilePtr = std::unique_ptr<FILE, int (*)(FILE*)>;

// An errno-style number, with the first line of the system's text for it as the message.
struct FileError {
    int number = 0;
    std::string Message() const
    {
        std::string text = std::system_category().message(number);
        return text.substr(0, text.find_first_of("\r\n"));
    }
};

bool ReadWholeFile(const fs::path& path, std::string& bytes, FileError& error)
{
    std::error_code ec;
    // For a regular file, the size sets the first buffer. Otherwise, or when the size cannot be
    // read, the buffer starts empty.
    const uintmax_t size = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
    // A file already known to be too large is refused before it is opened.
    if (!ec && size > kMaxFileSize) {
        error.number = EFBIG;
        return false;
    }
    FilePtr file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file) {
        error.number = errno;
        return false;
    }
    bytes.resize(ec ? 0 : static_cast<size_t>(size));
    size_t used = 0;
    for (;;) {
        // A full buffer doubles, starting at 64 KiB, so a file that reports no size or grows while
        // being read is still read whole.
        if (used == bytes.size())
            bytes.resize(std::max<size_t>(2 * bytes.size(), 64 * 1024));
        const size_t got = std::fread(bytes.data() + used, 1, bytes.size() - used, file.get());
        used += got;
        // Checked again as bytes arrive, because the size checked above can be missing or out of
        // date.
        if (used > kMaxFileSize) {
            error.number = EFBIG;
            return false;
        }
        // A read that returns nothing ends the loop; ferror tells a failure apart from the end of
        // the file.
        if (got == 0) {
            if (std::ferror(file.get())) {
                error.number = errno;
                return false;
            }
            break;
        }
    }
    // Cuts off the part of the buffer that no read filled.
    bytes.resize(used);
    return true;
}


bool IsElementName(std::string_view name)
{
    // The first byte must be one StartsName accepts, and no byte may end a name, be '<' or '&', or
    // be a control character.
    if (name.empty() || !StartsName(name[0]) || !IsValidUtf8(name))
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        return EndsName(c) || c == '<' || c == '&' || static_cast<unsigned char>(c) < 0x20;
    });
}

bool IsAttributeName(std::string_view name)
{
    // Like IsElementName but with no rule for the first byte, so "1x" is an attribute name but not
    // an element name.
    return !name.empty() && IsValidUtf8(name) &&
           std::none_of(name.begin(), name.end(), [](char c) {
               return EndsName(c) || c == '<' || c == '&' || static_cast<unsigned char>(c) < 0x20;
           });
}

// An API text as it goes into the document: a NUL ends it, as it would end
// a C string, and invalid UTF-8 becomes U+FFFD.
std::string DocumentText(std::string_view text)
{
    return ValidUtf8(text.substr(0, std::min(text.find('\0'), text.size())));
}

}  // namespace

XmlDocument::XmlDocument()
{
    // Gives the document its own entry, so the cursor and links are valid before anything is
    // loaded.
    elements_.emplace_back();
}

void XmlDocument::ResetPosition()
{
    // Moves the cursor back to before the first top-level element.
    parent_ = current_ = child_ = 0;
}

bool XmlDocument::SetDocument(std::string_view text)
{
    log_.clear();
    // The text is taken as UTF-8 without decoding. The byte order mark and UTF-16 flags of an
    // earlier load stay as they were, and they decide the form SaveFile writes.
    text_ = DocumentText(text);
    return Parse();
}

bool XmlDocument::LoadFile(const fs::path& path)
{
    log_.clear();
    std::string bytes;
    FileError error;
    if (!ReadWholeFile(path, bytes, error)) {
        // A failed read leaves an empty document: only the document entry remains, and all
        // encoding flags are cleared.
        Log("file_error", {{"msg", error.Message()}, {"n", std::to_string(error.number)}});
        text_.clear();
        utf16le_ = utf16be_ = utf8_bom_ = had_nulls_ = false;
        elements_.assign(1, Element{});
        ResetPosition();
        return false;
    }
    Decode(std::move(bytes));
    return Parse();
}

bool XmlDocument::LoadBytes(std::string_view bytes)
{
    log_.clear();
    // The bytes go through the same decoding as a file's bytes.
    Decode(std::string(bytes));
    return Parse();
}

void XmlDocument::Decode(std::string bytes)
{
    // Decoding tries, in order, a byte order mark, an encoding declared in the first block, a test
    // for valid UTF-8, and finally Windows-1252. The flags set here tell SaveFile which form to
    // write back.
    utf16le_ = utf16be_ = utf8_bom_ = had_nulls_ = false;
    std::string name;
    Encoding encoding = Encoding::Ansi;
    size_t skip = 0;
    const std::string_view head(bytes);
    if (head.substr(0, 3) == "\xEF\xBB\xBF") {
        utf8_bom_ = true, skip = 3, name = "UTF-8", encoding = Encoding::Utf8;
    } else if (head.substr(0, 2) == "\xFF\xFE") {
        utf16le_ = true, skip = 2, name = "UTF-16LE", encoding = Encoding::Utf16Le;
    } else if (head.substr(0, 2) == "\xFE\xFF") {
        utf16be_ = true, skip = 2, name = "UTF-16BE", encoding = Encoding::Utf16Be;
    }
    if (skip) {
        Log("bom", {{"encoding", name}});
    } else {
        name = DeclaredEncoding(head.substr(0, kFirstBlock));
        encoding = EncodingForName(name);
        // A declaration readable as 8-bit text cannot be telling the truth
        // about 16- or 32-bit units: such a file is read as if it had none.
        if (IsUnicodeUnits(encoding))
            name.clear();
    }
    if (utf16le_ || utf16be_) {
        // UTF-16 bytes are converted on their own path; the NUL handling below applies only to
        // 8-bit bytes.
        DecodeUtf16(std::string_view(bytes).substr(skip), name);
        return;
    }
    bytes.erase(0, skip);
    const size_t before = bytes.size();
    // NUL bytes are removed from 8-bit text and their count is logged; the memchr check skips the
    // removal pass when there are none.
    if (std::memchr(bytes.data(), 0, bytes.size()))
        bytes.erase(std::remove(bytes.begin(), bytes.end(), '\0'), bytes.end());
    had_nulls_ = bytes.size() != before;
    if (had_nulls_)
        Log("nulls_removed", {{"count", std::to_string(before - bytes.size())}});
    if (name.empty())
        Log("read", {{"length", std::to_string(bytes.size())}});
    else
        Log("read", {{"encoding", name}, {"length", std::to_string(bytes.size())}});

    size_t units = 0;
    bool valid = false;
    // With no usable declaration, valid UTF-8 is taken as UTF-8 and anything else as Windows-1252.
    // units is filled here for the log.
    if (name.empty()) {
        valid = IsValidUtf8(bytes, &units);
        encoding = valid ? Encoding::Utf8 : Encoding::Ansi;
        if (valid)
            Log("utf8_detection");
    } else if (encoding == Encoding::Utf8) {
        valid = IsValidUtf8(bytes, &units);
    }
    if (valid) {
        text_ = std::move(bytes);
    } else if (encoding == Encoding::Utf8) {
        if (EndsInsideCharacter(bytes))
            Log("truncation_error");
        text_ = ValidUtf8(bytes);
        units = Utf16Length(text_);
    } else {
        // Only Latin-1 and Windows-1252 reach this branch: declarations of 16- or 32-bit forms
        // were cleared above, which sent those files to the UTF-8 test.
        text_ = encoding == Encoding::Latin1 ? Latin1ToUtf8(bytes) : Cp1252ToUtf8(bytes);
        units = Utf16Length(text_);
    }
    Log("converted_to", {{"encoding", "UTF-16"}, {"length", std::to_string(units)}});
}

void XmlDocument::DecodeUtf16(std::string_view bytes, const std::string& name)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    size_t nulls = 0;
    // Bytes are paired low then high, swapped for big-endian. An odd last byte is left out, and
    // NUL units are dropped and counted.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto lo = static_cast<unsigned char>(bytes[utf16be_ ? i + 1 : i]);
        const auto hi = static_cast<unsigned char>(bytes[utf16be_ ? i : i + 1]);
        const auto unit = static_cast<char16_t>(lo | hi << 8);
        if (unit == 0)
            ++nulls;
        else
            units += unit;
    }
    had_nulls_ = nulls != 0;
    if (had_nulls_)
        Log("nulls_removed", {{"count", std::to_string(nulls)}});
    if (utf16be_)
        Log("endian_swap");
    Log("read", {{"encoding", name}, {"length", std::to_string(units.size())}});
    const bool odd_byte = bytes.size() % 2 != 0;
    // A high surrogate as the last unit has lost its partner, which means the text was cut short.
    const bool open_pair = !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF;
    if (odd_byte || open_pair)
        Log("truncation_error");
    // A lone surrogate has no UTF-8 form; it becomes U+FFFD.
    text_ = Utf16ToUtf8(units);
}

bool XmlDocument::SaveFile(const fs::path& path)
{
    log_.clear();
    std::string name;
    Encoding encoding;
    std::string out;
    // A byte order mark that was read in is written back first, in the same form.
    if (utf16le_) {
        name = "UTF-16LE", encoding = Encoding::Utf16Le, out = "\xFF\xFE";
    } else if (utf16be_) {
        name = "UTF-16BE", encoding = Encoding::Utf16Be, out = "\xFE\xFF";
    } else if (utf8_bom_) {
        name = "UTF-8", encoding = Encoding::Utf8, out = "\xEF\xBB\xBF";
    } else {
        // Without a byte order mark, the text's own declaration picks the encoding, or UTF-8 when
        // there is none. A declared utf-16 is therefore written as UTF-16LE with no byte order
        // mark.
        name = DeclaredEncoding(std::string_view(text_).substr(0, kFirstBlock));
        if (name.empty())
            name = "UTF-8";
        encoding = EncodingForName(name);
    }
    if (!out.empty())
        Log("bom", {{"encoding", name}});
    const size_t mark = out.size();
    size_t length = 0;
    if (encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be) {
        AppendUtf16(out, text_, encoding == Encoding::Utf16Be);
        // length counts units for the log: two bytes each here, four for UTF-32, and one for the
        // 8-bit forms below.
        length = (out.size() - mark) / 2;
    } else {
        Log("converted_from", {{"encoding", "UTF-16"}, {"length", std::to_string(Utf16Length(text_))}});
        bool lossy = false;
        switch (encoding) {
        case Encoding::Utf8: out += text_; break;
        case Encoding::Utf32Le: AppendUtf32(out, text_); break;
        case Encoding::Latin1: out += Utf8ToLatin1(text_, &lossy); break;
        default: out += Utf8ToCp1252(text_, &lossy); break;
        }
        // A conversion that lost characters is logged once.
        if (lossy)
            Log("conversion_loss");
        length = (out.size() - mark) / (encoding == Encoding::Utf32Le ? 4 : 1);
    }
    FileError error;
    // A failed save never leaves a half-written file behind.
    if (!WriteFileAtomically(path, out, kKeepPermissions, &error.number)) {
        Log("file_error", {{"msg", error.Message()}, {"n", std::to_string(error.number)}});
        return false;
    }
    Log("write", {{"encoding", name}, {"length", std::to_string(length)}});
    return true;
}

// The elements still open while parsing, innermost last. While end tags
// match the innermost element this is a plain stack; from the first one that
// does not, the elements are also kept by name, so that bad input cannot make
// every end tag search the whole stack.
class XmlDocument::OpenElements {
public:
    bool Empty() const { return stack_.empty(); }
    size_t Depth() const { return stack_.size(); }
    // Returns the document when nothing is open, so top-level elements attach to it.
    uint32_t Innermost() const { return stack_.empty() ? kDocument : stack_.back().first; }

    void Push(uint32_t element, std::string_view name)
    {
        // Once the index exists, every push is recorded by name so the index stays in step with
        // the stack.
        if (indexed_)
            by_name_[name].push_back(stack_.size());
        stack_.emplace_back(element, name);
    }
    uint32_t Pop()
    {
        const auto [element, name] = stack_.back();
        stack_.pop_back();
        // The popped element is the last depth recorded under its name, because depths only grow
        // as elements are pushed.
        if (indexed_)
            by_name_[name].pop_back();
        return element;
    }
    // The depth of the innermost open element named `name`, if any.
    std::optional<size_t> Find(std::string_view name)
    {
        // In the common case the innermost element matches and no index is needed.
        if (!stack_.empty() && stack_.back().second == name)
            return stack_.size() - 1;
        // The first miss indexes the whole stack once. The names are views into text_, which stays
        // unchanged for the whole parse.
        if (!indexed_) {
            for (size_t depth = 0; depth < stack_.size(); ++depth)
                by_name_[stack_[depth].second].push_back(depth);
            indexed_ = true;
        }
        const auto found = by_name_.find(name);
        if (found == by_name_.end() || found->second.empty())
            return std::nullopt;
        // The last depth recorded for a name belongs to the innermost open element of that name.
        return found->second.back();
    }

private:
    std::vector<std::pair<uint32_t, std::string_view>> stack_;
    std::unordered_map<std::string_view, std::vector<size_t>> by_name_;
    bool indexed_ = false;
};

bool XmlDocument::Parse()
{
    // No more elements than '<' characters: one reservation instead of a
    // regrowth and copy of the index every time it fills up.
    elements_.clear();
    // The extra one is for the document's own entry.
    elements_.reserve(1 + CountByte(text_, '<'));
    elements_.emplace_back();
    ResetPosition();
    // Resets Utf16Offset's memo, because offsets in the new text must be counted from its start.
    offset_bytes_ = offset_units_ = 0;

    bool ill_formed = false;
    OpenElements open;
    const size_t n = text_.size();
    size_t pos = 0;
    while (pos < n) {
        const size_t lt = FindTagStart(text_.data(), pos, n);
        if (lt == n)
            break;
        // '/' starts an end tag and a name character starts a start tag; '?', '!' and anything
        // else go to ScanMarkup.
        const char kind = lt + 1 < n ? text_[lt + 1] : '\0';
        const bool element_tag = kind == '/' || (kind != '\0' && StartsName(kind));
        const Scan scan = kind == '/'       ? ScanEndTag(lt)
                          : element_tag     ? ScanStartTag(lt)
                                            : ScanMarkup(lt, ill_formed);
        if (scan.unterminated) {
            ill_formed = true;
            if (!LogFull())
                Log("unterminated_tag_syntax", {{"type", scan.unterminated}, {"offset", Utf16Offset(lt)}});
            // An unterminated tag stops the parse, and the text after it is not indexed.
            break;
        }
        if (scan.syntax_error) {
            // Taken as text: the scan goes on after the '<'.
            ill_formed = true;
            if (!LogFull())
                Log(scan.syntax_error, {{"offset", Utf16Offset(lt)}});
            pos = lt + 1;
            continue;
        }
        pos = scan.end;
        if (kind == '/')
            ill_formed |= !CloseElement(lt, pos, open);
        else if (element_tag)
            OpenElement(lt, pos, open);
    }
    // Elements still open at the end run to the end of the text.
    while (!open.Empty()) {
        Unended(open.Pop(), n);
        ill_formed = true;
    }

    const uint32_t root = elements_[kDocument].first_child;
    if (root == 0)
        Log("no_root_element");
    else if (elements_[root].next != 0)
        Log("root_has_sibling", {{"offset", Utf16Offset(elements_[elements_[root].next].start)}});
    elements_[kDocument].ill_formed = ill_formed;
    // Success needs well-formed, balanced tags and exactly one top-level element. On failure, the
    // elements found are kept and can still be read.
    return !ill_formed && root != 0 && elements_[root].next == 0;
}

bool XmlDocument::HasContentAfterRoot() const
{
    const uint32_t root = elements_[kDocument].first_child;
    if (root == 0)
        return false;
    // Only white space, comments and processing instructions may follow the root's end. "<a/> <!--
    // x -->" gives false, while "<a/>x" gives true, and so does an unclosed comment.
    std::string_view rest = std::string_view(text_).substr(elements_[root].start + elements_[root].length);
    while (!rest.empty()) {
        if (IsSpace(rest.front())) {
            rest.remove_prefix(1);
            continue;
        }
        const bool comment = rest.starts_with("<!--");
        if (!comment && !rest.starts_with("<?"))
            return true;
        const std::string_view close = comment ? "-->" : "?>";
        const size_t end = rest.find(close, comment ? 4 : 2);
        if (end == std::string_view::npos)
            return true;
        rest.remove_prefix(end + close.size());
    }
    return false;
}

// A start tag from `lt` to `end` opens an element under the innermost open
// one; an empty element is closed at once.
void XmlDocument::OpenElement(size_t lt, size_t end, OpenElements& open)
{
    // end - 1 is the '>', which bounds the name.
    const size_t name_length = NameLength(lt + 1, end - 1);
    const uint32_t parent = open.Innermost();
    const uint32_t e = InsertElement(parent, elements_[parent].last_child, lt, name_length);
    Element& element = elements_[e];
    element.start_tag_length = end - lt;
    // The character before '>' decides: "<p/>" and "<a b=x/>" are both empty.
    element.empty = text_[end - 2] == '/';
    if (element.empty)
        element.length = element.start_tag_length;
    else
        open.Push(e, Name(e));
}

// An end tag closes the innermost open element of its name, and every element
// opened after that one with it. False when the tags did not balance.
bool XmlDocument::CloseElement(size_t lt, size_t end, OpenElements& open)
{
    const std::string_view name(text_.data() + lt + 2, NameLength(lt + 2, end - 1));
    const std::optional<size_t> depth = open.Find(name);
    if (!depth) {
        if (!LogFull())
            Log("lone_end_tag", {{"tagname", std::string(name)}, {"offset", Utf16Offset(lt)}});
        return false;
    }
    // Elements opened after the matched one are closed at this end tag's '<' and logged, and the
    // tags count as unbalanced.
    const bool balanced = open.Depth() == *depth + 1;
    while (open.Depth() > *depth + 1)
        Unended(open.Pop(), lt);
    Element& element = elements_[open.Pop()];
    // length runs from the '<' of the start tag through the '>' of the end tag.
    element.length = end - element.start;
    element.end_tag_length = end - lt;
    return balanced;
}

// An element that was never closed ends where its parent's end tag, or the
// text, does.
void XmlDocument::Unended(uint32_t element, size_t end)
{
    // The element's length reaches `end`, which is either the '<' of the end tag that closed it or
    // the end of the text.
    elements_[element].length = end - elements_[element].start;
    if (!LogFull())
        Log("unended_start_tag", {{"tagname", std::string(Name(element))},
                                  {"offset", Utf16Offset(elements_[element].start)},
                                  {"offset2", Utf16Offset(end)}});
}

size_t XmlDocument::NameLength(size_t begin, size_t limit) const
{
    size_t end = begin;
    // Stops at the first character that ends a name, or at limit.
    while (end < limit && !EndsName(text_[end]))
        ++end;
    return end - begin;
}

XmlDocument::Scan XmlDocument::ScanStartTag(size_t lt) const
{
    // A '>' inside a quoted value does not end the tag.
    const char* t = text_.data();
    const char* end = t + text_.size();
    const char* p = t + lt + 1;
    for (;;) {
        // Tags are short: a plain loop beats any set-up here.
        while (p < end && *p != '>' && *p != '"' && *p != '\'')
            ++p;
        if (p == end)
            return {.unterminated = "start_tag"};
        if (*p == '>')
            return {.end = static_cast<size_t>(p - t) + 1};
        // A quote anywhere in the tag, even outside a value, is skipped to its partner; an
        // unclosed quote makes the tag unterminated.
        const char quote = *p++;
        while (p < end && *p != quote)
            ++p;
        if (p == end)
            return {.unterminated = "start_tag"};
        ++p;
    }
}

XmlDocument::Scan XmlDocument::ScanEndTag(size_t lt) const
{
    // The first '>' ends an end tag, whether or not it is inside quotes.
    const size_t gt = text_.find('>', lt + 2);
    if (gt == std::string::npos)
        return {.unterminated = "end_tag"};
    return {.end = gt + 1};
}

// Everything that starts with '<' and is no element tag: processing
// instructions, comments, character data, document type declarations, and
// the errors among them.
XmlDocument::Scan XmlDocument::ScanMarkup(size_t lt, bool& ill_formed)
{
    const std::string_view rest = std::string_view(text_).substr(lt);
    auto up_to = [&](std::string_view close, size_t from, const char* kind) -> Scan {
        const size_t at = rest.find(close, from);
        if (at == std::string_view::npos)
            return {.unterminated = kind};
        return {.end = lt + at + close.size()};
    };
    // Too short to tell what it is.
    if (rest.size() < 2 || (rest[1] == '!' && rest.size() < 3) ||
        (rest[1] == '!' && (rest[2] == '-' || rest[2] == '[') && rest.size() < 4))
        return {.unterminated = "tag"};
    if (rest[1] == '?')
        return up_to("?>", 2, "processing_instruction");
    // Anything else after '<', such as a blank or a digit, is a syntax error, and the '<' is taken
    // as text.
    if (rest[1] != '!')
        return {.syntax_error = "first_tag_syntax"};
    switch (rest[2]) {
    case '-':
        if (rest[3] != '-')
            return {.syntax_error = "comment_tag_syntax"};
        return up_to("-->", 4, "comment");
    case '[':
        // Only the 'C' of "<![CDATA[" is checked.
        if (rest[3] != 'C')
            return {.syntax_error = "cdata_section_syntax"};
        return up_to("]]>", 4, "cdata_section");
    case 'D': {
        // Only the 'D' is checked before ScanDoctype takes over.
        const size_t end = ScanDoctype(lt, ill_formed);
        if (end == std::string_view::npos)
            return {.unterminated = "document_type"};
        return {.end = end};
    }
    default:
        return {.syntax_error = "exclamation_tag_syntax"};
    }
}

size_t XmlDocument::ScanDoctype(size_t lt, bool& ill_formed)
{
    const std::string_view t(text_);
    bool in_subset = false;
    // Quoted strings are skipped wherever they stand. Outside the internal subset the first '>'
    // ends the declaration; inside the subset it does not.
    for (size_t i = lt + 2; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"' || c == '\'') {
            i = t.find(c, i + 1);
            if (i == std::string_view::npos)
                return i;
        } else if (!in_subset) {
            if (c == '[')
                in_subset = true;
            else if (c == '>')
                return i + 1;
        } else if (c == ']') {
            in_subset = false;
        } else if (c == '<' && i + 1 < t.size() && t[i + 1] == '!') {
            // Only element, attribute-list, entity and notation declarations.
            if (i + 2 >= t.size())
                return std::string_view::npos;
            // A declaration in the subset whose letter after "<!" is not E, A or N marks the
            // document ill-formed, but the scan goes on.
            if (t[i + 2] != 'E' && t[i + 2] != 'A' && t[i + 2] != 'N') {
                ill_formed = true;
                if (!LogFull())
                    Log("doctype_tag_syntax", {{"offset", Utf16Offset(i)}});
            }
        }
    }
    // npos means the text ended before the declaration did.
    return std::string_view::npos;
}

std::string_view XmlDocument::Name(uint32_t element) const
{
    const Element& e = elements_[element];
    // The name follows the '<' directly.
    return std::string_view(text_).substr(e.start + 1, e.name_length);
}

// The part of a start tag after its name and before its closing ">" or "/>".
std::string_view XmlDocument::AttributeArea(uint32_t element) const
{
    const Element& e = elements_[element];
    const size_t begin = e.start + 1 + e.name_length;
    // For "<a x=1/>" at offset 0, the area is " x=1", from 2 to 6; "<a/>" gives an empty area.
    const size_t end = e.start + e.start_tag_length - (e.empty ? 2 : 1);
    return std::string_view(text_).substr(begin, end > begin ? end - begin : 0);
}

uint32_t XmlDocument::InsertElement(uint32_t parent, uint32_t prev, size_t start, size_t name_length)
{
    // The new index is the vector's size. push_back may move the vector, so callers take
    // references into elements_ only after this call.
    const auto e = static_cast<uint32_t>(elements_.size());
    Element element;
    element.start = start;
    element.name_length = name_length;
    element.parent = parent;
    element.prev = prev;
    // A prev of 0 puts the element first among the parent's children; otherwise it follows prev.
    element.next = prev ? elements_[prev].next : elements_[parent].first_child;
    if (prev)
        elements_[prev].next = e;
    else
        elements_[parent].first_child = e;
    if (element.next)
        elements_[element.next].prev = e;
    else
        elements_[parent].last_child = e;
    elements_.push_back(element);
    return e;
}

// The element after `element` in text order, descending into it first.
uint32_t XmlDocument::NextInOrder(uint32_t element) const
{
    // Visits elements in the order their start tags appear, a pre-order walk.
    const uint32_t child = elements_[element].first_child;
    return child ? child : NextAfterSubtree(element);
}

uint32_t XmlDocument::NextAfterSubtree(uint32_t element) const
{
    // Climbs until an ancestor has a next sibling; returns 0 when the subtree runs to the end of
    // the document.
    for (uint32_t e = element; e != kDocument; e = elements_[e].parent) {
        if (elements_[e].next)
            return elements_[e].next;
    }
    return 0;
}

// An edit changed the text by `delta` characters: elements from `first` on
// in text order start that much later...
void XmlDocument::ShiftFrom(uint32_t first, ptrdiff_t delta)
{
    // Every element from `first` to the end of the document is visited, so an edit near the start
    // walks the whole index.
    for (uint32_t e = first; e != 0; e = NextInOrder(e))
        elements_[e].start += delta;
}

// ...and `element` and its ancestors, which contain the edit, grow by it.
void XmlDocument::GrowFrom(uint32_t element, ptrdiff_t delta)
{
    // Stops before the document's entry, whose length is not kept.
    for (uint32_t e = element; e != kDocument; e = elements_[e].parent)
        elements_[e].length += delta;
}

bool XmlDocument::FindElement(std::string_view name)
{
    // The search runs forward from after the current element, or from the parent's first child
    // when none is current. With children a, b, a, the first call finds the first a, the second
    // call the second a, and a third returns false without moving the cursor.
    uint32_t e = current_ ? elements_[current_].next : elements_[parent_].first_child;
    for (; e != 0; e = elements_[e].next) {
        if (Name(e) == name) {
            current_ = e;
            // A fresh find has no remembered child, so EnterElement goes in before the first
            // child.
            child_ = 0;
            return true;
        }
    }
    return false;
}

bool XmlDocument::EnterElement()
{
    if (current_ == 0)
        return false;
    parent_ = current_;
    // child_ is 0 after a find; after LeaveElement it is the element that was left, so leaving and
    // entering again returns to the same place.
    current_ = child_;
    child_ = 0;
    return true;
}

bool XmlDocument::LeaveElement()
{
    if (parent_ == kDocument)
        return false;
    child_ = current_;
    current_ = parent_;
    // The parent's parent becomes the new parent, and the element that was left is remembered in
    // child_.
    parent_ = elements_[parent_].parent;
    return true;
}

std::string XmlDocument::GetAttribute(std::string_view name) const
{
    if (current_ == 0)
        return {};
    const std::string_view area = AttributeArea(current_);
    AttributeSpan span;
    if (!FindAttribute(area, [name](std::string_view n) { return n == name; }, span))
        return {};
    // A missing attribute and an attribute without a value both give an empty string.
    return Unescape(RawValue(area, span));
}

bool XmlDocument::AddElement(std::string_view name)
{
    if (!IsElementName(name))
        return false;
    // The new element is written empty, with a line break after it, and it becomes current.
    const std::string node = "<" + std::string(name) + "/>\r\n";
    const auto delta = static_cast<ptrdiff_t>(node.size());
    const uint32_t parent = parent_;
    size_t at;
    uint32_t prev;
    if (current_ != 0) {
        // After the current element; past the line break that follows it,
        // so the new element starts a line of its own.
        const Element& current = elements_[current_];
        // Placed after the current element's end, moved past any white space that leads to the
        // next '<', so the node takes the place where the next markup began.
        at = current.start + current.length;
        size_t next = at;
        while (next < text_.size() && IsSpace(text_[next]))
            ++next;
        if (next < text_.size() && text_[next] == '<')
            at = next;
        prev = current_;
        text_.insert(at, node);
        // Elements after the current element's subtree start later, and the parent and its
        // ancestors grow.
        ShiftFrom(NextAfterSubtree(current_), delta);
        GrowFrom(parent, delta);
    } else if (parent == kDocument) {
        // At the top level with nothing current, the node goes after everything in the text, and
        // no element encloses it.
        at = text_.size();
        prev = elements_[kDocument].last_child;
        text_ += node;
    } else if (elements_[parent].empty) {
        // <p/> becomes <p>, a line with the new element, and </p>. A slash
        // left before the '>', as in <p a=x//>, would still make the tag
        // empty: a blank keeps it apart, and keeps the value x/ as it was.
        Element& p = elements_[parent];
        // For "<p/>" at offset 0, slash is 2. The two characters "/>" are replaced, and the added
        // "\r\n" matches their count, so the text grows by tag_end, node and end tag alone.
        const size_t slash = p.start + p.start_tag_length - 2;
        const std::string tag_end = text_[slash - 1] == '/' ? " >" : ">";
        const std::string end_tag = "</" + std::string(Name(parent)) + ">";
        text_.replace(slash, 2, tag_end + "\r\n" + node + end_tag);
        const auto grown = static_cast<ptrdiff_t>(tag_end.size() + node.size() + end_tag.size());
        p.empty = false;
        // The start tag now ends after the new '>'.
        p.start_tag_length = slash + tag_end.size() - p.start;
        p.end_tag_length = end_tag.size();
        p.length += grown;
        ShiftFrom(NextAfterSubtree(parent), grown);
        GrowFrom(p.parent, grown);
        // The node starts after the new '>' and its line break.
        at = slash + tag_end.size() + 2;
        prev = 0;
    } else {
        const Element& p = elements_[parent];
        // In the remaining case the node goes directly before the parent's end tag, after its last
        // child.
        at = p.start + p.length - p.end_tag_length;
        prev = p.last_child;
        text_.insert(at, node);
        ShiftFrom(NextAfterSubtree(parent), delta);
        GrowFrom(parent, delta);
    }
    const uint32_t e = InsertElement(parent, prev, at, name.size());
    Element& element = elements_[e];
    element.empty = true;
    // The length is the name plus "<" and "/>"; the line break after it belongs to no element.
    element.start_tag_length = element.length = name.size() + 3;
    current_ = e;
    child_ = 0;
    return true;
}

bool XmlDocument::SetAttribute(std::string_view name, std::string_view value)
{
    if (current_ == 0 || !IsAttributeName(name))
        return false;
    // The value is cut at a NUL, made valid UTF-8, escaped, and put in double quotes.
    const std::string quoted = "\"" + Escape(DocumentText(value)) + "\"";
    const std::string_view area = AttributeArea(current_);
    const size_t base = elements_[current_].start + 1 + elements_[current_].name_length;
    AttributeSpan span;
    size_t at;
    size_t removed = 0;
    std::string insert;
    if (FindAttribute(area, [name](std::string_view n) { return n == name; }, span)) {
        // An existing value is replaced together with its quotes; a bare name gets "=" and the
        // value after it.
        if (span.has_value) {
            at = base + span.raw_begin;
            removed = span.raw_end - span.raw_begin;
            insert = quoted;
        } else {
            at = base + span.name_end;
            insert = "=" + quoted;
        }
    } else {
        // After the last attribute, before any blanks that close the tag.
        size_t end = area.size();
        // Blanks before the tag's end stay there, after the new attribute.
        while (end > 0 && IsSpace(area[end - 1]))
            --end;
        at = base + end;
        insert = " " + std::string(name) + "=" + quoted;
    }
    text_.replace(at, removed, insert);
    const auto delta = static_cast<ptrdiff_t>(insert.size()) - static_cast<ptrdiff_t>(removed);
    Element& element = elements_[current_];
    element.start_tag_length += delta;
    element.length += delta;
    // Only what follows the start tag moves, and that includes the element's own children.
    ShiftFrom(NextInOrder(current_), delta);
    GrowFrom(element.parent, delta);
    return true;
}

bool XmlDocument::LogFull() const
{
    // Measured in UTF-16 units, as the limits are.
    return Utf16Length(log_) > kMaxLogLength;
}

void XmlDocument::Log(std::string_view name,
                      std::initializer_list<std::pair<std::string_view, std::string>> attributes)
{
    // A record that starts under the limit is written whole, so the log can end past the limit.
    if (LogFull())
        return;
    log_ += '<';
    log_ += name;
    for (const auto& [key, value] : attributes) {
        log_ += ' ';
        log_ += key;
        log_ += "=\"";
        log_ += Escape(TruncateUtf16(value, kMaxLogValue));
        log_ += '"';
    }
    log_ += "/>";
}

// Offsets in the log count UTF-16 units, as the text's characters.
std::string XmlDocument::Utf16Offset(size_t offset)
{
    // Counts one unit for each byte that is not a continuation byte, and one more for each
    // four-byte lead, whose character needs two units.
    auto units = [this](size_t from, size_t to) {
        size_t count = 0;
        for (size_t i = from; i < to; ++i) {
            const auto c = static_cast<unsigned char>(text_[i]);
            count += (c & 0xC0) != 0x80;
            count += c >= 0xF0;
        }
        return count;
    };
    // The last offset asked for is remembered, so offsets asked for in rising order, as the parse
    // logs them, cost only the distance between them.
    if (offset >= offset_bytes_)
        offset_units_ += units(offset_bytes_, offset);
    else
        offset_units_ -= units(offset, offset_bytes_);
    offset_bytes_ = offset;
    return std::to_string(offset_units_);
}
