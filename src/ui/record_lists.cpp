/*
 * Implements the two scrolling lists on one base. RowList keeps the scrolling (top_), the
 * selection (current_), the hovered row (hover_), the "more" button and the scroll thumb, and asks
 * each subclass through RowCount, DrawRow and RowData what its rows hold. After any change to the
 * number of rows a subclass must call RowsChanged, so that those three indexes and the scroll
 * position stay in range. User clicks arrive through the OnUserClick and OnUserRightClick
 * overrides, which send the reports. Keyboard moves go through ClickItem, so a key acts as a click
 * on the row it reaches. MacroList adds in-place renaming with a QLineEdit, and CRecordList draws
 * RecordItem rows in columns.
 */
#include "ui/record_lists.h"

#include "ui/accessible.h"
#include "ui/mdialog.h"
#include "ui/skin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ORMUI {

namespace {

// Colours in ARGB with alpha in the top byte, as ToQColor reads them; the row tints are mostly
// transparent so the panel beneath shows through.
constexpr Argb kRowSelected = 0x3300D1FF;
constexpr Argb kRowHover = 0x14FFFFFF;
constexpr Argb kRowLine = 0x18FFFFFF;
constexpr Argb kTrack = 0x22FFFFFF;
constexpr Argb kThumb = 0x9900D1FF;
// Design units, multiplied by Scale() wherever they are used.
constexpr qreal kTrackWidth = 6;
constexpr qreal kMoreSize = 24;

}  // namespace

// ---- RowList ----------------------------------------------------------------

RowList::RowList()
{
    // The list takes focus by Tab only. Mouse tracking makes mouseMoveEvent run without a button
    // held, which keeps hover_ current.
    setFocusPolicy(Qt::TabFocus);
    setMouseTracking(true);
}

// Accepts -1 to clear the selection, but scrolls only for a real row. It tells the screen reader
// even when the selection is cleared, and it reports no event, since it is a program change.
bool RowList::SetCurSel(int index)
{
    if (index < -1 || index >= RowCount())
        return false;
    current_ = index;
    if (index >= 0)
        EnsureVisible(index);
    update();
    NotifyItem(*this, index, QAccessible::Selection);
    return true;
}

// Returns true when the key was handled. A page is one row less than the rows that fit, so one row
// stays in view across the turn: with 10 rows fitting, Page Down from row 3 goes to row 12. With
// no selection (-1), both Up and Down reach row 0.
bool RowList::OnUserKey(const QKeyEvent& event)
{
    const int key = event.key();
    if (key == Qt::Key_Menu || (key == Qt::Key_F10 && event.modifiers() & Qt::ShiftModifier)) {
        if (current_ >= 0)
            RightClickItem(current_);
        return true;
    }
    const int page = std::max(1, VisibleRows() - 1);
    int row = current_;
    switch (key) {
    case Qt::Key_Up: row = std::max(row - 1, 0); break;
    case Qt::Key_Down: row = row + 1; break;
    case Qt::Key_PageUp: row = std::max(row - page, 0); break;
    case Qt::Key_PageDown: row = row + page; break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = RowCount() - 1; break;
    default: return false;
    }
    // Clamps to the last row. In an empty list this gives -1, and nothing is clicked.
    row = std::min(row, RowCount() - 1);
    // Only a move to another row clicks, so holding Home on row 0 sends no repeated reports.
    if (row >= 0 && row != current_)
        ClickItem(row);
    return true;
}

// The selected row when part of it is inside the control, otherwise the whole control; the
// current_ test keeps the rectangle computed for -1 out of use.
QRectF RowList::FocusArea() const
{
    const QRectF row = RowRect(current_);
    return current_ >= 0 && row.intersects(rect()) ? row : QRectF(rect());
}

void RowList::SetRowHeight(int height)
{
    // Rows are at least 8 units high. A new height changes how many rows fit, so RowsChanged
    // clamps the scroll position again.
    rowHeight_ = std::max(height, 8);
    RowsChanged();
}

