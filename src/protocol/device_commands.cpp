/*
 * Builds each mouse command as one wired report from a table of command shapes, sends it through
 * SendWiredCommand and chains commands into the worker's sequences. Every command shares a
 * CommandContext: Fail keeps only the first reason, and Exchange honours the stop token and counts
 * each command the mouse accepted. The write sequences first read everything they will send from
 * the store inside one read transaction (ReadOutgoing into Outgoing) and send nothing if any value
 * is refused. They then send the macro image, the button slots, the configuration, the stage and
 * the rate, and clear unapplied marks only after all of it went through. ReadAll does the reverse:
 * it reads the mouse first, then stores the results in one FromMouse transaction that commits only
 * at its end.
 */
#include "protocol/device_commands.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <vector>

#include "buttons/button_store.h"
#include "protocol/macro_image.h"
#include "store/settings_store.h"

namespace {

constexpr uint8_t kQualifierRead = 0xA5;
constexpr uint8_t kQualifierWrite = 0xAE;

// The shape CommandRequest copies into a request: qualifier into byte 3, length into byte 5; name
// appears in failure messages.
struct CommandShape {
    CommandCode code;
    const char* name;
    uint8_t qualifier;
    uint8_t length;
};
constexpr CommandShape kCommands[] = {
    {kCmdReadFirmwareVersion, "ReadFirmwareVersion", 0x00, 0x00},
    {kCmdReadButtonSlots, "ReadButtonSlots", kQualifierRead, 0x20},
    {kCmdWriteButtonSlots, "WriteButtonSlots", kQualifierRead, 0x20},
    {kCmdWriteMacroData, "WriteMacroData", 0x00, 0x00},
    {kCmdReadConfig, "ReadConfig", kQualifierRead, 0x2E},
    {kCmdWriteConfig, "WriteConfig", kQualifierWrite, 0x2E},
    {kCmdEndMacroData, "EndMacroData", kQualifierRead, 0x00},
    {kCmdWriteLightMode, "WriteLightMode", kQualifierRead, 0x03},
    {kCmdWriteDpiStage, "WriteDpiStage", kQualifierWrite, 0x03},
    {kCmdWriteReportRate, "WriteReportRate", kQualifierWrite, 0x03},
    {kCmdReadBattery, "ReadBattery", kQualifierRead, 0x2E},
};

// Linear lookup by code; a code missing from kCommands gets the first entry's shape, so its report
// carries qualifier 0, length 0 and the name ReadFirmwareVersion.
const CommandShape& ShapeOf(CommandCode code)
{
    for (const CommandShape& shape : kCommands) {
        if (shape.code == code)
            return shape;
    }
    return kCommands[0];
}

constexpr int kProfileByte = 8;
constexpr int kDataByte = 9;
constexpr int kValueByte = 11;  // the value of the single-setting writes
constexpr int kLengthByte = 5;
constexpr int kOffsetByte = 6;
// Report byte k of an answer is answer byte k - 1.
constexpr int kAnswerShift = 1;
// The three firmware characters are report bytes 24, 25 and 26 of the answer.
constexpr int kFirmwareByte = 24;

// Only the store's five profiles exist on the mouse.
bool CheckProfile(CommandContext& context, int profile)
{
    if (IsProfile(profile))
        return true;
    context.error = "profile " + std::to_string(profile) + " is not 1..5";
    return false;
}

bool Fail(CommandContext& context, std::string why)
{
    if (context.error.empty())
        context.error = std::move(why);
    return false;
}

// The name comes from report byte 2, where CommandRequest put the code. Callers read the answer
// from the same report afterwards, which is why every reader calls AnswerByte on its request after
// this returns true.
bool Exchange(CommandContext& context, WiredReport& report)
{
    const char* name = ShapeOf(static_cast<CommandCode>(report[2])).name;
    // Checked before sending, so a stop never interrupts a report that is already out; the failure
    // names the command that was not sent.
    if (context.stop.stop_requested())
        return Fail(context, std::string(name) + " was not sent: stopping");
    if (!SendWiredCommand(context.manager, report, context.stop))
        return Fail(context, std::string(name) + " got no answer from the mouse");
    // Counted only on success; AfterImage compares this count to tell whether the mouse took any
    // of a macro image.
    ++context.accepted;
    return true;
}

uint8_t AnswerByte(const WiredReport& answer, int report_byte)
{
    // Example: report byte 9 (the first data byte) is answer[8].
    return answer[static_cast<size_t>(report_byte - kAnswerShift)];
}

SequenceResult ToResult(bool ok)
{
    return ok ? SequenceResult::Done : SequenceResult::Failed;
}

// The result of a sequence that begins with the macro image: a failure after
// the mouse took any of it leaves the image and the button slots apart.
SequenceResult AfterImage(const CommandContext& context, int accepted_before, bool ok)
{
    // Example: with accepted_before 3, two chunks accepted (accepted 5) and then a failure gives
    // PartlyApplied; a failure on the first chunk leaves accepted at 3 and gives Failed.
    if (ok)
        return SequenceResult::Done;
    return context.accepted > accepted_before ? SequenceResult::PartlyApplied : SequenceResult::Failed;
}

// The battery is information, not configuration: a mouse that does not
// answer for it fails nothing around it, and its level is unknown.
bool ReadBatteryIfAnswered(CommandContext& context, BatteryReading& battery)
{
    // A context of its own with an empty error: a failed battery read neither sets the caller's
    // first error nor adds to the caller's accepted count, so it cannot turn a later failure into
    // PartlyApplied.
    CommandContext own{context.manager, context.store, context.profile, context.stop, {}};
    if (ReadBattery(own, battery))
        return true;
    // Reset to level 0 and kChargeUnknown rather than whatever was partly there.
    battery = BatteryReading{};
    return false;
}

// Compares the assignment fields only; ReadAll matches key_code separately before calling this.
bool SameAssignment(const KeyMacroData& a, const KeyMacroData& b)
{
    return a.fn_layer == b.fn_layer && a.layout_value == b.layout_value && a.layout_desc == b.layout_desc
        && a.macro_type == b.macro_type && a.macro_value == b.macro_value && a.macro_value2 == b.macro_value2
        && a.macro_value3 == b.macro_value3 && a.macro_desc == b.macro_desc;
}

// What a sequence sends, read from the store at one moment and checked
// before the first report goes out.
struct Outgoing {
    // Left empty by a sequence that does not send macros.
    std::vector<uint8_t> image;
    // Indexed by profile minus kFirstProfile, every profile's slots, not only the current one's.
    std::array<std::array<FunctionCode, kButtonPositions>, kProfileCount> slots{};
    ConfigBlock config;
    uint8_t stage = 1;
    int dpi = 0;
    uint8_t rate = 1;
    // Taken inside the same read transaction as the values, so ClearSent later clears only marks
    // that existed when the sent values were read.
    std::vector<UnappliedMark> marks;  // what the store had not sent yet
};

// False when the macros could not be read: an image of none would erase
// the mouse's macros.
bool StoredMacroImage(SettingsStore& store, MacroImage& image)
{
    // One steps entry per macro, appended in ListMacros order, so steps and names stay parallel; a
    // negative count from either list call is a failed read.
    std::vector<std::vector<MacroRecord>> steps;
    std::vector<std::string> names;
    std::vector<MacroData> macros;
    if (store.ListMacros(macros) < 0)
        return false;
    for (const MacroData& macro : macros) {
        names.push_back(macro.name);
        if (store.ListMacroRecords(macro.macro_id, steps.emplace_back()) < 0)
            return false;
    }
    image = BuildMacroImage(steps, names);
    return true;
}

bool MacrosUnread(CommandContext& context)
{
    return Fail(context, "the macros could not be read from the database");
}

SequenceResult RefuseImage(CommandContext& context, const MacroImage& image)
{
    // Only these two statuses mean the image overflows the mouse; any other unbuilt status is a
    // plain failure.
    if (image.status == MacroImageStatus::TooManyMacros || image.status == MacroImageStatus::TooLarge) {
        Fail(context, "the macros do not fit the mouse: " + image.problem);
        return SequenceResult::MacrosTooLarge;
    }
    Fail(context, "a macro cannot be sent: " + image.problem);
    return SequenceResult::Failed;
}

// The profile's settings as stored, or the reason they are not there.
bool StoredValues(CommandContext& context, ConfigValues& values)
{
    if (context.store.ReadConfig(context.profile, values))
        return true;
    return Fail(context, "the settings of profile " + std::to_string(context.profile) + " could not be read");
}

// A value the mouse would get: a stored text that is no number is not sent.
bool Readable(CommandContext& context, const ConfigValues& values, ConfigKey key)
{
    if (!values.Unreadable(key))
        return true;
    return Fail(context, std::string(KeyInfo(key).name) + " holds no number in the database");
}

// The stage write of the profile: the stage byte as stored, and the DPI of
// that stage (of the nearest one for a stage that is none of the six),
// clamped.
bool StoredStage(CommandContext& context, const ConfigValues& values, uint8_t& stage, int& dpi)
{
    // The stage byte is checked for refusal before readability, so an unfit byte gives the
    // WireRefusal reason first.
    const std::optional<uint8_t> wire = WireStage(values.dpi_index);
    if (!wire)
        return Fail(context, "WriteDpiStage refused: " + WireRefusal(ConfigKey::DpiIndex, values.dpi_index));
    // Keeps the array index in range for a stage that is none of the six: -1 reads stage 0's DPI,
    // a large index the last stage's, while the stage byte itself stays as stored.
    const int index = std::clamp(values.dpi_index, 0, kDpiStages - 1);
    if (!Readable(context, values, ConfigKey::DpiIndex) || !Readable(context, values, DpiValueKey(index)))
        return false;
    stage = *wire;
    dpi = WireStageDpi(values.dpi[static_cast<size_t>(index)]);
    return true;
}

bool StoredRate(CommandContext& context, const ConfigValues& values, uint8_t& rate)
{
    const auto wire = WireReportRate(values.report_rate);
    if (!wire)
        return Fail(context, "WriteReportRate refused: " + WireRefusal(ConfigKey::ReportRate, values.report_rate));
    if (!Readable(context, values, ConfigKey::ReportRate))
        return false;
    rate = *wire;
    return true;
}

bool StoredConfig(CommandContext& context, const ConfigValues& values, ConfigBlock& block)
{
    std::string why;
    const auto encoded = EncodeConfigBlock(values, context.profile, &why);
    if (!encoded)
        return Fail(context, "WriteConfig refused: " + why);
    block = *encoded;
    return true;
}

// Everything a sequence sends, or the reason it sends nothing.
SequenceResult ReadOutgoing(CommandContext& context, bool with_macros, Outgoing& out)
{
    if (!CheckProfile(context, context.profile))
        return SequenceResult::Failed;
    SettingsStore& store = context.store;
    // Held until return, so the marks, macros, slots and values come from one moment of the store.
    const SettingsStore::Transaction snapshot(store, SettingsStore::Transaction::Kind::Read);
    // The count returned is not checked here; an unlisted mark is only left uncleared by
    // ClearSent.
    store.ListUnapplied(out.marks);
    if (with_macros) {
        MacroImage image;
        if (!StoredMacroImage(store, image)) {
            MacrosUnread(context);
            return SequenceResult::Failed;
        }
        if (image.status != MacroImageStatus::Built)
            return RefuseImage(context, image);
        out.image = std::move(image.bytes);
    }
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile)
        out.slots[static_cast<size_t>(profile - kFirstProfile)] = EncodeProfileButtons(store, profile);
    ConfigValues values;
    // Order of refusal: configuration block, then rate, then stage; the first refusal's reason is
    // the one kept in context.error.
    if (!StoredValues(context, values) || !StoredConfig(context, values, out.config)
        || !StoredRate(context, values, out.rate) || !StoredStage(context, values, out.stage, out.dpi))
        return SequenceResult::Failed;
    return SequenceResult::Done;
}

