// The base of every control: identity, design-space geometry, visibility,
// title and font, skin image, and the one path by which a user action
// becomes an event of the owning dialog's OnMessage.
#pragma once

#include "ui/ui_types.h"

#include <QFont>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <string>

class QKeyEvent;

namespace ORMUI {

class MDialog;

class MControl : public QWidget {
public:
    MControl();
    ~MControl() override;

    int GetID() const { return id_; }
    MDialog* Dialog() const { return dialog_; }

    // Geometry is in design units; the dialog scales it with the window.
    void SetRect(const MRect& rect);
    MRect GetRect() const { return rect_; }
    void SetVisible(bool visible);
    bool IsVisible() const { return !isHidden(); }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return isEnabled(); }
    void SetTooltip(const std::string& text);
    void UpdateControl() { update(); }

    // Title and font. The font width is the pixel height in design units.
    virtual void SetTitle(const std::string& text);
    std::string GetTitle() const { return title_; }
    void SetFont(const std::string& family, int width);
    void SetFontName(const std::string& family);
    void SetFontWidth(int width);
    int FontWidth() const { return fontWidth_; }
    void SetAlignment(Align align);
    void SetVAlignment(VAlign align);
    virtual void SetTextColor(Argb color);
    Argb TextColor() const { return textColor_; }

    // The control's main skin image ("img_button.png", "icon\tab_home.png").
    virtual void SetImage(const std::string& name);
    std::string ImageName() const { return image_; }
    // That image, loaded once; null when it is missing.
    const QPixmap& Image() const;

    // User actions for tests and automation: a real mouse press and release
    // at the control's centre, through Qt's event delivery. False when a user
    // could not reach the control (hidden, or disabled).
    bool Click();
    bool RightClick();
    // The same at a point of the control, in its own pixels.
    bool ClickAt(const QPointF& pos, Qt::MouseButton button = Qt::LeftButton);
    bool CanUserAct() const;
    // What Space and Enter do while the control has the keyboard focus, and
    // what a screen reader's press does: a click for buttons, the open list
    // for a drop-down.
    virtual void ActivateByKey() {}

    // The name a screen reader says for a control whose caption does not
    // name it (a drop-down, a field, an image button), in the current language.
    void SetAccessibleText(const std::string& text);

    // How the caption was last drawn: where, in which font and flags, and
    // whether it had to be cut short (then its tooltip holds it whole).
    struct TitleLayout {
        QRectF area;
        QFont font;
        int flags = 0;
        bool elided = false;
    };
    const TitleLayout& LastTitleLayout() const { return titleLayout_; }

protected:
    // A control that only shows something lets mouse presses fall through to
    // what lies below it (a drag area, the window) unless it has a tooltip.
    void SetPassive(bool passive);
    // Reports a user action to the dialog's OnMessage.
    void Report(int event, intptr_t p1 = 0, intptr_t p2 = 0);

    qreal Scale() const { return scale_; }
    // The control's font at the current scale.
    QFont TextFont() const { return font(); }
    int TextFlags() const;
    void DrawTitle(QPainter& p, const QRectF& area, Argb color) const;
    bool Hovered() const { return hovered_; }
    bool Pressed() const { return pressed_; }

    // A left click released over the control, and a right click.
    virtual void OnUserClick(const QPointF& /*pos*/) {}
    virtual void OnUserRightClick(const QPointF& /*pos*/) {}
    // Called after the control got its new pixel geometry and scale.
    virtual void OnLayout() {}
    // A key pressed while the control has the focus; true when it used it.
    // Space and Enter reach ActivateByKey unless this takes them.
    virtual bool OnUserKey(const QKeyEvent& /*event*/) { return false; }
    // Where the focus ring is drawn, in the control's pixels.
    virtual QRectF FocusArea() const { return rect(); }
    // Gives the keyboard focus to `control` as Tab would, ring and all.
    static void FocusByKey(QWidget& control);

    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class MDialog;
    void Attach(MDialog* dialog, int id, const MRect& rect, MControl* container);
    void ApplyLayout();
    void DrawFocusRing();
    // A field of the control (it takes the focus) is named as the control is.
    void NameFields();

    MDialog* dialog_ = nullptr;
    MControl* container_ = nullptr;
    int id_ = 0;
    MRect rect_;
    qreal scale_ = 1.0;
    std::string title_;
    std::string fontName_;
    int fontWidth_ = 14;
    Align align_ = Align::Left;
    VAlign valign_ = VAlign::Center;
    Argb textColor_;
    std::string image_;
    mutable QPixmap imageCache_;
    mutable bool imageLoaded_ = false;
    bool passive_ = false;
    bool hovered_ = false;
    bool pressed_ = false;
    // The tooltip is the cut caption, set by DrawTitle, not by the program.
    mutable bool autoTip_ = false;
    mutable TitleLayout titleLayout_;
};

}  // namespace ORMUI