void RowList::SetMoreImage(const std::string& name)
{
    more_ = name;
    // Starts decoding the image now, so that the first paint that shows the button does not wait
    // on the disk.
    ReadSkinImageAhead(name);
    update();
}

QRectF RowList::ListArea() const
{
    // The scroll track keeps a strip of its own at the right.
    return QRectF(rect()).adjusted(0, 0, -(kTrackWidth + 4) * Scale(), 0);
}

// Counts whole rows only: a height of 100 with rows of 32 gives 3. It never returns less than 1,
// and the row > 0 test guards the division when Scale() is 0.
int RowList::VisibleRows() const
{
    const qreal row = rowHeight_ * Scale();
    return row > 0 ? std::max(1, int(std::floor(height() / row))) : 1;
}

// The last top row that still fills the view: 20 rows with 5 fitting gives 15, which puts row 19
// at the bottom.
int RowList::MaxTop() const
{
    return std::max(0, RowCount() - VisibleRows());
}

void RowList::ScrollTo(int row)
{
    top_ = std::clamp(row, 0, MaxTop());
    update();
}

// Scrolls as little as possible. With top_ 0 and 5 rows fitting, row 12 makes top_ 8, so row 12
// becomes the bottom row.
void RowList::EnsureVisible(int row)
{
    if (row < top_)
        ScrollTo(row);
    else if (row >= top_ + VisibleRows())
        ScrollTo(row - VisibleRows() + 1);
}

// Sets the indexes directly, so a selection dropped here sends no screen-reader notice.
// ScrollTo(top_) clamps the scroll position to the new MaxTop.
void RowList::RowsChanged()
{
    if (current_ >= RowCount())
        current_ = -1;
    if (hover_ >= RowCount())
        hover_ = -1;
    ScrollTo(top_);
}

QRectF RowList::RowRect(int row) const
{
    const qreal h = rowHeight_ * Scale();
    const QRectF area = ListArea();
    // The y is measured from top_, so rows above the view get negative positions and rows below it
    // lie past the bottom. Nothing is clipped here.
    return {area.left(), (row - top_) * h, area.width(), h};
}

int RowList::RowAt(const QPointF& pos) const
{
    // Points in the scroll strip at the right count as no row.
    if (!ListArea().contains(pos))
        return -1;
    const int row = top_ + int(std::floor(pos.y() / (rowHeight_ * Scale())));
    return row >= 0 && row < RowCount() ? row : -1;
}

QRectF RowList::MoreRect(int row) const
{
    // The button is shown on the hovered row and also on the selected row. It is hidden when no
    // image is set.
    if (more_.empty() || row < 0 || (row != hover_ && row != current_))
        return {};
    const QRectF r = RowRect(row);
    const qreal side = std::min(kMoreSize * Scale(), r.height());
    // A square of 24 units, never taller than the row, placed 6 units in from the row's right edge
    // and centred vertically.
    return {r.right() - side - 6 * Scale(), r.center().y() - side / 2, side, side};
}

QRectF RowList::TrackRect() const
{
    const qreal w = kTrackWidth * Scale();
    // Inset by 2 units from the top, the bottom and the right.
    return {width() - w - 2 * Scale(), 2 * Scale(), w, height() - 4 * Scale()};
}

QRectF RowList::ThumbRect() const
{
    const QRectF track = TrackRect();
    const int count = RowCount();
    // The thumb rectangle stays empty while every row fits; the painter and the mouse code use
    // that to mean "no scrolling".
    if (count <= VisibleRows())
        return {};
    // The thumb's length is the visible fraction of the track, at least 16 units. For example, a
    // track of 200 with 5 of 20 rows fitting gives a thumb of 50 and a travel of 150, and top_ 15
    // of MaxTop 15 puts the thumb at the track's bottom.
    const qreal length = std::max(track.height() * VisibleRows() / count, 16 * Scale());
    const qreal travel = track.height() - length;
    const qreal y = track.top() + (MaxTop() > 0 ? travel * top_ / MaxTop() : 0);
    return {track.left(), y, track.width(), length};
}

