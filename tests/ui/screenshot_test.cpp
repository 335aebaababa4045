// Renders skinned dialogs offscreen and checks that they draw: the right
// size, a dark look, and real content rather than one flat colour.
#include "ui_test_support.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace qxtest;

using namespace ORMUI;

namespace {

// A main-window-like frame with one control of most kinds.
void BuildFrame(RecordingDialog& d)
{
    // The background picture covers the whole 1121 by 780 design area, so every later control is
    // drawn on top of it.
    d.CreateControl<MPicture>(30, {0, 0, 1121, 780})->SetImage("background.png");
    // A draggable area across the top 64 pixels, where the logo, title, window buttons and status
    // controls sit.
    d.CreateArea(32, {0, 0, 1121, 64})->EnableWndDrag(true);
    d.CreateControl<MPicture>(33, {20, 12, 60, 52})->SetImage("logo\\logo.png");
    d.CreateControl<MText>(35, {70, 18, 200, 46}, "QX-V9")->SetFontWidth(18);
    d.CreateControl<CImageButton>(36, {1080, 18, 1108, 46})->SetImage("sysbtn_close.png");
    d.CreateControl<CImageButton>(38, {1046, 18, 1074, 46})->SetImage("sysbtn_maximize.png");
    d.CreateControl<CImageButton>(37, {1012, 18, 1040, 46})->SetImage("sysbtn_min.png");
    d.CreateControl<BatteryCtrl>(40, {900, 22, 930, 38})->SetBatteryInfo(70, 1);
    d.CreateControl<CDeviceState>(41, {700, 18, 880, 46}, "Connected");
    auto* tabs = d.CreateControl<MTabCtrl>(45, {20, 80, 400, 140});
    MControl* page = d.CreateControl<MTabLayout>(47, {0, 150, 1121, 780});
    // The DPI tab passes 47, the id of the layout created just above; the other two tabs pass
    // none.
    tabs->InsertItem(1, "icon\\tab_home.png", "Home");
    tabs->InsertItem(3, "icon\\tab_dpi.png", "DPI", 47);
    tabs->InsertItem(6, "icon\\tab_set.png", "Settings");
    tabs->SetSelectItem(1);

    // Controls given page as their last argument are created inside the layout rather than
    // directly on the dialog.
    d.CreateControl<CRoundArea>(83, {20, 160, 560, 760}, {}, page)->SetColor(0xE60F161E);
    d.CreateControl<MPicture>(86, {620, 200, 900, 600}, {}, page)
        ->SetImage("device\\img_mouse.png");
    const ColorRef colours[] = {255, 65280, 16711680};
    for (int i = 0; i < 3; ++i) {
        // Three DPI stages stacked 48 pixels apart, all in one group: the third (i = 2) spans y
        // 286 to 322.
        auto* stage = d.CreateControl<DPIControl>(
            101 + i, {40, 190 + 48 * i, 280, 226 + 48 * i}, "DPI", page);
        stage->SetValue(800 * (i + 1));
        stage->SetColor(colours[i]);
        stage->SetGroupName("MOUSE_DPICTRL");
    }
    // Checks the middle stage of the three, id 102.
    d.GetControl<DPIControl>(102)->SetCheck(true);
    auto* slider = d.CreateControl<DPISlider>(107, {40, 350, 520, 370}, {}, page);
    slider->SetRange(1, 144);
    slider->SetProgress(16);
    auto* combo = d.CreateControl<MComboBox>(123, {40, 400, 260, 432}, {}, page);
    combo->AddItem("Breathing", 3);
    // Selects the entry by its data value, 3, which is the one just added.
    combo->SelectData(3);
    d.CreateControl<MButton>(88, {300, 400, 420, 436}, "Apply", page);
    d.CreateControl<CRadioButton>(130, {40, 460, 160, 484}, "1.0mm", page)->SetCheck(true);
    d.CreateControl<CCheckButton>(135, {180, 460, 320, 484}, "Sensor A", page);
    d.CreateControl<CSwitchButton>(265, {340, 462, 384, 484}, {}, page);
    d.CreateControl<NumberEdit>(85, {40, 510, 160, 542}, {}, page)->SetEditText("8");
    for (int i = 0; i < 4; ++i) {
        // Four buttons 100 pixels apart in one group, with only the fourth (i == 3) checked.
        auto* rate = d.CreateControl<ColorButtonEx>(
            114 + i, {40 + 100 * i, 570, 130 + 100 * i, 602}, "1000Hz", page);
        rate->SetGroupName("REPORTRATE");
        rate->SetCheck(i == 3);
    }
    d.CreateControl<CGifPicture>(150, {440, 500, 520, 580}, {}, page);
}

// What Measure reports: how many distinct colours it sampled, and their mean luminance on the 0 to
// 255 channel scale.
struct Look {
    int colours;
    double meanLuminance;
};

// Samples every second pixel along both axes and keeps each distinct QRgb, alpha included, while
// summing luminance over the same samples.
Look Measure(const QImage& image)
{
    std::set<QRgb> colours;
    double luminance = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            colours.insert(c);
            // Rec. 709 weights, which add up to 1, so green counts most and a pure white pixel
            // scores 255.
            luminance += 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
        }
    }
    // Divides by the number of 2 by 2 cells: a 4 by 4 image samples (0,0), (2,0), (0,2) and (2,2)
    // and divides their sum by 2 * 2 = 4.
    return {int(colours.size()), luminance / ((image.height() / 2) * (image.width() / 2))};
}

