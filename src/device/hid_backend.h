// The HID access below the device manager: enumeration and open interfaces.
// One implementation talks to hidraw through hidapi, others to virtual mice.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class HidBus { Unknown, Usb, Bluetooth, Other };

// One top-level collection of one interface, as enumeration lists it. Several
// collections of one hidraw node share its path.
struct HidInterfaceInfo {
    std::string path;
    uint16_t vid = 0;
    uint16_t pid = 0;
    uint16_t release = 0;
    uint16_t usage_page = 0;
    uint16_t usage = 0;
    int interface_number = -1;
    HidBus bus = HidBus::Unknown;
    std::string manufacturer;
    std::string product;
};

// An open interface. Results follow hidapi: byte counts, 0 for a read that
// timed out, -1 for an error (a device that went away fails every call).
class HidDevice {
public:
    virtual ~HidDevice() = default;
    // One output report, byte 0 being the report id.
    virtual int Write(std::span<const uint8_t> report) = 0;
    // One input report within timeout_ms (0: only what is waiting). A leading
    // report id 0 is not part of what is returned.
    virtual int Read(std::span<uint8_t> buffer, int timeout_ms) = 0;
    // Feature reports, byte 0 being the report id; Get returns the count with it.
    virtual int SendFeatureReport(std::span<const uint8_t> report) = 0;
    virtual int GetFeatureReport(std::span<uint8_t> buffer) = 0;
    virtual std::string Manufacturer() = 0;
    virtual std::string Product() = 0;
    // For a wait on input beside other events: a descriptor that turns
    // readable when an input report arrives or the device fails; -1 when the
    // device has none, and its input is only found by reading.
    virtual int InputFd() { return -1; }
    // Whether a Read returns at once although InputFd need not be readable:
    // a report already taken off it is held here, or the device failed.
    virtual bool ReadReady() { return false; }
};

class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Null when the interface cannot be opened (gone, or no access).
    virtual std::unique_ptr<HidDevice> Open(const std::string& path) = 0;
    // Whether a path listed by this backend looks like `path`.
    virtual bool Handles(const std::string& path) const = 0;
};

// Several backends seen as one: enumeration in order, each path opened by
// the backend it belongs to.
class CompositeHidBackend : public HidBackend {
public:
    explicit CompositeHidBackend(std::vector<std::unique_ptr<HidBackend>> backends);
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    bool Handles(const std::string& path) const override;

private:
    std::vector<std::unique_ptr<HidBackend>> backends_;
};

// What the program uses: the machine's hidraw interfaces and the virtual mice
// published in VirtualDeviceFolder().
std::unique_ptr<HidBackend> MakeSystemHidBackend();
