// Plain types of the UI control layer: design-space rectangles and points,
// colours, control event codes, window styles and modal results.
#pragma once

#include <cstdint>

namespace ORMUI {

// Every control rectangle is given in the dialog's design space (the size the
// dialog was created with, 1121 x 780 for the main window); the layer scales it.
struct MRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const MRect&) const = default;
};

struct MPoint {
    int x = 0;
    int y = 0;
    bool operator==(const MPoint&) const = default;
};

// 0xAARRGGBB, as panel and text colours are written (E60F161Eh, FFB8D3EFh).
using Argb = uint32_t;
// 0x00BBGGRR, as the store keeps the DPI stage colours (255 is red).
using ColorRef = uint32_t;

// Events a control reports to MDialog::OnMessage(id, event, p1, p2). Only
// user actions report; a change made by the program never does.
inline constexpr int kEventClick = 2;       // click, selection or committed value
inline constexpr int kEventRightClick = 9;  // right button released over the control
inline constexpr int kEventValue = 26;      // value changing: DPI value typed, slider dragged
inline constexpr int kEventInputDone = 29;  // edit lost focus or Enter
inline constexpr int kEventFocus = 30;      // edit gained focus

// Modal results of ShowModal.
inline constexpr int kResultNone = 0;  // window destroyed without a result
inline constexpr int kResultOK = 1;
inline constexpr int kResultCancel = 2;

// Window styles for MWindow::Create; the values are the classic ones so
// callers can keep the numbers they were designed with (96000000h).
inline constexpr uint32_t kWsPopup = 0x80000000;
inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsClipSiblings = 0x04000000;
inline constexpr uint32_t kWsClipChildren = 0x02000000;
inline constexpr uint32_t kWsExTopMost = 0x00000008;
inline constexpr uint32_t kWsExToolWindow = 0x00000080;

enum class Align { Left, Center, Right };
enum class VAlign { Top, Center, Bottom };

// How a picture fills its rectangle.
enum class ShowMode {
    Stretch,  // the whole rectangle
    Fit,      // keep the aspect ratio, centred
    Center,   // natural size, centred
};

}  // namespace ORMUI
