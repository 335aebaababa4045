/*
 * Registers a gtest global environment that creates the one QApplication before any test and
 * destroys it after all of them; registration happens at static initialisation through
 * kEnvironment. ProcessEvents and WaitFor pump that application's event loop so queued work and
 * deferred deletions run.
 */
#include "support/qt_app.h"

#include "ui/manager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <memory>

namespace qxtest {

namespace {

class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        // A platform set by the caller is kept; offscreen is only the default.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication holds on to argc and argv, so they live in members for as long as app_
        // does.
        app_ = std::make_unique<QApplication>(argc_, argv_);
        // A message box over a hidden window must not end the program.
        app_->setQuitOnLastWindowClosed(false);
        // The offscreen platform cannot raise windows, and says so every time.
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                              const QString& text) {
            // previous_ is static because only a capture-less lambda converts to a
            // QtMessageHandler.
            if (previous_ && !text.contains("does not support raise"))
                previous_(type, context, text);
        });
        ORMUI::Manager::SetFontName("Open Sans Semibold");
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[8] = "qx-test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    static inline QtMessageHandler previous_ = nullptr;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // processEvents leaves deleteLater objects pending; this flush deletes them before the call
    // returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Blocks up to 10 ms waiting for events, so done is checked again at least that often.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

}  // namespace qxtest
