/*
 * Polls every 10 ms for a visible message box that is in its modal loop. It records the box's
 * title, message, style and which of its three buttons exist. It then answers the box with Escape
 * or by clicking the chosen control. After the first box is recorded, every later tick returns at
 * once, so only one box is handled.
 */
#include "support/box_answerer.h"

#include "pages/message_box.h"

#include <QApplication>
#include <QKeyEvent>

namespace qxtest {

BoxAnswerer::BoxAnswerer(int button) : button_(button), timer_(startTimer(10)) {}

BoxAnswerer::~BoxAnswerer()
{
    killTimer(timer_);
}

void BoxAnswerer::timerEvent(QTimerEvent*)
{
    if (seen_)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<ORMUI::CUIMessageBox*>(widget);
        if (!box || !box->isVisible() || !box->InModalLoop())
            continue;
        seen_ = true;
        box_.title = box->GetControl(ORMUI::CUIMessageBox::kTitleId)->GetTitle();
        box_.message = box->GetControl(ORMUI::CUIMessageBox::kMessageId)->GetTitle();
        box_.style = box->Style();
        box_.buttons[0] = box->GetControl(ORMUI::CUIMessageBox::kOkId) != nullptr;
        box_.buttons[1] = box->GetControl(ORMUI::CUIMessageBox::kCancelId) != nullptr;
        box_.buttons[2] = box->GetControl(ORMUI::CUIMessageBox::kSecondId) != nullptr;
        // Button 0 sends Escape. Any other number clicks that control; when the box has no such
        // control, the box is recorded but left unanswered.
        if (button_ == 0) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        } else if (ORMUI::MControl* control = box->GetControl(button_)) {
            control->Click();
        }
        return;
    }
}

}  // namespace qxtest
