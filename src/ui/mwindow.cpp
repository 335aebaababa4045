#include "ui/mwindow.h"

#include "ui/skin.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace ORMUI {

MWindow::MWindow() = default;

MWindow::~MWindow()
{
    // Deleted inside its own modal loop: ShowModal notices and returns.
    if (loop_)
        loop_->exit();
}

bool MWindow::Create(MWindow* parent, const std::string& title, uint32_t style,
                     uint32_t exStyle, const MRect& rect)
{
    if (created_ || rect.Width() <= 0 || rect.Height() <= 0)
        return false;
    parentWindow_ = parent;
    Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
    if (exStyle & kWsExToolWindow)
        flags |= Qt::Tool;
    if (exStyle & kWsExTopMost)
        flags |= Qt::WindowStaysOnTopHint;
    setWindowFlags(flags);
    setWindowTitle(QString::fromStdString(title));
    setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    // A window with an owner is a dialog: while it runs, the others wait.
    if (parent)
        setWindowModality(Qt::ApplicationModal);
    created_ = true;
    ended_ = false;
    result_ = kResultNone;
    OnCreate();
    if (parent) {
        // A transient parent keeps the window above its owner without Qt
        // owning (and deleting) it. The native window is made only now, after
        // OnCreate has chosen its attributes (a see-through background).
        winId();
        parent->winId();
        windowHandle()->setTransientParent(parent->windowHandle());
    }
    if (style & kWsVisible)
        show();
    return true;
}

int MWindow::ShowModal(bool show)
{
    if (!created_ || loop_)
        return -1;
    if (!ended_) {
        if (show) {
            this->show();
            raise();
            activateWindow();
        }
        QPointer<MWindow> alive(this);
        QEventLoop loop;
        loop_ = &loop;
        loop.exec(QEventLoop::DialogExec);
        if (!alive)
            return kResultNone;
        loop_ = nullptr;
    }
    hide();
    ended_ = false;
    return result_;
}

void MWindow::EndModal(int result)
{
    if (ended_)
        return;
    ended_ = true;
    result_ = result;
    hide();
    if (loop_)
        loop_->exit();
}

void MWindow::DestroyWindow()
{
    EndModal(kResultNone);
}

QRect FitWindow(const QSize& size, const QRect& centreOn, const QRect& available)
{
    QSize fitted = size;
    if (fitted.width() > available.width() || fitted.height() > available.height())
        fitted.scale(available.size(), Qt::KeepAspectRatio);
    QRect frame(QPoint(), fitted);
    frame.moveCenter(centreOn.center());
    // Inside the free area even when what it centres on is not.
    frame.moveLeft(std::clamp(frame.left(), available.left(), available.right() + 1 - frame.width()));
    frame.moveTop(std::clamp(frame.top(), available.top(), available.bottom() + 1 - frame.height()));
    return frame;
}

void MWindow::CenterWindow(const MWindow* over)
{
    const QScreen* screen = over ? over->screen() : parentWindow_ ? parentWindow_->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The frame is the window itself: the layer's windows have no borders.
    const QRect frame = FitWindow(size(), over ? over->frameGeometry() : available, available);
    if (frame.size() != size())
        resize(frame.size());
    move(frame.topLeft());
}

void MWindow::ShowWindow(bool show)
{
    setVisible(show);
    if (show) {
        raise();
        activateWindow();
    }
}

void MWindow::SetTopMost(bool topMost)
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, topMost);
    if (wasVisible)
        show();
}

void MWindow::SetIcon(const std::string& imageName)
{
    const QPixmap image = SkinImage(imageName);
    if (!image.isNull())
        setWindowIcon(QIcon(image));
}

MRect MWindow::GetClientRect() const
{
    return {0, 0, width(), height()};
}

MPoint MWindow::ClientToScreen(const MPoint& design) const
{
    const QPoint global = mapToGlobal(QPoint(design.x, design.y));
    return {global.x(), global.y()};
}

Qt::Edges MWindow::ResizeEdgesAt(const QPoint& pos) const
{
    // A window with an owner keeps its size.
    if (parentWindow_)
        return {};
    Qt::Edges edges;
    if (pos.x() < kResizeBorder)
        edges |= Qt::LeftEdge;
    if (pos.x() >= width() - kResizeBorder)
        edges |= Qt::RightEdge;
    if (pos.y() < kResizeBorder)
        edges |= Qt::TopEdge;
    if (pos.y() >= height() - kResizeBorder)
        edges |= Qt::BottomEdge;
    return edges;
}

void MWindow::BeginDrag(const QPoint& globalPos)
{
    // The window system moves the window, or resizes it from its edge, where
    // it can (on Wayland only it can); elsewhere (offscreen, some X11 setups)
    // we follow the mouse ourselves.
    if (QWindow* window = windowHandle()) {
        const Qt::Edges edges = ResizeEdgesAt(mapFromGlobal(globalPos));
        if (edges ? window->startSystemResize(edges) : window->startSystemMove())
            return;
    }
    dragging_ = true;
    dragOffset_ = globalPos - frameGeometry().topLeft();
}

void MWindow::DragTo(const QPoint& globalPos)
{
    if (dragging_)
        move(globalPos - dragOffset_);
}

void MWindow::EndDrag()
{
    dragging_ = false;
}

}  // namespace ORMUI
