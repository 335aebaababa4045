#include "device/report_transport.h"

#include "platform/text.h"

#include <algorithm>
#include <cstring>

namespace {

// Long waits are cut into slices so that a stop request is seen quickly.
constexpr uint32_t kSliceMs = 50;
// A wait that something else may cut short looks at it this often: a click
// on apply during the idle poll must start the apply at once.
constexpr uint32_t kCutShortSliceMs = 10;
// Reports dropped from the input queue before a command, at most.
constexpr int kDrainLimit = 16;
constexpr size_t kInputReportSize = 65;
// Before each sending of a command: the first goes at once.
constexpr uint32_t kResendPausesMs[] = {0, 100, 1000};
// A write the device refused is tried once more after this long.
constexpr uint32_t kRewriteAfterMs = 10;

// A device error, unlike a stop, loses the link: the handle is marked so that
// the interface is opened again before its next use.
int Noted(HidHandle& handle, int result, const std::stop_token& stop)
{
    if (result < 0 && !stop.stop_requested())
        handle.MarkFailed();
    return result;
}

// Writes the request; one refused write is tried again after a moment.
bool WriteRequest(HidHandle& handle, const WiredReport& request, Clock& clock, const std::stop_token& stop)
{
    if (Noted(handle, handle.Device().Write(request), stop) > 0)
        return true;
    return PauseUnlessStopped(clock, kRewriteAfterMs, stop) && Noted(handle, handle.Device().Write(request), stop) > 0;
}

// One input report within timeout_ms, read in slices; results as
// HidDevice::Read, and 0 once `cut_short` says so between two slices. A
// report is never cut: each slice reads a whole one or none.
int TimedRead(HidDevice& device, Clock& clock, std::span<uint8_t> buffer, uint32_t timeout_ms,
              const std::stop_token& stop, const std::function<bool()>& cut_short = {})
{
    const uint32_t start = clock.NowMs();
    const uint32_t longest_slice = cut_short ? kCutShortSliceMs : kSliceMs;
    for (;;) {
        if (stop.stop_requested())
            return -1;
        if (cut_short && cut_short())
            return 0;
        const uint32_t elapsed = clock.NowMs() - start;
        const uint32_t slice = elapsed >= timeout_ms ? 0 : std::min(timeout_ms - elapsed, longest_slice);
        const uint32_t before = clock.NowMs();
        const int n = device.Read(buffer, static_cast<int>(slice));
        if (n != 0 || slice == 0)
            return n;
        // A device that returns early must not spin a clock that only moves on sleeps.
        if (clock.NowMs() == before)
            clock.SleepMs(slice);
    }
}

enum class Verdict { Accept, Reject, ReadOn };

struct Reply {
    Verdict verdict = Verdict::Reject;
    int count = 0;          // bytes of the last judged report; 0 time-out, -1 error
    bool read_any = false;  // `last` holds a report
};

// Reads within timeout_ms until `judge` accepts or rejects a report. What the
// mouse sends by itself is kept for the poll and never judged. Every report
// read is copied, zero-padded, into `last`. A device that floods reports is
// cut off after a bounded number of them.
template <typename Judge>
Reply ReadReply(HidHandle& handle, Clock& clock, std::span<uint8_t> last, uint32_t timeout_ms,
                const std::stop_token& stop, Judge judge)
{
    constexpr int kMaxReports = 256;
    Reply reply;
    const uint32_t start = clock.NowMs();
    for (int i = 0; i < kMaxReports; ++i) {
        const uint32_t elapsed = clock.NowMs() - start;
        std::array<uint8_t, kInputReportSize> in{};
        const int n =
            Noted(handle, TimedRead(handle.Device(), clock, in, elapsed >= timeout_ms ? 0 : timeout_ms - elapsed, stop),
                  stop);
        if (n <= 0) {
            reply.verdict = Verdict::Reject;
            reply.count = n;
            return reply;
        }
        const auto got = std::span<const uint8_t>(in).first(std::min<size_t>(n, last.size()));
        std::fill(std::copy(got.begin(), got.end(), last.begin()), last.end(), uint8_t{0});
        reply.read_any = true;
        if (IsNotification(got)) {
            handle.KeepNotification(got);
            reply.count = 0;
            continue;
        }
        reply.count = n;
        reply.verdict = judge(got);
        if (reply.verdict != Verdict::ReadOn)
            return reply;
    }
    reply.verdict = Verdict::Reject;
    return reply;
}

// Empties the input queue without waiting, keeping what the mouse sent by itself.
void Drain(HidHandle& handle)
{
    for (int i = 0; i < kDrainLimit; ++i) {
        std::array<uint8_t, kInputReportSize> in{};
        const int n = handle.Device().Read(in, 0);
        if (n <= 0)
            return;
        const auto got = std::span<const uint8_t>(in).first(n);
        if (IsNotification(got))
            handle.KeepNotification(got);
    }
}

bool ReadAnswer(HidHandle& handle, Clock& clock, WiredReport& report, uint8_t code, const std::stop_token& stop)
{
    std::array<uint8_t, kInputReportSize> last{};
    const Reply reply = ReadReply(
        handle, clock, last, 1000, stop,
        [code](std::span<const uint8_t> answer) {
            if (answer[0] != kAnswerMark)
                return Verdict::Reject;
            // An answer to an earlier command that came late: not this one's.
            return answer.size() >= 2 && answer[1] == code ? Verdict::Accept : Verdict::ReadOn;
        });
    if (reply.read_any)
        report = last;
    return reply.verdict == Verdict::Accept;
}

// The interface commands go to, once a scan has completed; none before.
std::shared_ptr<HidHandle> ScannedDevice(HidDeviceManager& manager)
{
    if (!manager.IsOpened())
        return nullptr;
    return manager.CurrentDevice();
}

}  // namespace

