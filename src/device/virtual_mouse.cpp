/*
 * Plays the mouse's end of every report exchange. An output report goes through TakeOutputReport,
 * which applies the write faults and logs it. Answer then sends 0x55-marked commands to
 * AnswerCommand and everything else to AnswerReceiver, then bends the result with the answer
 * faults. Feature reports split into TakeFeatureReport, which records whether the receiver's text
 * was asked for, and AnswerFeatureReport, which builds the version report from that record. Public
 * methods other than Interfaces, Notification and the getters lock mutex_, and the private helpers
 * expect it held. One table of kinds drives naming, parsing and link state.
 */
#include "device/virtual_mouse.h"

#include <algorithm>
#include <numeric>

namespace {

constexpr uint8_t kRequestMark = 0x55;
constexpr uint8_t kAnswerMark = 0xAA;
constexpr uint8_t kNotificationMark = 0xFA;
constexpr uint8_t kStatusAnswer = 0x8C;
constexpr uint8_t kVersionReport = 0x51;
constexpr size_t kVersionSize = 21;
// A short answer keeps the report id and eight bytes, nine bytes in all.
constexpr size_t kShortAnswer = 1 + 8;  // report id and eight bytes

struct KindName {
    VirtualKind kind;
    const char* name;
    LinkState dev_mode;
};
// One row per kind feeds VirtualKindName, ParseVirtualKind and DevModeOfKind, so a new kind needs
// one row here; ReceiverOffline shares the receiver link state.
constexpr KindName kKinds[] = {
    {VirtualKind::Cable, "cable", LinkState::Cable},
    {VirtualKind::Receiver, "receiver", LinkState::Receiver},
    {VirtualKind::ReceiverOffline, "receiver-offline", LinkState::Receiver},
    {VirtualKind::Receiver3, "receiver3", LinkState::Receiver3},
    {VirtualKind::Bluetooth, "bluetooth", LinkState::Bluetooth},
};

bool IsReceiver(VirtualKind kind)
{
    return kind == VirtualKind::Receiver || kind == VirtualKind::ReceiverOffline || kind == VirtualKind::Receiver3;
}

uint8_t Sum(std::span<const uint8_t> bytes)
{
    // The 0u start makes the sum unsigned and the cast keeps it modulo 256: bytes 80 and 90 sum to
    // 0x110, giving 0x10.
    return static_cast<uint8_t>(std::accumulate(bytes.begin(), bytes.end(), 0u));
}

}  // namespace

const char* VirtualKindName(VirtualKind kind)
{
    for (const KindName& k : kKinds) {
        if (k.kind == kind)
            return k.name;
    }
    // Only a value absent from kKinds reaches here.
    return "";
}

bool ParseVirtualKind(std::string_view text, VirtualKind& kind)
{
    for (const KindName& k : kKinds) {
        if (text == k.name) {
            kind = k.kind;
            return true;
        }
    }
    return false;
}

LinkState DevModeOfKind(VirtualKind kind)
{
    for (const KindName& k : kKinds) {
        if (k.kind == kind)
            return k.dev_mode;
    }
    // Only a value absent from kKinds falls back to Cable.
    return LinkState::Cable;
}

bool IdentityForKind(const std::vector<DeviceModeEntry>& modes, VirtualKind kind, uint16_t& vid, uint16_t& pid)
{
    for (const DeviceModeEntry& mode : modes) {
        // The first entry with a matching link state wins; its vid and pid are narrowed to 16
        // bits.
        if (mode.dev_mode == DevModeOfKind(kind)) {
            vid = static_cast<uint16_t>(mode.vid);
            pid = static_cast<uint16_t>(mode.pid);
            return true;
        }
    }
    return false;
}

VirtualMouse::VirtualMouse(VirtualKind kind, uint16_t vid, uint16_t pid)
    : kind_(kind), vid_(vid), pid_(pid), mouse_online_(kind != VirtualKind::ReceiverOffline)
{
}

std::vector<HidInterfaceInfo> VirtualMouse::Interfaces(const std::string& path) const
{
    HidInterfaceInfo info;
    info.path = path;
    info.vid = vid_;
    info.pid = pid_;
    info.release = 0x0100;
    info.interface_number = 0;
    info.bus = kind_ == VirtualKind::Bluetooth ? HidBus::Bluetooth : HidBus::Usb;
    info.manufacturer = "QX-V9 virtual mouse";
    info.product = std::string("QX-V9 (") + VirtualKindName(kind_) + ")";

    // The pointer collection first, as a report descriptor lists it.
    std::vector<HidInterfaceInfo> collections;
    info.usage_page = 0x0001;
    info.usage = 0x0002;
    collections.push_back(info);
    if (kind_ == VirtualKind::Cable) {
        info.usage_page = 0xFF01;
        info.usage = 0x0010;
    } else if (IsReceiver(kind_)) {
        info.usage_page = 0xFF0A;
        info.usage = 0x0001;
    } else {
        info.usage_page = 0x0001;  // the keyboard collection of a Bluetooth mouse
        info.usage = 0x0006;
    }
    collections.push_back(info);
    return collections;
}