// Sends every chunk and then EndMacroData, stopping at the first command the mouse does not
// accept.
bool SendMacroImage(CommandContext& context, const std::vector<uint8_t>& image)
{
    const size_t chunks = MacroChunkCount(image.size());
    for (size_t c = 0; c < chunks; ++c) {
        WiredReport report = CommandRequest(kCmdWriteMacroData);
        const size_t offset = c * kMacroChunkSize;
        // Overrides the table length of 0 for WriteMacroData with this chunk's own length.
        report[kLengthByte] = static_cast<uint8_t>(MacroChunkLength(image.size(), c));
        // Offset is little-endian in bytes 6 and 7; example: offset 0x0134 goes out as 0x34 then
        // 0x01.
        report[kOffsetByte] = static_cast<uint8_t>(offset & 0xFF);
        report[kOffsetByte + 1] = static_cast<uint8_t>(offset >> 8);
        const auto chunk = MacroChunk(image, c);
        std::copy(chunk.begin(), chunk.end(), report.begin() + kDataByte);
        if (!Exchange(context, report))
            return false;
    }
    WiredReport end = CommandRequest(kCmdEndMacroData);
    return Exchange(context, end);
}

bool SendButtonSlots(CommandContext& context, int profile, const std::array<FunctionCode, kButtonPositions>& codes)
{
    assert(IsProfile(profile));
    // The mouse's profile index (store profile minus kFirstProfile) goes into byte 8.
    WiredReport report = CommandRequest(kCmdWriteButtonSlots, profile - kFirstProfile);
    for (size_t slot = 0; slot < codes.size(); ++slot)
        std::copy(codes[slot].begin(), codes[slot].end(), report.begin() + kDataByte + 4 * static_cast<long>(slot));
    return Exchange(context, report);
}

