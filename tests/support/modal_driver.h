// A hand for the program's modal dialogs in tests: it acts in the next
// dialog of a kind that runs its modal loop, from inside that loop, while the
// code that opened it waits. A dialog the act leaves open is closed, so that
// a test never hangs in it.
#pragma once

#include "ui/mwindow.h"

#include <QApplication>
#include <QObject>
#include <QTimerEvent>

#include <functional>

namespace qxtest {

template <class Dialog>
class ModalDriver : public QObject {
public:
    explicit ModalDriver(std::function<void(Dialog&)> act) : act_(std::move(act)), timer_(startTimer(5)) {}
    ~ModalDriver() override { killTimer(timer_); }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // The act has run.
    bool Acted() const { return acted_; }
    // The act left the dialog open, and the driver closed it.
    bool ClosedForTheAct() const { return closed_; }

protected:
    void timerEvent(QTimerEvent*) override
    {
        if (acted_)
            return;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = dynamic_cast<Dialog*>(widget);
            if (!dialog || !dialog->isVisible() || !dialog->InModalLoop())
                continue;
            acted_ = true;
            act_(*dialog);
            if (dialog->isVisible() && dialog->InModalLoop()) {
                closed_ = true;
                dialog->DestroyWindow();
            }
            return;
        }
    }

private:
    std::function<void(Dialog&)> act_;
    int timer_;
    bool acted_ = false;
    bool closed_ = false;
};

}  // namespace qxtest
