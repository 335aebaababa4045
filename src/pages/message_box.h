// The program's own message box: a small skinned modal dialog with a title,
// a message and one button (a notice) or two (a question).
#pragma once

#include "ui/mdialog.h"

#include <string>

namespace ORMUI {

// Styles of ShowMessageBox.
inline constexpr int kMessageBoxOk = 0;        // one button, "OK"
inline constexpr int kMessageBoxOkCancel = 4;  // "OK" and "Cancel"

class CUIMessageBox : public MDialog {
public:
    static constexpr int kTitleId = 31;
    static constexpr int kMessageId = 32;
    static constexpr int kOkId = 33;
    static constexpr int kCancelId = 34;

    void SetTexts(const std::string& title, const std::string& message);
    // kMessageBoxOk, kMessageBoxOkCancel; any other style shows no button.
    void SetStyle(int style) { style_ = style; }
    int Style() const { return style_; }

protected:
    void InitUI() override;
    bool OnInitDialog() override;
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string title_;
    std::string message_;
    int style_ = kMessageBoxOk;
};

// Shows a message box over `parent` (or the screen when null) and waits for
// it: kResultOK for the OK button, kResultCancel for Cancel, Escape or the
// window being closed, kResultNone when it was destroyed otherwise.
int ShowMessageBox(const std::string& message, MWindow* parent, const std::string& title,
                   int style = kMessageBoxOk);

// A question whose only "yes" is the OK button: Cancel, Escape and every
// other way of closing the box answer "no".
bool AskQuestion(const std::string& message, MWindow* parent, const std::string& title);

}  // namespace ORMUI
