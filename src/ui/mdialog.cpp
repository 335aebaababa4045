/*
 * Implements the dialog that owns the controls, keeps them in design units and turns their user
 * actions into OnMessage calls. CreateControl finds a factory by type name in a fixed table, and
 * Insert registers each control under a unique id and in creation order. OnCreate takes the
 * window's size at that moment as the design size, then runs InitUI and OnInitDialog, then
 * Relayout. Relayout derives one scale and a centring offset, and every control, the message layer
 * and UISize follow from them. Tab order, timers and posted messages are built on the same id and
 * creation-order lists, and the reporting_ flag gates every call into the program's slots.
 */
#include "ui/mdialog.h"

#include "ui/accessible.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/lists.h"
#include "ui/mouse_ctrl.h"
#include "ui/pictures.h"
#include "ui/record_lists.h"
#include "ui/skin.h"
#include "ui/sliders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <tuple>

namespace ORMUI {

// The text of SetMessage, drawn above every control.
class MessageLayer : public QWidget {
public:
    // A child of the dialog that lets mouse events pass through to the controls below it, and
    // stays hidden until Place finds a non-empty text.
    explicit MessageLayer(MDialog* dialog) : QWidget(dialog), dialog_(dialog)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

    std::string text;
    MRect rect;
    int size = 16;

