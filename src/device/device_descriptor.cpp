#include "device/device_descriptor.h"

#include <system_error>

#include "platform/text.h"
#include "xmlfiles/xml_document.h"

namespace {

// The mode fields go onto a copy of the mouse entry, so every mode entry
// carries its mouse's name, device_type and device_attr.
void ReadModes(XmlDocument& doc, DeviceModeEntry entry, std::vector<DeviceModeEntry>& modes)
{
    while (doc.FindElement("mode")) {
        const int value = ParseDecimal(doc.GetAttribute("value"));
        // A link the program does not know is no identity of the mouse.
        if (value < static_cast<int>(LinkState::Cable) || value > static_cast<int>(LinkState::Receiver3))
            continue;
        entry.dev_mode = static_cast<LinkState>(value);
        entry.desc = doc.GetAttribute("desc");
        entry.vid = ParseHex(doc.GetAttribute("vid"));
        entry.pid = ParseHex(doc.GetAttribute("pid"));
        entry.hid_interface = doc.GetAttribute("hid_interface");
        modes.push_back(entry);
    }
}

void ReadMice(XmlDocument& doc, DeviceDescriptor& descriptor)
{
    while (doc.FindElement("mouse")) {
        DeviceModeEntry entry;
        entry.name = doc.GetAttribute("name");
        entry.device_type = ParseDecimal(doc.GetAttribute("device_type"));
        entry.device_attr = doc.GetAttribute("device_attr");
        descriptor.mice.push_back(entry);
        doc.EnterElement();
        ReadModes(doc, entry, descriptor.modes);
        doc.LeaveElement();
    }
}

}  // namespace

DeviceDescriptor LoadDeviceDescriptor(const std::filesystem::path& file)
{
    DeviceDescriptor descriptor;
    XmlDocument doc;
    std::error_code ec;
    if (!doc.LoadFile(file)) {
        descriptor.state = std::filesystem::is_regular_file(file, ec) ? DescriptorState::Damaged : DescriptorState::Missing;
        return descriptor;
    }
    if (!doc.FindElement("config")) {
        descriptor.state = DescriptorState::Damaged;
        return descriptor;
    }
    doc.EnterElement();
    if (doc.FindElement("device")) {
        doc.EnterElement();
        ReadMice(doc, descriptor);
        doc.LeaveElement();
    }
    // Sibling search goes forward only: a software element placed before
    // device is not found. Its children (website, store, upgrade,
    // copyright) carry nothing the program uses.
    if (doc.FindElement("software"))
        descriptor.version = doc.GetAttribute("version");
    if (descriptor.mice.empty())
        descriptor.state = DescriptorState::Damaged;
    return descriptor;
}

std::string DeviceNameForType(const DeviceDescriptor& descriptor, int device_type,
                              const std::string& fallback)
{
    for (const DeviceModeEntry& mouse : descriptor.mice) {
        if (mouse.device_type == device_type)
            return mouse.device_attr;
    }
    return fallback;
}