bool RowList::ClickItem(int index)
{
    // Refused when CanUserAct() is false. The row is scrolled into view first, so the point passed
    // to ClickAt lies inside the control.
    if (index < 0 || index >= RowCount() || !CanUserAct())
        return false;
    EnsureVisible(index);
    const QRectF r = RowRect(index);
    // A third of the way across lands on the text and stays clear of the "more" button at the
    // right end.
    return ClickAt(QPointF(r.left() + r.width() / 3, r.center().y()));
}

bool RowList::RightClickItem(int index)
{
    if (index < 0 || index >= RowCount() || !CanUserAct())
        return false;
    EnsureVisible(index);
    const QRectF r = RowRect(index);
    return ClickAt(QPointF(r.left() + r.width() / 3, r.center().y()), Qt::RightButton);
}

void RowList::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(rect());
    // One row past the rows that fit, so that a partly visible bottom row is drawn too; the clip
    // rectangle cuts it off.
    const int last = std::min(RowCount(), top_ + VisibleRows() + 1);
    for (int row = top_; row < last; ++row) {
        const QRectF r = RowRect(row);
        // The selection tint takes precedence over hover, and hover is shown only while the
        // control is enabled.
        if (row == current_)
            p.fillRect(r, ToQColor(kRowSelected));
        else if (row == hover_ && isEnabled())
            p.fillRect(r, ToQColor(kRowHover));
        p.fillRect(QRectF(r.left(), r.bottom() - 1, r.width(), 1), ToQColor(kRowLine));
        DrawRow(p, row, r, row == current_);
        const QRectF more = MoreRect(row);
        if (!more.isEmpty()) {
            const QPixmap& image = SkinImage(more_);
            if (!image.isNull())
                DrawFrame(p, image, 0, kButtonFrames, more, ShowMode::Fit);
        }
    }
    const QRectF thumb = ThumbRect();
    if (!thumb.isEmpty()) {
        const qreal radius = TrackRect().width() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(kTrack));
        p.drawRoundedRect(TrackRect(), radius, radius);
        p.setBrush(ToQColor(kThumb));
        p.drawRoundedRect(thumb, radius, radius);
    }
}

void RowList::wheelEvent(QWheelEvent* event)
{
    // Counts whole notches of 120. Smaller deltas truncate to 0 and are dropped, and each notch
    // moves three rows; a positive delta scrolls towards the top.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        ScrollTo(top_ - steps * 3);
    // Always accepted, so the wheel never goes on to scroll a parent.
    event->accept();
}

void RowList::mousePressEvent(QMouseEvent* event)
{
    const QRectF thumb = ThumbRect();
    // The track's hit area is widened by 4 pixels on each side (unscaled). It counts only while a
    // thumb exists.
    if (event->button() == Qt::LeftButton && TrackRect().adjusted(-4, 0, 4, 0).contains(event->position())
        && !thumb.isEmpty()) {
        if (thumb.contains(event->position())) {
            draggingThumb_ = true;
            // Keeps where the thumb was grabbed, so the thumb does not jump under the cursor.
            dragOffset_ = event->position().y() - thumb.top();
        } else {
            // A click on the track turns one page.
            ScrollTo(top_ + (event->position().y() < thumb.top() ? -VisibleRows() : VisibleRows()));
        }
        event->accept();
        return;
    }
    MControl::mousePressEvent(event);
}

void RowList::mouseMoveEvent(QMouseEvent* event)
{
    if (draggingThumb_) {
        const QRectF track = TrackRect();
        const qreal travel = track.height() - ThumbRect().height();
        // The thumb's top, measured from the track's top, is mapped linearly onto 0..MaxTop and
        // rounded; ScrollTo clamps a drag past either end.
        const qreal y = event->position().y() - dragOffset_ - track.top();
        if (travel > 0)
            ScrollTo(int(std::lround(y / travel * MaxTop())));
        // Hover is not updated while dragging. Neither branch passes the move on to MControl.
        return;
    }
    const int row = RowAt(event->position());
    if (row != hover_) {
        hover_ = row;
        update();
    }
}

