// Popup menus: MenuWnd posts the chosen item id to its dialog as a window
// message, so the choice arrives in OnWindowMessage like any other.
#pragma once

#include "ui/ui_types.h"

#include <QMenu>

#include <string>
#include <vector>

namespace ORMUI {

class MDialog;

// The skinned look shared by every popup list; `width` and the font are in
// pixels already scaled.
void ApplyMenuStyle(QMenu& menu, int fontPixels, Argb textColor);

class MenuWnd : public QMenu {
public:
    // A menu owned by `parent` that will post message `msg` with lParam =
    // the chosen item id. `screenPoint` is where its top-left corner opens
    // (see MWindow::ClientToScreen); `width` is in design units. The menu
    // deletes itself when it closes; null when `parent` is null.
    static MenuWnd* Create(MDialog* parent, const MPoint& screenPoint, unsigned msg,
                           int width = 120);

    void AddMenu(const std::string& text, int itemId);
    // Opens the menu and returns at once.
    void Show();

    std::vector<int> ItemIds() const;
    // As a user picking item `itemId`: posts the message and closes.
    bool Choose(int itemId);

private:
    MenuWnd(MDialog* parent, const MPoint& screenPoint, unsigned msg);

    MDialog* dialog_;
    MPoint at_;
    unsigned msg_;
};

}  // namespace ORMUI
