// A borderless top-level window with a modal loop of its own: created at a
// rectangle whose size becomes its design size, shown modally until DoOK,
// DoCancel, DestroyWindow or a close ends the loop.
#pragma once

#include "ui/ui_types.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <string>

class QEventLoop;

namespace ORMUI {

// Where a window of `size` opens, centred on `centreOn`: inside `available`,
// shrunk to the largest size of the same shape that fits when it is larger.
QRect FitWindow(const QSize& size, const QRect& centreOn, const QRect& available);

class MWindow : public QWidget {
public:
    MWindow();
    ~MWindow() override;

    // `rect` is the window's position and size in screen pixels; the size is
    // also its design size. Styles are the kWs* flags (kWsVisible shows the
    // window at once, kWsExTopMost keeps it above others). False when called
    // twice or with an empty rectangle.
    bool Create(MWindow* parent, const std::string& title, uint32_t style, uint32_t exStyle,
                const MRect& rect);
    bool IsCreated() const { return created_; }
    MWindow* ParentWindow() const { return parentWindow_; }

    // Runs a modal loop until the window is ended and returns its result
    // (kResultOK, kResultCancel, or kResultNone when destroyed). Returns at
    // once when the window was already ended; -1 when not created or when the
    // loop already runs.
    int ShowModal(bool show = true);
    bool InModalLoop() const { return loop_ != nullptr; }
    // Hides the window and ends its modal loop without a result.
    void DestroyWindow();

    // Centres on `over`, or on the screen when it is null. A window larger
    // than the screen's free area (at a large scale) first shrinks to the
    // largest size of the same shape that fits; it never ends off-screen.
    void CenterWindow(const MWindow* over = nullptr);
    void ShowWindow(bool show);
    void SetTopMost(bool topMost);
    void SetIcon(const std::string& imageName);

    // The client area in pixels, (0, 0) to (width, height).
    MRect GetClientRect() const;
    // A point of the design space in screen pixels (where to open a menu).
    virtual MPoint ClientToScreen(const MPoint& design) const;

    bool IsMaximized() const { return isMaximized(); }

protected:
    // Ends the modal loop with `result`; UI thread only.
    void EndModal(int result);
    // Called by Create once the window exists; MDialog builds its UI here.
    virtual void OnCreate() {}

    // Moving the window with the mouse from a drag area; a drag that starts
    // on the edge of a window without an owner resizes it.
    void BeginDrag(const QPoint& globalPos);
    // The edges a drag from `pos` (in the window) resizes; none for a move.
    Qt::Edges ResizeEdgesAt(const QPoint& pos) const;
    static constexpr int kResizeBorder = 6;
    void DragTo(const QPoint& globalPos);
    void EndDrag();

private:
    friend class CArea;
    MWindow* parentWindow_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool created_ = false;
    bool ended_ = false;
    int result_ = kResultNone;
    bool dragging_ = false;
    QPoint dragOffset_;
};

}  // namespace ORMUI