void RowList::mouseReleaseEvent(QMouseEvent* event)
{
    // Ending a drag is kept from the base class, so that the release is not taken for a click.
    if (draggingThumb_) {
        draggingThumb_ = false;
        event->accept();
        return;
    }
    MControl::mouseReleaseEvent(event);
}

void RowList::leaveEvent(QEvent* event)
{
    hover_ = -1;
    update();
    MControl::leaveEvent(event);
}

void RowList::OnUserClick(const QPointF& pos)
{
    const int row = RowAt(pos);
    // A click on the "more" button acts as a right click at the same point, so the menu opens for
    // that row.
    if (row >= 0 && MoreRect(row).contains(pos)) {
        OnUserRightClick(pos);
        return;
    }
    if (row < 0)
        return;
    // Sets the selection directly rather than through SetCurSel: the clicked row is already
    // visible, so there is no scroll.
    current_ = row;
    update();
    NotifyItem(*this, row, QAccessible::Selection);
    if (hasFocus())
        NotifyItem(*this, row, QAccessible::Focus);
    Report(kEventClick, row, RowData(row));
}

void RowList::OnUserRightClick(const QPointF& pos)
{
    // Kept in screen coordinates for a menu to open at.
    const QPoint global = mapToGlobal(pos.toPoint());
    menuPoint_ = {global.x(), global.y()};
    const int row = RowAt(pos);
    // A click on no row reports -1 with data 0.
    Report(kEventRightClick, row, row >= 0 ? RowData(row) : 0);
}

// ---- MacroList --------------------------------------------------------------

MacroList::MacroList()
{
    SetRowHeight(36);
}

bool MacroList::OnUserKey(const QKeyEvent& event)
{
    if (event.key() != Qt::Key_F2)
        return RowList::OnUserKey(event);
    // F2 is consumed even when no row is selected.
    if (GetCurSel() >= 0)
        BeginRename(GetCurSel());
    return true;
}

MacroList::~MacroList()
{
    // Its editor reports nothing once the list is going.
    if (editor_)
        editor_->disconnect(this);
}

int MacroList::AddItem(const std::string& text, intptr_t data)
{
    // Appends without any report and returns the new row's index.
    items_.push_back({text, data});
    RowsChanged();
    return int(items_.size()) - 1;
}

void MacroList::DelAllItems()
{
    // Any open rename is discarded first, because its row would be gone.
    EndRename(false);
    items_.clear();
    SetCurSel(-1);
    RowsChanged();
}

bool MacroList::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    // An open rename is closed first, because renaming_ would point at a shifted row.
    EndRename(false);
    items_.erase(items_.begin() + index);
    // A selection after the removed row moves up one, so it stays on the same item; the count has
    // already shrunk, so SetCurSel accepts the new index.
    if (GetCurSel() == index)
        SetCurSel(-1);
    else if (GetCurSel() > index)
        SetCurSel(GetCurSel() - 1);
    RowsChanged();
    return true;
}

std::string MacroList::GetItemText(int index) const
{
    // Out of range gives an empty string, as GetItemData gives 0.
    return index >= 0 && index < GetCount() ? items_[size_t(index)].text : std::string();
}

bool MacroList::SetItemText(int index, const std::string& text)
{
    if (index < 0 || index >= GetCount())
        return false;
    items_[size_t(index)].text = text;
    update();
    return true;
}

intptr_t MacroList::GetItemData(int index) const
{
    return index >= 0 && index < GetCount() ? items_[size_t(index)].data : 0;
}

int MacroList::FindData(intptr_t data) const
{
    // A linear scan that returns the first match.
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].data == data)
            return int(i);
    }
    return -1;
}

