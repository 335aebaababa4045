#include "pages/message_box.h"

#include "text/lan_text.h"
#include "ui/buttons.h"
#include "ui/pictures.h"
#include "ui/skin.h"
#include "text/text_keys.h"

#include <QKeyEvent>

#include <tuple>

namespace ORMUI {

namespace {

constexpr int kWidth = 430;
constexpr int kHeight = 230;
constexpr Argb kWhite = 0xFFFFFFFF;

}  // namespace

void CUIMessageBox::SetTexts(const std::string& title, const std::string& message)
{
    title_ = title;
    message_ = message;
}

void CUIMessageBox::InitUI()
{
    MControl* title = CreateControl<MText>(kTitleId, {28, 20, kWidth - 28, 50}, title_);
    title->SetFontWidth(16);
    title->SetTextColor(kWhite);
    MControl* message = CreateControl<MText>(kMessageId, {28, 58, kWidth - 28, 166}, message_);
    message->SetFontWidth(16);
    message->SetVAlignment(VAlign::Top);

    const MRect right{kWidth - 28 - 120, kHeight - 58, kWidth - 28, kHeight - 22};
    if (style_ == kMessageBoxOk) {
        MControl* ok = CreateControl<MButton>(kOkId, right, LanText(kTextOk));
        ok->SetFontWidth(16);
        ok->SetTextColor(kColorText);
    } else if (style_ == kMessageBoxOkCancel) {
        const MRect left{right.left - 132, right.top, right.left - 12, right.bottom};
        for (const auto& [id, rect, key] :
             {std::tuple{kOkId, left, kTextYes}, std::tuple{kCancelId, right, kTextCancel}}) {
            MControl* button = CreateControl<MButton>(id, rect, LanText(key));
            button->SetFontWidth(16);
            button->SetTextColor(kWhite);
        }
    }
}

bool CUIMessageBox::OnInitDialog()
{
    MDialog::OnInitDialog();
    // A reader says the title for the window, then the message.
    setAccessibleName(QString::fromStdString(title_));
    setAccessibleDescription(QString::fromStdString(message_));
    SetTopMost(true);
    return true;
}

intptr_t CUIMessageBox::OnMessage(int id, int event, intptr_t, intptr_t)
{
    if (event != kEventClick)
        return 0;
    if (id == kOkId)
        DoOK();
    else if (id == kCancelId)
        DoCancel();
    return 0;
}

void CUIMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Enter answers only a notice; a question needs its button clicked.
    const int key = event->key();
    if (key == Qt::Key_Escape)
        DoCancel();
    else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && style_ == kMessageBoxOk)
        DoOK();
    else
        MDialog::keyPressEvent(event);
}

int ShowMessageBox(const std::string& message, MWindow* parent, const std::string& title,
                   int style)
{
    CUIMessageBox box;
    box.SetTexts(title, message);
    box.SetStyle(style);
    box.LoadBKImage("bk_prompt.png");
    box.SetBackMode(1, 30);
    if (!box.Create(parent, "MessageBox", kWsPopup | kWsClipSiblings | kWsClipChildren,
                    kWsExToolWindow, {0, 0, kWidth, kHeight}))
        return kResultNone;
    box.CenterWindow(parent && parent->isVisible() ? parent : nullptr);
    return box.ShowModal(true);
}

bool AskQuestion(const std::string& message, MWindow* parent, const std::string& title)
{
    return ShowMessageBox(message, parent, title, kMessageBoxOkCancel) == kResultOK;
}

}  // namespace ORMUI
