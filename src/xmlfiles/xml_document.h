// XmlDocument: one XML document edited in place, with an element index and a
// current position. Reads config.xml and reads and writes the exchange files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text is the document: every edit inserts or replaces characters in it,
// so a saved file is exactly the text, never a re-serialisation. Texts crossing
// this interface are UTF-8. Nothing here throws; failures return false or an
// empty text and leave a note in ResultLog().
class XmlDocument {
public:
    XmlDocument();

    // Replaces the text (invalid UTF-8 becomes U+FFFD; a NUL ends it), clears
    // the result log and parses. True when the text is well-formed with one
    // root element. Exporters start with the declaration and its CR LF.
    bool SetDocument(std::string_view text);

    // Reads the file, detecting its encoding, and parses it. True only when
    // the file was read and holds a well-formed document with one root.
    bool LoadFile(const std::filesystem::path& path);
    // As LoadFile, with the bytes of a file already in memory.
    bool LoadBytes(std::string_view bytes);

    // Writes the text in the document's encoding. The file is replaced whole:
    // a failed save leaves any previous file as it was.
    bool SaveFile(const std::filesystem::path& path);

    // The first element named `name` among the parent's children after the
    // current one; it becomes current. The search never wraps around.
    bool FindElement(std::string_view name);
    // Back to the document level, before its first element.
    void ResetPosition();
    // The current element becomes the parent.
    bool EnterElement();
    // Back to the parent; false at the document level.
    bool LeaveElement();
    // The unescaped value of an attribute of the current element; empty when
    // there is none.
    std::string GetAttribute(std::string_view name) const;

    // Inserts <name/> and a line break after the current element, or as the
    // last child of the parent when there is no current one; it becomes current.
    bool AddElement(std::string_view name);
    // Replaces or appends an attribute of the current element; the value is
    // escaped and written between double quotes.
    bool SetAttribute(std::string_view name, std::string_view value);

    const std::string& GetDocument() const { return text_; }
    // The last load found NUL characters (and left them out).
    bool HadNulls() const { return had_nulls_; }
    // Something other than blanks, comments and processing instructions
    // follows the root element.
    bool HasContentAfterRoot() const;
    // What the last load, save or parse reported, as a list of empty elements.
    const std::string& ResultLog() const { return log_; }

private:
    struct Element {
        size_t start = 0;             // offset of its '<'
        size_t length = 0;            // whole element, end tag included
        size_t start_tag_length = 0;
        size_t end_tag_length = 0;    // 0 for an empty or an unended element
        size_t name_length = 0;
        uint32_t parent = 0;
        uint32_t first_child = 0;
        uint32_t last_child = 0;
        uint32_t prev = 0;
        uint32_t next = 0;
        bool empty = false;           // one tag ending in "/>"
        bool ill_formed = false;      // on the document entry only
    };

    static constexpr uint32_t kDocument = 0;

    // Where a node that starts with '<' ends, or what is wrong with it.
    struct Scan {
        size_t end = 0;                      // just past the node
        const char* syntax_error = nullptr;  // the log entry; the '<' is then text
        const char* unterminated = nullptr;  // the kind of node the text ends in
    };
    class OpenElements;

    void Decode(std::string bytes);
    void DecodeUtf16(std::string_view bytes, const std::string& name);
    bool Parse();
    Scan ScanStartTag(size_t lt) const;
    Scan ScanEndTag(size_t lt) const;
    Scan ScanMarkup(size_t lt, bool& ill_formed);
    size_t ScanDoctype(size_t lt, bool& ill_formed);
    void OpenElement(size_t lt, size_t end, OpenElements& open);
    bool CloseElement(size_t lt, size_t end, OpenElements& open);
    void Unended(uint32_t element, size_t end);
    size_t NameLength(size_t begin, size_t limit) const;

    std::string_view Name(uint32_t element) const;
    std::string_view AttributeArea(uint32_t element) const;
    uint32_t InsertElement(uint32_t parent, uint32_t prev, size_t start, size_t name_length);
    uint32_t NextInOrder(uint32_t element) const;
    uint32_t NextAfterSubtree(uint32_t element) const;
    void ShiftFrom(uint32_t first, ptrdiff_t delta);
    void GrowFrom(uint32_t element, ptrdiff_t delta);

    bool LogFull() const;
    void Log(std::string_view name,
             std::initializer_list<std::pair<std::string_view, std::string>> attributes = {});
    std::string Utf16Offset(size_t offset);

    std::string text_;
    std::string log_;
    std::vector<Element> elements_;
    uint32_t parent_ = 0;
    uint32_t current_ = 0;
    uint32_t child_ = 0;
    bool utf16le_ = false;
    bool utf16be_ = false;
    bool utf8_bom_ = false;
    bool had_nulls_ = false;
    // Cache for Utf16Offset: log entries come mostly in text order.
    size_t offset_bytes_ = 0;
    size_t offset_units_ = 0;
};
