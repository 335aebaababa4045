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

// All or nothing over several store operations, which join it.
class ReadTransaction {
public:
    explicit ReadTransaction(SQLiteDB& db) : db_(db)
    {
        owner_ = db_.IsOpen() && !db_.InTransaction() && db_.Execute("BEGIN") == kSQLiteOk;
    }
    ~ReadTransaction()
    {
        if (owner_ && db_.InTransaction())
            db_.Execute("ROLLBACK");
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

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

// Button slots of every profile, then the configuration of the current one.
bool WriteSlotsAndConfig(CommandContext& context)
{
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        if (!WriteButtonSlots(context, profile))
            return false;
    }
    return WriteConfig(context);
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
    WiredReport report = CommandRequest(kCmdWriteButtonSlots, profile - kFirstProfile);
    const auto codes = EncodeProfileButtons(context.store, profile);
    for (size_t slot = 0; slot < codes.size(); ++slot)
        std::copy(codes[slot].begin(), codes[slot].end(), report.begin() + kDataByte + 4 * static_cast<long>(slot));
    return Exchange(context, report);
}

bool WriteConfig(CommandContext& context)
{
    std::string why;
    const auto block = EncodeConfigBlock(LoadConfigValues(context.store, context.profile), context.profile, &why);
    if (!block)
        return Fail(context, "WriteConfig refused: " + why);
    WiredReport report = CommandRequest(kCmdWriteConfig, context.profile - kFirstProfile);
    std::copy(block->bytes.begin(), block->bytes.end(), report.begin() + ConfigBlock::kFirstByte);
    return Exchange(context, report);
}

bool WriteDpiStage(CommandContext& context)
{
    if (!CheckProfile(context, context.profile))
        return false;
    const int stage = WireStageIndex(context.store.GetConfigInt(context.profile, "dpi_index"));
    const int dpi = WireStageDpi(
        context.store.GetConfigInt(context.profile, "dpi_group" + std::to_string(stage) + "_value"));
    WiredReport report = CommandRequest(kCmdWriteDpiStage, context.profile - kFirstProfile);
    report[kValueByte] = static_cast<uint8_t>(stage + 1);
    report[kValueByte + 1] = static_cast<uint8_t>(dpi & 0xFF);
    report[kValueByte + 2] = static_cast<uint8_t>(dpi >> 8);
    return Exchange(context, report);
}

bool WriteReportRate(CommandContext& context)
{
    if (!CheckProfile(context, context.profile))
        return false;
    const int stored = context.store.GetConfigInt(context.profile, "report_rate");
    const auto rate = WireReportRate(stored);
    if (!rate)
        return Fail(context, "WriteReportRate refused: report_rate " + std::to_string(stored) + " is not 1..4");
    WiredReport report = CommandRequest(kCmdWriteReportRate, context.profile - kFirstProfile);
    report[kValueByte] = *rate;
    return Exchange(context, report);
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
    std::vector<std::vector<MacroRecord>> steps;
    {
        // The list and the steps of one moment.
        std::lock_guard lock(context.store.Lock());
        std::vector<MacroData> macros;
        context.store.ListMacros(macros);
        for (const MacroData& macro : macros)
            context.store.ListMacroRecords(macro.macro_id, steps.emplace_back());
    }
    const MacroImage image = BuildMacroImage(steps);
    if (image.status == MacroImageStatus::TooManyMacros || image.status == MacroImageStatus::TooLarge) {
        Fail(context, "the macros do not fit the mouse: " + image.problem);
        return SequenceResult::MacrosTooLarge;
    }
    if (image.status != MacroImageStatus::Built)
        return ToResult(Fail(context, "a macro cannot be sent: " + image.problem));

    const size_t chunks = MacroChunkCount(image.bytes.size());
    for (size_t c = 0; c < chunks; ++c) {
        WiredReport report = CommandRequest(kCmdWriteMacroData);
        const size_t offset = c * kMacroChunkSize;
        report[kLengthByte] = static_cast<uint8_t>(MacroChunkLength(image.bytes.size(), c));
        report[kOffsetByte] = static_cast<uint8_t>(offset & 0xFF);
        report[kOffsetByte + 1] = static_cast<uint8_t>(offset >> 8);
        const auto chunk = MacroChunk(image.bytes, c);
        std::copy(chunk.begin(), chunk.end(), report.begin() + kDataByte);
        if (!Exchange(context, report))
            return SequenceResult::Failed;
    }
    WiredReport end = CommandRequest(kCmdEndMacroData);
    return ToResult(Exchange(context, end));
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
    ReadTransaction transaction(store.Database());
    for (int profile = kFirstProfile; profile < kFirstProfile + kProfileCount; ++profile) {
        const auto& codes = slots[static_cast<size_t>(profile - kFirstProfile)];
        for (int position = 0; position < kButtonPositions; ++position)
            StoreDecodedButton(store, profile, position, codes[static_cast<size_t>(position)]);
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
    if (const SequenceResult macros = DownloadMacros(context); macros != SequenceResult::Done)
        return macros;
    return ApplyProfileReset(context);
}

SequenceResult ApplyProfileReset(CommandContext& context)
{
    return ToResult(WriteSlotsAndConfig(context) && WriteDpiStage(context) && WriteReportRate(context));
}

SequenceResult RestoreDefaults(CommandContext& context, LinkState link, BatteryReading& battery)
{
    if (!CheckProfile(context, context.profile))
        return SequenceResult::Failed;
    context.store.SetConfigValue(context.profile, "report_rate", link == LinkState::Cable ? "4" : "2");
    if (const SequenceResult macros = DownloadMacros(context); macros != SequenceResult::Done)
        return macros;
    return ToResult(WriteSlotsAndConfig(context) && ReadBattery(context, battery));
}
