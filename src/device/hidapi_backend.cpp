/*
 * HidBackend is implemented here over hidapi. Enumerate lists every HID interface and converts
 * hidapi's fields and wide strings. Open wraps hid_open_path in an HidapiDevice, which closes with
 * hid_close and pairs the device with an HidrawWatch on the same path for InputFd. ReadReady may
 * take a waiting report off hidapi's queue into held_report_, and the next Read returns that
 * report instead of reading. Only paths starting with "/dev/" are claimed.
 */
#include "device/hidapi_backend.h"

#include "platform/device_notifications.h"
#include "platform/hidraw_watch.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cwchar>
#include <fstream>
#include <hidapi/hidapi.h>

namespace {

// Strings from the device: at most 512 characters.
constexpr size_t kMaxString = 512;

// Each wchar_t is encoded as one UTF-8 sequence, stopping at a NUL or after kMaxString characters.
// Values above 0x10FFFF and surrogates become U+FFFD, and null gives an empty string. Example:
// 0xE9 is below 0x800, so it becomes 0xC0|(0xE9>>6) = 0xC3, then 0x80|(0xE9&0x3F) = 0xA9.
std::string WideToUtf8(const wchar_t* text)
{
    std::string out;
    if (!text)
        return out;
    for (size_t i = 0; text[i] != 0 && i < kMaxString; ++i) {
        auto c = static_cast<uint32_t>(text[i]);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

#if HID_API_VERSION >= HID_API_MAKE_VERSION(0, 13, 0)
// Any bus other than USB, Bluetooth or unknown maps to Other.
HidBus BusOf(const hid_device_info& info)
{
    switch (info.bus_type) {
    case HID_API_BUS_USB:
        return HidBus::Usb;
    case HID_API_BUS_BLUETOOTH:
        return HidBus::Bluetooth;
    case HID_API_BUS_UNKNOWN:
        return HidBus::Unknown;
    default:
        return HidBus::Other;
    }
}
#else
// Older hidapi does not tell the bus: the kernel's HID_ID of the node does.
HidBus BusOf(const hid_device_info& info)
{
    // The part after the last '/' names the sysfs node: /dev/hidraw3 reads
    // /sys/class/hidraw/hidraw3/device/uevent. Without a '/', npos + 1 wraps to 0 and the whole
    // path is used. A missing file or a missing HID_ID line gives Unknown.
    const std::string path = info.path ? info.path : "";
    const auto slash = path.rfind('/');
    std::ifstream uevent("/sys/class/hidraw/" + path.substr(slash + 1) + "/device/uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        DeviceIdentity identity;
        // rfind at position 0 is a prefix test, and substr(7) drops the "HID_ID=" prefix before
        // parsing.
        if (line.rfind("HID_ID=", 0) == 0 && ParseHidId(line.substr(7), identity))
            return identity.bus == kHidBusBluetooth ? HidBus::Bluetooth
                 : identity.bus == kHidBusUsb      ? HidBus::Usb
                                                   : HidBus::Other;
    }
    return HidBus::Unknown;
}
#endif

// The longest input report kept between ReadReady and Read.
constexpr size_t kMaxHeldReport = 1024;

class HidapiDevice : public HidDevice {
public:
    HidapiDevice(hid_device* device, const std::string& path) : device_(device, &hid_close), watch_(path) {}

    int Write(std::span<const uint8_t> report) override
    {
        return hid_write(device_.get(), report.data(), report.size());
    }
    int Read(std::span<uint8_t> buffer, int timeout_ms) override
    {
        // A held error comes back as -1. A held report is cut to the buffer: if 20 bytes are held
        // and the buffer has 8, Read returns 8 and the other 12 are lost. Either way, held_ is
        // cleared.
        if (held_ == 0)
            return hid_read_timeout(device_.get(), buffer.data(), buffer.size(), timeout_ms);
        const int result = held_ < 0 ? held_ : static_cast<int>(std::min(buffer.size(), static_cast<size_t>(held_)));
        // max(result, 0) makes a held error copy nothing.
        std::copy_n(held_report_.begin(), std::max(result, 0), buffer.begin());
        held_ = 0;
        return result;
    }
    int SendFeatureReport(std::span<const uint8_t> report) override
    {
        return hid_send_feature_report(device_.get(), report.data(), report.size());
    }
    int GetFeatureReport(std::span<uint8_t> buffer) override
    {
        return hid_get_feature_report(device_.get(), buffer.data(), buffer.size());
    }
    std::string Manufacturer() override
    {
        std::array<wchar_t, kMaxString + 1> text{};
        // The array is zeroed and one longer than kMaxString, so the text stays terminated. A
        // non-zero result from hidapi gives an empty string.
        if (hid_get_manufacturer_string(device_.get(), text.data(), text.size()) != 0)
            return {};
        return WideToUtf8(text.data());
    }
    std::string Product() override
    {
        std::array<wchar_t, kMaxString + 1> text{};
        if (hid_get_product_string(device_.get(), text.data(), text.size()) != 0)
            return {};
        return WideToUtf8(text.data());
    }

    int InputFd() override { return watch_.Fd(); }

    // The watch only rings for what comes after its Clear; what came before
    // is in hidapi's queue, and is taken off it here.
    bool ReadReady() override
    {
        // Clear comes before the zero-timeout read, so a report that arrives after the read still
        // rings the watch. A held -1 counts as ready, so the error surfaces on the next Read.
        // Without a watch descriptor, nothing is held.
        if (held_ != 0)
            return true;
        if (watch_.Fd() < 0)
            return false;
        watch_.Clear();
        held_ = hid_read_timeout(device_.get(), held_report_.data(), held_report_.size(), 0);
        return held_ != 0;
    }

private:
    std::unique_ptr<hid_device, decltype(&hid_close)> device_;
    HidrawWatch watch_;
    std::array<uint8_t, kMaxHeldReport> held_report_{};
    int held_ = 0;  // a report taken by ReadReady: its length, or -1 for a failed read
};

}  // namespace

// hid_exit runs only if hid_init succeeded. Otherwise, Enumerate and Open find nothing.
HidapiBackend::HidapiBackend() : initialised_(hid_init() == 0) {}

HidapiBackend::~HidapiBackend()
{
    if (initialised_)
        hid_exit();
}

std::vector<HidInterfaceInfo> HidapiBackend::Enumerate()
{
    std::vector<HidInterfaceInfo> found;
    if (!initialised_)
        return found;
    // Vendor and product 0 list every interface. A null list skips the loop, and the list is freed
    // when `list` goes out of scope.
    std::unique_ptr<hid_device_info, decltype(&hid_free_enumeration)> list(hid_enumerate(0, 0),
                                                                          &hid_free_enumeration);
    for (const hid_device_info* info = list.get(); info; info = info->next) {
        HidInterfaceInfo item;
        item.path = info->path ? info->path : "";
        item.vid = info->vendor_id;
        item.pid = info->product_id;
        item.release = info->release_number;
        item.usage_page = info->usage_page;
        item.usage = info->usage;
        item.interface_number = info->interface_number;
        item.bus = BusOf(*info);
        item.manufacturer = WideToUtf8(info->manufacturer_string);
        item.product = WideToUtf8(info->product_string);
        found.push_back(std::move(item));
    }
    return found;
}

std::unique_ptr<HidDevice> HidapiBackend::Open(const std::string& path)
{
    if (!initialised_)
        return nullptr;
    // A failed open returns null; the device manager then lists the interface as inaccessible.
    hid_device* device = hid_open_path(path.c_str());
    if (!device)
        return nullptr;
    return std::make_unique<HidapiDevice>(device, path);
}

bool HidapiBackend::Handles(const std::string& path) const
{
    return path.rfind("/dev/", 0) == 0;
}