bool SendConfig(CommandContext& context, const ConfigBlock& block)
{
    assert(IsProfile(context.profile));
    WiredReport report = CommandRequest(kCmdWriteConfig, context.profile - kFirstProfile);
    // The block's first byte lands on report byte 9, so a block index by report byte matches the
    // report directly.
    std::copy(block.bytes.begin(), block.bytes.end(), report.begin() + ConfigBlock::kFirstByte);
    return Exchange(context, report);
}

bool SendDpiStage(CommandContext& context, uint8_t stage, int dpi)
{
    assert(IsProfile(context.profile));
    WiredReport report = CommandRequest(kCmdWriteDpiStage, context.profile - kFirstProfile);
    report[kValueByte] = stage;
    // DPI is little-endian in bytes 12 and 13: 1600 (0x0640) goes out as 0x40, 0x06.
    report[kValueByte + 1] = static_cast<uint8_t>(dpi & 0xFF);
    report[kValueByte + 2] = static_cast<uint8_t>(dpi >> 8);
    return Exchange(context, report);
}

bool SendReportRate(CommandContext& context, uint8_t rate)
{
    assert(IsProfile(context.profile));
    WiredReport report = CommandRequest(kCmdWriteReportRate, context.profile - kFirstProfile);
    report[kValueByte] = rate;
    return Exchange(context, report);
}

