/*
 * Shows the program's skinned modal message box and turns its result into answers for callers.
 * ShowBox fills in the box's texts and style, loads its background, creates a popup as wide as the
 * style needs and runs it modally. InitUI lays out the title, the message and the buttons for that
 * style. OnMessage and keyPressEvent end the modal run with OK, cancel or the second choice's
 * result. AskChoice and AskQuestion map that result onto their own answers.
 */
#include "pages/message_box.h"

#include "text/lan_text.h"
#include "ui/buttons.h"
#include "ui/pictures.h"
#include "ui/skin.h"
#include "text/text_keys.h"

#include <QKeyEvent>

#include <initializer_list>
#include <tuple>

namespace ORMUI {

namespace {

constexpr int kWidth = 430;
// Three buttons need more room than one or two.
constexpr int kChoiceWidth = 530;

// Choice boxes are 530 wide; every other style is 430.
int WidthFor(int style)
{
    return style == kMessageBoxChoice ? kChoiceWidth : kWidth;
}
constexpr int kHeight = 230;
constexpr Argb kWhite = 0xFFFFFFFF;
// What the second choice's button ends the box with.
constexpr int kResultSecond = 3;

}  // namespace

void CUIMessageBox::SetTexts(const std::string& title, const std::string& message)
{
    title_ = title;
    message_ = message;
}

void CUIMessageBox::SetChoices(const std::string& first, const std::string& second)
{
    first_ = first;
    second_ = second;
}

void CUIMessageBox::InitUI()
{
    const int width = WidthFor(style_);
    MControl* title = CreateControl<MText>(kTitleId, {28, 20, width - 28, 50}, title_);
    title->SetFontWidth(16);
    title->SetTextColor(kWhite);
    MControl* message = CreateControl<MText>(kMessageId, {28, 58, width - 28, 166}, message_);
    message->SetFontWidth(16);
    message->SetVAlignment(VAlign::Top);

    // Buttons are 120 x 36, anchored 28 from the right and 22 from the bottom. At width 430 this
    // is {282, 172, 402, 208}.
    const MRect right{width - 28 - 120, kHeight - 58, width - 28, kHeight - 22};
    if (style_ == kMessageBoxOk) {
        MControl* ok = CreateControl<MButton>(kOkId, right, LanText(kTextOk));
        ok->SetFontWidth(16);
        ok->SetTextColor(kColorText);
    } else if (style_ == kMessageBoxOkCancel) {
        // The next button sits 12 to the left: {150, 172, 270, 208} at width 430.
        const MRect left{right.left - 132, right.top, right.left - 12, right.bottom};
        AddButtons({{kOkId, left, LanText(kTextYes)}, {kCancelId, right, LanText(kTextCancel)}});
    } else if (style_ == kMessageBoxChoice) {
        const MRect middle{right.left - 132, right.top, right.left - 12, right.bottom};
        // At width 530 the buttons are right 382–502, middle 250–370 and left 118–238.
        const MRect left{middle.left - 132, right.top, middle.left - 12, right.bottom};
        // The first choice uses the OK id, so it ends the box with kResultOK.
        AddButtons({{kOkId, left, first_}, {kSecondId, middle, second_}, {kCancelId, right, LanText(kTextCancel)}});
    }
}

void CUIMessageBox::AddButtons(std::initializer_list<std::tuple<int, MRect, std::string>> buttons)
{
    for (const auto& [id, rect, text] : buttons) {
        MControl* button = CreateControl<MButton>(id, rect, text);
        button->SetFontWidth(16);
        button->SetTextColor(kWhite);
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
    // Only clicks end the box; every event returns 0.
    if (event != kEventClick)
        return 0;
    if (id == kOkId)
        DoOK();
    else if (id == kSecondId)
        EndModal(kResultSecond);
    else if (id == kCancelId)
        DoCancel();
    return 0;
}

void CUIMessageBox::keyPressEvent(QKeyEvent* event)
{
    // Enter answers only a notice; a question needs its button clicked.
    const int key = event->key();
    // Escape cancels whatever the style.
    if (key == Qt::Key_Escape)
        DoCancel();
    else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && style_ == kMessageBoxOk)
        DoOK();
    else
        MDialog::keyPressEvent(event);
}

namespace {

int ShowBox(CUIMessageBox& box, const std::string& message, MWindow* parent, const std::string& title, int style)
{
    // Texts and style are set before Create, which sizes the window by WidthFor(style). A failed
    // Create returns kResultNone without showing anything.
    box.SetTexts(title, message);
    box.SetStyle(style);
    box.LoadBKImage("bk_prompt.png");
    box.SetBackMode(MDialog::kBackKeepCorners, 30);
    if (!box.Create(parent, "MessageBox", kWsPopup | kWsClipSiblings | kWsClipChildren,
                    kWsExToolWindow, {0, 0, WidthFor(style), kHeight}))
        return kResultNone;
    // The box is centred on the parent only when one exists and is visible; otherwise it is passed
    // nullptr.
    box.CenterWindow(parent && parent->isVisible() ? parent : nullptr);
    return box.ShowModal(true);
}

}  // namespace

int ShowMessageBox(const std::string& message, MWindow* parent, const std::string& title,
                   int style)
{
    CUIMessageBox box;
    return ShowBox(box, message, parent, title, style);
}

Choice AskChoice(const std::string& message, MWindow* parent, const std::string& title,
                 const std::string& first, const std::string& second)
{
    CUIMessageBox box;
    box.SetChoices(first, second);
    // kResultOK gives First and kResultSecond gives Second. Cancel, kResultNone and any other
    // result give Cancel.
    switch (ShowBox(box, message, parent, title, kMessageBoxChoice)) {
    case kResultOK:
        return Choice::First;
    case kResultSecond:
        return Choice::Second;
    default:
        return Choice::Cancel;
    }
}

bool AskQuestion(const std::string& message, MWindow* parent, const std::string& title)
{
    // Only kResultOK counts as yes.
    return ShowMessageBox(message, parent, title, kMessageBoxOkCancel) == kResultOK;
}

}  // namespace ORMUI
