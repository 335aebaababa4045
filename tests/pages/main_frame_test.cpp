// The main window's frame.
#include "pages/main_frame.h"
#include "support/qt_app.h"
#include "ui/skin.h"

#include <QImageReader>

#include <gtest/gtest.h>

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

