/*
 * Builds the text-entry controls around EditField, a frameless QLineEdit each owner embeds as a
 * child and drives through its callbacks. Typing marks the field pending, and Enter or losing the
 * focus commits it, which owners turn into kEventInputDone; focus becomes kEventFocus. With a key
 * handler set, the field turns read-only and every key goes to that handler. MEdit lays the field
 * over its skin panel, NumberEdit and NumberEdit2 add clamped step buttons, and DPIControl puts a
 * digits field on an exclusive colour button.
 */
#include "ui/edits.h"

#include "platform/text.h"
#include "ui/accessible.h"
#include "ui/skin.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

#include <algorithm>

namespace ORMUI {
namespace {

// Unscaled borders of the edit panel image, handed to DrawPanel with the control's scale.
const QMargins kEditMargins(6, 6, 6, 6);

bool IsTabKey(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Tab || event.key() == Qt::Key_Backtab;
}
// The number field's step buttons.
constexpr const char* kUpImage = "img_btn_addvalue.png";
constexpr const char* kDownImage = "img_btn_subtract.png";

}  // namespace

// ---- EditField --------------------------------------------------------------

EditField::EditField(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    // Only a click gives a field focus: a window being shown or activated
    // must not report a focus event the user never caused.
    setFocusPolicy(Qt::ClickFocus);
    connect(this, &QLineEdit::returnPressed, this, [this] { Commit(); });
    // Only user edits mark the field pending; setText does not emit textEdited, so program text
    // never leads to a commit.
    connect(this, &QLineEdit::textEdited, this, [this] {
        pending_ = true;
        if (onTyped)
            onTyped();
    });
    SetColors(kColorText);
}

void EditField::Commit()
{
    pending_ = false;
    // Let go first: the focus-out this causes finds nothing left to commit.
    clearFocus();
    if (onCommit)
        onCommit();
}

bool EditField::EndInput()
{
    // Commits only when typed text waits, and says whether it did.
    if (!pending_)
        return false;
    Commit();
    return true;
}

void EditField::SetProgramText(const QString& text)
{
    // The pending mark is cleared so a later focus-out commits nothing for program-set text.
    pending_ = false;
    setText(text);
}

void EditField::SetColors(Argb text)
{
    // A palette, not a style sheet: a sheet's text colour would also make
    // the hint, at half strength, too faint to read.
    QPalette colors = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Base, Qt::transparent);
        // Disabled text always takes the dim colour whatever is asked; the transparent base lets
        // the owner's panel show through.
        colors.setColor(group, QPalette::Text, ToQColor(group == QPalette::Disabled ? kColorTextDim : text));
        colors.setColor(group, QPalette::PlaceholderText, ToQColor(kColorTextDim));
        colors.setColor(group, QPalette::Highlight, ToQColor(kColorAccent));
        colors.setColor(group, QPalette::HighlightedText, ToQColor(kColorWindow));
    }
    setPalette(colors);
}

// Called from owners' destructors: the callbacks capture the owner, while the field, a child
// widget, lives on until the base destructor deletes it, so events it gets meanwhile must not
// reach the destroyed owner.
void EditField::Detach()
{
    onFocusIn = nullptr;
    onTyped = nullptr;
    onCommit = nullptr;
    onKey = nullptr;
    onStep = nullptr;
}

bool EditField::event(QEvent* event)
{
    // Before QWidget's own handling, which would move the focus on Tab and
    // let shortcuts take their keys.
    const QEvent::Type type = event->type();
    const bool keyEvent = type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride;
    // A key field takes every key and shortcut override itself; Tab and Backtab pass only for a
    // tabStop field reached by Tab, so the focus can move on. An override is just accepted, so no
    // shortcut claims the key, and only presses and releases reach onKey.
    if (onKey && keyEvent && !(ReachedByTab() && IsTabKey(static_cast<const QKeyEvent&>(*event)))) {
        event->accept();
        if (type != QEvent::ShortcutOverride)
            onKey(static_cast<const QKeyEvent&>(*event));
        return true;
    }
    // Named after its control (its label may have changed while hidden).
    if (type == QEvent::Show) {
        if (auto* owner = dynamic_cast<MControl*>(parentWidget()); owner && accessibleName() != AccessibleName(*owner))
            setAccessibleName(AccessibleName(*owner));
    }
    if (onStep && type == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            event->accept();
            onStep(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    const bool handled = QLineEdit::event(event);
    // Enter ends the input here; it must not go on to the control that
    // holds the field and act on it too.
    if (type == QEvent::KeyPress) {
        const int key = static_cast<const QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            event->accept();
            return true;
        }
    }
    return handled;
}

bool EditField::ReachedByTab() const
{
    // True only for a tabStop field that has the focus and whose last focus-in came from Tab or
    // Backtab.
    return tabStop && hasFocus() && (focusReason_ == Qt::TabFocusReason || focusReason_ == Qt::BacktabFocusReason);
}

void EditField::focusInEvent(QFocusEvent* event)
{
    // The window coming back to the front keeps the way the field was reached.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        focusReason_ = event->reason();
    QLineEdit::focusInEvent(event);
    // A key field does not report focus again when its window is merely activated; an ordinary
    // field does.
    if (onKey && event->reason() == Qt::ActiveWindowFocusReason)
        return;
    if (onFocusIn)
        onFocusIn();
}

void EditField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    // The owner draws its frame lit while the field has the focus.
    parentWidget()->update();
    // A context menu or a popup taking focus is not the end of the input,
    // nor, for a key field, its window going to the background.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::PopupFocusReason)
        return;
    // An ordinary field commits only typed text; leaving it untouched reports nothing.
    if (!onKey) {
        if (pending_)
            Commit();
        return;
    }
    // A key field has nothing pending; leaving it ends its input.
    if (reason != Qt::ActiveWindowFocusReason && onCommit)
        onCommit();
}

