// libFuzzer target for XmlDocument: any bytes as a file's contents, then
// navigation and edits driven by the same bytes. Besides crashes it traps when
// an edited well-formed document no longer reads like a fresh parse of its text.
#include "xmlfiles/xml_document.h"

#include "platform/text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kNames[] = {"a", "b", "r", "e", "item", "config", "mode"};
constexpr std::string_view kValues[] = {"", "1", "<&>'\"", "\xC3\xA9", "\xF0\x9F\x98\x80", "a\xFF"};

// A small generator seeded from the input, so every input replays exactly.
class Steps {
public:
    explicit Steps(std::string_view bytes)
    {
        for (unsigned char c : bytes)
            state_ = (state_ ^ c) * 0x100000001B3ULL;
    }
    unsigned Next(unsigned range)
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return static_cast<unsigned>(state_ % range);
    }
    std::string_view Name() { return kNames[Next(std::size(kNames))]; }
    std::string_view Value() { return kValues[Next(std::size(kValues))]; }

private:
    uint64_t state_ = 0xCBF29CE484222325ULL;
};

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Edits stay below the root so that a well-formed document stays so.
void Edit(XmlDocument& doc, Steps& steps)
{
    int depth = 0;
    for (int i = 0; i < 24; ++i) {
        switch (steps.Next(6)) {
        case 0: doc.FindElement(steps.Name()); break;
        case 1: depth += doc.EnterElement(); break;
        case 2: depth -= doc.LeaveElement(); break;
        case 3: doc.GetAttribute(steps.Name()); break;
        case 4:
            if (depth > 0)
                doc.AddElement(steps.Name());
            break;
        default: doc.SetAttribute(steps.Name(), steps.Value());
        }
    }
}

void ExpectSameReads(XmlDocument& edited, XmlDocument& fresh, Steps& steps)
{
    for (int i = 0; i < 48; ++i) {
        const std::string_view name = steps.Name();
        switch (steps.Next(4)) {
        case 0: Check(edited.FindElement(name) == fresh.FindElement(name)); break;
        case 1: Check(edited.EnterElement() == fresh.EnterElement()); break;
        case 2: Check(edited.LeaveElement() == fresh.LeaveElement()); break;
        default: Check(edited.GetAttribute(name) == fresh.GetAttribute(name));
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Steps steps(bytes);
    XmlDocument doc;
    // The same bytes as a file and as a text handed over by the program.
    const bool well_formed = steps.Next(4) == 0 ? doc.SetDocument(bytes) : doc.LoadBytes(bytes);
    // The log is capped in UTF-16 units, as the text: past 999 of them one
    // more entry may still go in. In bytes, U+FFFD in tag names triples it.
    Check(Utf16Length(doc.ResultLog()) < 2000);
    Edit(doc, steps);
    if (!well_formed)
        return 0;
    XmlDocument fresh;
    Check(fresh.SetDocument(doc.GetDocument()));
    doc.ResetPosition();
    ExpectSameReads(doc, fresh, steps);
    return 0;
}