    // Converts the design rectangle with the dialog's current scale and raises the layer above its
    // siblings; SetMessage and Relayout both call it, so it follows every resize.
    void Place()
    {
        setGeometry(dialog_->ToPixels(rect));
        setVisible(!text.empty());
        raise();
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The font height scales with the window: a size of 16 at scale 1.5 becomes 24 pixels.
        p.setFont(MakeFont({}, int(std::lround(size * dialog_->Scale()))));
        p.setPen(ToQColor(kColorText));
        p.drawText(QRectF(this->QWidget::rect()), Qt::AlignCenter | Qt::TextWordWrap,
                   QString::fromStdString(text));
    }

private:
    MDialog* dialog_;
};

namespace {

// Pairs a type name, as CreateControl accepts it, with a factory that builds a default instance.
struct ControlType {
    std::string_view name;
    std::unique_ptr<MControl> (*make)();
};

template <class T>
std::unique_ptr<MControl> Make()
{
    return std::make_unique<T>();
}

// Searched linearly by name, and the first match wins; CreateControl returns null for a name that
// is not listed here.
constexpr ControlType kControlTypes[] = {
    {"MText", Make<MText>},
    {"MPicture", Make<MPicture>},
    {"CGifPicture", Make<CGifPicture>},
    {"CArea", Make<CArea>},
    {"CRoundArea", Make<CRoundArea>},
    {"MTabLayout", Make<MTabLayout>},
    {"MTabCtrl", Make<MTabCtrl>},
    {"CDeviceState", Make<CDeviceState>},
    {"BatteryCtrl", Make<BatteryCtrl>},
    {"MouseCtrl", Make<MouseCtrl>},
    {"CImageButton", Make<CImageButton>},
    {"MButton", Make<MButton>},
    {"CTextButton", Make<CTextButton>},
    {"CIconButton", Make<CIconButton>},
    {"CHelpButton", Make<CHelpButton>},
    {"CRadioButton", Make<CRadioButton>},
    {"CCheckButton", Make<CCheckButton>},
    {"CSwitchButton", Make<CSwitchButton>},
    {"ColorButtonEx", Make<ColorButtonEx>},
    {"MComboBox", Make<MComboBox>},
    {"MEdit", Make<MEdit>},
    {"NumberEdit", Make<NumberEdit>},
    {"NumberEdit2", Make<NumberEdit2>},
    {"MSlider", Make<MSlider>},
    {"DPISlider", Make<DPISlider>},
    {"DPIControl", Make<DPIControl>},
    {"MacroList", Make<MacroList>},
    {"CRecordList", Make<CRecordList>},
};

}  // namespace

MDialog::MDialog()
    : message_(new MessageLayer(this)), backTop_(kColorPanel), backBottom_(kColorWindow)
{
    InstallAccessibility();
}

MDialog::~MDialog()
{
    // The controls go while this object is still whole, and report nothing:
    // a field losing focus as the window goes must not reach OnMessage.
    reporting_ = false;
    // Iterates over a copy, because deleting a child removes it from the live children list while
    // the loop runs; the MessageLayer is not an MControl and is left for Qt to delete.
    const QObjectList children = this->children();
    for (QObject* child : children) {
        if (auto* control = dynamic_cast<MControl*>(child))
            delete control;
    }
    // Clears both lookups so that no pointer to a deleted control remains in them.
    controls_.clear();
    order_.clear();
}

// ---- Slots ------------------------------------------------------------------

intptr_t MDialog::OnWindowMessage(unsigned, uintptr_t, intptr_t)
{
    return 0;
}

bool MDialog::OnInitDialog()
{
    return true;
}

void MDialog::UISize(int, int, int, int) {}

intptr_t MDialog::OnMessage(int, int, intptr_t, intptr_t)
{
    return 0;
}

intptr_t MDialog::OnNcActivate(bool)
{
    return 0;
}

void MDialog::OnTimer(int) {}

void MDialog::OnMinimize()
{
    showMinimized();
}

void MDialog::OnMaximize()
{
    // Toggles: a maximized window goes back to normal, and any other window is maximized.
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void MDialog::OnClose()
{
    DoCancel();
}

// ---- Threads ----------------------------------------------------------------

void MDialog::PostMessage(unsigned msg, uintptr_t wparam, intptr_t lparam)
{
    QMetaObject::invokeMethod(
        this,
        [this, msg, wparam, lparam] {
            // Checked when the call runs, not when it is posted, so a message that is still queued
            // when reporting stops never reaches OnWindowMessage.
            if (reporting_)
                OnWindowMessage(msg, wparam, lparam);
        },
        Qt::QueuedConnection);
}

void MDialog::RunOnUiThread(std::function<void()> call)
{
    // Returns at once; with this object as the context, the call runs on the dialog's thread in
    // queue order.
    QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void MDialog::RunOnUiThreadAndWait(const std::function<void()>& call)
{
    // Runs directly on the dialog's own thread, because a blocking queued call to one's own thread
    // would wait forever.
    if (QThread::currentThread() == thread())
        call();
    else
        QMetaObject::invokeMethod(this, call, Qt::BlockingQueuedConnection);
}

void MDialog::DoOK()
{
    EndFromAnyThread(kResultOK);
}

void MDialog::DoCancel()
{
    EndFromAnyThread(kResultCancel);
}

void MDialog::EndFromAnyThread(int result)
{
    // EndModal runs only on the dialog's thread; from any other thread the call is queued and this
    // function does not wait for it.
    if (QThread::currentThread() == thread())
        EndModal(result);
    else
        QMetaObject::invokeMethod(
            this, [this, result] { EndModal(result); }, Qt::QueuedConnection);
}

// ---- Controls ---------------------------------------------------------------

MControl* MDialog::CreateControl(const std::string& type, int id, const MRect& rect,
                                 const std::string& text, int flag1, int flag2, MControl* parent)
{
    for (const ControlType& known : kControlTypes) {
        if (known.name != type)
            continue;
        MControl* control = Insert(known.make(), id, rect, text, parent);
        // The flags mean something only for the control kinds checked here: an MSlider created
        // with 0 and 100 gets that range, while 0 and 0 leave its range unchanged, and an MEdit
        // created with 20 is limited to 20 characters.
        if (auto* slider = dynamic_cast<MSlider*>(control); slider && flag2 > flag1)
            slider->SetRange(flag1, flag2);
        if (auto* edit = dynamic_cast<MEdit*>(control); edit && flag1 > 0)
            edit->SetLimitText(flag1);
        return control;
    }
    return nullptr;
}

CArea* MDialog::CreateArea(int id, const MRect& rect, Argb color, MControl* parent)
{
    // The colour is set only when creation succeeded, for example not when the id is already
    // taken.
    auto* area = CreateControl<CArea>(id, rect, {}, parent);
    if (area)
        area->SetColor(color);
    return area;
}

MControl* MDialog::Insert(std::unique_ptr<MControl> control, int id, const MRect& rect,
                          const std::string& text, MControl* parent)
{
    // A duplicate id keeps its first control, and a parent from another dialog is refused; in both
    // cases the unique_ptr still owns the new control and deletes it on return.
    if (controls_.count(id) || (parent && parent->Dialog() != this))
        return nullptr;
    // Released only after the checks pass; from here on no path leaves the control unregistered.
    MControl* c = control.release();  // owned by its Qt parent from here on
    c->Attach(this, id, rect, parent);
    c->SetTitle(text);
    c->show();
    // Two indexes of the same pointers: by id for lookup, and by creation order for layout, group
    // unchecking and tab order.
    controls_[id] = c;
    order_.push_back(c);
    // Keeps the message text above a control created after it.
    message_->raise();
    return c;
}

MControl* MDialog::GetControl(int id) const
{
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : it->second;
}

void MDialog::Report(int id, int event, intptr_t p1, intptr_t p2)
{
    // False once destruction starts, so nothing a control reports during teardown reaches the
    // program.
    if (reporting_)
        OnMessage(id, event, p1, p2);
}

void MDialog::UncheckGroup(const std::string& group, const MControl* keep)
{
    // Only exclusive buttons whose group name matches exactly are unchecked; `keep` and non-button
    // controls are skipped.
    for (MControl* control : order_) {
        auto* button = dynamic_cast<ButtonBase*>(control);
        if (button && button != keep && button->IsExclusive() && button->GetGroupName() == group)
            button->SetCheckSilently(false);
    }
}

// ---- Look -------------------------------------------------------------------

void MDialog::SetMessage(const std::string& text, const MRect& rect, int size)
{
    message_->text = text;
    message_->rect = rect;
    message_->size = size;
    message_->setAccessibleName(QString::fromStdString(text));
    message_->Place();
}

std::string MDialog::GetMessage() const
{
    return message_->text;
}

int MDialog::SetMTimer(int ms, int id)
{
    // Killing the old timer first makes a repeated id restart instead of running twice; a value of
    // 0 or less becomes 1 ms.
    KillMTimer(id);
    timers_[id] = startTimer(std::max(ms, 1));
    return id;
}

void MDialog::KillMTimer(int id)
{
    // An unknown id is ignored.
    const auto it = timers_.find(id);
    if (it == timers_.end())
        return;
    killTimer(it->second);
    timers_.erase(it);
}

void MDialog::LoadBKImage(const std::string& name)
{
    background_ = SkinImage(name);
    update();
}

void MDialog::SetBackMode(BackMode mode, int corner)
{
    backMode_ = mode;
    backCorner_ = corner;
    update();
}

void MDialog::SetBackColor(Argb top, Argb bottom)
{
    backTop_ = top;
    backBottom_ = bottom;
    update();
}

void MDialog::SetLayeredWindow(bool layered)
{
    layered_ = layered;
    setAttribute(Qt::WA_TranslucentBackground, layered);
    update();
}

void MDialog::EnableWndDrag(bool enable)
{
    dragWindow_ = enable;
}

// ---- Scaling ----------------------------------------------------------------

QRect MDialog::ToPixels(const MRect& d) const
{
    // Each edge is rounded on its own, not the width, so rectangles that touch in design units
    // still touch in pixels: at scale 1.5 and offset x 10, a left edge of 3 gives 14.5, rounded to
    // 15, a right edge of 7 gives 20.5, rounded to 21, and a neighbour starting at 7 also starts
    // at 21.
    const int left = int(std::lround(offset_.x() + d.left * scale_));
    const int top = int(std::lround(offset_.y() + d.top * scale_));
    const int right = int(std::lround(offset_.x() + d.right * scale_));
    const int bottom = int(std::lround(offset_.y() + d.bottom * scale_));
    return {left, top, right - left, bottom - top};
}

QPointF MDialog::ToDesign(const QPointF& pixels) const
{
    // The exact inverse of the mapping, unrounded, so it can return fractions of a design unit.
    return (pixels - offset_) / scale_;
}

MPoint MDialog::ClientToScreen(const MPoint& design) const
{
    const QPoint local(int(std::lround(offset_.x() + design.x * scale_)),
                       int(std::lround(offset_.y() + design.y * scale_)));
    const QPoint global = mapToGlobal(local);
    return {global.x(), global.y()};
}

void MDialog::Relayout()
{
    // The design size stays empty until OnCreate and a window can be zero-sized; both cases are
    // skipped, which keeps the divisions below from dividing by zero.
    if (designSize_.isEmpty() || width() <= 0 || height() <= 0)
        return;
    // One factor for both axes keeps every shape; the design area is centred.
    scale_ = std::min(qreal(width()) / designSize_.width(),
                      qreal(height()) / designSize_.height());
    // Example: a 400×300 design in an 800×500 window gives a scale of min(2, 1.667) = 1.667, a
    // drawn width of about 667, an x offset of about 67 and a y offset of 0.
    offset_ = QPointF((width() - designSize_.width() * scale_) / 2,
                      (height() - designSize_.height() * scale_) / 2);
    for (MControl* control : order_)
        control->ApplyLayout();
    message_->Place();
    UISize(0, 0, width(), height());
}

// ---- Keyboard -----------------------------------------------------------------

namespace {

bool InPage(const MControl& control)
{
    // True when any ancestor widget, not only the direct parent, is an MTabLayout.
    for (const QWidget* up = control.parentWidget(); up; up = up->parentWidget()) {
        if (dynamic_cast<const MTabLayout*>(up))
            return true;
    }
    return false;
}

// The panel (a CArea) a control lies on, empty for none: controls are read
// panel by panel.
MRect PanelOf(const MControl& control)
{
    // The smallest CArea among the control's siblings that fully contains its rectangle; the first
    // one found wins a tie.
    const MRect at = control.GetRect();
    MRect best;
    for (QObject* object : control.parentWidget()->children()) {
        const auto* area = dynamic_cast<const CArea*>(object);
        if (!area || area == &control)
            continue;
        const MRect r = area->GetRect();
        const bool inside = r.left <= at.left && r.top <= at.top && r.right >= at.right && r.bottom >= at.bottom;
        if (inside && (best == MRect{} || r.Width() * r.Height() < best.Width() * best.Height()))
            best = r;
    }
    return best;
}

// A field that takes keys, not text, and still wants Tab to reach it.
bool IsKeyStop(const QLineEdit& field)
{
    const auto* edit = dynamic_cast<const EditField*>(&field);
    // Only an EditField that has a key handler and asks for a tab stop qualifies; any other
    // read-only field is left out of the chain.
    return edit && edit->onKey && edit->tabStop;
}

// Top to bottom, a row (tops less than a row apart) left to right; panel by panel.
void SortForReading(std::vector<MControl*>& controls)
{
    // Example: two controls in one panel with tops 100 and 106 and lefts 200 and 50 come out of
    // the first sort as (100, 200), (106, 50); their tops differ by less than 10, so they form one
    // row and the second pass puts (106, 50) first.
    constexpr int kRowSlack = 10;
    const auto key = [](const MControl* c) {
        const MRect at = c->GetRect();
        const MRect panel = PanelOf(*c) == MRect{} ? at : PanelOf(*c);
        return std::tuple(panel.top, panel.left, at.top, at.left);
    };
    std::stable_sort(controls.begin(), controls.end(),
                     [&](const MControl* a, const MControl* b) { return key(a) < key(b); });
    // Within a panel, controls whose tops differ by less than a row are one row.
    for (size_t first = 0; first < controls.size();) {
        // A row grows while controls share the first control's panel and their tops lie less than
        // kRowSlack below that first control's top.
        size_t end = first + 1;
        const MRect panel = PanelOf(*controls[first]);
        while (end < controls.size() && PanelOf(*controls[end]) == panel &&
               controls[end]->GetRect().top - controls[first]->GetRect().top < kRowSlack)
            ++end;
        std::stable_sort(controls.begin() + long(first), controls.begin() + long(end),
                         [](const MControl* a, const MControl* b) { return a->GetRect().left < b->GetRect().left; });
        first = end;
    }
}

}  // namespace

std::vector<QWidget*> MDialog::FocusChain() const
{
    std::vector<MControl*> paged, listed, rest;
    for (MControl* control : order_) {
        // Visibility is judged relative to the dialog, so the chain can be built before the window
        // is shown.
        if (!control->isVisibleTo(this) || !control->isEnabled())
            continue;
        if (InPage(*control))
            paged.push_back(control);
        else if (std::find(tabOrder_.begin(), tabOrder_.end(), control->GetID()) != tabOrder_.end())
            listed.push_back(control);
        else
            rest.push_back(control);
    }
    SortForReading(paged);
    SortForReading(rest);
    // Listed controls follow the order of their ids in tabOrder_; if an id appears twice, its
    // first position counts.
    std::stable_sort(listed.begin(), listed.end(), [this](const MControl* a, const MControl* b) {
        return std::find(tabOrder_.begin(), tabOrder_.end(), a->GetID()) <
               std::find(tabOrder_.begin(), tabOrder_.end(), b->GetID());
    });
    std::vector<QWidget*> chain;
    for (const auto* group : {&paged, &listed, &rest}) {
        for (MControl* control : *group) {
            // A control becomes a stop only with a Tab focus policy, but its direct line-edit
            // children are checked whatever that policy is.
            if (control->focusPolicy() & Qt::TabFocus)
                chain.push_back(control);
            // A control's own field (a number, a DPI value, a key) is a stop of its own.
            for (QLineEdit* field : control->findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly)) {
                if (field->isVisibleTo(this) && field->isEnabled() && (!field->isReadOnly() || IsKeyStop(*field)))
                    chain.push_back(field);
            }
        }
    }
    return chain;
}

bool MDialog::focusNextPrevChild(bool next)
{
    const std::vector<QWidget*> chain = FocusChain();
    if (chain.empty())
        return false;
    const int count = int(chain.size());
    const auto at = std::find(chain.begin(), chain.end(), QApplication::focusWidget());
    // When the focus is outside the chain, Tab starts at the first stop and Shift+Tab at the last.
    // With 4 stops, (−1 + 1 + 4) % 4 = 0, and from index 3, Tab wraps to (3 + 1 + 4) % 4 = 0.
    int index = at == chain.end() ? (next ? -1 : count) : int(at - chain.begin());
    index = (index + (next ? 1 : -1) + count) % count;
    chain[size_t(index)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void MDialog::keyPressEvent(QKeyEvent* event)
{
    // Escape ends only a dialog that has a parent window, and only while reporting; otherwise the
    // key goes to the base class.
    if (event->key() == Qt::Key_Escape && ParentWindow() && reporting_) {
        event->accept();
        OnClose();
        return;
    }
    MWindow::keyPressEvent(event);
}

// ---- Qt events --------------------------------------------------------------

void MDialog::OnCreate()
{
    // Taken before InitUI, so the controls are placed in units of the window's creation size, and
    // Relayout then starts from a scale of 1 at that size.
    designSize_ = size();
    InitUI();
    OnInitDialog();
    Relayout();
}

void MDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    if (layered_) {
        // The rounded clip has a radius of 10 design units, so it grows with the window.
        const qreal r = 10 * scale_;
        QPainterPath shape;
        shape.addRoundedRect(area, r, r);
        p.setClipPath(shape);
    }
    // A vertical gradient from backTop_ to backBottom_ is always painted, and the skin image, when
    // it is loaded, is drawn over it.
    QLinearGradient fill(area.topLeft(), area.bottomLeft());
    fill.setColorAt(0, ToQColor(backTop_));
    fill.setColorAt(1, ToQColor(backBottom_));
    p.fillRect(area, fill);
    if (background_.isNull())
        return;
    // Keeps backCorner_ margins on each side of the image, scaled with the window; in any other
    // mode the image is drawn through DrawFrame.
    if (backMode_ == kBackKeepCorners)
        DrawPanel(p, background_, 0, 1, area,
                  QMargins(backCorner_, backCorner_, backCorner_, backCorner_), scale_);
    else
        DrawFrame(p, background_, 0, 1, area);
}

void MDialog::resizeEvent(QResizeEvent* event)
{
    MWindow::resizeEvent(event);
    Relayout();
}

void MDialog::changeEvent(QEvent* event)
{
    // A window that comes to the front with nothing focused starts at the
    // first control Tab would reach, not wherever Qt's creation order says.
    // Not in a field: a field reports the focus it gains.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !focusWidget()) {
        // Takes the first stop that is a control, skipping line-edit fields.
        for (QWidget* stop : FocusChain()) {
            if (dynamic_cast<MControl*>(stop)) {
                stop->setFocus(Qt::ActiveWindowFocusReason);
                break;
            }
        }
    }
    // Reported on every activation change, with true when the window became active and false when
    // it lost activation.
    if (event->type() == QEvent::ActivationChange && reporting_)
        OnNcActivate(isActiveWindow());
    MWindow::changeEvent(event);
}

void MDialog::closeEvent(QCloseEvent* event)
{
    // Qt never closes the window itself; OnClose decides, and by default it ends the dialog as a
    // cancel.
    event->ignore();
    if (reporting_)
        OnClose();
}

void MDialog::timerEvent(QTimerEvent* event)
{
    // A linear search maps the Qt timer id back to the program's id; timers this map does not know
    // go to the base class.
    for (const auto& [id, qtId] : timers_) {
        if (qtId == event->timerId()) {
            OnTimer(id);
            return;
        }
    }
    MWindow::timerEvent(event);
}

void MDialog::mousePressEvent(QMouseEvent* event)
{
    // Starts a window drag only for the left button and only while dragging is enabled; move and
    // release events are passed on unconditionally.
    if (dragWindow_ && event->button() == Qt::LeftButton)
        BeginDrag(event->globalPosition().toPoint());
}

void MDialog::mouseMoveEvent(QMouseEvent* event)
{
    DragTo(event->globalPosition().toPoint());
}

void MDialog::mouseReleaseEvent(QMouseEvent*)
{
    EndDrag();
}

}  // namespace ORMUI
