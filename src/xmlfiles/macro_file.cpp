/*
 * Reads and writes one macro as XML. BuildMacroDocument writes a macro root that holds macroinfo,
 * whose attributes carry the header, and macroitems, with one item per step. ReadMacroFile and
 * ParseMacroFile load a document from a path or from bytes and hand it to MacroReader. MacroReader
 * checks the root, reads the header and then the steps, and keeps the first refusal in outcome_.
 * After a refusal, `file` keeps whatever was read before it.
 */
#include "xmlfiles/macro_file.h"

#include <algorithm>
#include <limits>

#include "macros/macro_model.h"
#include "platform/text.h"
#include "xmlfiles/xml_document.h"

namespace {

constexpr std::string_view kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
constexpr int kMaxNumber = std::numeric_limits<int>::max();
constexpr int kMinNumber = std::numeric_limits<int>::min();
constexpr int kMaxByte = 0xFF;
constexpr int kMaxMoveBy = 0xFFFF;

void SetNumber(XmlDocument& doc, std::string_view attribute, int value)
{
    doc.SetAttribute(attribute, std::to_string(value));
}

class MacroReader {
public:
    MacroReader(XmlDocument& doc, MacroFile& file) : doc_(doc), file_(file) {}

    FileOutcome Read()
    {
        // Cleared first so that a reused MacroFile never keeps steps from an earlier read.
        file_ = MacroFile();
        doc_.ResetPosition();
        if (!doc_.FindElement("macro"))
            return {FileStatus::NotValid, {}, "its root element is not macro"};
        // The header is read before the steps, and the first step that fails ends the read with
        // its own outcome.
        if (ReadHeader() && ReadSteps())
            return {};
        return outcome_;
    }

private:
    bool ReadHeader()
    {
        // Read left the cursor on macro, so the path is found again from the top.
        doc_.ResetPosition();
        if (!doc_.FindElement("macro") || !doc_.EnterElement() || !doc_.FindElement("macroinfo")) {
            outcome_ = {FileStatus::BadContent, "macro", "the file has no macroinfo"};
            return false;
        }
        MacroData& header = file_.header;
        if (!ReadTextAttribute(doc_, "macroinfo", "macro_name", header.name, outcome_))
            return false;
        header.name = WithoutControlCharacters(header.name);
        // delay_type is read before delay_time because its value sets the lower bound: a fixed
        // delay needs at least kMinFixedPause, and any other type allows 0.
        return ReadNumberAttribute(doc_, "macroinfo", "macro_type", kPlayCount, kPlayMode2, header.play_type,
                                   outcome_)
            && ReadNumberAttribute(doc_, "macroinfo", "play_times", kMinPlayTimes, kMaxPlayTimes,
                                   header.play_times, outcome_)
            && ReadNumberAttribute(doc_, "macroinfo", "delay_type", kDelayNone, kDelayFixed, header.delay_type,
                                   outcome_)
            && ReadNumberAttribute(doc_, "macroinfo", "delay_time",
                                   header.delay_type == kDelayFixed ? kMinFixedPause : 0, kMaxPause,
                                   header.delay_time, outcome_);
    }

