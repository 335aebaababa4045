/*
 * Runs one background thread that waits on a stop waker, a udev monitor of hidraw nodes, an
 * inotify watch of the virtual mouse folder, and one connected socket per live virtual mouse. It
 * turns what wakes it into DeviceChange callbacks. Udev add and remove events become hidraw
 * changes, with the identity read from the parent hid device on arrival. Socket files entering or
 * leaving the folder, and watched sockets that fail a read, become virtual mouse changes. The
 * constructor sets up both sources before it starts the thread.
 */
#include "platform/device_notifications.h"

#include "platform/local_socket.h"
#include "platform/user_folders.h"

#include <array>
#include <cstring>
#include <fstream>
#include <libudev.h>
#include <map>
#include <sys/inotify.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Overloads let one deleter type serve all three unique_ptr aliases, each dropping its reference
// with the matching unref.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
};
using UdevPtr = std::unique_ptr<udev, UdevDeleter>;
using MonitorPtr = std::unique_ptr<udev_monitor, UdevDeleter>;
using UdevDevicePtr = std::unique_ptr<udev_device, UdevDeleter>;

// Report descriptors are at most 4096 bytes (HID_MAX_DESCRIPTOR_SIZE).
constexpr size_t kMaxDescriptor = 4096;

// The size test needs at least one character before ".sock": "a.sock" passes, while hidden files
// and ".sock" do not.
bool IsVirtualMouseFile(const std::string& name)
{
    return !name.empty() && name[0] != '.' && name.size() > 5 && name.ends_with(".sock");
}

// Shrinks the buffer to what was read, so a missing file gives an empty vector and so no
// collections.
std::vector<uint8_t> ReadDescriptorFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(kMaxDescriptor);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

// The identity stays unknown when there is no hid parent or HID_ID is absent or malformed;
// collections are read only after the ids parse.
DeviceIdentity IdentityOfHidraw(udev_device* node)
{
    DeviceIdentity identity;
    // The parent is borrowed from the node; it must not be unreferenced.
    udev_device* hid = udev_device_get_parent_with_subsystem_devtype(node, "hid", nullptr);
    if (!hid)
        return identity;
    const char* hid_id = udev_device_get_property_value(hid, "HID_ID");
    if (!hid_id || !ParseHidId(hid_id, identity))
        return identity;
    if (const char* syspath = udev_device_get_syspath(hid))
        identity.collections = TopLevelCollections(ReadDescriptorFile(fs::path(syspath) / "report_descriptor"));
    return identity;
}

}  // namespace

fs::path VirtualDeviceFolder()
{
    const fs::path runtime = RuntimeFolder();
    return runtime.empty() ? fs::path() : runtime / "qx-v9" / "devices";
}

// The constructor fills this before the thread starts. After that, Run on the background thread is
// what changes watched, where each socket path maps to an open connection to that mouse.
struct DeviceNotifications::Impl {
    Callback callback;
    fs::path folder;
    UdevPtr udev_context;
    MonitorPtr monitor;
    int inotify_fd = -1;
    std::map<std::string, LocalSocket> watched;  // live virtual mice by socket path
    Waker stop;
    std::thread thread;

    ~Impl()
    {
        if (inotify_fd >= 0)
            ::close(inotify_fd);
    }

