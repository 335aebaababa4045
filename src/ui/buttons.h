// Buttons: push buttons drawn from skin strips, and the kinds with a check
// state (radio, check box, switch, report-rate button). A click reports
// kEventClick after the check state has changed; SetCheck reports nothing.
#pragma once

#include "ui/mcontrol.h"

#include <QMargins>

namespace ORMUI {

class ButtonBase : public MControl {
public:
    // Checking an exclusive button (radio, ColorButtonEx, DPIControl) with a
    // group name unchecks the others of that group in the same dialog.
    void SetCheck(bool checked);
    bool GetCheck() const { return checked_; }
    void SetGroupName(const std::string& group) { group_ = group; }
    std::string GetGroupName() const { return group_; }
    bool IsExclusive() const { return toggle_ == Toggle::Exclusive; }
    // Space and Enter click the button.
    void ActivateByKey() override;

protected:
    enum class Toggle { None, Flip, Exclusive };
    explicit ButtonBase(Toggle toggle);

    // The arrow keys move the choice within an exclusive group.
    bool OnUserKey(const QKeyEvent& event) override;
    void OnUserClick(const QPointF& pos) override;
    void OnUserRightClick(const QPointF& pos) override;
    // Frame of a kButtonFrames strip for the current state.
    int StateFrame() const;

private:
    friend class MDialog;
    void SetCheckSilently(bool checked);

    Toggle toggle_;
    bool checked_ = false;
    std::string group_;
};

// An image of four states ("sysbtn_close.png"), fitted to the rectangle,
// with the title on it when there is one.
class CImageButton : public ButtonBase {
public:
    CImageButton() : ButtonBase(Toggle::None) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A text button on a stretchable four-state panel ("img_button.png").
class MButton : public ButtonBase {
public:
    MButton();
    // A dot in the top right corner: something waits for this button.
    void SetMarked(bool marked);
    bool IsMarked() const { return marked_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void DrawBody(QPainter& p);
    void DrawMark(QPainter& p);

private:
    bool marked_ = false;
};

// An MButton with an icon before its text ("icon\icon_rec.png").
class CIconButton : public MButton {
public:
    void SetIcon(const std::string& name);
    std::string GetIcon() const { return icon_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string icon_;
};

// A text link: no panel, underlined while the mouse is over it.
class CTextButton : public ButtonBase {
public:
    CTextButton() : ButtonBase(Toggle::None) {}

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A small "?" button whose tooltip is the help text.
class CHelpButton : public CImageButton {
public:
    CHelpButton();
};

// A mark of two states ("btn_radiobox.png", "btn_checkbox.png") before the text.
class MarkButton : public ButtonBase {
protected:
    using ButtonBase::ButtonBase;
    void paintEvent(QPaintEvent* event) override;
};

class CRadioButton : public MarkButton {
public:
    CRadioButton();
};

class CCheckButton : public MarkButton {
public:
    CCheckButton();
};

// An on/off switch drawn from two images.
class CSwitchButton : public ButtonBase {
public:
    CSwitchButton();
    void SetImages(const std::string& off, const std::string& on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string on_;
};

// One of a row of exclusive choices (the report rates): a pill filled with
// its colour while checked.
class ColorButtonEx : public ButtonBase {
public:
    ColorButtonEx();
    void SetColor(ColorRef color);
    ColorRef GetColor() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorRef color_;
};

}  // namespace ORMUI
