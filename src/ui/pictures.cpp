/*
 * Paints the passive picture-like controls. MText and MPicture draw a title and an image in a show
 * mode. CGifPicture plays a skin animation through QMovie, or spins twelve dots on a timer when no
 * movie loads. CArea fills a colour and passes mouse drags to its dialog window's BeginDrag,
 * DragTo and EndDrag. CDeviceState greys its image when unlit. BatteryCtrl clips a fill image to
 * the charge level over an outline, and draws by hand when either image is missing.
 */
#include "ui/pictures.h"

#include "ui/mdialog.h"
#include "ui/accessible.h"
#include "ui/skin.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QMovie>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ORMUI {
namespace {

// The columns of `image` that hold anything opaque, as fractions of its width.
std::pair<qreal, qreal> OpaqueSpan(const QPixmap& image)
{
    // Converted to ARGB32 so each scan line can be read as QRgb values.
    const QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
    int first = pixels.width(), last = -1;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(row[x]) > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    // An empty or fully transparent image counts as spanning the whole width, which also avoids
    // dividing by a zero width.
    if (last < first)
        return {0.0, 1.0};
    // last + 1 ends the span after the last opaque column: opaque columns 10 to 89 of 100 give
    // 0.10 to 0.90.
    return {qreal(first) / pixels.width(), qreal(last + 1) / pixels.width()};
}

// `image` with every opaque pixel in `color`.
QPixmap Tinted(const QPixmap& image, const QColor& color)
{
    QPixmap tinted = image;
    QPainter p(&tinted);
    // SourceIn takes the colour from the fill and the alpha from the image, so transparent pixels
    // stay transparent.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(), tinted.deviceIndependentSize()), color);
    return tinted;
}

// The image without its colours, its transparency kept.
QPixmap Greyed(const QPixmap& image)
{
    QImage pixels = image.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(pixels.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int grey = qGray(line[x]);
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    QPixmap greyed = QPixmap::fromImage(pixels);
    // The ratio is copied so the greyed pixmap draws at the source's logical size.
    greyed.setDevicePixelRatio(image.devicePixelRatio());
    return greyed;
}

}  // namespace

// ---- MText, MPicture --------------------------------------------------------

MText::MText()
{
    SetPassive(true);
}

void MText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawTitle(p, rect(), TextColor());
}

MPicture::MPicture()
{
    SetPassive(true);
    SetAlignment(Align::Center);
}

void MPicture::SetShowMode(ShowMode mode)
{
    mode_ = mode;
    update();
}

void MPicture::SetTransparent(int alpha)
{
    // Alpha is clamped to 0..255 and used as painter opacity, so 128 draws at about 50%.
    alpha_ = std::clamp(alpha, 0, 255);
    update();
}

void MPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(alpha_ / 255.0);
    const QPixmap& image = Image();
    if (!image.isNull()) {
        DrawFrame(p, image, 0, 1, rect(), mode_);
    } else if (!ImageName().empty() && GetTitle().empty()) {
        // A missing file: a quiet outline where the picture belongs.
        p.setRenderHint(QPainter::Antialiasing);
        // The dashed outline appears only when an image was named but did not load and no title
        // fills the space.
        QPen pen(ToQColor(kColorBorder), std::max<qreal>(1, Scale()), Qt::DashLine);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6 * Scale(), 6 * Scale());
    }
    DrawTitle(p, rect(), TextColor());
}

// ---- CGifPicture ------------------------------------------------------------

CGifPicture::CGifPicture() : spinner_(new QTimer(this))
{
    SetPassive(true);
    spinner_->setInterval(60);
    connect(spinner_, &QTimer::timeout, this, [this] {
        // Twelve steps at 60 ms make one turn of the spinner every 720 ms.
        step_ = (step_ + 1) % 12;
        update();
    });
    SetImage("loading.gif");
}

CGifPicture::~CGifPicture() = default;