// After a send: `parts` of every profile and the settings of the current
// one reached the mouse. A mark that cannot be cleared only makes the
// program ask once more.
void ClearSent(CommandContext& context, const std::vector<UnappliedMark>& seen, int parts)
{
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        // Settings are cleared only for the current profile, the only one whose configuration,
        // stage and rate were sent.
        const int sent = parts | (profile == context.profile ? kUnappliedSettings : 0);
        // The result is ignored: an uncleared mark only leaves the profile marked as unapplied.
        static_cast<void>(context.store.MarkSent(seen, profile, sent));
    }
}

// Button slots of every profile, then the configuration of the current one.
bool SendSlotsAndConfig(CommandContext& context, const Outgoing& out)
{
    // Stops at the first profile the mouse refuses; the configuration goes out only after all five
    // slot writes.
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        if (!SendButtonSlots(context, profile, out.slots[static_cast<size_t>(profile - kFirstProfile)]))
            return false;
    }
    return SendConfig(context, out.config);
}

}  // namespace

WiredReport CommandRequest(CommandCode code, int profile_index)
{
    const CommandShape& shape = ShapeOf(code);
    WiredReport report{};
    report[1] = kRequestMark;
    report[2] = code;
    report[3] = shape.qualifier;
    report[kLengthByte] = shape.length;
    // Callers pass the mouse's index (profile minus kFirstProfile), not the store key.
    report[kProfileByte] = static_cast<uint8_t>(profile_index);
    return report;
}

bool ReadBattery(CommandContext& context, BatteryReading& battery)
{
    if (!CheckProfile(context, context.profile))
        return false;
    WiredReport report = CommandRequest(kCmdReadBattery, context.profile - kFirstProfile);
    if (!Exchange(context, report))
        return false;
    // Level from report byte 9, charge state from byte 10.
    battery.level = AnswerByte(report, kDataByte);
    battery.state = AnswerByte(report, kDataByte + 1);
    return true;
}

