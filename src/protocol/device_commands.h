// The mouse's command set: every command as one report exchanged through
// SendWiredCommand, and the sequences the worker runs with them (read all at
// connection, apply all, profile reset, factory restore). Worker thread only.
#pragma once

#include <array>
#include <cstdint>
#include <stop_token>
#include <string>
#include <vector>

#include "buttons/button_function.h"
#include "device/hid_device_manager.h"
#include "device/report_transport.h"
#include "protocol/config_block.h"

class SettingsStore;

enum CommandCode : uint8_t {
    kCmdReadFirmwareVersion = 0x03,
    kCmdReadButtonSlots = 0x08,
    kCmdWriteButtonSlots = 0x09,
    kCmdWriteMacroData = 0x0D,
    kCmdReadConfig = 0x0E,
    kCmdWriteConfig = 0x0F,
    kCmdEndMacroData = 0x10,
    kCmdWriteLightMode = 0x21,
    kCmdWriteDpiStage = 0x22,
    kCmdWriteReportRate = 0x23,
    kCmdReadBattery = 0x30,
};

// What every command needs: the device, the store, and the profile the
// window shows (store key p; the mouse's index p - 1).
struct CommandContext {
    HidDeviceManager& manager;
    SettingsStore& store;
    int profile = kFirstProfile;
    std::stop_token stop;
    std::string error;  // why the first failed command failed, for the command line
    int accepted = 0;   // commands the mouse accepted so far
    bool store_busy = false;  // the store failed as another program held the database locked
};

// A request with its marks, qualifier, length and profile index; data zero.
// The checksum is filled in by SendWiredCommand.
WiredReport CommandRequest(CommandCode code, int profile_index = 0);

// The charge state the mouse reports with its battery level.
enum ChargeState : int {
    kChargeDischarging = 0,
    kChargeCharging = 1,
    kChargeUnknown = 2,  // what the window shows without a reading
};

struct BatteryReading {
    int level = 0;
    int state = kChargeUnknown;
};

// Single commands. True only when the mouse accepted the command; a refused
// value (see config_block.h) fails before anything is sent.
[[nodiscard]] bool ReadBattery(CommandContext& context, BatteryReading& battery);
[[nodiscard]] bool ReadButtonSlots(CommandContext& context, int profile, std::array<FunctionCode, kButtonPositions>& slots);
[[nodiscard]] bool ReadConfig(CommandContext& context, ConfigBlock& block);
[[nodiscard]] bool ReadFirmwareVersion(CommandContext& context, std::string& text);
[[nodiscard]] bool WriteButtonSlots(CommandContext& context, int profile);
[[nodiscard]] bool WriteConfig(CommandContext& context);
[[nodiscard]] bool WriteDpiStage(CommandContext& context);
[[nodiscard]] bool WriteReportRate(CommandContext& context);
[[nodiscard]] bool WriteLightMode(CommandContext& context, int mode);

// "1.0.3" from the three characters of the firmware answer; a character that
// is not a digit shows as 0.
std::string FirmwareVersionText(uint8_t first, uint8_t second, uint8_t third);

enum class SequenceResult {
    Done,
    Failed,          // a command failed or a stored value was refused
    MacrosTooLarge,  // the macros do not fit the mouse's memory; nothing was sent
    PartlyApplied,   // the mouse took some of the macro image, then a command
                     // failed (EndMacroData among them): its macros may be old,
                     // new or neither, and its buttons may not match them; send
                     // all again
};

// Builds the macro image from the store and sends it in chunks, then
// EndMacroData. An image that cannot be built is refused before anything
// is sent, so the mouse's memory is never left half-written by an overflow.
[[nodiscard]] SequenceResult DownloadMacros(CommandContext& context);

struct DeviceReading {
    BatteryReading battery;
    bool battery_read = false;  // false: the mouse did not answer; shown as unknown
    ConfigContent config = ConfigContent::Nothing;
    // Profiles whose stored changes the mouse has not received, which the
    // read left (in part) as they were; the user chooses later.
    std::vector<int> kept;
};

// What a read does with stored changes the mouse has not received: keeps
// them, or (the user chose the mouse's values) overwrites them and clears
// their marks.
enum class UnsentEdits { Keep, Discard };

// Battery, the button slots of all five profiles and the configuration of
// the current profile. Everything is read first and stored in one
// transaction: when a slot or configuration command fails, or the store
// cannot keep a row, nothing is stored. A battery command that fails only
// leaves the battery unknown. A mouse without a configuration gets the
// stored one at once. Unapplied changes are kept unless `unapplied` says
// otherwise: the buttons of a profile whose buttons or their macros are
// marked, the configuration when its settings are.
[[nodiscard]] bool ReadAll(CommandContext& context, DeviceReading& reading, UnsentEdits unapplied = UnsentEdits::Keep);

// Macros, the button slots of all five profiles, the configuration, the DPI
// stage and the report rate. Everything is read from the store at one moment
// and checked first: a value that would be refused sends nothing. Stops at
// the first command that fails; PartlyApplied once the mouse took any of
// the macro image. Done clears the unapplied marks of what was sent, unless
// an edit came after the store was read.
[[nodiscard]] SequenceResult ApplyAll(CommandContext& context);

// ApplyAll without the macros: what a profile reset sends.
[[nodiscard]] SequenceResult ApplyProfileReset(CommandContext& context);

// After the store has been returned to its defaults: the report rate the link
// carries (1000 Hz on a cable, 250 Hz otherwise) is stored, then macros,
// button slots and configuration are sent and the battery is read. A failure
// once the mouse took any of the macro image is PartlyApplied.
[[nodiscard]] SequenceResult RestoreDefaults(CommandContext& context, LinkState link, BatteryReading& battery);
