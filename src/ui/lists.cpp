/*
 * Implements the drop-down list and the tab selector on top of MControl's mouse, key and report
 * handling. MComboBox keeps its items in a vector with a current index. Select changes the shown
 * caption and tells accessibility, but reports nothing. UserSelect is the one path for a user's
 * pick, whether it comes from the popup menu's actions or from Up and Down, and it reports
 * kEventClick. MTabCtrl computes each item's place from the control's shape. Clicks, arrow keys
 * and ClickItem all go through ClickAt and OnUserClick into SetSelectItem, which shows the chosen
 * item's page through the dialog and hides the others.
 */
#include "ui/lists.h"

#include "ui/accessible.h"
#include "ui/mdialog.h"
#include "ui/menu_wnd.h"
#include "ui/skin.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace ORMUI {

// ---- MComboBox --------------------------------------------------------------

MComboBox::MComboBox() : listColor_(kColorText)
{
    // Only Tab gives the focus, so a mouse press opens the list without taking the focus.
    setFocusPolicy(Qt::TabFocus);
    SetImage("img_combobox.png");
}

// Goes through OnUserClick, so the list opens just as a click at the centre would open it.
void MComboBox::ActivateByKey()
{
    if (CanUserAct())
        OnUserClick(QRectF(rect()).center());
}

bool MComboBox::OnUserKey(const QKeyEvent& event)
{
    const int key = event.key();
    // Checked before the plain Up and Down branch; otherwise Alt+Down would step the selection
    // instead of opening the list.
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && event.modifiers() & Qt::AltModifier)) {
        ActivateByKey();
        return true;
    }
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return false;
    // There is no wrap-around. With nothing selected (-1), Down gives 0 and picks the first item,
    // while Up gives -2 and is ignored. At the last item, Down is ignored too.
    const int next = current_ + (key == Qt::Key_Down ? 1 : -1);
    if (next >= 0 && next < GetCount())
        UserSelect(next);
    // The key is consumed even when the selection stays, so it never falls through to MControl's
    // activation.
    return true;
}

int MComboBox::AddItem(const std::string& text, intptr_t data)
{
    // The selection is left unchanged and no repaint happens. Duplicate data values are allowed,
    // and SelectData finds only the first.
    items_.push_back({text, data});
    return int(items_.size()) - 1;
}

void MComboBox::DelAllItems()
{
    items_.clear();
    // Clears the caption to empty and notifies accessibility.
    Select(-1);
}

bool MComboBox::SetCurSel(int index)
{
    // -1 is accepted and clears the selection.
    if (index < -1 || index >= GetCount())
        return false;
    Select(index);
    return true;
}

// There is no range check here, so callers check first. The item's text replaces any caption set
// earlier through SetTitle.
void MComboBox::Select(int index)
{
    current_ = index;
    MControl::SetTitle(index >= 0 ? items_[size_t(index)].text : std::string());
    NotifyAccessible(*this, QAccessible::ValueChanged);
}

bool MComboBox::SelectData(intptr_t data)
{
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].data == data) {
            Select(int(i));
            return true;
        }
    }
    return false;
}

intptr_t MComboBox::GetCurData() const
{
    return GetItemData(current_);
}

intptr_t MComboBox::GetItemData(int index) const
{
    // The -1 returned for a bad index cannot be told apart from an item whose data is -1.
    return index >= 0 && index < GetCount() ? items_[size_t(index)].data : -1;
}

std::string MComboBox::GetItemText(int index) const
{
    return index >= 0 && index < GetCount() ? items_[size_t(index)].text : std::string();
}

bool MComboBox::SetItemText(int index, const std::string& text)
{
    if (index < 0 || index >= GetCount())
        return false;
    items_[size_t(index)].text = text;
    // Only the caption follows the change; a list that is already open keeps its old text.
    if (index == current_)
        MControl::SetTitle(text);
    return true;
}

bool MComboBox::UserSelect(int index)
{
    if (!CanUserAct() || index < 0 || index >= GetCount())
        return false;
    // The open list is closed before the selection changes. The report is sent even when `index`
    // is already selected.
    if (dropDown_)
        dropDown_->close();
    Select(index);
    Report(kEventClick, index, items_[size_t(index)].data);
    return true;
}

