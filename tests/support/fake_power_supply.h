// A folder laid out as the kernel's /sys/class/power_supply, with entries for
// the batteries of HID devices, for the system-battery readers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace qxtest {

class FakePowerSupply {
public:
    explicit FakePowerSupply(std::filesystem::path folder) : folder_(std::move(folder))
    {
        std::filesystem::create_directories(Root());
    }

    // The folder to hand to the reader.
    std::filesystem::path Root() const { return folder_ / "class" / "power_supply"; }

    // An entry `name` whose device is the HID device bus:vid:pid; a file
    // that is passed as nullptr is left out.
    void Add(const std::string& name, uint16_t vid, uint16_t pid, const char* capacity, const char* status,
             uint16_t bus = 0x0005)
    {
        char device[32];
        std::snprintf(device, sizeof device, "%04X:%04X:%04X.%04X", bus, vid, pid, ++instance_);
        const std::filesystem::path target = folder_ / "devices" / device;
        std::filesystem::create_directories(target);
        const std::filesystem::path entry = Root() / name;
        std::filesystem::create_directories(entry);
        std::filesystem::create_directory_symlink(std::filesystem::path("..") / ".." / ".." / "devices" / device,
                                                  entry / "device");
        Write(entry / "capacity", capacity);
        Write(entry / "status", status);
        Write(entry / "type", "Battery");
    }

    // An entry that belongs to no HID device, as a laptop's own battery.
    void AddPlain(const std::string& name, const char* capacity)
    {
        const std::filesystem::path entry = Root() / name;
        std::filesystem::create_directories(entry);
        Write(entry / "capacity", capacity);
    }

private:
    static void Write(const std::filesystem::path& file, const char* text)
    {
        if (text)
            std::ofstream(file) << text;
    }

    std::filesystem::path folder_;
    int instance_ = 0;
};

}  // namespace qxtest