void VirtualMouse::SetFaults(const VirtualFaults& faults)
{
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

VirtualFaults VirtualMouse::Faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

void VirtualMouse::SetMouseOnline(bool online)
{
    std::lock_guard lock(mutex_);
    mouse_online_ = online;
}

bool VirtualMouse::MouseOnline() const
{
    std::lock_guard lock(mutex_);
    return mouse_online_;
}

void VirtualMouse::WithMemory(const std::function<void(VirtualMouseMemory&)>& use)
{
    std::lock_guard lock(mutex_);
    use(memory_);
}

void VirtualMouse::SetReportLog(ReportLog log)
{
    std::lock_guard lock(mutex_);
    log_ = std::move(log);
}

void VirtualMouse::Log(bool received, std::span<const uint8_t> report)
{
    // Runs with mutex_ held by the caller, so a log callback that calls back into this mouse would
    // block on the same non-recursive mutex.
    if (log_)
        log_(received, report);
}

VirtualMouse::Output VirtualMouse::TakeOutputReport(std::span<const uint8_t> report)
{
    std::lock_guard lock(mutex_);
    Output output;
    // A refused report returns result -1 and is neither logged nor counted toward vanish_after.
    if (faults_.refuse_writes > 0) {
        --faults_.refuse_writes;
        return output;
    }
    output.result = static_cast<int>(report.size());
    Log(true, report);
    ++taken_;
    // With vanish_after 2, the first report is answered normally; the second is taken and logged
    // but gets no answer and sets vanish.
    if (faults_.vanish_after > 0 && taken_ >= faults_.vanish_after) {
        output.vanish = true;
        return output;
    }
    output.reports = Answer(report);
    for (const auto& answer : output.reports)
        Log(false, answer);
    return output;
}

bool VirtualMouse::Targeted(std::span<const uint8_t> report) const
{
    return faults_.only_code < 0 || (report[1] == kRequestMark && report[2] == faults_.only_code);
}

std::vector<std::vector<uint8_t>> VirtualMouse::Answer(std::span<const uint8_t> report)
{
    // Only a full 65-byte report with report id 0 can be answered; anything else is taken
    // silently.
    if (report.size() != 65 || report[0] != 0x00)
        return {};
    std::vector<uint8_t> answer;
    const bool command = report[1] == kRequestMark;
    if (command) {
        VirtualReport request;
        std::copy(report.begin(), report.end(), request.begin());
        answer = AnswerCommand(request);
    } else {
        answer = AnswerReceiver(report.subspan(1));
    }
    if (answer.empty())
        return {};
    // A report outside only_code is answered unchanged and leaves tries_ alone; every answer fault
    // below applies only to targeted reports.
    if (!Targeted(report))
        return {answer};
    // A request that is not answered until its N-th try.
    if (faults_.answer_after > 1 && ++tries_ < faults_.answer_after)
        return {};
    tries_ = 0;
    if (faults_.no_answer)
        return {};
    if (command && faults_.wrong_echo != 0) {
        // A negative count is never decremented, so -1 keeps the fault on for every answer.
        if (faults_.wrong_echo > 0)
            --faults_.wrong_echo;
        // Flipping the top bit changes the echoed code, e.g. 0x0E becomes 0x8E.
        answer[2] ^= 0x80;
    }
    if (faults_.wrong_mark != 0) {
        if (faults_.wrong_mark > 0)
            --faults_.wrong_mark;
        // The mark of a command answer; the status byte of a receiver answer.
        if (command)
            answer[1] = kRequestMark;
        else
            answer[3] = 0x00;
    }
    // Applied after the other faults, so a wrong mark or echo in the first nine bytes survives the
    // cut.
    if (faults_.short_answer)
        answer.resize(kShortAnswer);
    return {answer};
}

std::vector<uint8_t> VirtualMouse::AnswerCommand(const VirtualReport& request)
{
    // Commands reach a mouse on the cable or a switched-on mouse behind a receiver.
    if (kind_ == VirtualKind::Bluetooth || !mouse_online_)
        return {};
    // Byte 4 must equal the modulo-256 sum of bytes 5..64; a request that fails the check gets no
    // answer.
    if (Sum(std::span<const uint8_t>(request).subspan(5)) != request[4])
        return {};
    VirtualReport answer{};
    const uint8_t code = request[2];
    const auto& handlers = VirtualCommandHandlers();
    if (const auto it = handlers.find(code); it != handlers.end())
        it->second(memory_, request, answer);
    // The header is written after the handler runs, so a handler cannot change the mark or the
    // echoed code; the checksum is computed last, over the final data.
    answer[0] = 0x00;
    answer[1] = kAnswerMark;
    answer[2] = code;
    answer[4] = Sum(std::span<const uint8_t>(answer).subspan(5));
    return {answer.begin(), answer.end()};
}

std::vector<uint8_t> VirtualMouse::AnswerReceiver(std::span<const uint8_t> payload)
{
    // Only a receiver itself answers the status query; it answers it whether
    // or not the mouse is on, and says which.
    if (!IsReceiver(kind_) || Sum(payload) != 0xA1)
        return {};
    // Only the exact query 01 00 81 01 is answered, and its 64 payload bytes must also sum to
    // 0xA1.
    if (payload[0] != 0x01 || payload[1] != 0x00 || payload[2] != 0x81 || payload[3] != 0x01)
        return {};
    std::vector<uint8_t> answer(65, 0);
    answer[1] = 0x01;
    answer[2] = 0x00;
    answer[3] = kStatusAnswer;
    answer[4] = 0x01;
    answer[5] = mouse_online_ ? 0x08 : 0x00;
    // The last byte makes bytes 1..64 sum to 0xA1: with the mouse on, bytes 1..5 sum to 0x96,
    // giving 0x0B; with it off, 0x8E gives 0x13.
    answer[64] = static_cast<uint8_t>(0xA1 - Sum(std::span<const uint8_t>(answer).subspan(1, 63)));
    return answer;
}

int VirtualMouse::TakeFeatureReport(std::span<const uint8_t> report)
{
    std::lock_guard lock(mutex_);
    if (report.empty())
        return -1;
    Log(true, report);
    // Byte 2 of a version report chooses whose text the next AnswerFeatureReport returns: 0xAA the
    // receiver's, anything else the mouse's. The choice lasts until the next such report.
    if (report[0] == kVersionReport && report.size() >= 3)
        receiver_text_asked_ = report[2] == 0xAA;
    return static_cast<int>(report.size());
}

int VirtualMouse::AnswerFeatureReport(std::span<uint8_t> buffer)
{
    std::lock_guard lock(mutex_);
    if (buffer.empty() || buffer[0] != kVersionReport || faults_.no_answer)
        return -1;
    std::string text;
    // A non-receiver asked for the receiver's text, a Bluetooth mouse, or a switched-off mouse all
    // answer with empty text and length 0.
    if (receiver_text_asked_)
        text = IsReceiver(kind_) ? memory_.receiver_version : "";
    else if (kind_ != VirtualKind::Bluetooth && mouse_online_)
        text = memory_.mouse_version;
    std::array<uint8_t, kVersionSize> answer{};
    answer[0] = kVersionReport;
    answer[1] = 0x04;
    // Byte 2 holds the full text length up to 255, but only the first eighteen characters fit in
    // bytes 3..20.
    answer[2] = static_cast<uint8_t>(std::min<size_t>(text.size(), 255));
    std::copy_n(text.begin(), std::min(text.size(), kVersionSize - 3), answer.begin() + 3);
    // A buffer shorter than 21 bytes gets only its own length; an 8-byte buffer receives the first
    // eight bytes, and 8 is returned.
    const size_t n = std::min(buffer.size(), answer.size());
    std::copy_n(answer.begin(), n, buffer.begin());
    Log(false, buffer.first(n));
    return static_cast<int>(n);
}

std::vector<uint8_t> VirtualMouse::Notification(uint8_t kind, uint8_t first, uint8_t second)
{
    std::vector<uint8_t> report(65, 0);
    report[1] = kAnswerMark;
    report[2] = kNotificationMark;
    report[9] = kind;
    report[10] = first;
    report[11] = second;
    return report;
}

std::vector<uint8_t> VirtualMouse::SendNotification(uint8_t kind, uint8_t first, uint8_t second)
{
    // The report is built before locking because Notification touches no member state; only the
    // log call needs the lock.
    std::vector<uint8_t> report = Notification(kind, first, second);
    std::lock_guard lock(mutex_);
    Log(false, report);
    return report;
}