TEST(Screenshot, MainFrameDrawsADarkSkinnedWindow)
{
    RecordingDialog d;
    // Set before the window is created, so that InitUI finds it and builds the frame.
    d.build = BuildFrame;
    ASSERT_TRUE(d.CreateMain());
    const QImage shot = d.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // grab renders at the device pixel ratio, so the image is the logical window size times that
    // ratio.
    EXPECT_EQ(shot.size(), d.size() * d.devicePixelRatio());
    const Look look = Measure(shot);
    EXPECT_GT(look.colours, 500);  // gradients, pictures, text: not a flat fill
    EXPECT_LT(look.meanLuminance, 70.0);  // a dark theme
    // Building and drawing the frame delivers no notifications to OnMessage.
    EXPECT_TRUE(d.events.empty());

    // Scaled down to half size it still draws the whole design.
    d.resize(560, 390);
    // 560 by 390 is about half of the 1121 by 780 design size.
    const QImage small = d.grab().toImage();
    EXPECT_EQ(small.size(), QSize(560, 390) * d.devicePixelRatio());
    EXPECT_GT(Measure(small).colours, 200);
}

TEST(Screenshot, MissingImagesDrawFallbacksInsteadOfFailing)
{
    RecordingDialog d;
    d.build = [](RecordingDialog& self) {
        // Controls are created here by type name, and each is given an image path that does not
        // exist.
        const char* types[] = {"MPicture", "CImageButton", "MButton", "CIconButton",
                               "CRadioButton", "CCheckButton", "CSwitchButton", "MComboBox",
                               "MEdit", "NumberEdit", "MSlider", "CDeviceState", "BatteryCtrl",
                               "CGifPicture", "CHelpButton", "MouseCtrl"};
        int id = 1;
        for (const char* type : types) {
            // Six cells to a row on a 70 by 40 pitch: id 7 gives column 1 and row 1, so the
            // rectangle {80, 50, 140, 80}.
            MControl* c = self.CreateControl(type, id, {10 + 70 * (id % 6), 10 + 40 * (id / 6),
                                                        70 + 70 * (id % 6), 40 + 40 * (id / 6)});
            c->SetImage("missing\\nothing.png");
            // The callout control also gets one item, so it has something of its own to draw.
            if (auto* callouts = dynamic_cast<MouseCtrl*>(c))
                callouts->AddItem(1, "Button 1", MouseCtrl::kRight, {0, 0}, {0, 0});
            ++id;
        }
        // The dialog's own background image is missing too, and the window is made layered on top
        // of that.
        self.LoadBKImage("missing_background.png");
        self.SetLayeredWindow(true);
    };
    ASSERT_TRUE(d.Create(nullptr, "Fallback", kWsPopup | kWsVisible, 0, {0, 0, 430, 230}));
    const QImage shot = d.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Only a low floor of 20 colours: with no images at all, the fallbacks must still draw more
    // than a flat fill.
    EXPECT_GT(Measure(shot).colours, 20);
}

