// What the profile and macro files share: the outcome of reading or writing
// one, how large one may be, how their attributes are read and checked, and
// the file name a macro's name gives. No store here: reading a file gives a
// checked value that the caller stores in one go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class XmlDocument;

enum class FileStatus {
    Done,
    Unreadable,   // missing, not a file, no permission, a read error
    NotValid,     // not such a file: too large, not well-formed, another root
    BadContent,   // such a file, but something in it cannot be taken
    MacrosFull,   // the store already holds the most macros there may be
    NoSuchMacro,  // the macro to export is not stored
    StoreFailed,  // the database did not take it; nothing was changed
    WriteFailed,  // the file could not be written; no part of it was left
};

struct FileOutcome {
    FileStatus status = FileStatus::Done;
    // What in the file, as the file writes it ("Mouse_DPI/DPI3 value=\"99999\""),
    // or the file's path when it could not be read or written.
    std::string where;
    // Why, in English, for the command line ("dpi_group2_value takes 50..26000").
    std::string why;

    bool Ok() const { return status == FileStatus::Done; }
};

// A profile file is a few kilobytes and a macro file of 200 events some
// 30; anything larger is neither, and is refused before it is parsed.
inline constexpr size_t kMaxExchangeFileBytes = size_t{1} << 20;
// Texts the files carry (names, descriptions), in UTF-8 bytes.
inline constexpr size_t kMaxExchangeText = 1024;

// Reads a file of at most kMaxExchangeFileBytes into `doc` (its encoding
// detected by the document) and parses it.
FileOutcome LoadExchangeFile(const std::filesystem::path& file, XmlDocument& doc);
// The same for bytes already in memory.
FileOutcome LoadExchangeBytes(std::string_view bytes, XmlDocument& doc);
// Writes the document through the platform's atomic file: on failure no
// file, or the one that was there before, is left.
FileOutcome SaveExchangeFile(XmlDocument& doc, const std::filesystem::path& file);

// Reading attributes of a document's current element. `element` names the
// element in messages ("keyitems/item 3"). Each is false, with `outcome`
// saying what and why, when the attribute cannot be taken.
bool ReadNumberAttribute(const XmlDocument& doc, std::string_view element, std::string_view attribute,
                         int min, int max, int& value, FileOutcome& outcome);
// Texts longer than kMaxExchangeText, or with a zero character, are refused.
bool ReadTextAttribute(const XmlDocument& doc, std::string_view element, std::string_view attribute,
                       std::string& text, FileOutcome& outcome);
// A refusal of `text`, read from `attribute` of `element`, for `why`.
bool RefuseAttribute(std::string_view element, std::string_view attribute, std::string_view text,
                     std::string why, FileOutcome& outcome);

// The file name "<name>.xml" for a macro's or profile's name, as the save
// dialog proposes it: characters a file system refuses or that separate paths
// become '_', as do leading dots and blanks, and the name is cut so that the
// whole fits in 255 bytes; an empty name becomes `fallback`. The result is
// always one plain file name.
std::string ExchangeFileName(std::string_view name, std::string_view fallback);
