#include "device/socket_hid_backend.h"

#include "device/virtual_link.h"
#include "platform/local_socket.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <deque>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How long a mouse may take to reply before it is given up as gone: a
// request never blocks the caller for ever.
constexpr int kReplyGraceMs = 2000;

bool IsMouseFile(const fs::path& file)
{
    const std::string name = file.filename().string();
    return !name.empty() && name[0] != '.' && file.extension() == ".sock";
}

using SteadyTime = std::chrono::steady_clock::time_point;

int MsSince(SteadyTime start)
{
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// One connection to a mouse process: requests with their replies, and the
// input reports it sends once listening, kept in order until read.
class LinkConnection {
public:
    explicit LinkConnection(LocalSocket socket) : socket_(std::move(socket)) {}

    bool IsOpen() const { return socket_.IsOpen(); }
    int Fd() const { return socket_.Fd(); }

    // One request and its reply; -1 when the mouse is gone or too slow. After
    // a failure the connection is closed, as the stream can no longer be trusted.
    int Exchange(LinkOp op, std::span<const uint8_t> payload, int timeout_ms, std::vector<uint8_t>* data)
    {
        if (!Send(op, payload, timeout_ms))
            return -1;
        const SteadyTime start = std::chrono::steady_clock::now();
        for (;;) {
            LinkFrameData frame;
            bool bad = false;
            while (TakeLinkFrame(received_, frame, bad)) {
                if (frame.kind == LinkFrame::InputReport) {
                    Keep(std::move(frame.payload));
                    continue;
                }
                if (data)
                    *data = std::move(frame.payload);
                return frame.result;
            }
            const int left = timeout_ms - MsSince(start);
            if (bad || left <= 0 || Receive(left) < 0)
                return Fail();
        }
    }

    bool Send(LinkOp op, std::span<const uint8_t> payload, int timeout_ms)
    {
        if (!socket_.IsOpen())
            return false;
        if (socket_.SendAll(EncodeLinkRequest(op, payload), timeout_ms))
            return true;
        Fail();
        return false;
    }

    // The next input report within timeout_ms: its length, 0 on time-out,
    // -1 when the connection failed.
    int NextReport(std::vector<uint8_t>& report, int timeout_ms)
    {
        const SteadyTime start = std::chrono::steady_clock::now();
        for (;;) {
            if (!TakeReports())
                return -1;
            if (!reports_.empty()) {
                report = std::move(reports_.front());
                reports_.pop_front();
                return static_cast<int>(report.size());
            }
            const int left = std::max(timeout_ms - MsSince(start), 0);
            const int got = Receive(left);
            if (got < 0)
                return -1;
            if (got == 0 && left == 0)
                return 0;
        }
    }

    // Whether NextReport returns at once: a report is here, or the connection failed.
    bool ReportReady() { return !TakeReports() || !reports_.empty(); }

private:
    static constexpr size_t kMaxKept = 64;

    int Fail()
    {
        socket_.Close();
        received_.clear();
        return -1;
    }

    void Keep(std::vector<uint8_t> report)
    {
        if (reports_.size() == kMaxKept)
            reports_.pop_front();
        reports_.push_back(std::move(report));
    }

    // Moves whole report frames from what was received to the kept reports;
    // false once the connection failed. A reply is never due here.
    bool TakeReports()
    {
        if (!socket_.IsOpen())
            return false;
        LinkFrameData frame;
        bool bad = false;
        while (TakeLinkFrame(received_, frame, bad)) {
            if (frame.kind != LinkFrame::InputReport) {
                Fail();
                return false;
            }
            Keep(std::move(frame.payload));
        }
        if (bad)
            Fail();
        return !bad;
    }

    // What arrives within timeout_ms: byte count, 0 for nothing, -1 when closed.
    int Receive(int timeout_ms)
    {
        PollItem item{socket_.Fd()};
        if (WaitReadable(std::span(&item, 1), timeout_ms) <= 0)
            return 0;
        std::array<uint8_t, 4096> chunk;
        const int n = socket_.ReceiveSome(chunk);
        if (n < 0)
            return Fail();
        received_.insert(received_.end(), chunk.begin(), chunk.begin() + n);
        return n;
    }

    LocalSocket socket_;
    std::vector<uint8_t> received_;
    std::deque<std::vector<uint8_t>> reports_;
};

std::vector<HidInterfaceInfo> Describe(LinkConnection& link, const std::string& path)
{
    std::vector<uint8_t> data;
    std::vector<HidInterfaceInfo> interfaces;
    if (link.Exchange(LinkOp::Enumerate, {}, kReplyGraceMs, &data) < 0 || !DecodeInterfaces(data, path, interfaces))
        return {};
    return interfaces;
}

// Copies what came into `buffer`, cut to its size, as hidapi does.
int CopyOut(int n, const std::vector<uint8_t>& data, std::span<uint8_t> buffer)
{
    if (n <= 0)
        return n;
    const size_t copied = std::min({static_cast<size_t>(n), data.size(), buffer.size()});
    std::copy_n(data.begin(), copied, buffer.begin());
    return static_cast<int>(copied);
}

class SocketDevice : public HidDevice {
public:
    SocketDevice(LinkConnection link, HidInterfaceInfo info) : link_(std::move(link)), info_(std::move(info)) {}

    int Write(std::span<const uint8_t> report) override
    {
        return link_.Exchange(LinkOp::Write, report, kReplyGraceMs, nullptr);
    }

    int Read(std::span<uint8_t> buffer, int timeout_ms) override
    {
        std::vector<uint8_t> report;
        const int n = link_.NextReport(report, std::max(timeout_ms, 0));
        return CopyOut(n, report, buffer);
    }

    int SendFeatureReport(std::span<const uint8_t> report) override
    {
        return link_.Exchange(LinkOp::SendFeature, report, kReplyGraceMs, nullptr);
    }

    int GetFeatureReport(std::span<uint8_t> buffer) override
    {
        std::vector<uint8_t> data;
        const int n = link_.Exchange(LinkOp::GetFeature, buffer, kReplyGraceMs, &data);
        return CopyOut(n, data, buffer);
    }

    std::string Manufacturer() override { return info_.manufacturer; }
    std::string Product() override { return info_.product; }
    int InputFd() override { return link_.Fd(); }
    bool ReadReady() override { return link_.ReportReady(); }

private:
    LinkConnection link_;
    HidInterfaceInfo info_;
};

}  // namespace