void MacroList::DrawRow(QPainter& p, int row, const QRectF& area, bool selected) const
{
    // The row being renamed is left blank, because the editor covers it.
    if (row == renaming_)
        return;
    // The text stops 40 units short of the right edge, which leaves room for the "more" button,
    // and is elided with "…".
    const QRectF text = area.adjusted(14 * Scale(), 0, -40 * Scale(), 0);
    p.setFont(font());
    p.setPen(ToQColor(selected ? kColorAccent : TextColor()));
    const QString name = QString::fromStdString(items_[size_t(row)].text);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(name, Qt::ElideRight, int(text.width())));
}

bool MacroList::eventFilter(QObject* watched, QEvent* event)
{
    // Escape cancels the rename. Returning true keeps the key from the line edit.
    if (watched == editor_ && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        EndRename(false);
        return true;
    }
    return RowList::eventFilter(watched, event);
}

bool MacroList::BeginRename(int index)
{
    if (index < 0 || index >= GetCount() || !CanUserAct())
        return false;
    // Any earlier rename is discarded. SetCurSel then scrolls the row into view before RowRect
    // places the editor over it.
    EndRename(false);
    SetCurSel(index);
    renaming_ = index;
    auto* editor = new QLineEdit(this);
    editor->setFont(font());
    editor->setMaxLength(64);
    editor->setText(QString::fromStdString(items_[size_t(index)].text));
    editor->selectAll();
    editor->setStyleSheet(QString("QLineEdit { background: %1; color: %2; border: 1px solid %3; padding: 0 6px; }")
                              .arg(ToQColor(kColorRaised).name(), ToQColor(kColorText).name(),
                                   ToQColor(kColorAccent).name()));
    editor->setGeometry(RowRect(index).adjusted(6 * Scale(), 3 * Scale(), -6 * Scale(), -3 * Scale()).toRect());
    editor->installEventFilter(this);
    // The editor emits editingFinished on Enter and when it loses focus; both store the text.
    connect(editor, &QLineEdit::editingFinished, this, [this] { EndRename(true); });
    editor_ = editor;
    editor->show();
    editor->setFocus(Qt::MouseFocusReason);
    update();
    return true;
}

void MacroList::EndRename(bool keep)
{
    if (!editor_)
        return;
    // editor_ and renaming_ are cleared before the editor is hidden. Hiding it can take its focus
    // and emit editingFinished again, and that call then returns at the check above.
    QLineEdit* editor = editor_;
    editor_ = nullptr;
    const int row = renaming_;
    renaming_ = -1;
    const std::string text = editor->text().trimmed().toStdString();
    editor->disconnect(this);
    editor->hide();
    // deleteLater, because this can run inside the editor's own signal.
    editor->deleteLater();
    update();
    // The row is checked again, since the list may have changed while the editor was open. The
    // text is stored trimmed.
    if (!keep || row < 0 || row >= GetCount())
        return;
    items_[size_t(row)].text = text;
    Report(kEventInputDone, row, items_[size_t(row)].data);
}

bool MacroList::UserRename(int index, const std::string& text)
{
    // False when BeginRename refuses: a row out of range or a user unable to act.
    if (!BeginRename(index))
        return false;
    editor_->setText(QString::fromStdString(text));
    EndRename(true);
    return true;
}

void MacroList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double click below the last row gives -1, which BeginRename refuses.
    if (event->button() == Qt::LeftButton)
        BeginRename(RowAt(event->position()));
    event->accept();
}

void MacroList::wheelEvent(QWheelEvent* event)
{
    // The editor sits on its row: it ends before the rows move.
    EndRename(true);
    RowList::wheelEvent(event);
}

// ---- CRecordList ------------------------------------------------------------

CRecordList::CRecordList()
{
    SetRowHeight(30);
}

