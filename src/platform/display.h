// Whether a window can be shown at all, asked before the window system is
// touched: its libraries end the process when there is nothing to connect to.
#pragma once

// False when the session names no display: no X display, no Wayland socket
// and no window system chosen by hand for Qt (QT_QPA_PLATFORM).
bool DisplayNamed();
