/*
 * Keeps callout items (id, caption, text, side, two points relative to origin_) and paints them
 * around a picture. LabelRect and AnchorPoint turn an item's points into control coordinates in
 * design units. paintEvent scales those by Scale() to draw, for each item, a line, a dot at the
 * anchor, the box, and the caption above the text. Every setter calls update() so a change
 * repaints, and SetSelectItem also reports the selection to accessibility.
 */
#include "ui/mouse_ctrl.h"

#include "ui/accessible.h"
#include "ui/skin.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ORMUI {

namespace {

// The box image holds two states: normal, selected.
constexpr int kLabelFrames = 2;
// Margins handed to DrawPanel together with the box image.
const QMargins kLabelMargins(10, 10, 10, 10);

}  // namespace

MouseCtrl::MouseCtrl()
{
    SetPassive(true);
    SetImage("img_key_bkg.png");
}

int MouseCtrl::AddItem(int itemId, const std::string& caption, int side, const MPoint& from, const MPoint& to)
{
    // Any side other than kRight is stored as kLeft. The text starts empty until SetItemText. The
    // returned index holds only until DelAllItems.
    items_.push_back({itemId, caption, {}, side == kRight ? kRight : kLeft, from, to});
    update();
    return int(items_.size()) - 1;
}

void MouseCtrl::DelAllItems()
{
    items_.clear();
    // The selection is reset because no old index stays valid.
    current_ = -1;
    update();
}

int MouseCtrl::GetItemID(int index) const
{
    return index >= 0 && index < GetItemCount() ? items_[size_t(index)].id : -1;
}

bool MouseCtrl::SetItemText(int index, const std::string& text)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    items_[size_t(index)].text = text;
    update();
    return true;
}

std::string MouseCtrl::GetItemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? items_[size_t(index)].text : std::string();
}

bool MouseCtrl::SetItemCaption(int index, const std::string& caption)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    items_[size_t(index)].caption = caption;
    update();
    return true;
}

std::string MouseCtrl::GetItemCaption(int index) const
{
    return index >= 0 && index < GetItemCount() ? items_[size_t(index)].caption : std::string();
}

bool MouseCtrl::SetSelectItem(int index)
{
    // -1 is allowed and clears the selection. The accessibility notice is sent even when the index
    // does not change.
    if (index < -1 || index >= GetItemCount())
        return false;
    current_ = index;
    update();
    NotifyItem(*this, index, QAccessible::Selection);
    return true;
}

void MouseCtrl::SetOrigin(const MPoint& origin)
{
    origin_ = origin;
    update();
}

void MouseCtrl::SetLabelSize(int width, int height)
{
    // Sizes below 1 become 1, so a box is never empty or inverted.
    labelWidth_ = std::max(width, 1);
    labelHeight_ = std::max(height, 1);
    update();
}

MRect MouseCtrl::LabelRect(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    const Item& item = items_[size_t(index)];
    // The box attaches at the end of the segment nearest to it: `from` for a left item, `to` for a
    // right one.
    const MPoint end = item.side == kLeft ? item.from : item.to;
    const int x = origin_.x + end.x;
    // With origin (200, 100), a left item whose `from` is (-20, 30) and the default 150x44 box: x
    // = 180 and y = 130 - 22 = 108, so the box runs from (30, 108) to (180, 152).
    const int y = origin_.y + end.y - labelHeight_ / 2;
    return item.side == kLeft ? MRect{x - labelWidth_, y, x, y + labelHeight_}
                              : MRect{x, y, x + labelWidth_, y + labelHeight_};
}

MPoint MouseCtrl::AnchorPoint(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return {};
    const Item& item = items_[size_t(index)];
    const MPoint anchor = item.side == kLeft ? item.to : item.from;
    return {origin_.x + anchor.x, origin_.y + anchor.y};
}

namespace {

// One line in `area`, a little smaller when it is too long, cut when even
// that is too long: the reader's name of the item holds it whole.
void DrawFitted(QPainter& p, const QFont& font, const QRectF& area, int align, const QString& text)
{
    const int flags = align | Qt::AlignVCenter | Qt::TextSingleLine;
    const QFont fitted = FittedFont(font, text, area, flags);
    p.setFont(fitted);
    p.drawText(area, flags, QFontMetricsF(fitted).elidedText(text, Qt::ElideRight, area.width()));
}

}  // namespace

void MouseCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Scale();
    const auto pixels = [s](const MPoint& point) { return QPointF(point.x * s, point.y * s); };
    const QPixmap& box = Image();
    QFont captionFont = TextFont();
    // The caption uses 80% of the text font's pixel size, at least 1: a 15 px text gives a 12 px
    // caption.
    captionFont.setPixelSize(std::max(1, int(std::lround(TextFont().pixelSize() * 0.8))));

    for (int i = 0; i < GetItemCount(); ++i) {
        const Item& item = items_[size_t(i)];
        const bool selected = i == current_;
        const MRect label = LabelRect(i);
        const QRectF area(label.left * s, label.top * s, label.Width() * s, label.Height() * s);
        const QPointF anchor = pixels(AnchorPoint(i));
        // The line leaves the box at mid-height on the side facing the picture: the right edge of
        // a left box, the left edge of a right box.
        const QPointF start(item.side == kLeft ? area.right() : area.left(), area.center().y());

        const QColor ink = ToQColor(selected ? kColorAccent : kColorBorder);
        p.setPen(QPen(ink, std::max<qreal>(1, 1.2 * s)));
        p.drawLine(start, anchor);
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(selected ? kColorAccent : kColorText));
        p.drawEllipse(anchor, 3 * s, 3 * s);

        // Without the box image a plain panel is drawn. With it, frame 1 of the two-state image
        // marks the selected item.
        if (box.isNull())
            DrawFallbackPanel(p, area, selected, s);
        else
            DrawPanel(p, box, selected ? 1 : 0, kLabelFrames, area, kLabelMargins, s);

        const QRectF inner = area.adjusted(10 * s, 4 * s, -10 * s, -4 * s);
        // After a scaled 10 x 4 inset, the caption takes the top 42% and the text the rest. Both
        // align toward the picture side.
        const QRectF top(inner.left(), inner.top(), inner.width(), inner.height() * 0.42);
        const QRectF bottom(inner.left(), top.bottom(), inner.width(), inner.bottom() - top.bottom());
        const int align = item.side == kLeft ? Qt::AlignRight : Qt::AlignLeft;
        p.setPen(ToQColor(selected ? kColorAccent : kColorTextDim));
        DrawFitted(p, captionFont, top, align, QString::fromStdString(item.caption));
        // 0xFFFFFFFF is opaque white for the selected item's text.
        p.setPen(ToQColor(selected ? 0xFFFFFFFF : TextColor()));
        DrawFitted(p, TextFont(), bottom, align, QString::fromStdString(item.text));
    }
}

}  // namespace ORMUI
