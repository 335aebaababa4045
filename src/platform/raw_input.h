// Keyboard keys and mouse buttons of the whole desktop, read while other
// programs have the focus, as plain records with Windows key codes and names.
// One thread only (the UI thread): watch FileDescriptor(), call ReadPending().
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

// A key as Windows identifies it.
struct KeyIdentity {
    int virtual_key = 0;  // Windows virtual-key code; 0 when the key has none
    int scan_code = 0;    // set-1 make code, plus 100h for E0-prefixed keys; 0 when unknown
    std::string name;     // the system's English name ("A", "Enter", "Num 1"), UTF-8; may be empty

    bool operator==(const KeyIdentity&) const = default;
};

enum class RawButton { Left, Right, Middle, Back, Forward };

// One press or release. The wheel and buttons other than these five are never reported.
struct RawInputRecord {
    enum class Type { Key, Button };
    Type type = Type::Key;
    bool released = false;
    KeyIdentity key;                     // Type::Key
    RawButton button = RawButton::Left;  // Type::Button
};

enum class RawInputState {
    Reading,           // connected, input selected
    NoDisplay,         // no X server reachable: no DISPLAY, or Wayland without XWayland
    NoInputExtension,  // the X server has no XInput 2 or no XKB
    ConnectionLost,    // the X server went away while reading
    WaylandWindow,     // the program's window is a Wayland one: XWayland gives X
                       // programs the input only while an X window has the focus
};

// English words for a state, for logs and messages of the developers' tools.
const char* RawInputStateText(RawInputState state);

// The key of a key event that the window system gave one of the program's own
// windows (Qt: nativeScanCode() and nativeVirtualKey()), through the same table
// raw input uses. On X these are the keycode and the keysym; the keysym may carry
// Shift or AltGr, so where a RawInputSource is reading, its KeyOfNativeScanCode,
// which looks at the layout's base level, gives the better answer.
KeyIdentity KeyOfNativeEvent(unsigned native_scan_code, unsigned native_virtual_key);

// Reads the desktop's raw key and button input. Input the program types itself
// (the core synthetic-input devices, through which the desktop text output and
// tools like xdotool go) is never reported.
class RawInputSource {
public:
    // Connects to the session's display and selects its input; with
    // `window_on_wayland` (the program's own window is a Wayland window)
    // connects to nothing and says so.
    explicit RawInputSource(bool window_on_wayland = false);
    ~RawInputSource();  // deselects and disconnects
    RawInputSource(const RawInputSource&) = delete;
    RawInputSource& operator=(const RawInputSource&) = delete;

    RawInputState State() const;
    bool IsReading() const { return State() == RawInputState::Reading; }

    // Readable when input is waiting; -1 when not reading.
    int FileDescriptor() const;

    // Everything received so far, oldest first. Never waits for input; empties
    // the connection's queue, so nothing received stays unseen behind a quiet
    // descriptor.
    std::vector<RawInputRecord> ReadPending();

    // The key a keycode stands for in the current layout (its base level);
    // nothing when not reading.
    std::optional<KeyIdentity> KeyOfNativeScanCode(unsigned native_scan_code);

private:
    struct Connection;
    std::unique_ptr<Connection> connection_;
};
