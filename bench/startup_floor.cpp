// The floor for the start-up benchmark: the least a Qt Widgets program does
// to put one empty 1121 x 780 window on the screen. Prints "shown" after its
// first frame, the same way qx-v9 does, and runs until it is ended.
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted_)
            return;
        painted_ = true;
        QTimer::singleShot(0, [] {
            std::puts("shown");
            std::fflush(stdout);
        });
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.resize(1121, 780);
    window.show();
    return app.exec();
}