bool ReadButtonSlots(CommandContext& context, int profile, std::array<FunctionCode, kButtonPositions>& slots)
{
    if (!CheckProfile(context, profile))
        return false;
    WiredReport report = CommandRequest(kCmdReadButtonSlots, profile - kFirstProfile);
    if (!Exchange(context, report))
        return false;
    for (size_t slot = 0; slot < slots.size(); ++slot) {
        for (size_t i = 0; i < 4; ++i)
            slots[slot][i] = AnswerByte(report, kDataByte + static_cast<int>(4 * slot + i));
    }
    return true;
}

bool ReadConfig(CommandContext& context, ConfigBlock& block)
{
    if (!CheckProfile(context, context.profile))
        return false;
    WiredReport report = CommandRequest(kCmdReadConfig, context.profile - kFirstProfile);
    if (!Exchange(context, report))
        return false;
    // Zeroed first so byte 9 of the block stays 0 rather than holding an earlier read's value.
    block = {};
    // Byte 9 of an answer is not part of what the mouse keeps.
    for (int at = ConfigBlock::kFirstByte + 1; at <= ConfigBlock::kLastByte; ++at)
        block[at] = AnswerByte(report, at);
    return true;
}

bool ReadFirmwareVersion(CommandContext& context, std::string& text)
{
    WiredReport report = CommandRequest(kCmdReadFirmwareVersion);
    if (!Exchange(context, report))
        return false;
    text = FirmwareVersionText(AnswerByte(report, kFirmwareByte), AnswerByte(report, kFirmwareByte + 1),
                               AnswerByte(report, kFirmwareByte + 2));
    return true;
}

std::string FirmwareVersionText(uint8_t first, uint8_t second, uint8_t third)
{
    std::string text;
    for (const uint8_t c : {first, second, third}) {
        if (!text.empty())
            text += '.';
        // Example: the characters '1', 'x', '3' give "1.0.3".
        text += std::isdigit(c) ? static_cast<char>(c) : '0';
    }
    return text;
}

bool WriteButtonSlots(CommandContext& context, int profile)
{
    if (!CheckProfile(context, profile))
        return false;
    // Sends the store's current encoding of that profile's buttons, not a value the caller passes.
    return SendButtonSlots(context, profile, EncodeProfileButtons(context.store, profile));
}

bool WriteConfig(CommandContext& context)
{
    ConfigValues values;
    ConfigBlock block;
    // Short-circuit order: nothing is sent unless the profile is valid, the values are read and
    // the block is built.
    return CheckProfile(context, context.profile) && StoredValues(context, values)
        && StoredConfig(context, values, block) && SendConfig(context, block);
}

bool WriteDpiStage(CommandContext& context)
{
    ConfigValues values;
    uint8_t stage = 1;
    int dpi = 0;
    return CheckProfile(context, context.profile) && StoredValues(context, values)
        && StoredStage(context, values, stage, dpi) && SendDpiStage(context, stage, dpi);
}

bool WriteReportRate(CommandContext& context)
{
    ConfigValues values;
    uint8_t rate = 1;
    return CheckProfile(context, context.profile) && StoredValues(context, values)
        && StoredRate(context, values, rate) && SendReportRate(context, rate);
}

bool WriteLightMode(CommandContext& context, int mode)
{
    if (!CheckProfile(context, context.profile))
        return false;
    // The mode comes from the caller, not from the store; an unfit mode fails before any report is
    // built.
    const std::optional<uint8_t> wire = WireLightMode(mode);
    if (!wire)
        return Fail(context, "WriteLightMode refused: " + WireRefusal(ConfigKey::LightMode, mode));
    WiredReport report = CommandRequest(kCmdWriteLightMode, context.profile - kFirstProfile);
    report[kValueByte] = *wire;
    return Exchange(context, report);
}

SequenceResult DownloadMacros(CommandContext& context)
{
    MacroImage image;
    {
        // The list and the steps of one moment.
        const SettingsStore::Transaction snapshot(context.store, SettingsStore::Transaction::Kind::Read);
        // The read transaction is scoped to this block, so the store is released before the image
        // is sent.
        if (!StoredMacroImage(context.store, image)) {
            MacrosUnread(context);
            return SequenceResult::Failed;
        }
    }
    if (image.status != MacroImageStatus::Built)
        return RefuseImage(context, image);
    // Unlike ApplyAll, a failure on any chunk here is Failed, however much of the image the mouse
    // took.
    return ToResult(SendMacroImage(context, image.bytes));
}

