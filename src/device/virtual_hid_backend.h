// Virtual mice plugged in inside the process: a HidBackend for tests and
// benchmarks. Every wait goes through the given clock, so with a ManualClock a
// read that times out moves the clock on instead of blocking.
#pragma once

#include "device/hid_backend.h"
#include "device/virtual_mouse.h"
#include "platform/clock.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One request the mouse saw, for tests that check what was sent when.
struct VirtualRequest {
    enum class Kind { Write, SendFeature, GetFeature } kind = Kind::Write;
    uint32_t at_ms = 0;
    std::vector<uint8_t> bytes;
    int result = 0;
};

class VirtualHidBackend : public HidBackend {
public:
    explicit VirtualHidBackend(Clock& clock);
    ~VirtualHidBackend() override;

    // Plugs a mouse in under "virtual:<name>" and returns that path.
    std::string Plug(std::shared_ptr<VirtualMouse> mouse, const std::string& name);
    // Pulls it out: it leaves the enumeration and its open handles fail.
    void Unplug(const std::string& path);
    // An interface that is listed but cannot be opened (no access).
    void SetAccessible(const std::string& path, bool accessible);
    // A mouse that stops answering, as a mouse process does when stopped
    // (SIGSTOP), until set back: it leaves the enumeration and cannot be
    // opened, and each request on an open handle is given up after 2 s, after
    // which that handle fails. Reads only time out: nothing arrives.
    void SetStalled(const std::string& path, bool stalled);
    // How often the open handles of the mouse were read, waits included.
    size_t ReadCount(const std::string& path) const;
    // Queues an input report (report id first) for every open handle of the
    // mouse, readable after_ms from now.
    void PushInputReport(const std::string& path, std::vector<uint8_t> report, uint32_t after_ms = 0);
    std::vector<VirtualRequest> Requests(const std::string& path) const;

    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    bool Handles(const std::string& path) const override;

    struct Port;

private:
    std::shared_ptr<Port> PortOf(const std::string& path) const;

    Clock& clock_;
    mutable std::mutex mutex_;
    std::map<std::string, std::shared_ptr<Port>> ports_;  // in plug order of names
    std::vector<std::string> order_;
};
