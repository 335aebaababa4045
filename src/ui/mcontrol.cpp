/*
 * Base of every control. It holds a control's rect in design units, its font, alignment, colours
 * and skin image, and turns them into Qt geometry and fonts through the owning dialog's scale.
 * Attach must come first: until then ApplyLayout does nothing, and CanUserAct, ClickAt and Report
 * fail or do nothing. Each layout setter reruns ApplyLayout, which ends in the subclass's
 * OnLayout. A left press and release inside become OnUserClick, and Click and ClickAt synthesise
 * that same pair. Keys go to OnUserKey first, then Space or Enter to ActivateByKey. A caption that
 * must be cut sets a tooltip that autoTip_ marks as automatic.
 */
#include "ui/mcontrol.h"

#include "ui/accessible.h"
#include "ui/mdialog.h"
#include "ui/skin.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ORMUI {

MControl::MControl() : textColor_(kColorText)
{
    setAttribute(Qt::WA_Hover);
}

MControl::~MControl() = default;

void MControl::Attach(MDialog* dialog, int id, const MRect& rect, MControl* container)
{
    dialog_ = dialog;
    id_ = id;
    rect_ = rect;
    container_ = container;
    // Qt geometry is relative to the parent, so ApplyLayout subtracts the container's position.
    setParent(container ? static_cast<QWidget*>(container) : dialog);
    ApplyLayout();
}

void MControl::ApplyLayout()
{
    if (!dialog_)
        return;
    QRect pixels = dialog_->ToPixels(rect_);
    // A control at (100,50) px in the dialog inside a container at (80,40) ends up placed at
    // (20,10).
    if (container_)
        pixels.translate(-dialog_->ToPixels(container_->rect_).topLeft());
    scale_ = dialog_->Scale();
    setGeometry(pixels);
    // The pixel size is the font width times the scale, rounded: 12 at scale 1.25 gives 15.
    setFont(MakeFont(fontName_, int(std::lround(fontWidth_ * scale_))));
    // OnLayout runs after the geometry and font are final, so subclasses place their children at
    // the real size.
    OnLayout();
    update();
}

void MControl::SetRect(const MRect& rect)
{
    rect_ = rect;
    ApplyLayout();
}

void MControl::SetVisible(bool visible)
{
    setVisible(visible);
}

void MControl::SetEnabled(bool enabled)
{
    setEnabled(enabled);
    update();
}

void MControl::SetTooltip(const std::string& text)
{
    // The program now owns the tooltip, so DrawTitle will not replace or remove it. DrawTitle sets
    // the flag back itself after using this call.
    autoTip_ = false;
    setToolTip(QString::fromStdString(text));
    // A passive control lets mouse events through only while it has no tooltip, since a tooltip
    // needs hover events.
    setAttribute(Qt::WA_TransparentForMouseEvents, passive_ && text.empty());
    NotifyAccessible(*this, QAccessible::DescriptionChanged);
    NameFields();
}

void MControl::SetAccessibleText(const std::string& text)
{
    setAccessibleName(QString::fromStdString(text));
    NameFields();
}

void MControl::NameFields()
{
    // Direct child line edits take the control's accessible name, so each field is named by its
    // control. A name is assigned only when it differs.
    const QList<QLineEdit*> fields = findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    if (fields.isEmpty())
        return;
    const QString name = AccessibleName(*this);
    for (QLineEdit* field : fields) {
        if (field->accessibleName() != name)
            field->setAccessibleName(name);
    }
}

void MControl::SetPassive(bool passive)
{
    passive_ = passive;
    setAttribute(Qt::WA_TransparentForMouseEvents, passive && toolTip().isEmpty());
}

