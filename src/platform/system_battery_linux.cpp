/*
 * Finds a device's battery first in the kernel's power-supply folder, then through UPower. Each
 * power-supply entry's device link is resolved to a HID device name, whose vendor and product ids
 * are compared with the query; a match yields capacity and status. Failing that, the HID node's
 * uevent file gives the device's unique address in lowercase, and the UPower reader matches that
 * address against its devices. Each file read and folder walk has a fixed bound.
 */
#include "platform/system_battery.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Every file read here is one short line; nothing longer is believed.
constexpr std::streamsize kMaxLine = 64;
constexpr size_t kMaxEntries = 256;

std::optional<std::string> ReadShortFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    // Reading one byte past kMaxLine tells an overlong file from one that just fits: a count of 65
    // is refused, while 64 is accepted.
    std::string text(static_cast<size_t>(kMaxLine) + 1, '\0');
    in.read(text.data(), kMaxLine + 1);
    const std::streamsize n = in.gcount();
    if (n <= 0 || n > kMaxLine)
        return std::nullopt;
    text.resize(static_cast<size_t>(n));
    // Trailing newlines, spaces and carriage returns are stripped; a file holding only those gives
    // an empty string, not nullopt.
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\r'))
        text.pop_back();
    return text;
}

bool ParseHex16(std::string_view text, uint16_t& value)
{
    if (text.size() != 4)
        return false;
    // Four hex digits always fit in 16 bits. The end check refuses text that parses only in part,
    // such as "12zz".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

// A HID device's kernel name: "BBBB:VVVV:PPPP.NNNN" (bus, vendor, product, instance).
bool HidIdsOf(const std::string& name, uint16_t& vid, uint16_t& pid)
{
    uint16_t bus = 0;
    // For example, "0005:1234:ABCD.0001" has colons at 4 and 9 and a dot at 14, giving bus 0x0005,
    // vid 0x1234 and pid 0xABCD; the bus is parsed only to check it.
    if (name.size() < 15 || name[4] != ':' || name[9] != ':' || name[14] != '.')
        return false;
    const std::string_view view(name);
    return ParseHex16(view.substr(0, 4), bus) && ParseHex16(view.substr(5, 4), vid)
        && ParseHex16(view.substr(10, 4), pid);
}

std::optional<SystemBattery> ReadEntry(const fs::path& entry)
{
    const std::optional<std::string> capacity = ReadShortFile(entry / "capacity");
    if (!capacity)
        return std::nullopt;
    int level = -1;
    const auto [end, error] = std::from_chars(capacity->data(), capacity->data() + capacity->size(), level);
    // A negative or partly numeric capacity gives no battery, and a capacity above 100 is capped
    // at 100.
    if (error != std::errc() || end != capacity->data() + capacity->size() || level < 0)
        return std::nullopt;
    SystemBattery battery;
    battery.level = std::min(level, 100);
    const std::optional<std::string> status = ReadShortFile(entry / "status");
    // A missing status reads as not charging; only the exact text Charging counts.
    battery.charging = status && *status == "Charging";
    return battery;
}

bool IsAddressText(const std::string& text)
{
    return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':';
    });
}

}  // namespace

std::optional<SystemBattery> ReadKernelBattery(uint16_t vid, uint16_t pid, const fs::path& power_supply)
{
    std::error_code ec;
    fs::directory_iterator it(power_supply, ec);
    size_t seen = 0;
    // seen counts every entry visited, matched or not, so at most kMaxEntries are looked at. A
    // directory error ends the walk with no result.
    for (; !ec && it != fs::directory_iterator() && seen < kMaxEntries; it.increment(ec), ++seen) {
        // The entry's device link names the HID device it belongs to.
        std::error_code link_error;
        const fs::path device = fs::canonical(it->path() / "device", link_error);
        uint16_t entry_vid = 0;
        uint16_t entry_pid = 0;
        if (link_error || !HidIdsOf(device.filename().string(), entry_vid, entry_pid))
            continue;
        if (entry_vid != vid || entry_pid != pid)
            continue;
        // An entry for the right ids that has no readable capacity does not end the search; a
        // later entry with the same ids may still answer.
        if (std::optional<SystemBattery> battery = ReadEntry(it->path()))
            return battery;
    }
    return std::nullopt;
}

std::string HidDeviceAddress(const std::string& node, const fs::path& hidraw)
{
    const std::string name = fs::path(node).filename().string();
    // Only the node's file name is used, and only when it begins with hidraw.
    if (name.rfind("hidraw", 0) != 0)
        return {};
    std::ifstream in(hidraw / name / "device" / "uevent");
    std::string line;
    // A uevent file is a handful of short lines.
    for (int n = 0; n < 64 && std::getline(in, line); ++n) {
        constexpr std::string_view kUniq = "HID_UNIQ=";
        if (line.rfind(kUniq, 0) != 0)
            continue;
        std::string address = line.substr(kUniq.size());
        // The first HID_UNIQ line decides the result. An empty value, or one with anything other
        // than hex digits and colons, gives no address.
        if (!IsAddressText(address))
            return {};
        std::transform(address.begin(), address.end(), address.begin(),
                       [](char c) { return c >= 'A' && c <= 'F' ? char(c - 'A' + 'a') : c; });
        return address;
    }
    return {};
}

std::optional<SystemBattery> ReadSystemBattery(const SystemBatteryQuery& device, const SystemBatterySources& sources)
{
    if (std::optional<SystemBattery> battery = ReadKernelBattery(device.vid, device.pid, sources.power_supply))
        return battery;
    if (!sources.ask_upower)
        return std::nullopt;
    // UPower tells its devices apart by address; without one it cannot say which is ours.
    const std::string address = HidDeviceAddress(device.node, sources.hidraw);
    if (address.empty())
        return std::nullopt;
    return ReadUPowerBattery(address, sources.upower_bus);
}