void MComboBox::OnUserClick(const QPointF&)
{
    // A click while the list is open, or on an empty list, does nothing.
    if (items_.empty() || dropDown_)
        return;
    auto* menu = new QMenu(this);
    // The menu is deleted whenever it closes, and the QPointer in dropDown_ then becomes null.
    // Each opening therefore builds a fresh menu from the current items.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    ApplyMenuStyle(*menu, font().pixelSize(), listColor_);
    menu->setFixedWidth(width());
    QAction* chosen = nullptr;
    for (size_t i = 0; i < items_.size(); ++i) {
        QAction* action = menu->addAction(QString::fromStdString(items_[i].text));
        action->setCheckable(true);
        action->setChecked(int(i) == current_);
        if (int(i) == current_)
            chosen = action;
        // The index is captured by value, so each action picks its own item.
        connect(action, &QAction::triggered, this, [this, i] { UserSelect(int(i)); });
    }
    dropDown_ = menu;
    // The menu opens just below the control's bottom-left corner. popup does not block, so this
    // method returns while the list is still open.
    menu->popup(mapToGlobal(QPoint(0, height())));
    // The arrow keys go on from the current choice, not from the top.
    if (chosen)
        menu->setActiveAction(chosen);
}

void MComboBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Scale();
    const QPixmap& image = Image();
    // The first matching state wins: disabled is frame 3, open or pressed is 2, hovered is 1,
    // otherwise 0.
    const int frame = !isEnabled() ? 3 : dropDown_ || Pressed() ? 2 : Hovered() ? 1 : 0;
    // The right margin holds the arrow, which must not stretch.
    const QMargins margins(8, 8, 28, 8);
    // The arrow area is 28 design units wide but never wider than the control is tall. At scale
    // 1.5 it is 42 px, capped to 30 in a 30 px tall control.
    const qreal arrow = std::min<qreal>(28 * s, height());
    // Without a skin image, a panel and a downward chevron 8*s wide and 4*s tall are drawn in its
    // place.
    if (image.isNull()) {
        DrawFallbackPanel(p, rect(), Hovered() || dropDown_, s);
        const QPointF c(width() - arrow / 2, height() / 2.0);
        const qreal a = 4 * s;
        QPainterPath chevron;
        chevron.moveTo(c.x() - a, c.y() - a / 2);
        chevron.lineTo(c.x(), c.y() + a / 2);
        chevron.lineTo(c.x() + a, c.y() - a / 2);
        p.setPen(QPen(ToQColor(kColorAccent), std::max<qreal>(1, 1.5 * s)));
        p.drawPath(chevron);
    } else {
        DrawPanel(p, image, frame, kButtonFrames, rect(), margins, s);
    }
    // The caption starts 10*s from the left and stops before the arrow area.
    DrawTitle(p, QRectF(rect()).adjusted(10 * s, 0, -arrow, 0), TextColor());
}

// ---- MTabCtrl ---------------------------------------------------------------

MTabCtrl::MTabCtrl()
{
    setFocusPolicy(Qt::TabFocus);
    // Mouse moves arrive without a button held, which the hover highlight needs.
    setMouseTracking(true);
}

std::string MTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < GetItemCount() ? items_[size_t(index)].text : std::string();
}

bool MTabCtrl::OnUserKey(const QKeyEvent& event)
{
    const int key = event.key();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    if (!back && key != Qt::Key_Right && key != Qt::Key_Down)
        return false;
    const int count = GetItemCount();
    // The index wraps around, and adding `count` keeps the sum non-negative before %. With 4
    // items, Right from 3 gives (3+1+4)%4 = 0. With nothing selected, Left gives (0-1+4)%4 = 3.
    // ClickItem makes the move act and report as a user's click.
    if (count > 0)
        ClickItem((std::max(current_, 0) + (back ? -1 : 1) + count) % count);
    return true;
}

QRectF MTabCtrl::FocusArea() const
{
    // The ring goes around the selected item, or around the whole control when nothing is
    // selected.
    return current_ >= 0 ? ItemRect(current_) : QRectF(rect());
}

int MTabCtrl::InsertItem(int itemId, const std::string& icon, const std::string& text, int pageId)
{
    items_.push_back({itemId, icon, text, pageId});
    ReadSkinImageAhead(icon);
    update();
    return int(items_.size()) - 1;
}

bool MTabCtrl::SetSelectItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // Nothing is reported here. Reselecting the current index still applies the page visibility
    // again.
    current_ = index;
    ShowPages();
    update();
    NotifyItem(*this, index, QAccessible::Selection);
    if (hasFocus())
        NotifyItem(*this, index, QAccessible::Focus);
    return true;
}

void MTabCtrl::ShowPages()
{
    // Without a dialog, no page is shown or hidden. When several items share a page id, the last
    // of them decides that page's visibility.
    if (!Dialog())
        return;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (MControl* page = Dialog()->GetControl(items_[i].page))
            page->SetVisible(int(i) == current_);
    }
}

int MTabCtrl::GetItemID(int index) const
{
    return index >= 0 && index < GetItemCount() ? items_[size_t(index)].id : -1;
}

bool MTabCtrl::SetItemText(int index, const std::string& text)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    items_[size_t(index)].text = text;
    update();
    return true;
}

void MTabCtrl::SetItemSize(int width, int height)
{
    // Each side is clamped to at least one design unit.
    itemWidth_ = std::max(width, 1);
    itemHeight_ = std::max(height, 1);
    update();
}

