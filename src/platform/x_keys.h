// The Windows identity of an X key: the virtual-key code and the name follow the
// keysym of the key's base level in the current layout, the scan code follows
// the key's position (its keycode). Used by the raw input reader and by the key
// events of the program's own windows, so both name a key alike.
#pragma once

#include <cstdint>

#include "platform/raw_input.h"

// `keycode` is an evdev keycode (the Linux input code plus 8, as every current X
// server and XWayland number keys); `keysym` is the key's base-level keysym, or
// 0 when the layout gives the key none. A keysym the table does not know falls
// back to the code a US layout has at that position; a key with neither gets
// virtual-key code 0.
KeyIdentity IdentifyXKey(unsigned keycode, uint32_t keysym);
