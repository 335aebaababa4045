/*
 * Turns skin image names into files, decodes and caches them, draws frames and stretchable panels
 * from them, and makes fonts that fit their text. SkinImage looks in QPixmapCache first, then
 * takes a decode that ReadSkinImageAhead started on Qt's thread pool, and only then loads from
 * disk. Whatever it finds is cached with a device pixel ratio of kSkinScale, so image pixels map
 * onto design units. Each image is a horizontal strip of equal frames; DrawFrame draws one frame
 * fitted into a target, and DrawPanel draws one in nine pieces. The pending-decode map and the
 * pixmap cache are used only from the UI thread.
 */
#include "ui/skin.h"

#include "platform/user_folders.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <memory>

namespace ORMUI {

QColor ToQColor(Argb argb)
{
    return QColor::fromRgba(argb);
}

QColor FromColorRef(ColorRef ref)
{
    // Red sits in the low byte and blue in bits 16–23, so 0x00FF0000 is pure blue. ToColorRef
    // packs the same way and drops alpha.
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

ColorRef ToColorRef(const QColor& color)
{
    return ColorRef(color.red()) | ColorRef(color.green()) << 8 | ColorRef(color.blue()) << 16;
}

std::filesystem::path SkinFolder()
{
    return ResourceFolder() / "skin";
}

std::filesystem::path SkinPath(const std::string& name)
{
    std::string relative = name;
    // Names may use backslashes, as in "icon\icon_record.png"; these become path separators on
    // every platform.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return SkinFolder() / relative;
}

namespace {

// Keyed by name so that a repaint never touches the file system.
QString CacheKey(const std::string& name)
{
    return QStringLiteral("ormui/") + QString::fromStdString(name);
}

// Images being decoded on Qt's thread pool, by name. Like QPixmapCache, one
// for the process, used on the UI thread only.
std::map<std::string, std::shared_future<QImage>>& ImagesAhead()
{
    static std::map<std::string, std::shared_future<QImage>> ahead;
    return ahead;
}

}  // namespace

void ReadSkinImageAhead(const std::string& name)
{
    QPixmap cached;
    // Does nothing for an empty name, for an image already being decoded, or for one already
    // cached.
    if (name.empty() || ImagesAhead().count(name) || QPixmapCache::find(CacheKey(name), &cached))
        return;
    // The promise is shared with the task, and the future stays in the map until SkinImage takes
    // it. A file that cannot be read yields a null image, which SkinImage then treats as missing.
    auto decoded = std::make_shared<std::promise<QImage>>();
    ImagesAhead().emplace(name, decoded->get_future().share());
    const QString path = QString::fromStdString(SkinPath(name).string());
    QThreadPool::globalInstance()->start([decoded, path] {
        // In the form a pixmap keeps, so that taking it costs no copy.
        QImage image(path);
        image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        decoded->set_value(std::move(image));
    });
}

QPixmap SkinImage(const std::string& name)
{
    if (name.empty())
        return {};
    const QString key = CacheKey(name);
    QPixmap image;
    if (QPixmapCache::find(key, &image))
        return image;
    if (const auto ahead = ImagesAhead().find(name); ahead != ImagesAhead().end()) {
        // Waits here if the decode is still running. The entry is removed once it has been taken.
        QImage decoded = ahead->second.get();
        ImagesAhead().erase(ahead);
        image = QPixmap::fromImage(std::move(decoded));
    } else {
        image.load(QString::fromStdString(SkinPath(name).string()));
    }
    // A failed load is not cached, so every later call tries the disk again.
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(kSkinScale);
    QPixmapCache::insert(key, image);
    return image;
}

QRectF FrameRect(const QPixmap& image, int frame, int frames)
{
    // A frame count below 1 counts as 1, and the frame is clamped to the strip. For example, a
    // 120-pixel strip of 4 frames gives frame 2 at x 60 with a width of 30.
    frames = std::max(frames, 1);
    const qreal width = qreal(image.width()) / frames;
    frame = std::clamp(frame, 0, frames - 1);
    return {frame * width, 0, width, qreal(image.height())};
}

void DrawFrame(QPainter& p, const QPixmap& image, int frame, int frames, const QRectF& target,
               ShowMode mode)
{
    if (image.isNull() || target.isEmpty())
        return;
    const QRectF source = FrameRect(image, frame, frames);
    QRectF to = target;
    // Stretch fills the target exactly. Any other mode keeps the frame's size in design units and
    // centres it, shrinking it with its aspect kept when it is too large. Fit always scales to the
    // target, growing small images too.
    if (mode != ShowMode::Stretch) {
        QSizeF natural = source.size() / kSkinScale;
        if (mode == ShowMode::Fit || natural.width() > target.width() ||
            natural.height() > target.height())
            natural.scale(target.size(), Qt::KeepAspectRatio);
        to = QRectF(QPointF(), natural);
        to.moveCenter(target.center());
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(to, image, source);
    p.restore();
}

void DrawPanel(QPainter& p, const QPixmap& image, int frame, int frames, const QRectF& target,
               const QMargins& margins, qreal scale)
{
    if (image.isNull() || target.isEmpty())
        return;
    // The margins are in design units. They split the frame into nine pieces: the corners keep
    // their size times `scale`, while the edges and the centre stretch.
    const QRectF s = FrameRect(image, frame, frames);
    // Source margins in image pixels, target margins in device-independent
    // pixels; both are cut so opposite corners never overlap.
    qreal sl = margins.left() * kSkinScale, sr = margins.right() * kSkinScale;
    qreal st = margins.top() * kSkinScale, sb = margins.bottom() * kSkinScale;
    // When the margins are wider than the frame, both are scaled down together: margins totalling
    // 30 pixels on a 20-pixel frame become two thirds of their size.
    const qreal fitX = std::min<qreal>(1.0, s.width() / std::max<qreal>(sl + sr, 1));
    const qreal fitY = std::min<qreal>(1.0, s.height() / std::max<qreal>(st + sb, 1));
    sl *= fitX, sr *= fitX, st *= fitY, sb *= fitY;
    qreal tl = sl / kSkinScale * scale, tr = sr / kSkinScale * scale;
    qreal tt = st / kSkinScale * scale, tb = sb / kSkinScale * scale;
    const qreal shrinkX = std::min<qreal>(1.0, target.width() / std::max<qreal>(tl + tr, 1));
    const qreal shrinkY = std::min<qreal>(1.0, target.height() / std::max<qreal>(tt + tb, 1));
    tl *= shrinkX, tr *= shrinkX, tt *= shrinkY, tb *= shrinkY;

    const qreal sx[4] = {s.left(), s.left() + sl, s.right() - sr, s.right()};
    const qreal sy[4] = {s.top(), s.top() + st, s.bottom() - sb, s.bottom()};
    const qreal tx[4] = {target.left(), target.left() + tl, target.right() - tr, target.right()};
    const qreal ty[4] = {target.top(), target.top() + tt, target.bottom() - tb, target.bottom()};
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const QRectF from(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
            const QRectF to(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
            // Pieces of zero size, such as those left by a zero margin, are skipped.
            if (from.width() > 0 && from.height() > 0 && to.width() > 0 && to.height() > 0)
                p.drawPixmap(to, image, from);
        }
    }
    p.restore();
}

void DrawFallbackPanel(QPainter& p, const QRectF& target, bool highlighted, qreal scale)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ToQColor(highlighted ? kColorAccent : kColorOutline), std::max(1.0, scale)));
    p.setBrush(ToQColor(kColorRaised));
    // The radius is capped at half the smaller side. The half-pixel inset puts a one-pixel outline
    // onto whole pixels.
    const qreal radius = std::min({6 * scale, target.width() / 2, target.height() / 2});
    p.drawRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

bool TextFits(const QFont& font, const QString& text, const QRectF& area, int flags)
{
    // Half a pixel of slack: a text that fills its area exactly is not cut.
    const QRectF needed = QFontMetricsF(font).boundingRect(area, flags, text);
    return needed.width() <= area.width() + 0.5 && needed.height() <= area.height() + 0.5;
}

QFont FittedFont(const QFont& font, const QString& text, const QRectF& area, int flags)
{
    QFont fitted = font;
    const int full = font.pixelSize();
    // The size steps down one pixel at a time, but never below kMinTextShrink of the full size.
    // When even that does not fit, the smallest size is returned. A font sized in points has
    // pixelSize() -1, so the loop does not run and the font comes back unchanged.
    const int smallest = std::max(1, int(std::ceil(full * kMinTextShrink)));
    for (int size = full; size >= smallest; --size) {
        fitted.setPixelSize(size);
        if (TextFits(fitted, text, area, flags))
            break;
    }
    return fitted;
}

QString ResolveFontFamily(const QString& family)
{
    // Falls back to "DejaVu Sans" when the family is not installed.
    return QFontDatabase::hasFamily(family) ? family : QStringLiteral("DejaVu Sans");
}

QFont MakeFont(const std::string& family, int pixelSize)
{
    // The application's family was resolved when it was set.
    const QString name = family.empty() ? QApplication::font().family()
                                        : ResolveFontFamily(QString::fromStdString(family));
    QFont font(name);
    // The size is at least 1 pixel, so a zero or negative size still gives a usable font.
    font.setPixelSize(std::max(pixelSize, 1));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

}  // namespace ORMUI