uint8_t WiredChecksum(const WiredReport& report)
{
    unsigned sum = 0;
    for (size_t i = 5; i < report.size(); ++i)
        sum += report[i];
    return static_cast<uint8_t>(sum);
}

uint8_t ReceiverChecksum(const ReceiverReport& payload)
{
    unsigned sum = 0;
    for (size_t i = 0; i < 63; ++i)
        sum += payload[i];
    return static_cast<uint8_t>(0xA1 - sum);
}

bool IsNotification(std::span<const uint8_t> report)
{
    return report.size() >= 2 && report[0] == kAnswerMark && report[1] == kNotificationMark;
}

ReceiverReport ReceiverStatusQuery()
{
    ReceiverReport payload{};
    payload[0] = 0x01;
    payload[1] = 0x00;
    payload[2] = 0x81;
    payload[3] = 0x01;
    payload[63] = ReceiverChecksum(payload);
    return payload;
}

bool SendWiredCommand(HidDeviceManager& manager, WiredReport& report, std::stop_token stop)
{
    const std::shared_ptr<HidHandle> handle = ScannedDevice(manager);
    if (!handle)
        return false;
    Clock& clock = manager.GetClock();
    std::lock_guard lock(handle->ExchangeMutex());

    report[4] = WiredChecksum(report);
    const WiredReport request = report;
    const uint8_t code = request[2];
    Drain(*handle);

    // The device may have missed a request: the same bytes go again after a
    // pause, as long as the schedule lasts.
    for (const uint32_t pause_ms : kResendPausesMs) {
        if (!PauseUnlessStopped(clock, pause_ms, stop) || !WriteRequest(*handle, request, clock, stop))
            return false;
        if (ReadAnswer(*handle, clock, report, code, stop))
            return true;
    }
    // An answer that comes after all is not the next command's.
    Drain(*handle);
    return false;
}

