#include "protocol/device_commands.h"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <vector>

#include "buttons/button_store.h"
#include "protocol/macro_image.h"
#include "store/settings_store.h"

namespace {

constexpr uint8_t kQualifierRead = 0xA5;
constexpr uint8_t kQualifierWrite = 0xAE;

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

bool Exchange(CommandContext& context, WiredReport& report)
{
    const char* name = ShapeOf(static_cast<CommandCode>(report[2])).name;
    if (context.stop.stop_requested())
        return Fail(context, std::string(name) + " was not sent: stopping");
    if (!SendWiredCommand(context.manager, report, context.stop))
        return Fail(context, std::string(name) + " got no answer from the mouse");
    return true;
}

uint8_t AnswerByte(const WiredReport& answer, int report_byte)
{
    return answer[static_cast<size_t>(report_byte - kAnswerShift)];
}

SequenceResult ToResult(bool ok)
{
    return ok ? SequenceResult::Done : SequenceResult::Failed;
}

// Several store operations as one: BEGIN before, END after (ROLLBACK when
// not committed). Reads inside it share one lock of the file; writes are all
// or nothing. Store operations inside join it.
class StoreTransaction {
public:
    explicit StoreTransaction(SQLiteDB& db) : db_(db)
    {
        owner_ = db_.IsOpen() && !db_.InTransaction() && db_.Execute("BEGIN") == kSQLiteOk;
    }
    ~StoreTransaction()
    {
        if (owner_ && db_.InTransaction())
            db_.Execute("ROLLBACK");
    }
    StoreTransaction(const StoreTransaction&) = delete;
    StoreTransaction& operator=(const StoreTransaction&) = delete;

    bool Commit()
    {
        if (!owner_)
            return db_.IsOpen();
        owner_ = false;
        if (db_.Execute("END") == kSQLiteOk)
            return true;
        if (db_.InTransaction())
            db_.Execute("ROLLBACK");
        return false;
    }

private:
    SQLiteDB& db_;
    bool owner_ = false;
};

bool SameAssignment(const KeyMacroData& a, const KeyMacroData& b)
{
    return a.fn_layer == b.fn_layer && a.layout_value == b.layout_value && a.layout_desc == b.layout_desc
        && a.macro_type == b.macro_type && a.macro_value == b.macro_value && a.macro_value2 == b.macro_value2
        && a.macro_value3 == b.macro_value3 && a.macro_desc == b.macro_desc;
}

// What a sequence sends, read from the store at one moment and checked
// before the first report goes out.
struct Outgoing {
    std::vector<uint8_t> image;
    std::array<std::array<FunctionCode, kButtonPositions>, kProfileCount> slots{};
    ConfigBlock config;
    uint8_t stage = 1;
    int dpi = kMinWireDpi;
    uint8_t rate = 1;
};

MacroImage StoredMacroImage(SettingsStore& store)
{
    std::vector<std::vector<MacroRecord>> steps;
    std::vector<MacroData> macros;
    store.ListMacros(macros);
    for (const MacroData& macro : macros)
        store.ListMacroRecords(macro.macro_id, steps.emplace_back());
    return BuildMacroImage(steps);
}

SequenceResult RefuseImage(CommandContext& context, const MacroImage& image)
{
    if (image.status == MacroImageStatus::TooManyMacros || image.status == MacroImageStatus::TooLarge) {
        Fail(context, "the macros do not fit the mouse: " + image.problem);
        return SequenceResult::MacrosTooLarge;
    }
    Fail(context, "a macro cannot be sent: " + image.problem);
    return SequenceResult::Failed;
}

// The stage write of the profile: stage index 0..5 and its DPI, clamped.
void StoredStage(SettingsStore& store, int profile, uint8_t& stage, int& dpi)
{
    const int index = WireStageIndex(store.GetConfigInt(profile, "dpi_index"));
    stage = static_cast<uint8_t>(index + 1);
    dpi = WireStageDpi(store.GetConfigInt(profile, "dpi_group" + std::to_string(index) + "_value"));
}

bool StoredRate(CommandContext& context, uint8_t& rate)
{
    const int stored = context.store.GetConfigInt(context.profile, "report_rate");
    const auto wire = WireReportRate(stored);
    if (!wire)
        return Fail(context, "WriteReportRate refused: report_rate " + std::to_string(stored) + " is not 1..4");
    rate = *wire;
    return true;
}

bool StoredConfig(CommandContext& context, ConfigBlock& block)
{
    std::string why;
    const auto encoded = EncodeConfigBlock(LoadConfigValues(context.store, context.profile), context.profile, &why);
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
    std::lock_guard lock(store.Lock());
    StoreTransaction snapshot(store.Database());
    if (with_macros) {
        MacroImage image = StoredMacroImage(store);
        if (image.status != MacroImageStatus::Built)
            return RefuseImage(context, image);
        out.image = std::move(image.bytes);
    }
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile)
        out.slots[static_cast<size_t>(profile - kFirstProfile)] = EncodeProfileButtons(store, profile);
    StoredStage(store, context.profile, out.stage, out.dpi);
    if (!StoredConfig(context, out.config) || !StoredRate(context, out.rate))
        return SequenceResult::Failed;
    return SequenceResult::Done;
}

