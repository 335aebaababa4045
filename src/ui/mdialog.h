// The dialog the program derives its windows from: it owns the controls by
// id, reports their user events to OnMessage, delivers posted window
// messages on the UI thread, scales the design space with the window and
// draws the skinned background.
#pragma once

#include "ui/mcontrol.h"
#include "ui/menu_wnd.h"
#include "ui/mwindow.h"

#include <QMargins>
#include <QPixmap>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ORMUI {

class CArea;
class MessageLayer;

class MDialog : public MWindow {
public:
    MDialog();
    ~MDialog() override;

    // ---- Slots the program replaces -----------------------------------------
    // A message posted with PostMessage (from any thread), on the UI thread.
    virtual intptr_t OnWindowMessage(unsigned msg, uintptr_t wparam, intptr_t lparam);
    // Called by Create after InitUI, with the controls in place.
    virtual bool OnInitDialog();
    // Called by Create to build the controls.
    virtual void InitUI() {}
    // Called after every resize with the client area in pixels; the controls
    // have already been laid out for the new size.
    virtual void UISize(int left, int top, int right, int bottom);
    // A user action on control `id` (events kEvent*).
    virtual intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2);
    virtual intptr_t OnNcActivate(bool active);
    virtual void OnTimer(int id);
    virtual void OnMinimize();
    virtual void OnMaximize();
    // The window manager asked to close the window; ends the dialog with
    // kResultCancel unless replaced.
    virtual void OnClose();
    virtual void OnDestroy() {}
    // Every text of the dialog again, in the current language; the program's
    // dialogs replace it, and the main window calls it on each open dialog
    // when the language changes.
    virtual void ApplyTexts() {}

    // ---- Safe from any thread -----------------------------------------------
    // Everything else, control operations included, is for the UI thread
    // only: a worker wraps its control updates in RunOnUiThread.
    void PostMessage(unsigned msg, uintptr_t wparam = 0, intptr_t lparam = 0);
    // Runs `call` on the UI thread, after what is already queued there.
    void RunOnUiThread(std::function<void()> call);
    // Runs `call` on the UI thread and waits for it (directly when already
    // there). Never call it while the UI thread waits for the caller.
    void RunOnUiThreadAndWait(const std::function<void()>& call);
    void DoOK();
    void DoCancel();

    // ---- Controls -----------------------------------------------------------
    // Creates a control by its type name ("MButton", "MComboBox", ...), or
    // returns null for an unknown name, an id already in use or a `parent`
    // of another dialog. `rect` is in design units even inside a parent
    // (a page or a panel). Flags: for MSlider and DPISlider the range
    // flag1..flag2 when flag2 > flag1; for MEdit and the number edits the
    // longest text when flag1 > 0; ignored otherwise.
    MControl* CreateControl(const std::string& type, int id, const MRect& rect,
                            const std::string& text = {}, int flag1 = 0, int flag2 = 0,
                            MControl* parent = nullptr);
    // The same for a control class, including one the program defines.
    template <class T>
    T* CreateControl(int id, const MRect& rect, const std::string& text = {},
                     MControl* parent = nullptr)
    {
        return static_cast<T*>(Insert(std::make_unique<T>(), id, rect, text, parent));
    }
    CArea* CreateArea(int id, const MRect& rect, Argb color = 0, MControl* parent = nullptr);

    MControl* GetControl(int id) const;
    template <class T>
    T* GetControl(int id) const
    {
        return dynamic_cast<T*>(GetControl(id));
    }
    // In creation order.
    const std::vector<MControl*>& Controls() const { return order_; }
    // Where Tab goes: first the controls of the shown page (an MTabLayout) in
    // reading order, then the others in the order of `ids`, then the rest in
    // reading order. Shift+Tab goes back the same way.
    void SetTabOrder(std::vector<int> ids) { tabOrder_ = std::move(ids); }

    // ---- Window look --------------------------------------------------------
    // A text drawn above every control; an empty text clears it. Rectangle and
    // size (pixel height of the font) are in design units.
    void SetMessage(const std::string& text, const MRect& rect, int size);
    std::string GetMessage() const;
    // Calls OnTimer(id) every `ms` milliseconds; again with the same id
    // restarts it. Returns id.
    int SetMTimer(int ms, int id = 1);
    void KillMTimer(int id);
    void LoadBKImage(const std::string& name);
    // How the background image fills the window: stretched whole, or with
    // its corners of `corner` design units kept and the rest stretched.
    enum BackMode { kBackStretched = 0, kBackKeepCorners = 1 };
    void SetBackMode(BackMode mode, int corner = 0);
    void SetBackColor(Argb top, Argb bottom);
    // A window with rounded, see-through corners.
    void SetLayeredWindow(bool layered);
    // Dragging anywhere on the window's own background moves it.
    void EnableWndDrag(bool enable);

    // ---- Scaling ------------------------------------------------------------
    QSize DesignSize() const { return designSize_; }
    // Client height (or width, whichever is tighter) over the design size.
    qreal Scale() const { return scale_; }
    QRect ToPixels(const MRect& design) const;
    QPointF ToDesign(const QPointF& pixels) const;
    MPoint ClientToScreen(const MPoint& design) const override;

    // The popup menu opened last, while it is open (for tests).
    MenuWnd* ActiveMenu() const { return menu_; }
    void SetActiveMenu(MenuWnd* menu) { menu_ = menu; }

    // ---- For controls -------------------------------------------------------
    void Report(int id, int event, intptr_t p1, intptr_t p2);
    // Unchecks the exclusive buttons of `group` except `keep`.
    void UncheckGroup(const std::string& group, const MControl* keep);

protected:
    void OnCreate() override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Escape closes a dialog (one with a parent window) as its close button would.
    void keyPressEvent(QKeyEvent* event) override;

private:
    MControl* Insert(std::unique_ptr<MControl> control, int id, const MRect& rect,
                     const std::string& text, MControl* parent);
    void Relayout();
    void EndFromAnyThread(int result);
    // Every widget Tab stops at now, in order.
    std::vector<QWidget*> FocusChain() const;

    std::map<int, MControl*> controls_;
    std::vector<MControl*> order_;
    std::vector<int> tabOrder_;
    std::map<int, int> timers_;  // our id -> Qt timer id
    QSize designSize_;
    qreal scale_ = 1.0;
    QPointF offset_;
    MessageLayer* message_ = nullptr;
    QPointer<MenuWnd> menu_;
    QPixmap background_;
    BackMode backMode_ = kBackStretched;
    int backCorner_ = 0;
    Argb backTop_;
    Argb backBottom_;
    bool layered_ = false;
    bool dragWindow_ = false;
    bool reporting_ = true;
};

}  // namespace ORMUI