bool ExchangeReceiverReport(HidHandle& handle, ReceiverReport& payload, Clock& clock, std::stop_token stop)
{
    std::lock_guard lock(handle.ExchangeMutex());
    HidDevice& device = handle.Device();
    payload[63] = ReceiverChecksum(payload);

    // Whatever waits in the input queue is not the answer. Taken without
    // waiting: this exchange runs every two seconds while idle, and a wait
    // here would wake the program once more each time.
    Drain(handle);

    std::array<uint8_t, kInputReportSize> report{};
    std::copy(payload.begin(), payload.end(), report.begin() + 1);
    if (Noted(handle, device.Write(report), stop) <= 0)
        return false;
    if (!PauseUnlessStopped(clock, 16, stop))
        return false;
    auto judge = [](std::span<const uint8_t>) { return Verdict::Accept; };
    std::array<uint8_t, kInputReportSize> answer{};
    Reply reply = ReadReply(handle, clock, answer, 200, stop, judge);
    if (reply.count <= 0) {
        if (!PauseUnlessStopped(clock, 200, stop))
            return false;
        reply = ReadReply(handle, clock, answer, 100, stop, judge);
    }
    if (reply.count != static_cast<int>(payload.size()))
        return false;
    std::copy_n(answer.begin(), payload.size(), payload.begin());
    return true;
}

int ReadInputReport(HidDeviceManager& manager, std::span<uint8_t> buffer, int timeout_ms, std::stop_token stop,
                    const std::function<bool()>& cut_short)
{
    const std::shared_ptr<HidHandle> handle = ScannedDevice(manager);
    if (!handle)
        return -1;
    std::lock_guard lock(handle->ExchangeMutex());
    std::vector<uint8_t> kept;
    if (handle->TakeNotification(kept)) {
        const size_t n = std::min(kept.size(), buffer.size());
        std::copy_n(kept.begin(), n, buffer.begin());
        return static_cast<int>(n);
    }
    return Noted(*handle,
                 TimedRead(handle->Device(), manager.GetClock(), buffer, static_cast<uint32_t>(std::max(timeout_ms, 0)),
                           stop, cut_short),
                 stop);
}

InputWait WaitForInput(HidDeviceManager& manager, int wake_fd, int timeout_ms)
{
    int input_fd = -1;
    const std::shared_ptr<HidHandle> handle = ScannedDevice(manager);
    if (handle && !handle->Failed()) {
        std::lock_guard lock(handle->ExchangeMutex());
        HidDevice& device = handle->Device();
        if (handle->HasKept() || device.ReadReady())
            return InputWait::Report;
        input_fd = device.InputFd();
        // Nothing to wait on: reading is the only way to know.
        if (input_fd < 0)
            return InputWait::Report;
    }
    std::array<PollItem, 2> items{{{wake_fd}, {input_fd}}};
    if (manager.GetClock().WaitReadable(items, timeout_ms) <= 0)
        return InputWait::TimedOut;
    return items[0].readable ? InputWait::Woken : InputWait::Report;
}

bool ReadVersionText(HidDeviceManager& manager, VersionKind kind, std::string& text, std::stop_token stop)
{
    text = "0.0.0";
    const std::shared_ptr<HidHandle> handle = ScannedDevice(manager);
    if (!handle)
        return false;
    Clock& clock = manager.GetClock();
    std::lock_guard lock(handle->ExchangeMutex());
    HidDevice& device = handle->Device();

    std::array<uint8_t, kVersionReportSize> report{};
    report[0] = kVersionReportId;
    report[1] = 0x04;
    report[2] = kind == VersionKind::Mouse ? 0x00 : 0xAA;
    if (device.SendFeatureReport(report) < 0)
        return true;
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (attempt > 0 && !PauseUnlessStopped(clock, 10, stop))
            return true;
        report[0] = kVersionReportId;
        const int n = device.GetFeatureReport(report);
        if (n <= 0)
            continue;
        // The text ends at its length, at the end of what came back, or at a NUL.
        const size_t available = n > 3 ? static_cast<size_t>(n) - 3 : 0;
        const size_t length = std::min<size_t>({report[2], kMaxVersionText, available});
        const auto* first = report.data() + 3;
        const size_t used = static_cast<size_t>(std::find(first, first + length, uint8_t{0}) - first);
        if (used != 0)
            text = Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(first), used));
        return true;
    }
    return true;
}