void EditField::TypeAsUser(const std::string& text, bool enter)
{
    // The focus event makes the owner report focus as a click would; selectAll lets the typed text
    // replace the old. Each character is a press and release, '\b' becoming Backspace, so "12\b3"
    // leaves "13"; letters use their upper-case key code. Enter is one press, only when asked.
    QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(this, &focus);
    selectAll();
    for (const QChar c : QString::fromStdString(text)) {
        const bool back = c == QChar('\b');
        const int key = back ? int(Qt::Key_Backspace) : c.toUpper().unicode();
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, back ? QString() : QString(c));
        QApplication::sendEvent(this, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, back ? QString() : QString(c));
        QApplication::sendEvent(this, &release);
    }
    if (!enter)
        return;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
}

bool EditField::ClickAsUser()
{
    // Qt gives the focus only for a press from the window system; this one
    // is sent, so it takes the focus as such a press would.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    const QPointF pos = QRectF(rect()).center();
    const QPointF global = mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(this, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(this, &release);
    // False when the focus policy does not allow click focus.
    return hasFocus();
}

// ---- MEdit ------------------------------------------------------------------

MEdit::MEdit() : field_(new EditField(this))
{
    SetImage("img_edit.png");
    // Focus relights the panel frame and reports kEventFocus; a commit repaints and reports
    // kEventInputDone.
    field_->onFocusIn = [this] {
        update();
        Report(kEventFocus);
    };
    field_->onCommit = [this] {
        update();
        Report(kEventInputDone);
    };
}

MEdit::~MEdit()
{
    field_->Detach();
}

std::string MEdit::GetEditText() const
{
    return field_->text().toStdString();
}

void MEdit::SetEditText(const std::string& text)
{
    field_->SetProgramText(QString::fromStdString(text));
}

int MEdit::GetNumber() const
{
    return ParseDecimal(GetEditText());
}

void MEdit::SetTipInfo(const std::string& text)
{
    field_->setPlaceholderText(QString::fromStdString(text));
}

void MEdit::SetLimitText(int maxChars)
{
    // Zero or a negative count gives 32767, QLineEdit's default maximum.
    field_->setMaxLength(maxChars > 0 ? maxChars : 32767);
}

void MEdit::SetDigitsOnly(bool digitsOnly)
{
    // ASCII digits: other scripts' digits are no number to this program.
    SetValidatorPattern(digitsOnly ? QStringLiteral("[0-9]*") : QString());
}

void MEdit::SetValidatorPattern(const QString& pattern)
{
    // The old validator goes before the new one is set; an empty pattern leaves the field without
    // one.
    delete field_->validator();
    field_->setValidator(pattern.isEmpty() ? nullptr
                                           : new QRegularExpressionValidator(
                                                 QRegularExpression(pattern), field_));
}

void MEdit::SetReadOnly(bool readOnly)
{
    field_->setReadOnly(readOnly);
}

void MEdit::SetTextColor(Argb color)
{
    MControl::SetTextColor(color);
    field_->SetColors(color);
}

bool MEdit::UserType(const std::string& text, bool enter)
{
    // A key field is read-only (see SetKeyHandler), so typing into it this way is refused as well.
    if (!CanUserAct() || field_->isReadOnly())
        return false;
    field_->TypeAsUser(text, enter);
    return true;
}

void MEdit::SetKeyHandler(std::function<void(const QKeyEvent&)> handler, bool tabStop)
{
    // A handler makes the field read-only and keeps input methods out; an empty one restores
    // editing. tabStop counts only together with a handler.
    const bool keys = static_cast<bool>(handler);
    field_->onKey = std::move(handler);
    field_->tabStop = keys && tabStop;
    field_->setReadOnly(keys);
    // Keys, not composed text: no input method may catch them first.
    field_->setAttribute(Qt::WA_InputMethodEnabled, !keys);
}

bool MEdit::EndInput()
{
    // Only a focused field has input to end; dropping the focus runs focusOutEvent, which commits
    // pending text or calls a key field's onCommit.
    if (!field_->hasFocus())
        return false;
    field_->clearFocus();
    return true;
}

bool MEdit::UserFocus()
{
    return CanUserAct() && field_->ClickAsUser();
}

bool MEdit::HasFocus() const
{
    return field_->hasFocus();
}

bool MEdit::ReachedByTab() const
{
    return field_->ReachedByTab();
}

bool MEdit::UserKey(QKeyEvent& event)
{
    if (!CanUserAct())
        return false;
    QApplication::sendEvent(field_, &event);
    return true;
}

bool MEdit::UserLeave()
{
    if (!CanUserAct())
        return false;
    if (field_->hasFocus()) {
        field_->clearFocus();
        return true;
    }
    // Unfocused, a Tab focus-out is sent anyway, so focusOutEvent still commits pending text or
    // calls a key field's onCommit.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(field_, &leave);
    return true;
}

QRect MEdit::FieldRect() const
{
    const int dx = int(8 * Scale());
    return rect().adjusted(dx, 1, -dx, -1);
}

void MEdit::OnLayout()
{
    field_->setGeometry(FieldRect());
    field_->setFont(TextFont());
    field_->setAlignment(Qt::Alignment(TextFlags() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
}

void MEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& image = Image();
    const bool focused = field_->hasFocus();
    // Frame 1 of the panel strip while the field has the focus, frame 0 otherwise.
    if (image.isNull())
        DrawFallbackPanel(p, rect(), focused, Scale());
    else
        DrawPanel(p, image, focused ? 1 : 0, kEditFrames, rect(), kEditMargins, Scale());
    if (!isEnabled())
        p.fillRect(rect(), QColor(20, 22, 27, 110));
}

// ---- NumberEdit -------------------------------------------------------------

NumberEdit::NumberEdit()
{
    ReadSkinImageAhead(kUpImage);
    ReadSkinImageAhead(kDownImage);
    SetValidatorPattern(QStringLiteral("-?[0-9]*"));
    SetAlignment(Align::Center);
    field_->onStep = [this](int delta) { Step(delta); };
}

void NumberEdit::SetRange(int min, int max)
{
    // A reversed range is swapped: SetRange(10, 0) gives 0..10. The current text is not clamped
    // here; the next Step does that.
    min_ = std::min(min, max);
    max_ = std::max(min, max);
    // A minus sign could only give a number the range turns away.
    SetValidatorPattern(min_ >= 0 ? QStringLiteral("[0-9]*") : QStringLiteral("-?[0-9]*"));
}

bool NumberEdit::ClickUp()
{
    return ClickAt(UpRect().center());
}

bool NumberEdit::ClickDown()
{
    return ClickAt(DownRect().center());
}

void NumberEdit::OnUserClick(const QPointF& pos)
{
    if (UpRect().contains(pos))
        Step(+1);
    else if (DownRect().contains(pos))
        Step(-1);
}

void NumberEdit::Step(int delta)
{
    const int before = GetNumber();
    // Returns early only when the clamped value is unchanged and the text already reads exactly
    // that number; with max 10 and text "010", Up still rewrites it to "10" and reports
    // kEventClick.
    const int after = std::clamp(before + delta, min_, max_);
    if (after == before && GetEditText() == std::to_string(before))
        return;
    SetEditText(std::to_string(after));
    Report(kEventClick);
}

QRect NumberEdit::FieldRect() const
{
    const int dx = int(6 * Scale());
    return rect().adjusted(dx, 1, -int(UpRect().width()) - dx, -1);
}

QRectF NumberEdit::UpRect() const
{
    // Step column at most 22 units wide and never wider than the control is high; Up is its top
    // half, Down the bottom half.
    const qreal side = std::min<qreal>(height(), 22 * Scale());
    return {width() - side, 0, side, height() / 2.0};
}

QRectF NumberEdit::DownRect() const
{
    const QRectF up = UpRect();
    return up.translated(0, up.height());
}

void NumberEdit::paintEvent(QPaintEvent* event)
{
    MEdit::paintEvent(event);
    QPainter p(this);
    const int frame = isEnabled() ? 0 : 3;
    const QPixmap up = SkinImage(kUpImage);
    const QPixmap down = SkinImage(kDownImage);
    const qreal inset = 2 * Scale();
    const QRectF upArea = UpRect().adjusted(inset, inset, -inset, -inset);
    const QRectF downArea = DownRect().adjusted(inset, inset, -inset, -inset);
    // If either image is missing, both buttons fall back to drawn + and - signs.
    if (up.isNull() || down.isNull()) {
        p.setPen(ToQColor(kColorText));
        p.setFont(TextFont());
        p.drawText(upArea, Qt::AlignCenter, QStringLiteral("+"));
        p.drawText(downArea, Qt::AlignCenter, QStringLiteral("-"));
        return;
    }
    DrawFrame(p, up, frame, kButtonFrames, upArea, ShowMode::Fit);
    DrawFrame(p, down, frame, kButtonFrames, downArea, ShowMode::Fit);
}

// Down sits at the left and Up at the right, each full height and min(height, width / 3) wide: a
// 90x24 control gets 24-wide buttons and the field from x 24 to 66.
QRect NumberEdit2::FieldRect() const
{
    const int side = int(UpRect().width());
    return rect().adjusted(side, 1, -side, -1);
}

QRectF NumberEdit2::UpRect() const
{
    const qreal side = std::min<qreal>(height(), width() / 3.0);
    return {width() - side, 0, side, qreal(height())};
}

QRectF NumberEdit2::DownRect() const
{
    return {0, 0, UpRect().width(), qreal(height())};
}

// ---- DPIControl -------------------------------------------------------------

DPIControl::DPIControl() : ButtonBase(Toggle::Exclusive), field_(new EditField(this))
{
    field_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), field_));
    field_->setMaxLength(5);
    // Every edit reports kEventValue at once, before any commit.
    field_->onTyped = [this] { Report(kEventValue); };
    field_->onCommit = [this] { Report(kEventInputDone); };
}

