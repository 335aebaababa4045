// Raw input on X11: XInput 2 raw key and button events, selected on the root
// window for the master devices (each event once, whichever window has the
// focus), keys looked up in the core keyboard's XKB keymap. Plain XCB, so a
// server that goes away ends the reading, never the program.
#include "platform/raw_input.h"

#include "platform/x_keys.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>
// The XKB protocol header names a field `explicit`, which C++ reserves.
#define explicit xkb_explicit
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>
#include <set>
#include <string_view>

namespace {

// The core pointer's and keyboard's synthetic-input devices: XTestFakeKeyEvent,
// the program's own typing and tools such as xdotool all press keys through them.
constexpr std::string_view kCoreXTestDevices[] = {"Virtual core XTEST pointer", "Virtual core XTEST keyboard"};

constexpr uint32_t kRawEvents = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE |
                                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS |
                                XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_RELEASE;

constexpr uint16_t kKeyboardEvents = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY |
                                     XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
constexpr uint16_t kMapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP;
constexpr uint16_t kGroupParts =
    XCB_XKB_STATE_PART_GROUP_BASE | XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

template <auto Free>
struct Deleter {
    template <typename T>
    void operator()(T* p) const { Free(p); }
};
using ReplyPtr = std::unique_ptr<void, Deleter<std::free>>;
using ContextPtr = std::unique_ptr<xkb_context, Deleter<xkb_context_unref>>;
using KeymapPtr = std::unique_ptr<xkb_keymap, Deleter<xkb_keymap_unref>>;
using StatePtr = std::unique_ptr<xkb_state, Deleter<xkb_state_unref>>;

std::optional<RawButton> ButtonOf(uint32_t x_button)
{
    switch (x_button) {
    case 1:
        return RawButton::Left;
    case 2:
        return RawButton::Middle;
    case 3:
        return RawButton::Right;
    case 8:
        return RawButton::Back;
    case 9:
        return RawButton::Forward;
    default:  // 4 to 7 are the wheel's steps
        return std::nullopt;
    }
}

// One XInput 2 event mask for one device, as the select request lays it out.
struct DeviceMask {
    xcb_input_event_mask_t head;
    uint32_t bits;
};

}  // namespace

const char* RawInputStateText(RawInputState state)
{
    switch (state) {
    case RawInputState::Reading:
        return "reading the desktop's keyboard and mouse";
    case RawInputState::NoDisplay:
        return "no X display reachable";
    case RawInputState::NoInputExtension:
        return "the X server lacks XInput 2 or XKB";
    case RawInputState::ConnectionLost:
        return "the X server went away";
    case RawInputState::WaylandWindow:
        return "the program's window is on Wayland: only its own keys are read";
    }
    return "";
}

struct RawInputSource::Connection {
    xcb_connection_t* x = nullptr;
    xcb_window_t root = 0;
    RawInputState state = RawInputState::NoDisplay;
    uint8_t xi_opcode = 0;
    uint8_t xkb_first_event = 0;
    int32_t keyboard_id = -1;
    std::set<uint16_t> ignored_devices;
    ContextPtr context;
    KeymapPtr keymap;
    StatePtr keyboard;
    bool keymap_stale = false;

    ~Connection()
    {
        if (!x)
            return;
        if (state == RawInputState::Reading)
            Deselect();
        xcb_disconnect(x);
    }

    RawInputState Open()
    {
        int screen_number = 0;
        x = xcb_connect(nullptr, &screen_number);
        if (xcb_connection_has_error(x))
            return RawInputState::NoDisplay;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(x));
        for (int i = 0; i < screen_number && screens.rem; ++i)
            xcb_screen_next(&screens);
        if (!screens.rem)
            return RawInputState::NoDisplay;
        root = screens.data->root;

        const xcb_query_extension_reply_t* xi = xcb_get_extension_data(x, &xcb_input_id);
        if (!xi || !xi->present || !HasInputVersion2())
            return RawInputState::NoInputExtension;
        xi_opcode = xi->major_opcode;
        if (!xkb_x11_setup_xkb_extension(x, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                         XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &xkb_first_event,
                                         nullptr))
            return RawInputState::NoInputExtension;
        keyboard_id = xkb_x11_get_core_keyboard_device_id(x);
        context.reset(xkb_context_new(
            static_cast<xkb_context_flags>(XKB_CONTEXT_NO_DEFAULT_INCLUDES | XKB_CONTEXT_NO_ENVIRONMENT_NAMES)));
        if (keyboard_id < 0 || !context)
            return RawInputState::NoInputExtension;

