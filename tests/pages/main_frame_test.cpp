// The main window's frame.
#include "pages/main_frame.h"
#include "support/qt_app.h"
#include "ui/skin.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

using namespace ORMUI;

// The window reads a design-size copy of its background; a copy drawn
// differently from the double-size picture would show as soon as the window
// is resized.
TEST(MainFrame, BackgroundMatchesAtEverySize)
{
    FrameBackground background;
    const QImage design = background.ScaledTo({1121, 780});
    ASSERT_EQ(design.size(), QSize(1121, 780));
    QImageReader reader(QString::fromStdString(SkinPath("background.png").string()));
    reader.setScaledSize({1121, 780});
    const QImage halved = reader.read().convertToFormat(QImage::Format_RGB32);
    const QImage ours = design.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(halved.size(), ours.size());
    qint64 difference = 0;
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = halved.pixel(x, y);
            difference += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                          std::abs(qBlue(a) - qBlue(b));
        }
    }
    EXPECT_LT(double(difference) / (3.0 * ours.width() * ours.height()), 1.0);
    EXPECT_EQ(background.ScaledTo({2242, 1560}).size(), QSize(2242, 1560));
}


// On a screen too small for the design size the window opens fitted to it:
// the background is read ahead at that size, and the window's own rounding
// of a pixel does not make it read again.
TEST(MainFrame, TheBackgroundIsReadAheadAtTheFittedSize)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QSize expected = FrameBackground::ExpectedPixels(*screen);
    const QSize available = screen->availableGeometry().size() * screen->devicePixelRatio();
    EXPECT_LE(expected.width(), std::max(available.width(), 1121));
    EXPECT_LE(expected.height(), std::max(available.height(), 780));

    FrameBackground background(QSize(800, 557));
    const QImage ahead = background.ScaledTo({800, 557});
    ASSERT_EQ(ahead.size(), QSize(800, 557));
    EXPECT_EQ(background.ScaledTo({801, 556}).cacheKey(), ahead.cacheKey());
    EXPECT_EQ(background.ScaledTo({1121, 780}).size(), QSize(1121, 780));
}