int CRecordList::InsertItem(int index, const RecordItem& item)
{
    // Any index below 0 or past the end appends.
    if (index < 0 || index > int(items_.size()))
        index = int(items_.size());
    items_.insert(items_.begin() + index, item);
    // Keeps the same item selected: with row 2 selected, an insert at row 1 moves the selection to
    // row 3. The count has already grown, so SetCurSel accepts it.
    if (GetCurSel() >= index)
        SetCurSel(GetCurSel() + 1);
    RowsChanged();
    return index;
}

void CRecordList::DelAllItems()
{
    items_.clear();
    SetCurSel(-1);
    RowsChanged();
}

bool CRecordList::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    items_.erase(items_.begin() + index);
    if (GetCurSel() == index)
        SetCurSel(-1);
    else if (GetCurSel() > index)
        SetCurSel(GetCurSel() - 1);
    RowsChanged();
    return true;
}

const RecordItem* CRecordList::GetItem(int index) const
{
    // The pointer lasts only until items_ changes.
    return index >= 0 && index < GetCount() ? &items_[size_t(index)] : nullptr;
}

void CRecordList::SetItems(std::vector<RecordItem> items, int selected)
{
    items_ = std::move(items);
    // The selection is cleared and the scroll position clamped to the new count before the chosen
    // row is selected and scrolled into view. A `selected` out of range leaves no selection.
    SetCurSel(-1);
    RowsChanged();
    SetCurSel(selected >= 0 && selected < GetCount() ? selected : -1);
}

void CRecordList::SetItemIcon(const std::string& name)
{
    icon_ = name;
    ReadSkinImageAhead(name);
    update();
}

std::string CRecordList::RowText(int row) const
{
    const RecordItem* item = GetItem(row);
    if (!item)
        return {};
    // Rows are numbered from 1, and the value text is added after a space only when present: row 2
    // with text "A" and value text "B" reads "3. A B".
    return std::to_string(row + 1) + ". " + item->text + (item->valueText.empty() ? "" : " " + item->valueText);
}

void CRecordList::SetColumns(int textLeft, int valueLeft)
{
    textLeft_ = textLeft;
    // The value column never starts left of the text column.
    valueLeft_ = std::max(valueLeft, textLeft);
    update();
}

intptr_t CRecordList::RowData(int row) const
{
    const RecordItem* item = GetItem(row);
    // The value is what clicks on this list report as p2.
    return item ? item->value : 0;
}

void CRecordList::DrawRow(QPainter& p, int row, const QRectF& area, bool selected) const
{
    const qreal s = Scale();
    const RecordItem& item = items_[size_t(row)];
    const Argb color = selected ? kColorAccent : TextColor();
    p.setFont(font());
    // The dim colour is too faint on the selection's tint.
    p.setPen(ToQColor(selected ? TextColor() : kColorTextDim));
    // The row number fills the strip from 8 units in up to textLeft_.
    p.drawText(QRectF(area.left() + 8 * s, area.top(), textLeft_ * s - 8 * s, area.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QString::number(row + 1));
    qreal x = area.left() + textLeft_ * s;
    const QPixmap& icon = SkinImage(icon_);
    // With no icon image the text starts at textLeft_; otherwise it starts after a 16-unit icon
    // and an 8-unit gap.
    if (!icon.isNull()) {
        const qreal side = 16 * s;
        p.drawPixmap(QRectF(x, area.center().y() - side / 2, side, side), icon, QRectF(icon.rect()));
        x += side + 8 * s;
    }
    p.setPen(ToQColor(color));
    // The text ends 4 units before the value column and is elided to fit there.
    const qreal textWidth = area.left() + valueLeft_ * s - x - 4 * s;
    p.drawText(QRectF(x, area.top(), textWidth, area.height()), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(QString::fromStdString(item.text), Qt::ElideRight, int(textWidth)));
    // The value column ends 36 units short of the right edge, clear of the "more" button.
    p.drawText(QRectF(area.left() + valueLeft_ * s, area.top(), area.right() - valueLeft_ * s - 36 * s,
                      area.height()),
               Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(item.valueText));
}

}  // namespace ORMUI