DPIControl::~DPIControl()
{
    field_->Detach();
}

int DPIControl::GetValue() const
{
    return ParseDecimal(field_->text().toStdString());
}

bool DPIControl::IsEmpty() const
{
    return field_->text().isEmpty();
}

void DPIControl::SetValue(int value)
{
    field_->SetProgramText(QString::number(value));
}

void DPIControl::SetColor(ColorRef color)
{
    color_ = color;
    update();
}

bool DPIControl::UserType(const std::string& text, bool enter)
{
    if (!CanUserAct())
        return false;
    field_->TypeAsUser(text, enter);
    return true;
}

bool DPIControl::EndInput()
{
    // Commits only pending typed text; unlike MEdit::EndInput, a focused field with nothing typed
    // keeps its focus.
    return field_->EndInput();
}

bool DPIControl::UserFocus()
{
    return CanUserAct() && field_->ClickAsUser();
}

bool DPIControl::HasFocus() const
{
    return field_->hasFocus();
}

void DPIControl::OnLayout()
{
    const qreal s = Scale();
    // The field fills the right 45 % less a 10-unit margin, 2 units in from top and bottom; the
    // left part stays the button face with the dot and title.
    field_->setGeometry(QRectF(width() * 0.55, 2 * s, width() * 0.45 - 10 * s, height() - 4 * s)
                            .toRect());
    field_->setFont(TextFont());
    field_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DPIControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = Scale();
    const QColor color = FromColorRef(color_);
    const QRectF body = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal r = std::min(body.height() / 2, 8 * s);
    p.setBrush(ToQColor(GetCheck() || Hovered() ? kColorBorder : kColorRaised));
    p.setPen(QPen(GetCheck() ? color : ToQColor(kColorOutline), std::max<qreal>(1, 1.5 * s)));
    p.drawRoundedRect(body, r, r);

    // A dot of the button's colour, at most 14 units and half the height, gains a ring 3 units out
    // while checked.
    const qreal dot = std::min<qreal>(height() * 0.5, 14 * s);
    const QPointF centre(10 * s + dot / 2, height() / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, dot / 2, dot / 2);
    if (GetCheck()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(color, std::max<qreal>(1, 1.5 * s)));
        p.drawEllipse(centre, dot / 2 + 3 * s, dot / 2 + 3 * s);
    }
    const QRectF title(centre.x() + dot / 2 + 8 * s, 0, width() * 0.55 - centre.x(), height());
    DrawTitle(p, title, GetCheck() ? 0xFFFFFFFF : TextColor());
    if (!isEnabled())
        p.fillRect(rect(), QColor(20, 22, 27, 120));
}

}  // namespace ORMUI