bool SendMacroImage(CommandContext& context, const std::vector<uint8_t>& image)
{
    const size_t chunks = MacroChunkCount(image.size());
    for (size_t c = 0; c < chunks; ++c) {
        WiredReport report = CommandRequest(kCmdWriteMacroData);
        const size_t offset = c * kMacroChunkSize;
        report[kLengthByte] = static_cast<uint8_t>(MacroChunkLength(image.size(), c));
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
    WiredReport report = CommandRequest(kCmdWriteButtonSlots, profile - kFirstProfile);
    for (size_t slot = 0; slot < codes.size(); ++slot)
        std::copy(codes[slot].begin(), codes[slot].end(), report.begin() + kDataByte + 4 * static_cast<long>(slot));
    return Exchange(context, report);
}

bool SendConfig(CommandContext& context, const ConfigBlock& block)
{
    WiredReport report = CommandRequest(kCmdWriteConfig, context.profile - kFirstProfile);
    std::copy(block.bytes.begin(), block.bytes.end(), report.begin() + ConfigBlock::kFirstByte);
    return Exchange(context, report);
}

bool SendDpiStage(CommandContext& context, uint8_t stage, int dpi)
{
    WiredReport report = CommandRequest(kCmdWriteDpiStage, context.profile - kFirstProfile);
    report[kValueByte] = stage;
    report[kValueByte + 1] = static_cast<uint8_t>(dpi & 0xFF);
    report[kValueByte + 2] = static_cast<uint8_t>(dpi >> 8);
    return Exchange(context, report);
}

bool SendReportRate(CommandContext& context, uint8_t rate)
{
    WiredReport report = CommandRequest(kCmdWriteReportRate, context.profile - kFirstProfile);
    report[kValueByte] = rate;
    return Exchange(context, report);
}

// Button slots of every profile, then the configuration of the current one.
bool SendSlotsAndConfig(CommandContext& context, const Outgoing& out)
{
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
        text += std::isdigit(c) ? static_cast<char>(c) : '0';
    }
    return text;
}

bool WriteButtonSlots(CommandContext& context, int profile)
{
    if (!CheckProfile(context, profile))
        return false;
    return SendButtonSlots(context, profile, EncodeProfileButtons(context.store, profile));
}

bool WriteConfig(CommandContext& context)
{
    ConfigBlock block;
    return CheckProfile(context, context.profile) && StoredConfig(context, block) && SendConfig(context, block);
}

bool WriteDpiStage(CommandContext& context)
{
    if (!CheckProfile(context, context.profile))
        return false;
    uint8_t stage = 1;
    int dpi = kMinWireDpi;
    StoredStage(context.store, context.profile, stage, dpi);
    return SendDpiStage(context, stage, dpi);
}