namespace {

// Inside the read's transaction: the unapplied parts of every profile, so
// that what the user changed is not overwritten; none when discarding.
bool ReadMarks(CommandContext& context, UnsentEdits unapplied, std::array<int, kProfileCount>& parts)
{
    // Zeroed first so Discard, and a failure part-way, leave no stale parts.
    parts.fill(0);
    if (unapplied == UnsentEdits::Discard)
        return true;
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        const int marked = context.store.UnappliedParts(profile);
        // A negative count means the store could not answer, which fails the whole read.
        if (marked < 0)
            return false;
        parts[static_cast<size_t>(profile - kFirstProfile)] = marked;
    }
    return true;
}

// The user chose the mouse's values: the marks of what was read go.
bool ClearDiscarded(CommandContext& context)
{
    std::vector<UnappliedMark> marks;
    // Lists the marks again inside ReadAll's open transaction, so the marks cleared are the ones
    // present when the read is stored.
    if (context.store.ListUnapplied(marks) < 0)
        return false;
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        // The same parts ReadAll overwrote: buttons and macros of every profile, settings only for
        // the current profile.
        const int read = kUnappliedButtons | kUnappliedMacros | (profile == context.profile ? kUnappliedSettings : 0);
        if (!context.store.MarkSent(marks, profile, read))
            return false;
    }
    return true;
}

}  // namespace

bool ReadAll(CommandContext& context, DeviceReading& reading, UnsentEdits unapplied)
{
    DeviceReading read;
    std::array<std::array<FunctionCode, kButtonPositions>, kProfileCount> slots{};
    ConfigBlock block;
    // Its failure is recorded in battery_read and does not stop the read.
    read.battery_read = ReadBatteryIfAnswered(context, read.battery);
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        if (!ReadButtonSlots(context, profile, slots[static_cast<size_t>(profile - kFirstProfile)]))
            return false;
    }
    // Every device command runs before the transaction opens, so a failing mouse never leaves a
    // transaction half-filled.
    if (!ReadConfig(context, block))
        return false;
    read.config = ClassifyConfigBlock(block);
    // A mouse asking for a configuration gets the stored one; read.config stays Unconfigured, so
    // the block read is never decoded into the store below.
    if (read.config == ConfigContent::Unconfigured && !WriteConfig(context))
        return false;

    // Everything read is stored as one: any failure leaves the store as it was.
    SettingsStore& store = context.store;
    SettingsStore::Transaction transaction(store, SettingsStore::Transaction::Kind::FromMouse);
    // Distinguishes a lock held by another program from other open failures, and reports it
    // through store_busy.
    if (!transaction.IsOpen() && transaction.IsBusy()) {
        context.store_busy = true;
        return Fail(context, "another program holds the database locked; nothing was stored");
    }
    std::vector<MacroData> macros;
    std::array<int, kProfileCount> marks{};
    if (!transaction.IsOpen() || store.ListMacros(macros) < 0 || !ReadMarks(context, unapplied, marks))
        return Fail(context, "the values read from the mouse could not be stored");
    // True when the profile has any of the given parts marked; it also records the profile in
    // kept, once.
    const auto keep = [&](int profile, int parts) {
        if ((marks[static_cast<size_t>(profile - kFirstProfile)] & parts) == 0)
            return false;
        if (std::find(read.kept.begin(), read.kept.end(), profile) == read.kept.end())
            read.kept.push_back(profile);
        return true;
    };
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        // A profile whose buttons or macros are marked keeps every stored row; none of its read
        // slots is stored.
        if (keep(profile, kUnappliedButtons | kUnappliedMacros))
            continue;
        std::vector<KeyMacroData> rows;
        if (store.ListKeyAssignments(profile, rows) < 0)
            return Fail(context, "the buttons read from the mouse could not be stored");
        const auto& codes = slots[static_cast<size_t>(profile - kFirstProfile)];
        for (int position = 0; position < kButtonPositions; ++position) {
            // A code that stands for nothing leaves the button's row as it is.
            const auto data = DecodeFunctionCode(position, codes[static_cast<size_t>(position)], profile, macros);
            if (!data)
                continue;
            // A row with the same key and the same assignment needs no write, so unchanged buttons
            // cause no store writes.
            const auto stored = std::find_if(rows.begin(), rows.end(), [&](const KeyMacroData& row) {
                return row.key_code == data->key_code && SameAssignment(row, *data);
            });
            if (stored != rows.end())
                continue;
            // The default function has no row: nothing to read back.
            const bool has_row = data->macro_value != 0 || data->macro_value2 != 0;
            if (store.SaveKeyAssignment(*data) == 0 && has_row)
                return Fail(context, "the buttons read from the mouse could not be stored");
        }
    }
    // The configuration is stored only when the block held values and the current profile's
    // settings are not marked; DecodeConfigBlock overwrites only what it reads, over the stored
    // values.
    if (read.config == ConfigContent::Values && !keep(context.profile, kUnappliedSettings)
        && !store.UpdateConfig(context.profile, [&block](ConfigValues& values) { DecodeConfigBlock(block, values); }))
        return Fail(context, "the configuration read from the mouse could not be stored");
    if (unapplied == UnsentEdits::Discard && !ClearDiscarded(context))
        return Fail(context, "the values read from the mouse could not be stored");
    // Sorted so kept lists profiles in ascending order whatever order keep found them in.
    std::sort(read.kept.begin(), read.kept.end());
    if (!transaction.Commit())
        return Fail(context, "the values read from the mouse could not be stored");
    // Assigned only after the commit; every failure above leaves the caller's reading untouched.
    reading = read;
    return true;
}