void MControl::SetTitle(const std::string& text)
{
    title_ = text;
    update();
    NotifyAccessible(*this, QAccessible::NameChanged);
    // The caption may be what names the fields beside it.
    if (QWidget* parent = parentWidget()) {
        // Each MControl child of the parent, this one included, renames its fields.
        for (QObject* sibling : parent->children()) {
            if (auto* control = dynamic_cast<MControl*>(sibling))
                control->NameFields();
        }
    }
}

void MControl::SetFont(const std::string& family, int width)
{
    fontName_ = family;
    fontWidth_ = width;
    ApplyLayout();
}

void MControl::SetFontName(const std::string& family)
{
    SetFont(family, fontWidth_);
}

void MControl::SetFontWidth(int width)
{
    SetFont(fontName_, width);
}

void MControl::SetAlignment(Align align)
{
    align_ = align;
    ApplyLayout();
}

void MControl::SetVAlignment(VAlign align)
{
    valign_ = align;
    ApplyLayout();
}

void MControl::SetTextColor(Argb color)
{
    textColor_ = color;
    update();
}

void MControl::SetImage(const std::string& name)
{
    image_ = name;
    // The image is decoded again on the next Image call.
    imageLoaded_ = false;
    // Decoded while the rest of the page is built, on another core.
    ReadSkinImageAhead(name);
    update();
}

const QPixmap& MControl::Image() const
{
    // Held here rather than only in QPixmapCache: a full-window background is
    // larger than that cache and would be decoded again for every paint.
    if (!imageLoaded_) {
        imageCache_ = SkinImage(image_);
        imageLoaded_ = true;
    }
    return imageCache_;
}

int MControl::TextFlags() const
{
    int flags = Qt::TextWordWrap;
    // Any alignment other than Left or Center draws right-aligned.
    flags |= align_ == Align::Left ? Qt::AlignLeft : align_ == Align::Center ? Qt::AlignHCenter
                                                                              : Qt::AlignRight;
    flags |= valign_ == VAlign::Top      ? Qt::AlignTop
             : valign_ == VAlign::Center ? Qt::AlignVCenter
                                         : Qt::AlignBottom;
    return flags;
}

void MControl::DrawTitle(QPainter& p, const QRectF& area, Argb color) const
{
    if (title_.empty())
        return;
    // A caption too long for its place is set a little smaller; failing
    // that, it is cut on one line and its tooltip shows it whole.
    const QString text = QString::fromStdString(title_);
    TitleLayout layout{area, FittedFont(TextFont(), text, area, TextFlags()), TextFlags(), false};
    QString shown = text;
    // When even the fitted font cannot hold the text, it becomes a single line without wrap, cut
    // with an ellipsis.
    if (!TextFits(layout.font, text, area, layout.flags)) {
        layout.elided = true;
        layout.flags = (layout.flags & ~Qt::TextWordWrap) | Qt::TextSingleLine;
        shown = QFontMetricsF(layout.font).elidedText(text, Qt::ElideRight, area.width());
    }
    titleLayout_ = layout;
    // A tooltip is set only when none exists or the current one was set automatically, and not
    // when it already shows this text; this keeps repeated paints from setting it again.
    // SetTooltip clears autoTip_, so it is set back afterwards. When the caption fits again, only
    // an automatic tooltip is removed.
    if (layout.elided && (toolTip().isEmpty() || autoTip_) && toolTip() != text) {
        const_cast<MControl*>(this)->SetTooltip(title_);
        autoTip_ = true;
    } else if (!layout.elided && autoTip_) {
        const_cast<MControl*>(this)->SetTooltip({});
    }
    p.save();
    p.setFont(layout.font);
    QColor pen = ToQColor(color);
    if (!isEnabled())
        pen.setAlphaF(pen.alphaF() * kDisabledTextAlpha);
    p.setPen(pen);
    p.drawText(area, layout.flags, shown);
    p.restore();
}

void MControl::Report(int event, intptr_t p1, intptr_t p2)
{
    if (dialog_)
        dialog_->Report(id_, event, p1, p2);
}

