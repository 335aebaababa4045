#include "app/window_test_support.h"

#include "device/device_change.h"
#include "platform/device_notifications.h"
#include "platform/user_folders.h"
#include "ui/message_box.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace window_test {

namespace {

// One QApplication for the whole test program, made before the first test.
class QtApplicationEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        app_ = std::make_unique<QApplication>(argc_, argv_);
        app_->setQuitOnLastWindowClosed(false);
        // The offscreen platform cannot raise windows, and says so every time.
        previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context,
                                              const QString& text) {
            if (previous_ && !text.contains("does not support raise"))
                previous_(type, context, text);
        });
        ORMUI::Manager::SetFontName("Open Sans Semibold");
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[9] = "test_app";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
    static inline QtMessageHandler previous_ = nullptr;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace

void QuickClock::SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<uint32_t>(ms, 2)));
    now_ += ms;
}

void ProcessEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

// ---- WindowRig ----------------------------------------------------------------------

WindowRig::WindowRig(std::optional<VirtualKind> kind, std::filesystem::path config)
    : device(clock, kind.value_or(VirtualKind::Cable)),
      config_file(config.empty() ? ResourceFolder() / "config.xml" : std::move(config))
{
    if (!kind)
        device.Unplug();
}

WindowRig::~WindowRig()
{
    window.reset();
}

DeviceMainParts WindowRig::Parts()
{
    DeviceMainParts parts;
    parts.store = &store;
    parts.manager = device.manager.get();
    parts.clock = &clock;
    parts.text_output = &output;
    parts.config_file = config_file;
    parts.data_folder = folder.path();
    parts.watch_devices = false;
    return parts;
}

bool WindowRig::Start()
{
    window = std::make_unique<DeviceMainDlg>(Parts());
    if (!window->CreateMain(true))
        return false;
    return WaitFor([&] {
        return window->LookShown() && (window->InitialReadShown() || !window->Look().pages_enabled);
    });
}

void WindowRig::Unplug()
{
    device.Unplug();
    DeviceChange change;
    change.kind = DeviceChangeKind::Removal;
    change.source = DeviceSource::VirtualMouse;
    change.path = device.path;
    window->OnDeviceChange(change);
}

void WindowRig::Plug()
{
    device.Plug();
    DeviceChange change;
    change.kind = DeviceChangeKind::Arrival;
    change.source = DeviceSource::VirtualMouse;
    change.path = device.path;
    ReadArrivalIdentity(device.Backend(), change);
    window->OnDeviceChange(change);
}

// ---- BoxAnswerer --------------------------------------------------------------------

BoxAnswerer::BoxAnswerer(int button) : button_(button), timer_(startTimer(10)) {}

BoxAnswerer::~BoxAnswerer()
{
    killTimer(timer_);
}

void BoxAnswerer::timerEvent(QTimerEvent*)
{
    if (seen_)
        return;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = dynamic_cast<ORMUI::CUIMessageBox*>(widget);
        if (!box || !box->isVisible() || !box->InModalLoop())
            continue;
        seen_ = true;
        box_.title = box->GetControl(ORMUI::CUIMessageBox::kTitleId)->GetTitle();
        box_.message = box->GetControl(ORMUI::CUIMessageBox::kMessageId)->GetTitle();
        box_.style = box->Style();
        box_.buttons[0] = box->GetControl(ORMUI::CUIMessageBox::kOkId) != nullptr;
        box_.buttons[1] = box->GetControl(ORMUI::CUIMessageBox::kCancelId) != nullptr;
        if (button_ == 0) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(box, &escape);
        } else if (ORMUI::MControl* control = box->GetControl(button_)) {
            control->Click();
        }
        return;
    }
}

}  // namespace window_test