    bool ReadSteps()
    {
        doc_.ResetPosition();
        // A file without macroitems is accepted with no steps.
        if (!doc_.FindElement("macro") || !doc_.EnterElement() || !doc_.FindElement("macroitems"))
            return true;
        doc_.EnterElement();
        for (int n = 1; doc_.FindElement("item"); ++n) {
            // n counts from 1, so exactly kMaxMacroEvents items pass and the next one found
            // refuses the file.
            if (n > kMaxMacroEvents) {
                outcome_ = {FileStatus::BadContent, "macroitems",
                            "macroitems holds more than " + std::to_string(kMaxMacroEvents) + " items"};
                return false;
            }
            // The label used in messages, such as "macroitems/item 3".
            const std::string element = "macroitems/item " + std::to_string(n);
            MacroRecord& step = file_.steps.emplace_back();
            // type is read before value because value's upper bound depends on it. A type inside
            // the range that MacroStepValueMax has no case for gives a bound of -1, and the range
            // 0 to -1 holds no value.
            if (!ReadTextAttribute(doc_, element, "desc", step.desc, outcome_)
                || !ReadNumberAttribute(doc_, element, "index", 0, kMaxNumber, step.record_index, outcome_)
                || !ReadNumberAttribute(doc_, element, "type", static_cast<int>(MacroEventType::Pause),
                                        static_cast<int>(MacroEventType::MoveBy), step.type, outcome_)
                || !ReadNumberAttribute(doc_, element, "value", 0, MacroStepValueMax(step.type), step.value,
                                        outcome_)
                || !ReadNumberAttribute(doc_, element, "timestamp", kMinNumber, kMaxNumber, step.delay_time,
                                        outcome_))
                return false;
            // As the name: an export could not write them back.
            step.desc = WithoutControlCharacters(step.desc);
        }
        // The sort is stable, so steps of equal record_index keep file order: indices 2, 1, 2
        // become 1, then the first 2, then the second.
        std::stable_sort(file_.steps.begin(), file_.steps.end(),
                         [](const MacroRecord& a, const MacroRecord& b) { return a.record_index < b.record_index; });
        return true;
    }

    XmlDocument& doc_;
    MacroFile& file_;
    FileOutcome outcome_;
};

}  // namespace

// The bound that each step type's value is checked against when it is read.
int MacroStepValueMax(int type)
{
    using T = MacroEventType;
    switch (static_cast<T>(type)) {
    case T::Pause:
        return kMaxPause;
    case T::KeyDown:
    case T::KeyUp:
    case T::MouseDown:
    case T::MouseUp:
    case T::WheelUp:
    case T::WheelDown:
    case T::MoveUp:
    case T::MoveDown:
    case T::MoveLeft:
    case T::MoveRight:
        return kMaxByte;
    case T::MoveBy:
        return kMaxMoveBy;
    }
    return -1;
}

// Replaces any text the document held. After each AddElement the new element is current, so the
// SetAttribute calls that follow go to it, and the next AddElement places a sibling after it.
void BuildMacroDocument(const MacroFile& file, XmlDocument& doc)
{
    doc.SetDocument(kDeclaration);
    doc.AddElement("macro");
    doc.EnterElement();
    doc.AddElement("macroinfo");
    doc.SetAttribute("macro_name", file.header.name);
    SetNumber(doc, "macro_type", file.header.play_type);
    SetNumber(doc, "play_times", file.header.play_times);
    SetNumber(doc, "delay_type", file.header.delay_type);
    SetNumber(doc, "delay_time", file.header.delay_time);
    // Added while macroinfo is current, so it becomes macroinfo's next sibling inside macro.
    doc.AddElement("macroitems");
    doc.EnterElement();
    // Steps are written in vector order and without checks; the reader sorts and checks them when
    // they come back in.
    for (const MacroRecord& step : file.steps) {
        doc.AddElement("item");
        doc.SetAttribute("desc", step.desc);
        SetNumber(doc, "index", step.record_index);
        SetNumber(doc, "type", step.type);
        SetNumber(doc, "value", step.value);
        SetNumber(doc, "timestamp", step.delay_time);
    }
}

FileOutcome ReadMacroFile(const std::filesystem::path& path, MacroFile& file)
{
    XmlDocument doc;
    FileOutcome outcome = LoadExchangeFile(path, doc);
    // A load failure is returned as it is, and `file` is left untouched.
    if (!outcome.Ok())
        return outcome;
    return MacroReader(doc, file).Read();
}

FileOutcome ParseMacroFile(std::string_view bytes, MacroFile& file)
{
    XmlDocument doc;
    FileOutcome outcome = LoadExchangeBytes(bytes, doc);
    if (!outcome.Ok())
        return outcome;
    return MacroReader(doc, file).Read();
}