bool WriteReportRate(CommandContext& context)
{
    uint8_t rate = 1;
    return CheckProfile(context, context.profile) && StoredRate(context, rate) && SendReportRate(context, rate);
}

bool WriteLightMode(CommandContext& context, int mode)
{
    if (!CheckProfile(context, context.profile))
        return false;
    WiredReport report = CommandRequest(kCmdWriteLightMode, context.profile - kFirstProfile);
    report[kValueByte] = WireLightMode(mode);
    return Exchange(context, report);
}

SequenceResult DownloadMacros(CommandContext& context)
{
    MacroImage image;
    {
        // The list and the steps of one moment.
        std::lock_guard lock(context.store.Lock());
        StoreTransaction snapshot(context.store.Database());
        image = StoredMacroImage(context.store);
    }
    if (image.status != MacroImageStatus::Built)
        return RefuseImage(context, image);
    return ToResult(SendMacroImage(context, image.bytes));
}

bool ReadAll(CommandContext& context, DeviceReading& reading)
{
    DeviceReading read;
    std::array<std::array<FunctionCode, kButtonPositions>, kProfileCount> slots{};
    ConfigBlock block;
    if (!ReadBattery(context, read.battery))
        return false;
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        if (!ReadButtonSlots(context, profile, slots[static_cast<size_t>(profile - kFirstProfile)]))
            return false;
    }
    if (!ReadConfig(context, block))
        return false;
    read.config = ClassifyConfigBlock(block);
    if (read.config == ConfigContent::Unconfigured && !WriteConfig(context))
        return false;

    SettingsStore& store = context.store;
    std::lock_guard lock(store.Lock());
    StoreTransaction transaction(store.Database());
    std::vector<MacroData> macros;
    store.ListMacros(macros);
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        std::vector<KeyMacroData> rows;
        store.ListKeyAssignments(profile, rows);
        const auto& codes = slots[static_cast<size_t>(profile - kFirstProfile)];
        for (int position = 0; position < kButtonPositions; ++position) {
            // A code that stands for nothing leaves the button's row as it is.
            const auto data = DecodeFunctionCode(position, codes[static_cast<size_t>(position)], profile, macros);
            if (!data)
                continue;
            const auto stored = std::find_if(rows.begin(), rows.end(), [&](const KeyMacroData& row) {
                return row.key_code == data->key_code && SameAssignment(row, *data);
            });
            if (stored == rows.end())
                store.SaveKeyAssignment(*data);
        }
    }
    if (read.config == ConfigContent::Values && !StoreConfigBlock(store, context.profile, block))
        return Fail(context, "the configuration read from the mouse could not be stored");
    if (!transaction.Commit())
        return Fail(context, "the values read from the mouse could not be stored");
    reading = read;
    return true;
}

SequenceResult ApplyAll(CommandContext& context)
{
    Outgoing out;
    if (const SequenceResult read = ReadOutgoing(context, true, out); read != SequenceResult::Done)
        return read;
    return ToResult(SendMacroImage(context, out.image) && SendSlotsAndConfig(context, out)
                    && SendDpiStage(context, out.stage, out.dpi) && SendReportRate(context, out.rate));
}

SequenceResult ApplyProfileReset(CommandContext& context)
{
    Outgoing out;
    if (const SequenceResult read = ReadOutgoing(context, false, out); read != SequenceResult::Done)
        return read;
    return ToResult(SendSlotsAndConfig(context, out) && SendDpiStage(context, out.stage, out.dpi)
                    && SendReportRate(context, out.rate));
}

SequenceResult RestoreDefaults(CommandContext& context, LinkState link, BatteryReading& battery)
{
    if (!CheckProfile(context, context.profile))
        return SequenceResult::Failed;
    context.store.SetConfigValue(context.profile, "report_rate", link == LinkState::Cable ? "4" : "2");
    Outgoing out;
    if (const SequenceResult read = ReadOutgoing(context, true, out); read != SequenceResult::Done)
        return read;
    return ToResult(SendMacroImage(context, out.image) && SendSlotsAndConfig(context, out)
                    && ReadBattery(context, battery));
}