SocketHidBackend::SocketHidBackend(fs::path folder) : folder_(std::move(folder)) {}

std::vector<HidInterfaceInfo> SocketHidBackend::Enumerate()
{
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder_, ec)) {
        if (IsMouseFile(item.path()))
            files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());

    std::vector<HidInterfaceInfo> found;
    for (const fs::path& file : files) {
        bool refused = false;
        LinkConnection link(LocalSocket::Connect(file, &refused));
        if (!link.IsOpen()) {
            // Left behind by a mouse process that was killed.
            if (refused && fs::is_socket(file, ec))
                fs::remove(file, ec);
            continue;
        }
        auto interfaces = Describe(link, file.string());
        found.insert(found.end(), interfaces.begin(), interfaces.end());
    }
    return found;
}

std::unique_ptr<HidDevice> SocketHidBackend::Open(const std::string& path)
{
    LinkConnection link(LocalSocket::Connect(path));
    std::vector<HidInterfaceInfo> interfaces = Describe(link, path);
    if (interfaces.empty() || !link.Send(LinkOp::Listen, {}, kReplyGraceMs))
        return nullptr;
    return std::make_unique<SocketDevice>(std::move(link), interfaces.front());
}

bool SocketHidBackend::Handles(const std::string& path) const
{
    const fs::path file(path);
    return file.parent_path() == folder_ && IsMouseFile(file);
}
