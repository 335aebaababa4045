// Helpers shared by the XML document tests: a private temporary folder, raw
// file bytes, and the entry names of a result log.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class TempFolder {
public:
    TempFolder()
    {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("qx-xml-test-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    const std::filesystem::path& path() const { return path_; }
    // Every file in the folder, to catch leftovers such as temporary files.
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::filesystem::path path_;
};

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
