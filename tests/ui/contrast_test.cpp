// Every text and control outline the skin draws, against the colour it is
// drawn on: 4.5:1 for text, 3:1 for outlines and the focus ring. Surfaces of
// skin images are measured on the images themselves.
#include "ui_test_support.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace qxtest;
using namespace ORMUI;

namespace {

constexpr double kTextFloor = 4.5;
constexpr double kOutlineFloor = 3.0;

double Channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c)
{
    return 0.2126 * Channel(c.red()) + 0.7152 * Channel(c.green()) + 0.0722 * Channel(c.blue());
}

double Contrast(const QColor& a, const QColor& b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `over` (with its alpha) laid on the opaque `under`.
QColor Over(const QColor& over, const QColor& under)
{
    const double a = over.alphaF();
    const auto mix = [a](int f, int b) { return int(std::lround(a * f + (1 - a) * b)); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

QColor Over(Argb over, const QColor& under)
{
    return Over(ToQColor(over), under);
}

// The fill at the centre of frame `frame` of a skin strip, laid on `under`.
QColor Fill(const char* image, int frame, int frames, const QColor& under)
{
    const QImage strip = SkinImage(image).toImage();
    const QRectF r = FrameRect(SkinImage(image), frame, frames);
    return Over(strip.pixelColor(r.center().toPoint()), under);
}

// The outline of frame `frame`: of the first pixels across its left edge at
// mid-height, the one that stands out most from `under`.
QColor Edge(const char* image, int frame, int frames, const QColor& under)
{
    const QImage strip = SkinImage(image).toImage();
    const QRectF r = FrameRect(SkinImage(image), frame, frames);
    QColor best = under;
    for (int dx = 0; dx < 6; ++dx) {
        const QColor c = Over(strip.pixelColor(int(r.left()) + dx, int(r.center().y())), under);
        if (Contrast(c, under) > Contrast(best, under))
            best = c;
    }
    return best;
}

struct Pair {
    std::string what;
    QColor ink;
    QColor surface;
    double floor;
};

TEST(Contrast, EveryTextAndOutlineOfTheSkinMeetsItsFloor)
{
    ASSERT_FALSE(SkinImage("img_button.png").isNull()) << "the skin is not where the tests run";
    const QColor window = ToQColor(kColorWindow);
    // The pages' two panel colours, over the window.
    const QColor darkPanel = Over(0xE60F161E, window);
    const QColor bluePanel = Over(0xE61F2C37, window);
    const std::pair<std::string, QColor> panels[] = {
        {"window", window},
        {"panel", ToQColor(kColorPanel)},
        {"raised", ToQColor(kColorRaised)},
        {"dark page panel", darkPanel},
        {"blue page panel", bluePanel},
    };
    std::vector<std::pair<std::string, QColor>> textSurfaces(std::begin(panels), std::end(panels));
    for (int f = 0; f < 3; ++f) {
        const std::string n = std::to_string(f);
        textSurfaces.emplace_back("button frame " + n, Fill("img_button.png", f, kButtonFrames, bluePanel));
        textSurfaces.emplace_back("drop-down frame " + n, Fill("img_combobox.png", f, kButtonFrames, bluePanel));
    }
    for (int f = 0; f < 2; ++f) {
        const std::string n = std::to_string(f);
        textSurfaces.emplace_back("field frame " + n, Fill("img_edit.png", f, kEditFrames, bluePanel));
        textSurfaces.emplace_back("callout frame " + n, Fill("img_key_bkg.png", f, 2, darkPanel));
    }
    textSurfaces.emplace_back("selected tab", Over(QColor(0, 209, 255, 38), window));
    textSurfaces.emplace_back("selected row", Over(0x3300D1FF, bluePanel));

    std::vector<Pair> pairs;
    // Captions, hints and the bright texts go on every surface a text meets.
    const std::pair<std::string, QColor> inks[] = {
        {"text", ToQColor(kColorText)},
        {"dim text", ToQColor(kColorTextDim)},
        {"white", Qt::white},
        {"accent", ToQColor(kColorAccent)},
    };
    for (const auto& [inkName, ink] : inks) {
        for (const auto& [surfaceName, surface] : textSurfaces) {
            // The selected row draws its number in the text colour.
            if (inkName == "dim text" && surfaceName == "selected row")
                continue;
            pairs.push_back({inkName + " on " + surfaceName, ink, surface, kTextFloor});
        }
    }
    // A field's hint, as the field itself draws it.
    RecordingDialog dialog;
    ASSERT_TRUE(dialog.CreateMain());
    auto* edit = dialog.CreateControl<MEdit>(1, {10, 10, 200, 40});
    edit->SetTipInfo("Name");
    auto* field = edit->findChild<QLineEdit*>();
    field->ensurePolished();
    const QColor hint = field->palette().color(QPalette::PlaceholderText);
    for (int f = 0; f < 2; ++f)
        pairs.push_back({"field hint on field frame " + std::to_string(f), Over(hint, Fill("img_edit.png", f, kEditFrames, bluePanel)),
                         Fill("img_edit.png", f, kEditFrames, bluePanel), kTextFloor});
    // A checked report-rate pill: the window's colour on the accent.
    pairs.push_back({"checked pill", window, Over(QColor(0, 209, 255, 200), bluePanel), kTextFloor});

    // Outlines of controls in their normal state and the focus ring, on the panels.
    for (const auto& [surfaceName, surface] : panels) {
        const std::pair<std::string, QColor> outlines[] = {
            {"button edge", Edge("img_button.png", 0, kButtonFrames, surface)},
            {"drop-down edge", Edge("img_combobox.png", 0, kButtonFrames, surface)},
            {"field edge", Edge("img_edit.png", 0, kEditFrames, surface)},
            {"check box edge", Edge("btn_checkbox.png", 0, kCheckFrames, surface)},
            {"radio edge", Edge("btn_radiobox.png", 0, kCheckFrames, surface)},
            {"switch edge", Edge("img_switch_btn_off.png", 0, 1, surface)},
            {"drawn outline", ToQColor(kColorOutline)},
            {"focus ring", ToQColor(kColorAccent)},
        };
        for (const auto& [name, ink] : outlines)
            pairs.push_back({name + " on " + surfaceName, ink, surface, kOutlineFloor});
    }

    for (const Pair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        EXPECT_GE(Contrast(pair.ink, pair.surface), pair.floor)
            << pair.ink.name().toStdString() << " on " << pair.surface.name().toStdString();
    }
    EXPECT_GT(pairs.size(), 100u);
}

TEST(Contrast, TheMeasureIsTheUsualOne)
{
    EXPECT_NEAR(Contrast(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(Contrast(QColor("#777777"), Qt::white), 4.48, 0.01);
    EXPECT_NEAR(Contrast(Qt::red, Qt::red), 1.0, 1e-9);
}

}  // namespace