    void StartUdev()
    {
        udev_context.reset(udev_new());
        if (!udev_context)
            return;
        monitor.reset(udev_monitor_new_from_netlink(udev_context.get(), "udev"));
        if (!monitor)
            return;
        if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "hidraw", nullptr) < 0
            || udev_monitor_enable_receiving(monitor.get()) < 0)
            monitor.reset();
    }

    // On any failure inotify_fd stays -1, which WatchingVirtualFolder reports; only creations,
    // deletions and moves are watched.
    void StartFolder()
    {
        if (folder.empty())
            return;
        std::error_code ec;
        fs::create_directories(folder, ec);
        inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_fd < 0)
            return;
        const uint32_t mask = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;
        if (::inotify_add_watch(inotify_fd, folder.c_str(), mask) < 0) {
            ::close(inotify_fd);
            inotify_fd = -1;
            return;
        }
        // Mice already there are known to the caller's first scan: watch them quietly.
        for (const auto& item : fs::directory_iterator(folder, ec)) {
            // A file whose socket refuses the connection stays out of watched, so deleting it
            // later raises no removal.
            if (IsVirtualMouseFile(item.path().filename().string()))
                Watch(item.path().string());
        }
    }

    // An existing entry for the same path is replaced by the new connection.
    bool Watch(const std::string& path)
    {
        LocalSocket socket = LocalSocket::Connect(path);
        if (!socket.IsOpen())
            return false;
        watched[path] = std::move(socket);
        return true;
    }

    void Emit(DeviceChangeKind kind, DeviceSource source, const std::string& path, DeviceIdentity identity = {})
    {
        DeviceChange change;
        change.kind = kind;
        change.source = source;
        change.path = path;
        change.identity = std::move(identity);
        callback(change);
    }

    // Events without an action or a device node are dropped, and actions other than add and remove
    // raise nothing.
    void ReadUdev()
    {
        UdevDevicePtr node(udev_monitor_receive_device(monitor.get()));
        if (!node)
            return;
        const char* action = udev_device_get_action(node.get());
        const char* devnode = udev_device_get_devnode(node.get());
        if (!action || !devnode)
            return;
        if (std::strcmp(action, "add") == 0)
            Emit(DeviceChangeKind::Arrival, DeviceSource::Hidraw, devnode, IdentityOfHidraw(node.get()));
        else if (std::strcmp(action, "remove") == 0)
            Emit(DeviceChangeKind::Removal, DeviceSource::Hidraw, devnode);
    }

    // Drains the nonblocking descriptor until read returns zero or an error such as EAGAIN, so one
    // wakeup handles every queued event.
    void ReadFolder()
    {
        alignas(inotify_event) std::array<char, 4096> buffer;
        for (;;) {
            const ssize_t n = ::read(inotify_fd, buffer.data(), buffer.size());
            if (n <= 0)
                return;
            // Each record is the header followed by len bytes of NUL-padded name. at moves past
            // both first, so a nameless event, or one cut off by the buffer's end (at > n), is
            // skipped without stalling the loop.
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                if (event->len == 0 || at > n)
                    continue;
                const std::string name(event->name, strnlen(event->name, event->len));
                if (IsVirtualMouseFile(name))
                    FolderEvent(event->mask, (folder / name).string());
            }
        }
    }

    // A created or moved-in file is reported as arriving only if its socket accepts a connection.
    // Removal is reported only for watched paths, so no removal goes out for a mouse that never
    // arrived or was never quietly watched.
    void FolderEvent(uint32_t mask, const std::string& path)
    {
        if (mask & (IN_CREATE | IN_MOVED_TO)) {
            // A replaced file is a new mouse: report the old one gone first.
            if (watched.erase(path))
                Emit(DeviceChangeKind::Removal, DeviceSource::VirtualMouse, path);
            if (Watch(path))
                Emit(DeviceChangeKind::Arrival, DeviceSource::VirtualMouse, path);
        } else if (mask & (IN_DELETE | IN_MOVED_FROM)) {
            if (watched.erase(path))
                Emit(DeviceChangeKind::Removal, DeviceSource::VirtualMouse, path);
        }
    }

    // A mouse process that died without removing its file shows as a closed connection.
    void CheckWatched(const std::string& path)
    {
        auto it = watched.find(path);
        if (it == watched.end())
            return;
        std::array<uint8_t, 256> sink;
        // A result of zero or more keeps the mouse watched; any data read is thrown away.
        if (it->second.ReceiveSome(sink) >= 0)
            return;
        watched.erase(it);
        Emit(DeviceChangeKind::Removal, DeviceSource::VirtualMouse, path);
    }

    // The poll list is rebuilt on each pass because watched changes. Index 0 is the stop waker, 1
    // udev, 2 inotify, and the watched sockets follow in map order, found again through the copied
    // paths. Stop is checked before any other source, so pending events are dropped on shutdown.
    void Run()
    {
        for (;;) {
            std::vector<PollItem> items{{stop.Fd()}};
            const int udev_fd = monitor ? udev_monitor_get_fd(monitor.get()) : -1;
            items.push_back({udev_fd});
            items.push_back({inotify_fd});
            std::vector<std::string> paths;
            for (const auto& [path, socket] : watched) {
                items.push_back({socket.Fd()});
                paths.push_back(path);
            }
            if (WaitReadable(items, -1) < 0)
                return;
            if (items[0].readable)
                return;
            if (items[1].readable)
                ReadUdev();
            if (items[2].readable)
                ReadFolder();
            for (size_t i = 0; i < paths.size(); ++i) {
                if (items[3 + i].readable)
                    CheckWatched(paths[i]);
            }
        }
    }
};

