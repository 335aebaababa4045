// Where a drag resizes the window instead of moving it: the edges of a window
// without an owner; a window with an owner (a dialog) only moves.
#include "ui_test_support.h"

#include <gtest/gtest.h>

namespace {

// The window's own view of its edges.
class EdgeWindow : public RecordingDialog {
public:
    using RecordingDialog::kResizeBorder;
    using RecordingDialog::ResizeEdgesAt;
};

TEST(WindowEdges, ADragFromTheEdgeOfAMainWindowResizesIt)
{
    EdgeWindow window;
    ASSERT_TRUE(window.CreateMain());
    const int w = window.width();
    const int h = window.height();
    const int b = EdgeWindow::kResizeBorder;
    struct Case {
        QPoint at;
        Qt::Edges edges;
    };
    const Case cases[] = {
        {{w / 2, h / 2}, {}},
        {{b, b}, {}},
        {{0, h / 2}, Qt::LeftEdge},
        {{b - 1, h / 2}, Qt::LeftEdge},
        {{w - 1, h / 2}, Qt::RightEdge},
        {{w - b, h / 2}, Qt::RightEdge},
        {{w / 2, 0}, Qt::TopEdge},
        {{w / 2, h - 1}, Qt::BottomEdge},
        {{0, 0}, Qt::LeftEdge | Qt::TopEdge},
        {{w - 1, h - 1}, Qt::RightEdge | Qt::BottomEdge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x() << "," << c.at.y());
        EXPECT_EQ(window.ResizeEdgesAt(c.at), c.edges);
    }

    EdgeWindow dialog;
    ASSERT_TRUE(dialog.Create(&window, "Owned", ORMUI::kWsPopup | ORMUI::kWsVisible, 0, {0, 0, 400, 260}));
    EXPECT_EQ(dialog.ResizeEdgesAt({0, 0}), Qt::Edges());
    EXPECT_EQ(dialog.ResizeEdgesAt({399, 259}), Qt::Edges());
}

}  // namespace
