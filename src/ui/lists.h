// Choice controls: the drop-down list and the tab selector. A user's pick
// reports kEventClick with p1 = the index and p2 = the item's data (the
// tab's item id); SetCurSel, SelectData and SetSelectItem report nothing.
#pragma once

#include "ui/mcontrol.h"

#include <QPointer>

#include <cstdint>
#include <vector>

class QMenu;

namespace ORMUI {

// A drop-down list of (text, data) items on "img_combobox.png". The shown
// text is the selected item's, until SetTitle replaces it.
class MComboBox : public MControl {
public:
    MComboBox();

    // Returns the new item's index.
    int AddItem(const std::string& text, intptr_t data = 0);
    void DelAllItems();
    int GetCount() const { return int(items_.size()); }
    // -1 clears the selection; false for an index out of range.
    bool SetCurSel(int index);
    int GetCurSel() const { return current_; }
    // Selects the first item holding `data`; false (selection unchanged)
    // when no item holds it.
    bool SelectData(intptr_t data);
    // The selected item's data, -1 when nothing is selected.
    intptr_t GetCurData() const;
    intptr_t GetItemData(int index) const;
    std::string GetItemText(int index) const;
    bool SetItemText(int index, const std::string& text);
    // The colour of the entries in the open list.
    void SetTextColorEx(Argb color) { listColor_ = color; }

    // As a user picking item `index` from the open list.
    bool UserSelect(int index);
    // The open list, while it is open.
    QMenu* DropDown() const { return dropDown_; }
    // Space and Enter open the list.
    void ActivateByKey() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnUserClick(const QPointF& pos) override;
    // Up and Down pick the item before or after the selected one, as the
    // user's pick from the list would; Alt+Down and F4 open the list.
    bool OnUserKey(const QKeyEvent& event) override;

private:
    struct Item {
        std::string text;
        intptr_t data;
    };
    void Select(int index);

    std::vector<Item> items_;
    int current_ = -1;
    Argb listColor_;
    QPointer<QMenu> dropDown_;
};

// The page selector: items with an icon strip ("icon\tab_home.png", states
// normal, hover, selected) and a text, laid out in a row, or in a column
// when the control is taller than wide. Selecting an item shows its page
// (an MTabLayout) and hides the pages of the other items.
class MTabCtrl : public MControl {
public:
    MTabCtrl();

    // Returns the new item's index; `pageId` 0 for an item without a page.
    int InsertItem(int itemId, const std::string& icon, const std::string& text, int pageId = 0);
    bool SetSelectItem(int index);
    int GetSelectItem() const { return current_; }
    // -1 for an index out of range.
    int GetItemID(int index) const;
    int GetItemCount() const { return int(items_.size()); }
    bool SetItemText(int index, const std::string& text);
    std::string GetItemText(int index) const;
    // Where item `index` is drawn, in the control's pixels.
    QRectF ItemArea(int index) const { return ItemRect(index); }
    // Item size in design units (60 x 60 unless set).
    void SetItemSize(int width, int height);
    void RefreshItemData() { update(); }

    // As a user clicking item `index`.
    bool ClickItem(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void OnUserClick(const QPointF& pos) override;
    // The arrow keys select the item before or after, as a click would.
    bool OnUserKey(const QKeyEvent& event) override;
    QRectF FocusArea() const override;

private:
    struct Item {
        int id;
        std::string icon;
        std::string text;
        int page;
    };
    QRectF ItemRect(int index) const;
    int ItemAt(const QPointF& pos) const;
    void ShowPages();

    std::vector<Item> items_;
    int current_ = -1;
    int hover_ = -1;
    int itemWidth_ = 60;
    int itemHeight_ = 60;
};

}  // namespace ORMUI
