#include "device/socket_hid_backend.h"

#include "device/virtual_link.h"
#include "platform/local_socket.h"

#include <algorithm>
#include <array>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// How long a mouse may take beyond the request's own time-out before it is
// given up as gone: a request never blocks the caller for ever.
constexpr int kReplyGraceMs = 2000;

bool IsMouseFile(const fs::path& file)
{
    const std::string name = file.filename().string();
    return !name.empty() && name[0] != '.' && file.extension() == ".sock";
}

// One request and its reply; -1 when the mouse is gone or too slow. After a
// failure the connection is closed, as the stream can no longer be trusted.
int Exchange(LocalSocket& socket, LinkOp op, std::span<const uint8_t> payload, int reply_timeout_ms,
             std::vector<uint8_t>* data)
{
    if (!socket.IsOpen())
        return -1;
    std::array<uint8_t, kLinkReplyHeaderSize> header;
    if (!socket.SendAll(EncodeLinkRequest(op, payload), reply_timeout_ms)
        || !socket.ReceiveAll(header, reply_timeout_ms)) {
        socket.Close();
        return -1;
    }
    const auto result = static_cast<int32_t>(GetU32(header));
    const uint32_t length = GetU32(std::span<const uint8_t>(header).subspan(4));
    std::vector<uint8_t> bytes(length);
    if (length > kMaxLinkPayload || !socket.ReceiveAll(bytes, reply_timeout_ms)) {
        socket.Close();
        return -1;
    }
    if (data)
        *data = std::move(bytes);
    return result;
}

std::vector<HidInterfaceInfo> Describe(LocalSocket& socket, const std::string& path)
{
    std::vector<uint8_t> data;
    std::vector<HidInterfaceInfo> interfaces;
    if (Exchange(socket, LinkOp::Enumerate, {}, kReplyGraceMs, &data) < 0
        || !DecodeInterfaces(data, path, interfaces))
        return {};
    return interfaces;
}

class SocketDevice : public HidDevice {
public:
    SocketDevice(LocalSocket socket, HidInterfaceInfo info) : socket_(std::move(socket)), info_(std::move(info)) {}

    int Write(std::span<const uint8_t> report) override
    {
        return Exchange(socket_, LinkOp::Write, report, kReplyGraceMs, nullptr);
    }

    int Read(std::span<uint8_t> buffer, int timeout_ms) override
    {
        std::vector<uint8_t> request;
        PutU32(request, static_cast<uint32_t>(buffer.size()));
        PutU32(request, static_cast<uint32_t>(std::max(timeout_ms, 0)));
        std::vector<uint8_t> data;
        const int n = Exchange(socket_, LinkOp::Read, request, std::max(timeout_ms, 0) + kReplyGraceMs, &data);
        if (n <= 0)
            return n;
        const size_t copied = std::min({static_cast<size_t>(n), data.size(), buffer.size()});
        std::copy_n(data.begin(), copied, buffer.begin());
        return static_cast<int>(copied);
    }

    int SendFeatureReport(std::span<const uint8_t> report) override
    {
        return Exchange(socket_, LinkOp::SendFeature, report, kReplyGraceMs, nullptr);
    }

    int GetFeatureReport(std::span<uint8_t> buffer) override
    {
        std::vector<uint8_t> data;
        const int n = Exchange(socket_, LinkOp::GetFeature, buffer, kReplyGraceMs, &data);
        if (n <= 0)
            return n;
        const size_t copied = std::min({static_cast<size_t>(n), data.size(), buffer.size()});
        std::copy_n(data.begin(), copied, buffer.begin());
        return static_cast<int>(copied);
    }

    std::string Manufacturer() override { return info_.manufacturer; }
    std::string Product() override { return info_.product; }

private:
    LocalSocket socket_;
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
        LocalSocket socket = LocalSocket::Connect(file, &refused);
        if (!socket.IsOpen()) {
            // Left behind by a mouse process that was killed.
            if (refused && fs::is_socket(file, ec))
                fs::remove(file, ec);
            continue;
        }
        auto interfaces = Describe(socket, file.string());
        found.insert(found.end(), interfaces.begin(), interfaces.end());
    }
    return found;
}

std::unique_ptr<HidDevice> SocketHidBackend::Open(const std::string& path)
{
    LocalSocket socket = LocalSocket::Connect(path);
    if (!socket.IsOpen())
        return nullptr;
    std::vector<HidInterfaceInfo> interfaces = Describe(socket, path);
    if (interfaces.empty())
        return nullptr;
    return std::make_unique<SocketDevice>(std::move(socket), interfaces.front());
}

bool SocketHidBackend::Handles(const std::string& path) const
{
    const fs::path file(path);
    return file.parent_path() == folder_ && IsMouseFile(file);
}
