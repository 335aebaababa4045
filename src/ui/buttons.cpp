/*
 * Implements the button family: ButtonBase keeps the check state and group name, turns a click or
 * ActivateByKey into the toggle its kind asks for and then reports the event, and moves through an
 * exclusive group with the arrow keys by collecting its fellows from the dialog's controls. Each
 * subclass only paints, drawing its skin image when one is loaded and a drawn fallback otherwise,
 * with the frame taken from StateFrame or the check state. SetCheck unchecks the rest of the group
 * through the dialog, while SetCheckSilently changes this button alone and still repaints and
 * tells assistive technology.
 */
#include "ui/buttons.h"

#include "ui/accessible.h"
#include "ui/mdialog.h"
#include "ui/skin.h"

#include <QPainter>

#include <algorithm>
#include <vector>

namespace ORMUI {
namespace {

const QMargins kButtonMargins(8, 8, 8, 8);

}  // namespace

// ---- ButtonBase -------------------------------------------------------------

ButtonBase::ButtonBase(Toggle toggle) : toggle_(toggle)
{
    // Reached only by Tab, so a mouse click on a button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
}

void ButtonBase::ActivateByKey()
{
    // Goes through OnUserClick at the centre, so a key toggles and reports exactly as a mouse
    // click would; nothing happens while CanUserAct is false.
    if (CanUserAct())
        OnUserClick(QRectF(rect()).center());
}

bool ButtonBase::OnUserKey(const QKeyEvent& event)
{
    const int key = event.key();
    const bool back = key == Qt::Key_Left || key == Qt::Key_Up;
    const bool forward = key == Qt::Key_Right || key == Qt::Key_Down;
    // Only an arrow key in a named exclusive group inside a dialog is taken; anything else returns
    // false so the key goes on to other handling.
    if ((!back && !forward) || toggle_ != Toggle::Exclusive || group_.empty() || !Dialog())
        return false;
    // The group in dialog order: other members only when they can act, so disabled ones are
    // skipped, and this button whatever its state.
    std::vector<ButtonBase*> group;
    for (MControl* control : Dialog()->Controls()) {
        auto* button = dynamic_cast<ButtonBase*>(control);
        if (button && button->group_ == group_ && (button == this || button->CanUserAct()))
            group.push_back(button);
    }
    const auto at = std::find(group.begin(), group.end(), this);
    const int count = int(group.size());
    // Steps one place with wrap-around: with three members and this at index 0, Left gives (0 - 1
    // + 3) % 3 = 2, the last one.
    const int next = (int(at - group.begin()) + (forward ? 1 : -1) + count) % count;
    ButtonBase* target = group[size_t(next)];
    // The focus moves first, then the target is clicked, which checks it and so unchecks this
    // button through SetCheck.
    FocusByKey(*target);
    target->ActivateByKey();
    return true;
}

void ButtonBase::SetCheck(bool checked)
{
    SetCheckSilently(checked);
    // Only checking clears the group; unchecking an exclusive button leaves the others alone, so a
    // group can end with none checked.
    if (checked && toggle_ == Toggle::Exclusive && !group_.empty() && Dialog())
        Dialog()->UncheckGroup(group_, this);
}

void ButtonBase::SetCheckSilently(bool checked)
{
    // An unchanged state returns early, so neither a repaint nor a repeated accessibility notice
    // follows.
    if (checked == checked_)
        return;
    checked_ = checked;
    update();
    NotifyChecked(*this);
}

void ButtonBase::OnUserClick(const QPointF&)
{
    // None leaves the state; Exclusive only ever checks, so clicking a checked radio keeps it
    // checked. kEventClick comes after the change, so a handler reads the new state.
    if (toggle_ == Toggle::Flip)
        SetCheck(!checked_);
    else if (toggle_ == Toggle::Exclusive)
        SetCheck(true);
    Report(kEventClick);
}

void ButtonBase::OnUserRightClick(const QPointF&)
{
    Report(kEventRightClick);
}

int ButtonBase::StateFrame() const
{
    // Frame 0 normal, 1 hovered or checked, 2 pressed, 3 disabled; disabled wins over pressed,
    // pressed over hover.
    if (!isEnabled())
        return 3;
    if (Pressed())
        return 2;
    return Hovered() || GetCheck() ? 1 : 0;
}

// ---- CImageButton -----------------------------------------------------------

void CImageButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPixmap& image = Image();
    // Without a loaded image a drawn panel stands in, lit while hovered or pressed.
    if (image.isNull())
        DrawFallbackPanel(p, rect(), Hovered() || Pressed(), Scale());
    else
        DrawFrame(p, image, StateFrame(), kButtonFrames, rect(), ShowMode::Fit);
    DrawTitle(p, rect(), TextColor());
}

