// libFuzzer target for the macro file: any bytes as a file's contents.
// Besides crashes it traps when a file that reads well does not keep a
// macro's limits, or does not read back the same when written again.
#include "xmlfiles/macro_file.h"

#include "macros/macro_model.h"
#include "xmlfiles/xml_document.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

bool SameStep(const MacroRecord& a, const MacroRecord& b)
{
    return a.type == b.type && a.record_index == b.record_index && a.value == b.value
        && a.delay_time == b.delay_time && a.desc == b.desc;
}

bool Same(const MacroFile& a, const MacroFile& b)
{
    return a.header.name == b.header.name && a.header.play_type == b.header.play_type
        && a.header.play_times == b.header.play_times && a.header.delay_type == b.header.delay_type
        && a.header.delay_time == b.header.delay_time
        && std::equal(a.steps.begin(), a.steps.end(), b.steps.begin(), b.steps.end(), SameStep);
}

void CheckLimits(const MacroFile& file)
{
    Check(file.steps.size() <= kMaxMacroEvents);
    Check(file.header.play_times >= kMinPlayTimes && file.header.play_times <= kMaxPlayTimes);
    for (size_t i = 0; i < file.steps.size(); ++i) {
        const MacroRecord& step = file.steps[i];
        Check(step.value >= 0 && step.value <= MacroStepValueMax(step.type));
        Check(i == 0 || file.steps[i - 1].record_index <= step.record_index);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    MacroFile file;
    if (!ParseMacroFile(bytes, file).Ok())
        return 0;
    CheckLimits(file);
    XmlDocument doc;
    BuildMacroDocument(file, doc);
    MacroFile again;
    Check(ParseMacroFile(doc.GetDocument(), again).Ok());
    Check(Same(file, again));
    return 0;
}