bool MControl::CanUserAct() const
{
    // The control must be attached, enabled, and visible together with every ancestor up to the
    // dialog.
    return dialog_ && isEnabled() && isVisibleTo(dialog_);
}

bool MControl::Click()
{
    return ClickAt(QRectF(rect()).center());
}

bool MControl::RightClick()
{
    return ClickAt(QRectF(rect()).center(), Qt::RightButton);
}

bool MControl::ClickAt(const QPointF& pos, Qt::MouseButton button)
{
    if (!CanUserAct())
        return false;
    const QPointF global = mapToGlobal(pos);
    // The press carries `button` as held; the release carries no button held. Both are delivered
    // at once through sendEvent. The result is true whenever they were sent, even if the control
    // ignored them.
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(this, &release);
    return true;
}

// ---- Keyboard -----------------------------------------------------------------

void MControl::FocusByKey(QWidget& control)
{
    // The reason makes Qt mark the window as driven by keyboard, which is
    // when the ring shows.
    control.setFocus(Qt::TabFocusReason);
}

void MControl::keyPressEvent(QKeyEvent* event)
{
    // OnUserKey runs first, so a key a subclass claims never activates the control.
    if (CanUserAct() && OnUserKey(*event)) {
        event->accept();
        return;
    }
    const int key = event->key();
    const bool activate = key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
    // Only a bare key activates, and auto-repeat is ignored, so holding Space activates once.
    if (activate && event->modifiers() == Qt::NoModifier && !event->isAutoRepeat() && CanUserAct()) {
        ActivateByKey();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MControl::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void MControl::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

bool MControl::event(QEvent* event)
{
    // The ring is drawn after QWidget::event has run paintEvent. Qt sets WA_KeyboardFocusChange
    // once the focus moves by keyboard, so mouse-only use shows no ring.
    const bool handled = QWidget::event(event);
    // Over whatever the control drew, so every kind gets the same ring.
    if (event->type() == QEvent::Paint && hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange))
        DrawFocusRing();
    return handled;
}

void MControl::DrawFocusRing()
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring is at least 2 px wide. It is inset by half its width so the stroke stays inside
    // FocusArea. The radius is capped at half the sides, so a thin area gets round ends. At scale
    // 1.5, the width is 3 and the radius 9 unless capped.
    const qreal width = std::max<qreal>(2, 2 * scale_);
    const QRectF ring = FocusArea().adjusted(width / 2, width / 2, -width / 2, -width / 2);
    const qreal radius = std::min({6 * scale_, ring.width() / 2, ring.height() / 2});
    p.setPen(QPen(ToQColor(kColorAccent), width));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(ring, radius, radius);
}

void MControl::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QWidget::enterEvent(event);
}

void MControl::leaveEvent(QEvent* event)
{
    hovered_ = false;
    // Clearing pressed_ means that leaving while pressed, then coming back and releasing inside,
    // is not a click.
    pressed_ = false;
    update();
    QWidget::leaveEvent(event);
}

void MControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton) {
        // A press on a control ends the input of the window's field first,
        // as a click that moves the focus would: what was typed is committed
        // before the control acts, never after. The control's own focus
        // stays: arrow keys act on tabs and rows through their clicks.
        if (QWidget* field = QApplication::focusWidget(); field && field != this && field->window() == window())
            field->clearFocus();
        // Only a left press arms a click. The press is accepted, so it does not pass to the
        // parent.
        pressed_ = event->button() == Qt::LeftButton;
        update();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void MControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        const bool wasPressed = pressed_;
        pressed_ = false;
        update();
        // A click needs the left press to be armed, with no leave in between, and the release to
        // land inside the control.
        if (wasPressed && inside)
            OnUserClick(event->position());
    } else if (event->button() == Qt::RightButton && inside) {
        // A right click needs only a release inside the control.
        OnUserRightClick(event->position());
    }
    event->accept();
}

}  // namespace ORMUI