CHelpButton::CHelpButton()
{
    SetImage("img_help.png");
}

// ---- MButton, CIconButton ---------------------------------------------------

MButton::MButton() : ButtonBase(Toggle::None)
{
    SetImage("img_button.png");
    SetAlignment(Align::Center);
}

void MButton::DrawBody(QPainter& p)
{
    const QPixmap& image = Image();
    if (image.isNull())
        DrawFallbackPanel(p, rect(), Hovered() || Pressed(), Scale());
    else
        DrawPanel(p, image, StateFrame(), kButtonFrames, rect(), kButtonMargins, Scale());
}

void MButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawBody(p);
    // The title keeps 6 scaled units of padding on both sides, clear of the panel edges.
    DrawTitle(p, QRectF(rect()).adjusted(6 * Scale(), 0, -6 * Scale(), 0), TextColor());
    DrawMark(p);
}

void MButton::SetMarked(bool marked)
{
    marked_ = marked;
    update();
}

void MButton::DrawMark(QPainter& p)
{
    if (!marked_)
        return;
    const qreal s = Scale();
    // A dot of radius 4 units whose edge sits 5 units in from the top and right: at scale 1 on a
    // 100-wide button its centre is (91, 9). The window-coloured outline separates it from the
    // panel.
    const qreal r = 4 * s;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(kColorWindow), 1.5 * s));
    p.setBrush(ToQColor(kColorAccent));
    p.drawEllipse(QPointF(width() - r - 5 * s, r + 5 * s), r, r);
    p.restore();
}

void CIconButton::SetIcon(const std::string& name)
{
    icon_ = name;
    ReadSkinImageAhead(name);
    update();
}

void CIconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawBody(p);
    const qreal s = Scale();
    // Icon side: at most 18 units, with 6 units clear above and below. A 32-high button at scale 1
    // gets min(20, 18) = 18 and its text starts at 10 + 18 + 6 = 34; at 12 units high or less the
    // side is not positive and the icon is skipped.
    const qreal side = std::min<qreal>(height() - 12 * s, 18 * s);
    const QPixmap icon = SkinImage(icon_);
    QRectF text = QRectF(rect()).adjusted(10 * s, 0, -10 * s, 0);
    if (!icon.isNull() && side > 0) {
        const QRectF mark(text.left(), (height() - side) / 2, side, side);
        DrawFrame(p, icon, 0, 1, mark, ShowMode::Fit);
        text.setLeft(mark.right() + 6 * s);
    }
    DrawTitle(p, text, TextColor());
    DrawMark(p);
}

// ---- CTextButton ------------------------------------------------------------

void CTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QFont font = TextFont();
    // A link: accent colour and underline while hovered, 45 % opacity when disabled.
    font.setUnderline(Hovered());
    p.setFont(font);
    QColor pen = ToQColor(Hovered() ? kColorAccent : TextColor());
    if (!isEnabled())
        pen.setAlphaF(0.45f);
    p.setPen(pen);
    p.drawText(rect(), TextFlags(), QString::fromStdString(GetTitle()));
}

// ---- Radio and check boxes --------------------------------------------------

CRadioButton::CRadioButton() : MarkButton(Toggle::Exclusive)
{
    SetImage("btn_radiobox.png");
}