void CGifPicture::SetImage(const std::string& name)
{
    MControl::SetImage(name);
    // Any previous movie is deleted first. movie_ stays null when the name is empty or unreadable
    // or the movie is invalid, and a null movie_ selects the dot spinner.
    delete movie_;
    movie_ = nullptr;
    const QString path = QString::fromStdString(SkinPath(name).string());
    if (!name.empty() && QFileInfo(path).isReadable()) {
        auto* movie = new QMovie(path, QByteArray(), this);
        if (movie->isValid()) {
            movie->setCacheMode(QMovie::CacheAll);
            connect(movie, &QMovie::frameChanged, this, [this] { update(); });
            movie->jumpToFrame(0);  // shown still until it runs
            movie_ = movie;
        } else {
            delete movie;
        }
    }
    // Reapplies the stored run state, so a new image keeps playing or stays still as before.
    SetRunState(running_);
}

void CGifPicture::SetRunState(bool running)
{
    running_ = running;
    if (movie_) {
        // With a movie the spinner timer stays off, and a paused movie resumes from its frame
        // instead of restarting.
        spinner_->stop();
        if (!running)
            movie_->setPaused(true);
        else if (movie_->state() == QMovie::Paused)
            movie_->setPaused(false);
        else
            movie_->start();
    } else if (running) {
        spinner_->start();
    } else {
        spinner_->stop();
    }
    update();
}

int CGifPicture::CurrentFrame() const
{
    return movie_ ? movie_->currentFrameNumber() : step_;
}

void CGifPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (movie_) {
        const QPixmap frame = movie_->currentPixmap();
        if (!frame.isNull()) {
            DrawFrame(p, frame, 0, 1, rect(), ShowMode::Fit);
            return;
        }
    }
    // Twelve dots round a circle, the newest brightest.
    const qreal side = std::min(width(), height());
    const QPointF centre = QRectF(rect()).center();
    const qreal radius = side * 0.34, dot = side * 0.06;
    for (int i = 0; i < 12; ++i) {
        // The angle starts at -π/2, so dot 0 sits at the top and the index runs clockwise on
        // screen.
        const qreal angle = 2 * std::numbers::pi * i / 12 - std::numbers::pi / 2;
        // Age 0 is the current step's dot. Alpha drops by 0.85/12 for each step back, so the
        // oldest dot (age 11) is about 0.22.
        const int age = (step_ - i + 12) % 12;
        QColor color = ToQColor(kColorAccent);
        color.setAlphaF(float(1.0 - 0.85 * age / 12.0));
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(centre + QPointF(std::cos(angle), std::sin(angle)) * radius, dot, dot);
    }
}

// ---- CArea, CRoundArea, MTabLayout ------------------------------------------

CArea::CArea() = default;

void CArea::SetColor(Argb color)
{
    color_ = color;
    update();
}

void CArea::paintEvent(QPaintEvent*)
{
    // A fully transparent colour paints nothing, leaving the parent visible.
    if (qAlpha(color_) == 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ToQColor(color_));
    const qreal r = Radius();
    if (r > 0)
        p.drawRoundedRect(rect(), r, r);
    else
        p.drawRect(rect());
}

void CArea::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on an area with drag_ set and a dialog starts a drag. Ignored events go on
    // to the parent widget.
    if (!drag_ || event->button() != Qt::LeftButton || !Dialog())
        return event->ignore();
    // The cast reaches MWindow's protected drag methods, which CArea may call as its friend.
    static_cast<MWindow*>(Dialog())->BeginDrag(event->globalPosition().toPoint());
    event->accept();
}

void CArea::mouseMoveEvent(QMouseEvent* event)
{
    if (!drag_ || !Dialog())
        return event->ignore();
    static_cast<MWindow*>(Dialog())->DragTo(event->globalPosition().toPoint());
    event->accept();
}

void CArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (!drag_ || !Dialog())
        return event->ignore();
    static_cast<MWindow*>(Dialog())->EndDrag();
    event->accept();
}

CRoundArea::CRoundArea() = default;

MTabLayout::MTabLayout() = default;

// Presses and releases are ignored so the parent widget receives them.
void MTabLayout::mousePressEvent(QMouseEvent* event)
{
    event->ignore();
}

void MTabLayout::mouseReleaseEvent(QMouseEvent* event)
{
    event->ignore();
}

// ---- CDeviceState -----------------------------------------------------------

CDeviceState::CDeviceState()
{
    SetPassive(true);
    SetImage("img_state.png");
    SetAlignment(Align::Center);
}

