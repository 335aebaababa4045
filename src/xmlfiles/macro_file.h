// The macro file: one macro's name, play settings and events as an XML
// document, and the checked value a file gives. Nothing here touches the
// store.
#pragma once

#include <string_view>
#include <vector>

#include "store/records.h"
#include "xmlfiles/exchange_file.h"

class XmlDocument;

struct MacroFile {
    // name, play_type, play_times, delay_type, delay_time.
    MacroData header;
    // type, record_index, value, delay_time and desc of each event, in
    // record_index order (events of one index in file order).
    std::vector<MacroRecord> steps;
};

// The largest value an event of `type` may carry; -1 for a type that is
// not an event type.
int MacroStepValueMax(int type);

void BuildMacroDocument(const MacroFile& file, XmlDocument& doc);

// Reads and checks a whole macro file into `file`: its header, at most the
// events a macro may hold, each of a known type with a value that fits it.
// macroitems is found wherever it stands beside macroinfo.
FileOutcome ReadMacroFile(const std::filesystem::path& path, MacroFile& file);
FileOutcome ParseMacroFile(std::string_view bytes, MacroFile& file);
