/*
 * Keeps a whole-number value in [min_, max_] and paints it as a track, a filled part up to the
 * value, and a thumb. Presses and drags turn an x coordinate into a value through PositionAt.
 * DragTo moves the value and reports kEventValue only when it changes; a release or a key then
 * reports kEventClick. SetRange and SetProgress change the value from the program and tell
 * accessibility, but report no event. Track() fixes the geometry that both hit testing and
 * painting use.
 */
#include "ui/sliders.h"

#include "ui/accessible.h"
#include "ui/skin.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ORMUI {

MSlider::MSlider()
{
    setFocusPolicy(Qt::TabFocus);
    SetImage("img_slider_bar.png");
}

bool MSlider::OnUserKey(const QKeyEvent& event)
{
    // A tenth of the range, but at least one: 0..100 gives 10, and 0..5 gives 1 because 5 / 10
    // truncates to 0.
    const int page = std::max(1, (max_ - min_) / 10);
    int position = position_;
    switch (event.key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: position -= 1; break;
    case Qt::Key_Right:
    case Qt::Key_Up: position += 1; break;
    case Qt::Key_PageDown: position -= page; break;
    case Qt::Key_PageUp: position += page; break;
    case Qt::Key_Home: position = min_; break;
    case Qt::Key_End: position = max_; break;
    default: return false;
    }
    // The comparison is made after clamping, so Left at min_ still consumes the key but reports
    // nothing. DragTo clamps the raw value it is passed.
    if (std::clamp(position, min_, max_) != position_)
        UserSetProgress(position);
    return true;
}

void MSlider::SetRange(int min, int max)
{
    // Reversed ends are accepted: SetRange(100, 0) gives 0..100. The current position is then
    // clamped into the new range without an event.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    SetProgress(position_);
}

void MSlider::SetProgress(int position)
{
    const int before = position_;
    position_ = std::clamp(position, min_, max_);
    update();
    if (position_ != before)
        NotifyAccessible(*this, QAccessible::ValueChanged);
}

void MSlider::SetThumbImage(const std::string& name)
{
    thumb_ = name;
    // Decoding starts now, so the first paint that asks SkinImage for the thumb finds it ready or
    // nearly so.
    ReadSkinImageAhead(name);
    update();
}

bool MSlider::UserSetProgress(int position)
{
    if (!CanUserAct())
        return false;
    DragTo(position);
    // kEventClick follows even when DragTo found the value unchanged and reported no kEventValue.
    Report(kEventClick);
    return true;
}

QRectF MSlider::Track() const
{
    // The thumb's radius is kept free at both ends so it never leaves the control.
    const qreal r = std::min<qreal>(height() / 2.0, 9 * Scale());
    // With Scale() 1 and height 20: r = min(10, 9) = 9 and bar = 6. The track then starts at x 9,
    // spans y 7 to 13, and is width - 18 wide. Its width is never below 1, so PositionAt never
    // divides by zero.
    const qreal bar = std::max<qreal>(2, BarHeight() * Scale());
    return {r, (height() - bar) / 2, std::max<qreal>(width() - 2 * r, 1), bar};
}

int MSlider::PositionAt(qreal x) const
{
    const QRectF track = Track();
    // Points beyond either end clamp to it. With a range of 0..100 and x a quarter along the
    // track, the value is lround(25.0) = 25.
    const qreal fraction = std::clamp((x - track.left()) / track.width(), 0.0, 1.0);
    return min_ + int(std::lround(fraction * (max_ - min_)));
}

void MSlider::DragTo(int position)
{
    position = std::clamp(position, min_, max_);
    if (position == position_)
        return;
    position_ = position;
    update();
    NotifyAccessible(*this, QAccessible::ValueChanged);
    Report(kEventValue);
}

void MSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return MControl::mousePressEvent(event);
    dragging_ = true;
    DragTo(PositionAt(event->position().x()));
    event->accept();
}

void MSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        DragTo(PositionAt(event->position().x()));
    event->accept();
}

void MSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_)
        return MControl::mouseReleaseEvent(event);
    dragging_ = false;
    DragTo(PositionAt(event->position().x()));
    Report(kEventClick);
    event->accept();
}

void MSlider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Scale();
    const QRectF track = Track();
    // An empty range (min_ equal to max_) puts the thumb at the left end instead of dividing by
    // zero.
    const qreal fraction = max_ > min_ ? qreal(position_ - min_) / (max_ - min_) : 0;
    const qreal x = track.left() + fraction * track.width();
    const QRectF filled(track.left(), track.top(), x - track.left(), track.height());
    const QPixmap& bar = Image();
    const QMargins margins(4, 2, 4, 2);
    if (bar.isNull()) {
        const qreal r = track.height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(kColorBorder));
        p.drawRoundedRect(track, r, r);
        p.setBrush(ToQColor(kColorAccent));
        p.drawRoundedRect(filled, r, r);
    } else {
        DrawPanel(p, bar, 0, kBarFrames, track, margins, s);
        if (filled.width() > 1)
            DrawPanel(p, bar, 1, kBarFrames, filled, margins, s);
    }
    // This is the same radius Track() leaves free at each end, so the knob centred on x stays
    // inside the control at both extremes.
    const qreal r = std::min<qreal>(height() / 2.0, 9 * s);
    const QRectF knob(x - r, height() / 2.0 - r, 2 * r, 2 * r);
    const QPixmap thumb = SkinImage(thumb_);
    if (!thumb.isNull()) {
        DrawFrame(p, thumb, 0, 1, knob, ShowMode::Fit);
    } else {
        p.setPen(QPen(ToQColor(kColorAccent), std::max<qreal>(1, 2 * s)));
        p.setBrush(ToQColor(Hovered() || dragging_ ? kColorRaised : kColorWindow));
        p.drawEllipse(knob.adjusted(s, s, -s, -s));
    }
    // A disabled slider is dimmed by a translucent wash over its whole rectangle.
    if (!isEnabled())
        p.fillRect(rect(), QColor(20, 22, 27, 120));
}

DPISlider::DPISlider()
{
    SetImage("img_dpi_bar.png");
}

}  // namespace ORMUI
