// Reader of Windows initialisation files (the language files): [section]
// headers and key=value lines, looked up the way the system's profile functions do.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text of an initialisation file as UTF-8: UTF-16 with a byte-order mark
// (either order), UTF-8 with or without one, otherwise Windows-1252.
std::string DecodeIniText(std::string_view bytes);

class IniFile {
public:
    // Larger files are not read: nothing the program reads comes near it.
    static constexpr size_t kMaxFileSize = 1 << 20;

    IniFile() = default;
    explicit IniFile(std::string utf8Text) : text_(std::move(utf8Text)) {}

    // A missing, unreadable or oversized file gives an empty IniFile.
    static IniFile Load(const std::filesystem::path& file);

    // The value of `key` in the first section named `section`; names compare
    // without regard to ASCII case, the value is trimmed of blanks and of one
    // pair of surrounding quotes. No value when the section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // The keys of the first section named `section`, in file order.
    std::vector<std::string> Keys(std::string_view section) const;
    // Its entries as Value gives them, in file order; a key may repeat.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

private:
    std::string text_;
};
