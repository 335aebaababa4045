// Key identities and their translations: virtual-key codes (what keyboard input
// delivers and macros store), keyboard usages (what the mouse receives) and names.
#pragma once

#include <set>
#include <string>
#include <string_view>

// Virtual-key codes the program refers to by name. Every key is identified by
// its Windows virtual-key code; the platform's input layer maps its keys to them.
namespace vk {
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kEscape = 0x1B;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12;  // Alt
constexpr int kLeftWin = 0x5B;
constexpr int kRightWin = 0x5C;
constexpr int kLeftShift = 0xA0;
constexpr int kRightShift = 0xA1;
constexpr int kLeftControl = 0xA2;
constexpr int kRightControl = 0xA3;
constexpr int kLeftMenu = 0xA4;
constexpr int kRightMenu = 0xA5;
}  // namespace vk

// Keyboard usage of a virtual-key code; 0 when the key has none.
int VirtualKeyToUsage(int virtual_key);

// The modifier usages E0h..E7h (left Ctrl, Shift, Alt, Win, then the right ones).
bool IsModifierUsage(int usage);

// Bit of a modifier usage in the keyboard report's modifier byte (E0h -> 01h ..
// E7h -> 80h); any other usage is returned unchanged.
int ModifierBit(int usage);

// Fixed English name of a usage; empty when it has none.
std::string UsageName(int usage);
// A name for every key usage: the fixed one, else the key's own ("F13",
// "RWindows"), else "Key 88h"; empty only for usage 0 (no key). What an
// assignment of the key shows and keeps.
std::string ShownKeyName(int usage);

// Modifier bits of a keyboard assignment as the keys page offers them.
enum ModifierBits {
    kModCtrl = 0x01,
    kModShift = 0x02,
    kModAlt = 0x04,
    kModWin = 0x08,
};

// "Ctrl+ Alt + A": the modifiers in the order Shift, Ctrl, Win, Alt, then the
// key name. Either part may be missing.
std::string KeyboardCombinationText(int modifier_bits, std::string_view key_name);

// One decoded input message from the keyboard or the mouse.
enum RawInputKind {
    kRawNothing = 0,  // nothing usable, also a key-down repeat
    kRawMouseButton = 1,
    kRawKeyboardKey = 2,
    kRawOtherDevice = 3,
};

struct RawInputEvent {
    int kind = kRawNothing;
    int released = 0;
    // Mouse: button bit (1 left, 2 right, 4 middle, 8 back, 16 forward).
    // Keyboard: virtual-key code, generic Shift/Ctrl/Alt made left-hand.
    int code = 0;
    std::string name;
};

// Button transitions of one mouse input message, as the platform reports them.
enum MouseButtonFlags : unsigned {
    kMouseLeftDown = 0x0001,
    kMouseLeftUp = 0x0002,
    kMouseRightDown = 0x0004,
    kMouseRightUp = 0x0008,
    kMouseMiddleDown = 0x0010,
    kMouseMiddleUp = 0x0020,
    kMouseButton4Down = 0x0040,
    kMouseButton4Up = 0x0080,
    kMouseButton5Down = 0x0100,
    kMouseButton5Up = 0x0200,
};

// The part of raw-input reading that needs no window system: names, the
// left-hand codes for generic modifiers and the set of keys held down, so a
// held key reports one press, repeats of kind 0 and one release. A platform
// reader decodes its messages and feeds them here.
class RawInputDecoder {
public:
    // Forgets every held key; a key still down is reported again as a press.
    void Reset() { held_.clear(); }

    // A key message: `system_name` is the platform's name for the key.
    RawInputEvent Key(int virtual_key, bool released, std::string_view system_name);

    // A mouse message: only the first transition, in the order left down,
    // middle down, right down, left up, middle up, right up, back, forward.
    static RawInputEvent Mouse(unsigned button_flags);

    // A message from any other kind of input device.
    static RawInputEvent OtherDevice();

    bool IsHeld(int virtual_key) const { return held_.count(virtual_key) != 0; }

private:
    std::set<int> held_;
};