// The selected callout's box and line take the accent colour; the others stay grey.
TEST(Screenshot, TheSelectedCalloutIsDrawnInTheAccentColour)
{
    RecordingDialog d;
    d.build = [](RecordingDialog& self) {
        auto* callouts = self.CreateControl<MouseCtrl>(87, {0, 0, 400, 200});
        callouts->SetLabelSize(140, 46);
        // Each item runs from x 150 to x 300 on its own row, 50 for the first and 150 for the
        // second.
        callouts->AddItem(1, "Button 1", MouseCtrl::kLeft, {150, 50}, {300, 50});
        callouts->AddItem(2, "Button 2", MouseCtrl::kLeft, {150, 150}, {300, 150});
        callouts->SetItemText(0, "Left click");
        callouts->SetItemText(1, "Right click");
        // Selects the second item, the one on row 150 that the checks below expect in the accent
        // colour.
        callouts->SetSelectItem(1);
    };
    ASSERT_TRUE(d.Create(nullptr, "Callouts", kWsPopup | kWsVisible, 0, {0, 0, 400, 200}));
    const QImage shot = d.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Logical coordinates are scaled by r to find the same spot in the device-pixel image.
    const qreal r = d.devicePixelRatio();
    // Halfway along each line, between its box and its point.
    const QColor plain = shot.pixelColor(int(225 * r), int(50 * r));
    const QColor selected = shot.pixelColor(int(225 * r), int(150 * r));
    // High blue and green with little red: the accent colour reads as cyan.
    EXPECT_GT(selected.blue(), 150);
    EXPECT_GT(selected.green(), 120);
    EXPECT_LT(selected.red(), 90);
    EXPECT_LT(plain.blue(), 120);
    // Red and blue within 40 of each other mark the unselected line as grey.
    EXPECT_LT(std::abs(plain.red() - plain.blue()), 40);  // grey, not cyan
}

TEST(Screenshot, MessageBoxShapedDialogDrawsItsPanelAndText)
{
    RecordingDialog d;
    d.build = [](RecordingDialog& self) {
        self.LoadBKImage("bk_prompt.png");
        self.SetBackMode(MDialog::kBackKeepCorners, 30);
        self.CreateControl("MText", 31, {20, 10, 410, 50}, "Reset")->SetFontWidth(16);
        self.CreateControl("MText", 32, {20, 60, 410, 150}, "Restore the default DPI stages?");
        self.CreateControl("MButton", 33, {90, 170, 200, 206}, "OK");
        self.CreateControl("MButton", 34, {230, 170, 340, 206}, "Cancel");
    };
    // Created as a popup tool window at the 430 by 230 size that the checks below expect.
    ASSERT_TRUE(d.Create(nullptr, "MessageBox", kWsPopup | kWsVisible, kWsExToolWindow,
                         {0, 0, 430, 230}));
    // Centring moves the window but must leave its size alone, which the next check compares.
    d.CenterWindow();
    const QImage shot = d.grab().toImage();
    EXPECT_EQ(shot.size(), QSize(430, 230) * d.devicePixelRatio());
    EXPECT_GT(Measure(shot).colours, 50);
    // A message drawn over the panel must change the rendering, so the new grab cannot equal the
    // first one.
    d.SetMessage("Bluetooth is not supported", {0, 100, 430, 130}, 16);
    EXPECT_NE(d.grab().toImage(), shot);
}

}  // namespace