CCheckButton::CCheckButton() : MarkButton(Toggle::Flip)
{
    SetImage("btn_checkbox.png");
}

void MarkButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Scale();
    // Mark square: at most 18 units, never taller than the button, at the left edge and vertically
    // centred; the title starts 8 units after it.
    const qreal side = std::min<qreal>(height(), 18 * s);
    const QRectF mark(0, (height() - side) / 2, side, side);
    const QPixmap& image = Image();
    if (!image.isNull()) {
        DrawFrame(p, image, GetCheck() ? 1 : 0, kCheckFrames, mark, ShowMode::Fit);
    } else {
        // Without an image the fallback panel is lit while checked, and an accent dot with a
        // quarter of the side as radius shows the check.
        DrawFallbackPanel(p, mark, GetCheck(), s);
        if (GetCheck()) {
            p.setBrush(ToQColor(kColorAccent));
            p.setPen(Qt::NoPen);
            p.drawEllipse(mark.center(), side / 4, side / 4);
        }
    }
    if (!isEnabled())
        p.fillRect(mark, QColor(20, 22, 27, 120));
    const Argb color = Hovered() && isEnabled() ? 0xFFFFFFFF : TextColor();
    DrawTitle(p, QRectF(rect()).adjusted(side + 8 * s, 0, 0, 0), color);
}

// ---- CSwitchButton ----------------------------------------------------------

CSwitchButton::CSwitchButton() : ButtonBase(Toggle::Flip)
{
    SetImages("img_switch_btn_off.png", "img_switch_btn_on.png");
}

void CSwitchButton::SetImages(const std::string& off, const std::string& on)
{
    // The on image name is kept here; the off image becomes the control's main image, which paint
    // uses while unchecked.
    on_ = on;
    ReadSkinImageAhead(on);
    SetImage(off);
}

void CSwitchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPixmap image = SkinImage(GetCheck() ? on_ : ImageName());
    if (!image.isNull()) {
        DrawFrame(p, image, 0, 1, rect(), ShowMode::Fit);
    } else {
        // Fallback: a pill track, accent when on and border colour when off, with a white knob of
        // radius r - 3 at the right end when on and the left end when off.
        const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
        const qreal r = track.height() / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(ToQColor(GetCheck() ? kColorAccent : kColorBorder));
        p.drawRoundedRect(track, r, r);
        p.setBrush(QColor(Qt::white));
        const qreal x = GetCheck() ? track.right() - r : track.left() + r;
        p.drawEllipse(QPointF(x, track.center().y()), r - 3, r - 3);
    }
    if (!isEnabled())
        p.fillRect(rect(), QColor(20, 22, 27, 120));
}

// ---- ColorButtonEx ----------------------------------------------------------

ColorButtonEx::ColorButtonEx()
    : ButtonBase(Toggle::Exclusive), color_(ToColorRef(ToQColor(kColorAccent)))
{
    // Starts with the accent colour until SetColor gives the button its own.
    SetAlignment(Align::Center);
}

void ColorButtonEx::SetColor(ColorRef color)
{
    color_ = color;
    update();
}

void ColorButtonEx::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Scale();
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Corner radius at most 8 units, less only when the pill is lower than 16.
    const qreal r = std::min(body.height() / 2, 8 * s);
    const QColor color = FromColorRef(color_);
    QColor fill = ToQColor(Hovered() || Pressed() ? kColorBorder : kColorRaised);
    // Checked: filled with its own colour at alpha 200, 140 while pressed, and outlined in it; the
    // title then takes the window colour to stand out on the fill.
    if (GetCheck()) {
        fill = color;
        fill.setAlpha(Pressed() ? 140 : 200);
    }
    p.setBrush(fill);
    p.setPen(QPen(GetCheck() ? color : ToQColor(kColorOutline), std::max<qreal>(1, s)));
    p.drawRoundedRect(body, r, r);
    DrawTitle(p, rect(), GetCheck() ? kColorWindow : TextColor());
}

}  // namespace ORMUI
