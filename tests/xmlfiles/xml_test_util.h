// Helpers shared by the XML document tests: the entry names of a result log and
// test files in other encodings.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

using qxtest::ReadBytes;
using qxtest::TempFolder;
using qxtest::WriteBytes;

// "<read encoding=.../><converted_to .../>" -> {"read", "converted_to"}
inline std::vector<std::string> LogNames(const std::string& log)
{
    std::vector<std::string> names;
    for (size_t i = log.find('<'); i != std::string::npos; i = log.find('<', i + 1)) {
        const size_t end = log.find_first_of(" />", i + 1);
        names.push_back(log.substr(i + 1, end - i - 1));
    }
    return names;
}

// UTF-16 bytes of an ASCII/Latin-1 text, for building test files.
inline std::string Utf16Bytes(const std::u16string& text, bool big_endian)
{
    std::string out;
    for (char16_t u : text) {
        const char lo = static_cast<char>(u & 0xFF);
        const char hi = static_cast<char>(u >> 8);
        out += big_endian ? hi : lo;
        out += big_endian ? lo : hi;
    }
    return out;
}