bool MTabCtrl::ClickItem(int index)
{
    if (index < 0 || index >= GetItemCount())
        return false;
    // The click lands at the item's centre through ClickAt. The result is false when the user
    // could not act, and true even when the item was already selected.
    return ClickAt(ItemRect(index).center());
}

QRectF MTabCtrl::ItemRect(int index) const
{
    const qreal s = Scale();
    const qreal w = itemWidth_ * s, h = itemHeight_ * s, gap = 6 * s;
    // The column or row starts at the origin with gaps of 6 design units, centred across the other
    // axis. At scale 1 with 60x60 items, item 2 of a row begins at x = 132. Items past the
    // control's edge are not clipped, and ItemAt cannot hit them.
    if (height() > width())
        return {(width() - w) / 2, index * (h + gap), w, h};
    return {index * (w + gap), (height() - h) / 2, w, h};
}

int MTabCtrl::ItemAt(const QPointF& pos) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        if (ItemRect(i).contains(pos))
            return i;
    }
    return -1;
}

void MTabCtrl::OnUserClick(const QPointF& pos)
{
    const int index = ItemAt(pos);
    // A click on a gap or on the selected item neither selects nor reports.
    if (index < 0 || index == current_)
        return;
    // The page is switched before the report, so the handler already sees the new page.
    SetSelectItem(index);
    Report(kEventClick, index, items_[size_t(index)].id);
}

void MTabCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int index = ItemAt(event->position());
    // A repaint happens only when the hovered item changes.
    if (index != hover_) {
        hover_ = index;
        update();
    }
    MControl::mouseMoveEvent(event);
}

void MTabCtrl::leaveEvent(QEvent* event)
{
    // MControl::leaveEvent repaints, which clears the highlight.
    hover_ = -1;
    MControl::leaveEvent(event);
}

void MTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Scale();
    const bool vertical = height() > width();
    for (int i = 0; i < GetItemCount(); ++i) {
        const Item& item = items_[size_t(i)];
        const QRectF box = ItemRect(i);
        const bool selected = i == current_;
        // The selected item gets an accent fill at alpha 38. A hovered item gets alpha 18, but
        // only while the control is enabled.
        if (selected || (i == hover_ && isEnabled())) {
            QColor fill = ToQColor(kColorAccent);
            fill.setAlpha(selected ? 38 : 18);
            p.setPen(Qt::NoPen);
            p.setBrush(fill);
            p.drawRoundedRect(box, 8 * s, 8 * s);
        }
        if (selected) {
            p.setBrush(ToQColor(kColorAccent));
            // A bar 3*s thick covers the middle 60% of the item's left edge in a column, or of its
            // bottom edge in a row.
            const QRectF mark = vertical
                                    ? QRectF(box.left(), box.top() + box.height() * 0.2, 3 * s,
                                             box.height() * 0.6)
                                    : QRectF(box.left() + box.width() * 0.2, box.bottom() - 3 * s,
                                             box.width() * 0.6, 3 * s);
            p.drawRoundedRect(mark, 1.5 * s, 1.5 * s);
        }
        // This picks the frame of the icon strip: 2 selected, 1 hovered, 0 normal. Unlike the
        // fill, it follows hover even while disabled.
        const int frame = selected ? 2 : i == hover_ ? 1 : 0;
        // The square icon is 48% of the item's height, starts 10% down from the top and is centred
        // across the item.
        const qreal iconSide = box.height() * 0.48;
        const QRectF iconBox(box.center().x() - iconSide / 2, box.top() + box.height() * 0.1,
                             iconSide, iconSide);
        const QPixmap icon = SkinImage(item.icon);
        if (!icon.isNull()) {
            if (!isEnabled())
                p.setOpacity(0.4);
            DrawFrame(p, icon, frame, kTabFrames, iconBox, ShowMode::Fit);
            p.setOpacity(1.0);
        }
        QFont font = TextFont();
        // The label uses a fixed 11 design units of at least 1 px, not the control's font width.
        font.setPixelSize(std::max(1, int(std::lround(11 * s))));
        p.setFont(font);
        QColor pen = ToQColor(selected ? kColorAccent : TextColor());
        if (!isEnabled())
            pen.setAlphaF(0.4f);
        p.setPen(pen);
        const QRectF text(box.left(), iconBox.bottom() + 2 * s, box.width(),
                          box.bottom() - iconBox.bottom() - 2 * s);
        const QString label = QString::fromStdString(item.text);
        const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine;
        // The font is fitted to the text box first; whatever still does not fit is cut with an
        // ellipsis.
        const QFont fitted = FittedFont(font, label, text, flags);
        p.setFont(fitted);
        p.drawText(text, flags, QFontMetricsF(fitted).elidedText(label, Qt::ElideRight, text.width()));
    }
}

}  // namespace ORMUI