// The raw Impl pointer stays valid in the thread because the destructor joins the thread before
// impl_ is freed.
DeviceNotifications::DeviceNotifications(Callback callback, fs::path virtual_folder) : impl_(std::make_unique<Impl>())
{
    impl_->callback = std::move(callback);
    impl_->folder = std::move(virtual_folder);
    impl_->StartUdev();
    impl_->StartFolder();
    impl_->thread = std::thread([impl = impl_.get()] { impl->Run(); });
}

// Run sees the wake first on its next pass; join waits out a callback that is still running.
DeviceNotifications::~DeviceNotifications()
{
    impl_->stop.Wake();
    impl_->thread.join();
}

bool DeviceNotifications::WatchingUdev() const
{
    return impl_->monitor != nullptr;
}

bool DeviceNotifications::WatchingVirtualFolder() const
{
    return impl_->inotify_fd >= 0;
}

bool ParseHidId(std::string_view text, DeviceIdentity& identity)
{
    // Three hexadecimal fields separated by colons: bus, vendor, product.
    std::array<uint32_t, 3> fields{};
    size_t field = 0;
    size_t digits = 0;
    for (const char c : text) {
        if (c == ':') {
            // An empty field fails, and so does a third colon, where ++field reaches 3.
            if (digits == 0 || ++field == fields.size())
                return false;
            digits = 0;
            continue;
        }
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else
            return false;
        // Eight hex digits fill 32 bits, so this stops the accumulator overflowing; leading zeros
        // count toward the limit.
        if (++digits > 8)
            return false;
        fields[field] = fields[field] * 16 + static_cast<uint32_t>(value);
    }
    // Needs exactly three non-empty fields of at most 0xFFFF each. For example,
    // "0005:00003554:0000F5A3" gives bus 0x0005, vid 0x3554 and pid 0xF5A3. On failure, identity
    // is left as it was.
    if (field != 2 || digits == 0 || fields[0] > 0xFFFF || fields[1] > 0xFFFF || fields[2] > 0xFFFF)
        return false;
    identity.known = true;
    identity.bus = static_cast<uint16_t>(fields[0]);
    identity.vid = static_cast<uint16_t>(fields[1]);
    identity.pid = static_cast<uint16_t>(fields[2]);
    return true;
}

// Reads each short item's prefix as follows: the low two bits give the data size (3 means 4
// bytes), the next two the type (0 main, 1 global, 2 local), and the high four the tag. The data
// is little-endian.
std::vector<HidUsage> TopLevelCollections(std::span<const uint8_t> descriptor)
{
    std::vector<HidUsage> collections;
    std::vector<uint16_t> page_stack;  // Push and Pop of the global state
    uint16_t page = 0;
    bool have_usage = false;
    HidUsage first_usage;
    int depth = 0;
    size_t at = 0;
    while (at < descriptor.size()) {
        const uint8_t prefix = descriptor[at++];
        if (prefix == 0xFE) {  // long item: size, tag, data
            if (at >= descriptor.size())
                break;
            at += 2 + descriptor[at];
            continue;
        }
        // A truncated item ends the walk, keeping the collections found so far.
        const size_t size = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (at + size > descriptor.size())
            break;
        uint32_t data = 0;
        for (size_t i = 0; i < size; ++i)
            data |= static_cast<uint32_t>(descriptor[at + i]) << (8 * i);
        at += size;
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 1 && tag == 0x0) {
            page = static_cast<uint16_t>(data);
        } else if (type == 1 && tag == 0xA) {
            // Push saves the page and Pop restores it. The stack is capped at 64, and a Pop with
            // nothing pushed is ignored.
            if (page_stack.size() < 64)
                page_stack.push_back(page);
        } else if (type == 1 && tag == 0xB) {
            if (!page_stack.empty()) {
                page = page_stack.back();
                page_stack.pop_back();
            }
        } else if (type == 2 && tag == 0x0) {
            if (!have_usage) {
                // A four-byte usage carries its own page in the high half.
                first_usage = size == 4 ? HidUsage{static_cast<uint16_t>(data >> 16), static_cast<uint16_t>(data)}
                                        : HidUsage{page, static_cast<uint16_t>(data)};
                have_usage = true;
            }
        } else if (type == 0) {
            // A Collection at depth 0 records an entry, with usage 0 if no Usage came before it;
            // nested ones only change depth. For example, 05 01 09 02 A1 01 records {1, 2}.
            if (tag == 0xA) {
                if (depth == 0)
                    collections.push_back(have_usage ? first_usage : HidUsage{page, 0});
                ++depth;
            } else if (tag == 0xC && depth > 0) {
                --depth;
            }
            have_usage = false;  // local items end with every main item
        }
    }
    return collections;
}
