// Skin images and the shared look: where images are found, how strips of
// state frames and stretchable panels are drawn, the theme colours, fonts.
#pragma once

#include "ui/ui_types.h"

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPixmap>
#include <QRectF>

#include <filesystem>
#include <string>

class QPainter;

namespace ORMUI {

// Skin images are drawn at twice the design size so they stay sharp when the
// window is scaled up or shown on a high-density screen.
inline constexpr qreal kSkinScale = 2.0;

// The theme. Panels are graphite, the accent is electric cyan.
inline constexpr Argb kColorWindow = 0xFF14161B;
inline constexpr Argb kColorPanel = 0xFF1C1F26;
inline constexpr Argb kColorRaised = 0xFF262A33;
inline constexpr Argb kColorBorder = 0xFF323845;
inline constexpr Argb kColorAccent = 0xFF00D1FF;
inline constexpr Argb kColorText = 0xFFB8D3EF;
// Every text colour keeps 4.5:1 against every surface it is drawn on, and the
// outline of a control 3:1 against the panel it sits on.
inline constexpr Argb kColorTextDim = 0xFF97A7BD;
inline constexpr Argb kColorOutline = 0xFF68748C;
// The opacity of the text of a disabled control.
inline constexpr qreal kDisabledTextAlpha = 0.45;

QColor ToQColor(Argb argb);
QColor FromColorRef(ColorRef ref);
ColorRef ToColorRef(const QColor& color);

// ResourceFolder()/skin.
std::filesystem::path SkinFolder();
// "icon\tab_home.png" -> <skin>/icon/tab_home.png.
std::filesystem::path SkinPath(const std::string& name);
// The image, cached; a null pixmap when the name is empty or the file is
// missing or unreadable. Its device pixel ratio is kSkinScale.
QPixmap SkinImage(const std::string& name);
// Starts decoding the image on Qt's thread pool, so that the SkinImage that
// first paints it finds it ready, or waits only for the rest. UI thread.
void ReadSkinImageAhead(const std::string& name);

// Image strips hold their states side by side, in this order.
inline constexpr int kButtonFrames = 4;  // normal, hover, pressed, disabled
inline constexpr int kCheckFrames = 2;   // off, on
inline constexpr int kTabFrames = 3;     // normal, hover, selected
inline constexpr int kEditFrames = 2;    // normal, focused
inline constexpr int kBarFrames = 2;     // track, filled part

// The source rectangle of frame `frame` of an image of `frames` states.
QRectF FrameRect(const QPixmap& image, int frame, int frames);
// Draws one frame into `target` as `mode` says.
void DrawFrame(QPainter& p, const QPixmap& image, int frame, int frames, const QRectF& target,
               ShowMode mode = ShowMode::Stretch);
// Draws one frame stretched like a panel: the corners keep their size
// (`margins` in design units, drawn at `scale`), the edges and centre stretch.
void DrawPanel(QPainter& p, const QPixmap& image, int frame, int frames, const QRectF& target,
               const QMargins& margins, qreal scale);
// What stands in for a missing panel image: a rounded graphite box.
void DrawFallbackPanel(QPainter& p, const QRectF& target, bool highlighted, qreal scale);

// True when `text` drawn with `font` and `flags` (word wrap allowed) stays
// inside `area`.
bool TextFits(const QFont& font, const QString& text, const QRectF& area, int flags);
// `font`, made smaller step by step down to kMinTextShrink of its size until
// `text` fits `area`; the smallest of those when nothing fits.
inline constexpr qreal kMinTextShrink = 0.8;
QFont FittedFont(const QFont& font, const QString& text, const QRectF& area, int flags);

// A font of the family (empty: the application's, as Manager set it) with
// the given pixel size; a family this machine lacks falls back to DejaVu Sans.
QFont MakeFont(const std::string& family, int pixelSize);
// `family` when this machine has it, otherwise DejaVu Sans.
QString ResolveFontFamily(const QString& family);

}  // namespace ORMUI