        FindIgnoredDevices();
        Select();
        LoadKeymap();
        return xcb_connection_has_error(x) ? RawInputState::ConnectionLost : RawInputState::Reading;
    }

    bool HasInputVersion2()
    {
        ReplyPtr reply(xcb_input_xi_query_version_reply(x, xcb_input_xi_query_version(x, 2, 2), nullptr));
        return reply && static_cast<xcb_input_xi_query_version_reply_t*>(reply.get())->major_version >= 2;
    }

    void FindIgnoredDevices()
    {
        ReplyPtr reply(xcb_input_xi_query_device_reply(x, xcb_input_xi_query_device(x, XCB_INPUT_DEVICE_ALL), nullptr));
        if (!reply)
            return;
        auto* devices = static_cast<xcb_input_xi_query_device_reply_t*>(reply.get());
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem; xcb_input_xi_device_info_next(&it)) {
            const std::string_view name(xcb_input_xi_device_info_name(it.data),
                                        static_cast<size_t>(xcb_input_xi_device_info_name_length(it.data)));
            for (std::string_view ignored : kCoreXTestDevices) {
                if (name == ignored)
                    ignored_devices.insert(it.data->deviceid);
            }
        }
    }

    void SelectRaw(uint32_t events)
    {
        DeviceMask mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, events};
        xcb_input_xi_select_events(x, root, 1, &mask.head);
    }

    void SelectKeyboard(bool on)
    {
        xcb_xkb_select_events_details_t details{};
        details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.newKeyboardDetails = on ? XCB_XKB_NKN_DETAIL_KEYCODES : 0;
        details.affectState = kGroupParts;
        details.stateDetails = on ? kGroupParts : 0;
        xcb_xkb_select_events_aux(x, static_cast<xcb_xkb_device_spec_t>(keyboard_id), kKeyboardEvents,
                                  on ? 0 : kKeyboardEvents, 0, kMapParts, on ? kMapParts : 0, &details);
    }

    void Select()
    {
        SelectRaw(kRawEvents);
        SelectKeyboard(true);
        xcb_flush(x);
    }

    void Deselect()
    {
        SelectRaw(0);
        SelectKeyboard(false);
        xcb_flush(x);
    }

    // The keymap and the keyboard's group as the server has them now.
    void LoadKeymap()
    {
        keyboard.reset();
        keymap.reset(xkb_x11_keymap_new_from_device(context.get(), x, keyboard_id, XKB_KEYMAP_COMPILE_NO_FLAGS));
        if (keymap)
            keyboard.reset(xkb_x11_state_new_from_device(keymap.get(), x, keyboard_id));
        keymap_stale = false;
    }

    uint32_t BaseKeysym(unsigned keycode) const
    {
        if (!keyboard)
            return 0;
        const xkb_layout_index_t layout = xkb_state_key_get_layout(keyboard.get(), keycode);
        if (layout == XKB_LAYOUT_INVALID)
            return 0;
        const xkb_keysym_t* symbols = nullptr;
        const int count = xkb_keymap_key_get_syms_by_level(keymap.get(), keycode, layout, 0, &symbols);
        return count > 0 ? symbols[0] : 0;
    }

    void OnKeyboardEvent(const xcb_generic_event_t& event)
    {
        // Every XKB event has its own type in the second byte.
        switch (reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event).xkbType) {
        case XCB_XKB_NEW_KEYBOARD_NOTIFY:
        case XCB_XKB_MAP_NOTIFY:
            keymap_stale = true;
            break;
        case XCB_XKB_STATE_NOTIFY: {
            const auto& change = reinterpret_cast<const xcb_xkb_state_notify_event_t&>(event);
            if (keyboard)
                xkb_state_update_mask(keyboard.get(), change.baseMods, change.latchedMods, change.lockedMods,
                                      static_cast<xkb_layout_index_t>(change.baseGroup),
                                      static_cast<xkb_layout_index_t>(change.latchedGroup), change.lockedGroup);
            break;
        }
        }
    }

    void OnInputEvent(const xcb_ge_generic_event_t& event, std::vector<RawInputRecord>& records)
    {
        // The four raw events share one layout.
        const auto& raw = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        if (ignored_devices.count(raw.sourceid))
            return;
        RawInputRecord record;
        switch (event.event_type) {
        case XCB_INPUT_RAW_KEY_PRESS:
        case XCB_INPUT_RAW_KEY_RELEASE:
            if (keymap_stale)
                LoadKeymap();
            record.type = RawInputRecord::Type::Key;
            record.released = event.event_type == XCB_INPUT_RAW_KEY_RELEASE;
            record.key = IdentifyXKey(raw.detail, BaseKeysym(raw.detail));
            break;
        case XCB_INPUT_RAW_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_RELEASE: {
            const std::optional<RawButton> button = ButtonOf(raw.detail);
            if (!button)
                return;
            record.type = RawInputRecord::Type::Button;
            record.released = event.event_type == XCB_INPUT_RAW_BUTTON_RELEASE;
            record.button = *button;
            break;
        }
        default:
            return;
        }
        records.push_back(std::move(record));
    }

    void OnEvent(const xcb_generic_event_t& event, std::vector<RawInputRecord>& records)
    {
        const uint8_t type = event.response_type & 0x7F;
        if (type == xkb_first_event) {
            OnKeyboardEvent(event);
            return;
        }
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (type == XCB_GE_GENERIC && generic.extension == xi_opcode)
            OnInputEvent(generic, records);
    }
};

RawInputSource::RawInputSource(bool window_on_wayland) : connection_(std::make_unique<Connection>())
{
    connection_->state = window_on_wayland ? RawInputState::WaylandWindow : connection_->Open();
}

RawInputSource::~RawInputSource() = default;

RawInputState RawInputSource::State() const
{
    return connection_->state;
}

int RawInputSource::FileDescriptor() const
{
    return IsReading() ? xcb_get_file_descriptor(connection_->x) : -1;
}

std::vector<RawInputRecord> RawInputSource::ReadPending()
{
    std::vector<RawInputRecord> records;
    Connection& c = *connection_;
    if (c.state != RawInputState::Reading)
        return records;
    for (;;) {
        // Takes what the socket holds without waiting; nothing when the server is gone.
        std::unique_ptr<xcb_generic_event_t, Deleter<std::free>> event(xcb_poll_for_event(c.x));
        if (!event) {
            if (!c.keymap_stale)
                break;
            // A new layout, loaded here so that looking a key up never waits on
            // the server; the loading may have queued more events.
            c.LoadKeymap();
            continue;
        }
        c.OnEvent(*event, records);
    }
    if (xcb_connection_has_error(c.x))
        c.state = RawInputState::ConnectionLost;
    return records;
}

std::optional<KeyIdentity> RawInputSource::KeyOfNativeScanCode(unsigned native_scan_code)
{
    if (!IsReading())
        return std::nullopt;
    return IdentifyXKey(native_scan_code, connection_->BaseKeysym(native_scan_code));
}