void CDeviceState::SetLit(bool lit)
{
    lit_ = lit;
    update();
}

void CDeviceState::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap& image = Image();
    if (image.isNull())
        DrawFallbackPanel(p, rect(), false, Scale());
    else
        DrawPanel(p, lit_ ? image : Greyed(image), 0, 1, rect(), QMargins(14, 8, 14, 8), Scale());
    DrawTitle(p, QRectF(rect()).adjusted(8 * Scale(), 0, -8 * Scale(), 0), lit_ ? TextColor() : kColorTextDim);
}

// ---- BatteryCtrl ------------------------------------------------------------

BatteryCtrl::BatteryCtrl()
{
    SetPassive(true);
    SetBatteryIcon("icon\\icon_battery_bkg.png", "icon\\icon_charge.png",
                   "icon\\icon_batteryvalue.png");
}

void BatteryCtrl::SetBatteryInfo(int level, int state)
{
    const int before = level_;
    // The level is clamped to 0..100. Accessibility hears only of changes to the clamped level.
    level_ = std::clamp(level, 0, 100);
    state_ = state;
    update();
    if (level_ != before)
        NotifyAccessible(*this, QAccessible::ValueChanged);
}

void BatteryCtrl::SetBatteryIcon(const std::string& background, const std::string& charge,
                                 const std::string& value)
{
    charge_ = charge;
    value_ = value;
    // Only the names are kept and read ahead here; paintEvent fetches both images with SkinImage
    // on each paint.
    ReadSkinImageAhead(charge);
    ReadSkinImageAhead(value);
    SetImage(background);
}

void BatteryCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPixmap& outline = Image();
    const QPixmap fill = SkinImage(value_);
    const bool known = state_ != kUnknown;
    if (outline.isNull() || fill.isNull()) {
        // Drawn by hand: a body, a tip, and the level as a bar.
        const qreal s = Scale();
        // The body spans the middle 60% of the height and leaves 4 scaled pixels at the right for
        // the tip.
        const QRectF body(1, height() * 0.2, width() - 4 * s, height() * 0.6);
        p.setPen(QPen(ToQColor(kColorText), std::max<qreal>(1, s)));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(body, 2 * s, 2 * s);
        p.fillRect(QRectF(body.right(), body.center().y() - body.height() / 4, 2 * s,
                          body.height() / 2),
                   ToQColor(kColorText));
        if (known) {
            const QRectF bar = body.adjusted(2 * s, 2 * s, -2 * s, -2 * s);
            // At 20 or below the bar is red, otherwise accent-coloured. Level 50 fills half the
            // bar's width.
            p.fillRect(QRectF(bar.topLeft(), QSizeF(bar.width() * level_ / 100.0, bar.height())),
                       ToQColor(level_ <= 20 ? 0xFFFF4D4D : kColorAccent));
        }
    } else {
        QSizeF size = outline.deviceIndependentSize();
        size.scale(QSizeF(rect().size()), Qt::KeepAspectRatio);
        QRectF box(QPointF(), size);
        box.moveCenter(QRectF(rect()).center());
        // An unknown state draws only the outline, at 45% opacity.
        p.setOpacity(known ? 1.0 : 0.45);
        DrawFrame(p, outline, 0, 1, box);
        if (known) {
            const auto [from, to] = OpaqueSpan(fill);
            // The level maps onto the fill's opaque columns, not the whole image: with a span of
            // 0.1 to 0.9, level 25 puts the clip edge at 30% of the box width.
            const qreal right = box.width() * (from + (to - from) * level_ / 100.0);
            p.save();
            p.setClipRect(QRectF(box.left(), box.top(), right, box.height()));
            // Low levels are tinted red only while not charging.
            DrawFrame(p, level_ <= 20 && state_ != kCharging ? Tinted(fill, QColor(255, 77, 77)) : fill,
                      0, 1, box);
            p.restore();
        }
        p.setOpacity(1.0);
    }
    const QPixmap bolt = SkinImage(charge_);
    // The bolt is fitted over the whole control, only while charging and only when its image
    // loads.
    if (state_ == kCharging && !bolt.isNull())
        DrawFrame(p, bolt, 0, 1, rect(), ShowMode::Fit);
}

}  // namespace ORMUI
