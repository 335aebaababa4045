// Sliders over a range of whole positions. Dragging reports kEventValue at
// every new position and kEventClick when the button is released;
// SetProgress reports nothing.
#pragma once

#include "ui/mcontrol.h"

namespace ORMUI {

class MSlider : public MControl {
public:
    MSlider();

    void SetRange(int min, int max);
    int GetMin() const { return min_; }
    int GetMax() const { return max_; }
    // Clamped to the range.
    void SetProgress(int position);
    int GetProgress() const { return position_; }
    void SetThumbImage(const std::string& name);
    void SetBkgImage(const std::string& name) { SetImage(name); }

    // As a user dragging the thumb to `position` and letting go.
    bool UserSetProgress(int position);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The arrow keys move by one, Page Up and Page Down by a tenth of the
    // range, Home and End to its ends; each is a drag and a release.
    bool OnUserKey(const QKeyEvent& event) override;

    // The bar's thickness in design units.
    virtual qreal BarHeight() const { return 6; }

private:
    QRectF Track() const;
    int PositionAt(qreal x) const;
    void DragTo(int position);

    int min_ = 0;
    int max_ = 100;
    int position_ = 0;
    std::string thumb_;
    bool dragging_ = false;
};

// The slider of the current DPI stage.
class DPISlider : public MSlider {
public:
    DPISlider();

protected:
    qreal BarHeight() const override { return 8; }
};

}  // namespace ORMUI
