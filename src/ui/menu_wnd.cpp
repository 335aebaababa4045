/*
 * Builds skinned popup menus that report the chosen item to their dialog as a posted message.
 * Create scales the font and width by the dialog's Scale and styles the menu. AddMenu stores each
 * item id in its action's data, and triggering that action posts msg_ with the id as lParam and
 * closes the menu. Show registers the menu with the dialog before it pops up.
 */
#include "ui/menu_wnd.h"

#include "ui/mdialog.h"
#include "ui/skin.h"

#include <cmath>

namespace ORMUI {

void ApplyMenuStyle(QMenu& menu, int fontPixels, Argb textColor)
{
    // Padding is half the font size, at least 4 px: a 26 px font gives 13 px top and bottom and 26
    // px at the sides.
    const int pad = std::max(4, fontPixels / 2);
    menu.setFont(MakeFont({}, fontPixels));
    menu.setStyleSheet(
        QStringLiteral("QMenu { background: %1; border: 1px solid %2; padding: 2px; menu-scrollable: 1; }"
                       "QMenu::item { color: %3; padding: %4px %5px; background: transparent; }"
                       "QMenu::item:selected { background: %6; color: #ffffff; }"
                       "QMenu::item:disabled { color: %7; }")
            .arg(ToQColor(kColorPanel).name(), ToQColor(kColorBorder).name(),
                 ToQColor(textColor).name())
            .arg(pad)
            .arg(pad * 2)
            .arg(QColor(0, 209, 255, 70).name(QColor::HexArgb), ToQColor(kColorTextDim).name()));
}

MenuWnd* MenuWnd::Create(MDialog* parent, const MPoint& screenPoint, unsigned msg, int width)
{
    if (!parent)
        return nullptr;
    auto* menu = new MenuWnd(parent, screenPoint, msg);
    const qreal s = parent->Scale();
    ApplyMenuStyle(*menu, int(std::lround(13 * s)), kColorText);
    menu->setFixedWidth(int(std::lround(width * s)));
    return menu;
}

MenuWnd::MenuWnd(MDialog* parent, const MPoint& screenPoint, unsigned msg)
    : QMenu(parent), dialog_(parent), at_(screenPoint), msg_(msg)
{
    // The close() after each pick therefore also deletes the menu.
    setAttribute(Qt::WA_DeleteOnClose);
}

void MenuWnd::AddMenu(const std::string& text, int itemId)
{
    QAction* action = addAction(QString::fromStdString(text));
    action->setData(itemId);
    connect(action, &QAction::triggered, this, [this, itemId] {
        dialog_->PostMessage(msg_, 0, itemId);
        close();
    });
}

void MenuWnd::Show()
{
    dialog_->SetActiveMenu(this);
    popup(QPoint(at_.x, at_.y));
}

std::vector<int> MenuWnd::ItemIds() const
{
    std::vector<int> ids;
    for (const QAction* action : actions())
        ids.push_back(action->data().toInt());
    return ids;
}

bool MenuWnd::Choose(int itemId)
{
    for (QAction* action : actions()) {
        // Disabled items are skipped, and with duplicate ids the first enabled one wins.
        if (action->data().toInt() == itemId && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

}  // namespace ORMUI
