// The program's own message box: a small skinned modal dialog with a title,
// a message and one button (a notice), two (a question) or three (a choice
// between two ways on, or neither).
#pragma once

#include "ui/mdialog.h"

#include <initializer_list>
#include <string>
#include <tuple>

namespace ORMUI {

// Styles of ShowMessageBox.
inline constexpr int kMessageBoxOk = 0;        // one button, "OK"
inline constexpr int kMessageBoxOkCancel = 4;  // "OK" and "Cancel"
inline constexpr int kMessageBoxChoice = 3;    // two named choices and "Cancel"

class CUIMessageBox : public MDialog {
public:
    static constexpr int kTitleId = 31;
    static constexpr int kMessageId = 32;
    static constexpr int kOkId = 33;
    static constexpr int kCancelId = 34;
    static constexpr int kSecondId = 35;  // the second choice of kMessageBoxChoice

    void SetTexts(const std::string& title, const std::string& message);
    // The words of the two choices of kMessageBoxChoice; the first is the OK button.
    void SetChoices(const std::string& first, const std::string& second);
    // kMessageBoxOk, kMessageBoxOkCancel, kMessageBoxChoice; any other style
    // shows no button.
    void SetStyle(int style) { style_ = style; }
    int Style() const { return style_; }

protected:
    void InitUI() override;
    bool OnInitDialog() override;
    intptr_t OnMessage(int id, int event, intptr_t p1, intptr_t p2) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddButtons(std::initializer_list<std::tuple<int, MRect, std::string>> buttons);

    std::string title_;
    std::string message_;
    std::string first_;
    std::string second_;
    int style_ = kMessageBoxOk;
};

// Shows a message box over `parent` (or the screen when null) and waits for
// it: kResultOK for the OK button, kResultCancel for Cancel, Escape or the
// window being closed, kResultNone when it was destroyed otherwise.
int ShowMessageBox(const std::string& message, MWindow* parent, const std::string& title,
                   int style = kMessageBoxOk);

// The answer to AskChoice.
enum class Choice { First, Second, Cancel };

// Asks between two ways on, named `first` and `second`, or neither: Cancel,
// Escape and every other way of closing the box answer Cancel.
Choice AskChoice(const std::string& message, MWindow* parent, const std::string& title,
                 const std::string& first, const std::string& second);

// A question whose only "yes" is the OK button: Cancel, Escape and every
// other way of closing the box answer "no".
bool AskQuestion(const std::string& message, MWindow* parent, const std::string& title);

}  // namespace ORMUI
