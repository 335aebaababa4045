#include "device/device_descriptor.h"

#include <system_error>

#include "platform/text.h"
#include "xmlfiles/xml_document.h"

namespace {

constexpr int kMaxId = 0xFFFF;

// A USB id: hexadecimal digits with an optional 0x prefix, at most 0xFFFF.
bool ParseId(std::string_view text, int& id)
{
    text = TrimBlanks(text);
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        text.remove_prefix(2);
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos)
        return false;
    id = ParseHex(text);
    return id <= kMaxId;
}

// The mode fields go onto a copy of the mouse entry, so every mode entry
// carries its mouse's name, device_type and device_attr. A mode whose id is
// not one is left out, and the first such is named in `damage`.
void ReadModes(XmlDocument& doc, DeviceModeEntry entry, std::vector<DeviceModeEntry>& modes, std::string& damage)
{
    while (doc.FindElement("mode")) {
        const std::string value_text = doc.GetAttribute("value");
        const int value = ParseDecimal(value_text);
        // A link the program does not know is no identity of the mouse.
        if (value < static_cast<int>(LinkState::Cable) || value > static_cast<int>(LinkState::Receiver3))
            continue;
        entry.dev_mode = static_cast<LinkState>(value);
        entry.desc = doc.GetAttribute("desc");
        bool ids = true;
        for (const auto& [name, id] : {std::pair{"vid", &entry.vid}, std::pair{"pid", &entry.pid}}) {
            const std::string text = doc.GetAttribute(name);
            if (ParseId(text, *id) || !ids)
                continue;
            ids = false;
            if (damage.empty())
                damage = "mouse \"" + entry.name + "\", mode value=\"" + value_text + "\": " + name + "=\"" + text
                    + "\" is not a hexadecimal id";
        }
        entry.hid_interface = doc.GetAttribute("hid_interface");
        if (ids)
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
        ReadModes(doc, entry, descriptor.modes, descriptor.damage);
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
        descriptor.damage = "it is not a well-formed XML document";
        return descriptor;
    }
    if (!doc.FindElement("config")) {
        descriptor.state = DescriptorState::Damaged;
        descriptor.damage = "its root element is not config";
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
    // Without a mode no mouse is ever recognised either.
    if (descriptor.mice.empty())
        descriptor.damage = "it names no mouse";
    else if (descriptor.modes.empty() && descriptor.damage.empty())
        descriptor.damage = "no mouse in it has a mode the program knows";
    if (!descriptor.damage.empty())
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