SequenceResult ApplyAll(CommandContext& context)
{
    Outgoing out;
    if (const SequenceResult read = ReadOutgoing(context, true, out); read != SequenceResult::Done)
        return read;
    // Taken after ReadOutgoing, which sends nothing, so any increase comes from this sequence's
    // image and later commands.
    const int before = context.accepted;
    const SequenceResult result =
        AfterImage(context, before,
                   SendMacroImage(context, out.image) && SendSlotsAndConfig(context, out)
                       && SendDpiStage(context, out.stage, out.dpi) && SendReportRate(context, out.rate));
    if (result == SequenceResult::Done)
        ClearSent(context, out.marks, kUnappliedButtons | kUnappliedMacros);
    return result;
}

SequenceResult ApplyProfileReset(CommandContext& context)
{
    Outgoing out;
    if (const SequenceResult read = ReadOutgoing(context, false, out); read != SequenceResult::Done)
        return read;
    // Without an image a failure can never be PartlyApplied, so it is always Failed.
    if (!SendSlotsAndConfig(context, out) || !SendDpiStage(context, out.stage, out.dpi)
        || !SendReportRate(context, out.rate))
        return SequenceResult::Failed;
    // Only button marks (and the current settings) are cleared, since the macros were not sent.
    ClearSent(context, out.marks, kUnappliedButtons);
    return SequenceResult::Done;
}

SequenceResult RestoreDefaults(CommandContext& context, LinkState link, BatteryReading& battery)
{
    if (!CheckProfile(context, context.profile))
        return SequenceResult::Failed;
    // Stored before ReadOutgoing reads the store, so the configuration block sent below carries
    // this rate; it stays stored even if a later step fails.
    if (!context.store.UpdateConfig(context.profile,
                                    [link](ConfigValues& values) { values.report_rate = DefaultReportRate(link); })) {
        Fail(context, "the report rate of the link could not be stored");
        return SequenceResult::Failed;
    }
    Outgoing out;
    if (const SequenceResult read = ReadOutgoing(context, true, out); read != SequenceResult::Done)
        return read;
    const int before = context.accepted;
    // No separate stage or rate command follows; the configuration block is the last command sent.
    if (!SendMacroImage(context, out.image) || !SendSlotsAndConfig(context, out))
        return AfterImage(context, before, false);
    ClearSent(context, out.marks, kUnappliedButtons | kUnappliedMacros);
    // The result is ignored: a mouse that does not answer leaves the battery unknown and the
    // restore still Done.
    ReadBatteryIfAnswered(context, battery);
    return SequenceResult::Done;
}
