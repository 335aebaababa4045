// Controls that show something and take no input: texts, pictures, the
// busy animation, panels and pages, the device state and the battery.
#pragma once

#include "ui/mcontrol.h"

#include <QPointer>

class QMovie;
class QTimer;

namespace ORMUI {

// A text in the window's text colour (B8D3EF unless set).
class MText : public MControl {
public:
    MText();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A skin image; without an image it shows its title.
class MPicture : public MControl {
public:
    MPicture();
    void SetShowMode(ShowMode mode);
    ShowMode GetShowMode() const { return mode_; }
    // 0 (invisible) to 255 (opaque).
    void SetTransparent(int alpha);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ShowMode mode_ = ShowMode::Stretch;
    int alpha_ = 255;
};

// The busy picture: plays an animated image ("loading.gif") while running;
// without a readable animation it draws a spinner of its own.
class CGifPicture : public MControl {
public:
    CGifPicture();
    ~CGifPicture() override;
    void SetImage(const std::string& name) override;
    void SetRunState(bool running);
    bool IsRunning() const { return running_; }
    // The frame shown now (advances while running).
    int CurrentFrame() const;
    // True when the image was readable and plays; false when the spinner of
    // its own stands in.
    bool PlaysImage() const { return movie_ != nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMovie* movie_ = nullptr;
    QTimer* spinner_;
    int step_ = 0;
    bool running_ = false;
};

// A rectangle of colour (fully transparent by default) that can hold other
// controls and can move the window when dragged.
class CArea : public MControl {
public:
    CArea();
    void SetColor(Argb color);
    Argb GetColor() const { return color_; }
    void EnableWndDrag(bool enable) { drag_ = enable; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    virtual qreal Radius() const { return 0; }

private:
    Argb color_ = 0;
    bool drag_ = false;
};

// A panel with rounded corners.
class CRoundArea : public CArea {
public:
    CRoundArea();

protected:
    qreal Radius() const override { return 10 * Scale(); }
};

// A page: holds the controls created with it as their parent; an MTabCtrl
// shows one page at a time.
class MTabLayout : public MControl {
public:
    MTabLayout();

protected:
    // Presses on the page itself go on to the window.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The device-state text of the header on "img_state.png", whose light is
// lit while the link it stands for is live; unlit, the image is drawn grey.
class CDeviceState : public MControl {
public:
    CDeviceState();
    void SetLit(bool lit);
    bool IsLit() const { return lit_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool lit_ = true;
};

// The battery: level 0..100 and a charge state (1 charging, 2 unknown,
// otherwise on battery), drawn from an outline, a fill and a charge sign.
class BatteryCtrl : public MControl {
public:
    BatteryCtrl();
    // What `state` says: the charge states the mouse reports.
    enum State : int { kDischarging = 0, kCharging = 1, kUnknown = 2 };
    void SetBatteryInfo(int level, int state);
    int GetLevel() const { return level_; }
    int GetState() const { return state_; }
    void SetBatteryIcon(const std::string& background, const std::string& charge,
                        const std::string& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int level_ = 0;
    int state_ = kUnknown;
    std::string charge_;
    std::string value_;
};

}  // namespace ORMUI
