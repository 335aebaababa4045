// Text and number fields, and the DPI stage control. A field reports
// kEventFocus when it gains focus and kEventInputDone on Enter, or when it
// loses focus with typing not yet committed; a commit ends the input, so the
// field lets go of the focus. SetEditText and SetValue report nothing and
// drop typing that was not committed.
#pragma once

#include "ui/buttons.h"
#include "ui/mcontrol.h"

#include <QLineEdit>

#include <functional>

class QKeyEvent;

namespace ORMUI {

// The line edit inside a field; it tells its owner about focus, typing and
// commits, and can be typed into as a user would.
class EditField : public QLineEdit {
public:
    explicit EditField(QWidget* parent);

    std::function<void()> onFocusIn;
    std::function<void()> onTyped;
    std::function<void()> onCommit;
    // Set: the field takes keys, not text (see MEdit::SetKeyHandler).
    std::function<void(const QKeyEvent&)> onKey;
    // A key field that Tab stops at; reached by Tab, it lets Tab go on.
    bool tabStop = false;
    // Set: Up and Down step the number (+1, -1).
    std::function<void(int)> onStep;

    // Gains focus, selects all, types `text` key by key ('\b' is Backspace),
    // presses Enter unless `enter` is false.
    void TypeAsUser(const std::string& text, bool enter = true);
    // A press and release of the mouse, the focus taken as a real click
    // takes it. True when it has the focus.
    bool ClickAsUser();
    // The program's text: typing not yet committed is forgotten.
    void SetProgramText(const QString& text);
    // Typing that has not been committed yet.
    bool HasPendingInput() const { return pending_; }
    // Commits typing not yet committed, as leaving the field would; true
    // when there was some.
    bool EndInput();
    // Sets the text colour and keeps the background see-through.
    void SetColors(Argb text);
    // Forgets the owner's callbacks; the owner is going away.
    void Detach();
    // It has the focus, and Tab or Shift+Tab gave it.
    bool ReachedByTab() const;

protected:
    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The end of one input: reported once, and the focus let go, so that no
    // later click elsewhere commits the same input again.
    void Commit();

    bool pending_ = false;
    Qt::FocusReason focusReason_ = Qt::OtherFocusReason;
};

// A text field on "img_edit.png".
class MEdit : public MControl {
public:
    MEdit();
    ~MEdit() override;

    std::string GetEditText() const;
    void SetEditText(const std::string& text);
    // The leading decimal number of the text, 0 when there is none.
    int GetNumber() const;
    // A grey hint shown while the field is empty.
    void SetTipInfo(const std::string& text);
    // The longest text, in characters; 0 for no limit.
    void SetLimitText(int maxChars);
    void SetDigitsOnly(bool digitsOnly);
    void SetReadOnly(bool readOnly);
    void SetBkgImage(const std::string& name) { SetImage(name); }
    void SetTextColor(Argb color) override;
    // A field that takes keys, not text: every key press and release it gets
    // while it has the focus goes to `handler`, Tab and Enter included, and
    // the text stays what the program sets. Its window going to the
    // background and coming back does not end its input: neither is reported.
    // With `tabStop` the field is also a stop of Tab; reached by Tab, Tab and
    // Shift+Tab go on to the next stop instead of to the handler, so that a
    // keyboard user is never held in it (clicked into, it takes them too).
    void SetKeyHandler(std::function<void(const QKeyEvent&)> handler, bool tabStop = false);
    // The field has the focus, and Tab or Shift+Tab gave it.
    bool ReachedByTab() const;
    // Ends the input as leaving the field does (a key field reports
    // kEventInputDone, a text field its uncommitted typing) and lets go of the
    // focus; false when the field did not have it.
    bool EndInput();

    // As a user: focus the field, replace its text by typing, press Enter
    // unless `enter` is false.
    bool UserType(const std::string& text, bool enter = true);
    // As a user clicking into the field: it takes the focus.
    bool UserFocus();
    bool HasFocus() const;
    // As a user leaving the field (focus lost).
    bool UserLeave();
    // As a user pressing or releasing a key in the field.
    bool UserKey(QKeyEvent& event);

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnLayout() override;
    // The part of the control the line edit covers.
    virtual QRect FieldRect() const;
    void SetValidatorPattern(const QString& pattern);

    EditField* field_;
};

// A number field with step buttons; SetRange bounds the steps (not typing).
// A range without negative numbers takes digits only. A step, by a button or
// by Up or Down in the field, reports kEventClick.
class NumberEdit : public MEdit {
public:
    NumberEdit();
    void SetRange(int min, int max);
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }

    // As a user pressing the up or down button.
    bool ClickUp();
    bool ClickDown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnUserClick(const QPointF& pos) override;
    QRect FieldRect() const override;
    virtual QRectF UpRect() const;
    virtual QRectF DownRect() const;

private:
    void Step(int delta);
    int min_ = -99999;
    int max_ = 99999;
};

// The same with the buttons on either side: "-" left, "+" right.
class NumberEdit2 : public NumberEdit {
protected:
    QRect FieldRect() const override;
    QRectF UpRect() const override;
    QRectF DownRect() const override;
};

// One DPI stage: a colour mark, the stage title and its editable value.
// Clicking the tile checks it (exclusive in its group) and reports
// kEventClick; typing in the value reports kEventValue for every change and
// kEventInputDone when committed.
class DPIControl : public ButtonBase {
public:
    DPIControl();
    ~DPIControl() override;

    // The typed value; 0 while the field is empty.
    int GetValue() const;
    bool IsEmpty() const;
    void SetValue(int value);
    void SetColor(ColorRef color);
    ColorRef GetColor() const { return color_; }

    // As a user: type `text` into the value field and press Enter unless
    // `enter` is false.
    bool UserType(const std::string& text, bool enter = true);
    // Commits typing not yet committed (kEventInputDone) and lets go of the
    // focus, for news that must come after what the user typed; true when
    // there was some.
    bool EndInput();

    // As a user clicking into the value field: it takes the focus.
    bool UserFocus();
    bool HasFocus() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void OnLayout() override;

private:
    EditField* field_;
    ColorRef color_ = 0x0000FF;
};

}  // namespace ORMUI
