/*
 * Gives every test one QApplication through a googletest global environment, and two helpers that
 * drive Qt's event loop: ProcessEvents runs pending work once, and WaitFor keeps running it until
 * a condition holds or the time runs out.
 */
#include "ui_test_support.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>

namespace {

// One QApplication for the whole test program, made before the first test
// and gone before main returns.
class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // Without a platform already chosen, Qt runs offscreen, so the tests need no display.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        ORMUI::Manager::SetFontName("Open Sans Semibold");
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[8] = "test_ui";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves deleteLater requests pending; this delivers them, so widgets deleted
    // that way are really gone when it returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}
