// Callouts around a picture: each item a small box with a caption and a text,
// on the left or the right, and a line from the box to its point on the
// picture. One item can be selected; it is drawn in the accent colour. The
// control only shows: presses go on to what lies below it.
#pragma once

#include "ui/mcontrol.h"

#include <string>
#include <vector>

namespace ORMUI {

class MouseCtrl : public MControl {
public:
    enum Side : int { kLeft = 0, kRight = 1 };

    MouseCtrl();

    // Points are in design units from the origin (SetOrigin), left to right:
    // for a left item `from` is where its box ends and `to` its point on the
    // picture; for a right item `from` is its point on the picture and `to`
    // where its box begins. Returns the item's index.
    int AddItem(int itemId, const std::string& caption, int side, const MPoint& from, const MPoint& to);
    void DelAllItems();
    int GetItemCount() const { return int(items_.size()); }
    // -1 for an index out of range.
    int GetItemID(int index) const;
    bool SetItemText(int index, const std::string& text);
    std::string GetItemText(int index) const;
    bool SetItemCaption(int index, const std::string& caption);
    std::string GetItemCaption(int index) const;
    // -1 clears the selection; false for an index out of range.
    bool SetSelectItem(int index);
    int GetSelectItem() const { return current_; }

    // Where (0, 0) of the item points lies in the control, and the size of
    // an item's box, in design units.
    void SetOrigin(const MPoint& origin);
    void SetLabelSize(int width, int height);
    // An item's box in design units of the control; empty out of range.
    MRect LabelRect(int index) const;
    // An item's point on the picture, in design units of the control.
    MPoint AnchorPoint(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Item {
        int id;
        std::string caption;
        std::string text;
        int side;
        MPoint from;
        MPoint to;
    };

    std::vector<Item> items_;
    int current_ = -1;
    MPoint origin_;
    int labelWidth_ = 150;
    int labelHeight_ = 44;
};

}  // namespace ORMUI
