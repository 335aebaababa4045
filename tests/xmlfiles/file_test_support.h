// Helpers for the profile and macro file tests: documents from lines, the
// same document in other encodings and layouts, and a store whose whole
// database is compared before and after an import.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text.h"
#include "support/sqlite_probe.h"
#include "support/test_store.h"
#include "xmlfiles/exchange_file.h"

namespace qxtest {

inline const std::string kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The lines, each followed by CR LF, as the program writes its files.
inline std::string Lines(std::initializer_list<std::string> lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

inline std::string ReplaceAll(std::string text, std::string_view what, std::string_view with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// UTF-16 with its byte-order mark.
inline std::string Utf16File(std::string_view utf8, bool big_endian)
{
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t u : Utf8ToUtf16(utf8)) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}

// Windows-1252 bytes under a declaration that says so; a character the code
// page lacks is written as a character reference, as an editor saving in
// that code page would have to.
inline std::string Cp1252File(const std::string& utf8)
{
    const std::string text = ReplaceAll(utf8, "encoding=\"UTF-8\"", "encoding=\"windows-1252\"");
    const std::u16string units = Utf8ToUtf16(text);
    std::string out;
    for (size_t i = 0; i < units.size(); ++i) {
        const std::string one = Utf16ToUtf8(units.substr(i, 1));
        bool lossy = false;
        const std::string byte = Utf8ToCp1252(one, &lossy);
        out += lossy ? "&#" + std::to_string(units[i]) + ";" : byte;
    }
    return out;
}

// A start tag of the test documents: its name, its attributes (each with the
// blank before it) and whether it closes itself. The documents' values hold
// no '>' and no '"'.
struct Tag {
    std::string name;
    std::vector<std::string> attributes;
    bool empty = false;
};

// Calls `change` with every start tag of `text` and puts back what it returns.
inline std::string EachStartTag(const std::string& text, const std::function<std::string(const Tag&)>& change)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t gt = text.find('>', i);
        if (text[i] != '<' || gt == std::string::npos || i + 1 == text.size()
            || !std::isalpha(static_cast<unsigned char>(text[i + 1]))) {
            out += text[i];
            continue;
        }
        std::string inside = text.substr(i + 1, gt - i - 1);
        Tag tag;
        tag.empty = inside.back() == '/';
        if (tag.empty)
            inside.pop_back();
        const size_t name_end = std::min(inside.find(' '), inside.size());
        tag.name = inside.substr(0, name_end);
        for (size_t q = name_end; q < inside.size();) {
            const size_t open = inside.find('"', q);
            const size_t close = open == std::string::npos ? open : inside.find('"', open + 1);
            if (close == std::string::npos)
                break;
            tag.attributes.push_back(inside.substr(q, close + 1 - q));
            q = close + 1;
        }
        out += change(tag);
        i = gt;
    }
    return out;
}

inline std::string Write(const Tag& tag, bool empty)
{
    std::string out = "<" + tag.name;
    for (const std::string& attribute : tag.attributes)
        out += attribute;
    return out + (empty ? "/>" : ">");
}

// Every start tag's attributes in reverse order.
inline std::string ReverseAttributes(const std::string& text)
{
    return EachStartTag(text, [](const Tag& tag) {
        Tag reversed = tag;
        std::reverse(reversed.attributes.begin(), reversed.attributes.end());
        return Write(reversed, tag.empty);
    });
}

// Every empty element written as a start tag and an end tag.
inline std::string WithEndTags(const std::string& text)
{
    return EachStartTag(text, [](const Tag& tag) {
        return tag.empty ? Write(tag, false) + "</" + tag.name + ">" : Write(tag, false);
    });
}

// Bytes that are no XML, the same for every run.
inline std::string RandomBytes(size_t n, uint32_t seed)
{
    std::string bytes(n, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    return bytes;
}

// A layout or encoding a person's editor may give a file; each must read
// back to the same values.
struct Variant {
    const char* name;
    std::function<std::string(const std::string&)> make;
};

inline std::vector<Variant> EditorVariants()
{
    return {
        {"as written", [](const std::string& t) { return t; }},
        {"LF line ends", [](const std::string& t) { return ReplaceAll(t, "\r\n", "\n"); }},
        {"one line", [](const std::string& t) { return ReplaceAll(t, "\r\n", ""); }},
        {"indented with blanks and tabs", [](const std::string& t) { return ReplaceAll(t, "\r\n<", "\r\n  \t<"); }},
        {"blanks around the equals signs", [](const std::string& t) { return ReplaceAll(t, "=\"", " = \""); }},
        {"attributes in reverse order", ReverseAttributes},
        {"single quotes",
         [](const std::string& t) {
             const size_t body = t.find("?>") + 2;
             return t.substr(0, body) + ReplaceAll(t.substr(body), "\"", "'");
         }},
        {"end tags instead of empty elements", WithEndTags},
        {"comments and elements of another program",
         [](const std::string& t) {
             return ReplaceAll(ReplaceAll(t, "\r\n<", "\r\n<!-- edited by hand -->\r\n<"), "?>",
                               "?>\r\n<!DOCTYPE x>");
         }},
        {"UTF-8 with a byte-order mark", [](const std::string& t) { return "\xEF\xBB\xBF" + t; }},
        {"UTF-16LE with a byte-order mark", [](const std::string& t) { return Utf16File(t, false); }},
        {"UTF-16BE with a byte-order mark", [](const std::string& t) { return Utf16File(t, true); }},
        {"Windows-1252", Cp1252File},
        {"no declaration", [](const std::string& t) { return t.substr(t.find("?>") + 4); }},
    };
}

// A test store and the whole of its database, to see that nothing changed.
class ExchangeTest : public ::testing::Test {
protected:
    std::string DumpNow() { return Dump(data.File()); }
    std::filesystem::path Write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path file = files / name;
        WriteBytes(file, bytes);
        return file;
    }

    TestStore data;
    SettingsStore& store = data.store;
    TempFolder files;
};

}  // namespace qxtest
