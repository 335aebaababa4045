// Scrolling lists of rows: MacroList (names with item data, renamed in
// place) and CRecordList (rows of a number, an icon, a text and a value
// text, each row carrying a type, a value and a group stamp). A user's click
// on a row reports kEventClick (p1 = row, p2 = its data or value), a right
// click kEventRightClick (p1 = the row under the cursor or -1), and the end of
// an in-place rename kEventInputDone (p1 = row). Program changes report
// nothing.
#pragma once

#include "ui/mcontrol.h"

#include <QPointer>

#include <cstdint>
#include <string>
#include <vector>

class QLineEdit;

namespace ORMUI {

// What both lists share: rows of one height, one selected, scrolled by the
// wheel or the thumb, the "more" button on the row under the mouse.
class RowList : public MControl {
public:
    RowList();

    int GetCount() const { return RowCount(); }
    int GetCurSel() const { return current_; }
    // -1 clears the selection; false for a row out of range. The row is
    // scrolled into view.
    bool SetCurSel(int index);
    // Row height in design units.
    void SetRowHeight(int height);
    // The image of the button drawn on the hovered row ("btn_more.png"); a
    // click on it reports kEventRightClick for the row. Empty: none.
    void SetMoreImage(const std::string& name);
    // The first row shown.
    int TopRow() const { return top_; }
    void ScrollTo(int row);
    // Rows that fit.
    int VisibleRows() const;
    // The row at a point of the control, -1 for none.
    int RowAt(const QPointF& pos) const;
    // Where the last right click or "more" click happened, on the screen.
    MPoint LastMenuPoint() const { return menuPoint_; }

    // As a user: a click on row `index` (scrolled into view first), a right
    // click on it.
    bool ClickItem(int index);
    bool RightClickItem(int index);

    // What a row says, for a screen reader.
    virtual std::string RowText(int row) const = 0;
    QRectF RowArea(int row) const { return RowRect(row); }

protected:
    virtual int RowCount() const = 0;
    virtual void DrawRow(QPainter& p, int row, const QRectF& area, bool selected) const = 0;
    virtual intptr_t RowData(int row) const = 0;
    // A row removed or added: the selection and scrolling stay in range.
    void RowsChanged();
    QRectF RowRect(int row) const;
    QRectF ListArea() const;

    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void OnUserClick(const QPointF& pos) override;
    void OnUserRightClick(const QPointF& pos) override;
    // Up, Down, Page Up, Page Down, Home and End click the row they reach;
    // the menu key and Shift+F10 right-click the selected row.
    bool OnUserKey(const QKeyEvent& event) override;
    QRectF FocusArea() const override;

private:
    QRectF TrackRect() const;
    QRectF ThumbRect() const;
    QRectF MoreRect(int row) const;
    int MaxTop() const;
    void EnsureVisible(int row);

    int current_ = -1;
    int top_ = 0;
    int hover_ = -1;
    int rowHeight_ = 32;
    std::string more_;
    bool draggingThumb_ = false;
    qreal dragOffset_ = 0;
    MPoint menuPoint_;
};

// The list of macros: names with their data.
class MacroList : public RowList {
public:
    MacroList();
    ~MacroList() override;

    int AddItem(const std::string& text, intptr_t data = 0);
    void DelAllItems();
    bool DeleteItem(int index);
    std::string GetItemText(int index) const;
    bool SetItemText(int index, const std::string& text);
    intptr_t GetItemData(int index) const;
    // The row holding `data`, -1 for none.
    int FindData(intptr_t data) const;

    // A double click opens an editor over the row; Enter or leaving it
    // stores the text in the row and reports kEventInputDone, Escape
    // closes it without a change.
    bool BeginRename(int index);
    bool IsRenaming() const { return editor_ != nullptr; }
    // As a user: double click row `index`, type `text`, press Enter.
    bool UserRename(int index, const std::string& text);
    std::string RowText(int row) const override { return GetItemText(row); }

protected:
    // F2 renames the selected row, as a double click does.
    bool OnUserKey(const QKeyEvent& event) override;
    int RowCount() const override { return int(items_.size()); }
    void DrawRow(QPainter& p, int row, const QRectF& area, bool selected) const override;
    intptr_t RowData(int row) const override { return GetItemData(row); }
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        std::string text;
        intptr_t data;
    };
    void EndRename(bool keep);

    std::vector<Item> items_;
    QPointer<QLineEdit> editor_;
    int renaming_ = -1;
};

// One row of the event list.
struct RecordItem {
    std::string text;
    std::string valueText;  // the value column
    int type = 0;
    int value = 0;
    uint32_t stamp = 0;

    bool operator==(const RecordItem&) const = default;
};

// The list of a macro's events: No., icon and text, value.
class CRecordList : public RowList {
public:
    CRecordList();

    // At `index` (before the row there); -1 or past the end appends.
    int InsertItem(int index, const RecordItem& item);
    void DelAllItems();
    bool DeleteItem(int index);
    const RecordItem* GetItem(int index) const;
    const std::vector<RecordItem>& Items() const { return items_; }
    // Every row at once; the selection is `selected` (-1 none).
    void SetItems(std::vector<RecordItem> items, int selected);
    // The icon drawn before each text ("icon\icon_record.png").
    void SetItemIcon(const std::string& name);
    // Where the text and the value columns start, in design units from the
    // control's left.
    void SetColumns(int textLeft, int valueLeft);
    std::string RowText(int row) const override;

protected:
    int RowCount() const override { return int(items_.size()); }
    void DrawRow(QPainter& p, int row, const QRectF& area, bool selected) const override;
    intptr_t RowData(int row) const override;

private:
    std::vector<RecordItem> items_;
    std::string icon_;
    int textLeft_ = 44;
    int valueLeft_ = 260;
};

}  // namespace ORMUI
