// qx-v9: the QX-V9 configuration program. Start-up in its fixed order, the
// main window's modal run, and a clean end on close, on SIGTERM or SIGINT
// and when the desktop session ends.
//
// For tooling, two environment variables: QXV9_REPORT=1 prints the window's
// milestones ("shown", "read", "ready", "activated") on standard output, and
// QXV9_SCREENSHOT_DIR=<folder> saves a picture of every page reachable once
// the window is ready (or has waited for a mouse in vain), then ends.
// `qx-v9 --version` prints config.xml's version and `qx-v9 --help` the
// options; both end without touching the display.
#include "app/device_main_dlg.h"
#include "text/lan_text.h"
#include "text/languages.h"
#include "text/user_settings.h"
#include "device/device_descriptor.h"
#include "device/hid_device_manager.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/font_config.h"
#include "platform/single_instance.h"
#include "platform/text_output.h"
#include "platform/user_folders.h"
#include "store/settings_store.h"
#include "pages/main_frame.h"
#include "pages/message_box.h"
#include "text/text_keys.h"
#include "ui/ormui.h"

#include <QApplication>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How long screenshots wait for a mouse before taking what there is.
constexpr int kScreenshotPatienceMs = 6000;
// How long a later start waits for the running copy to answer.
constexpr int kActivationWaitMs = 2000;

// SIGTERM and SIGINT end the run through the event loop: the handler only
// writes a byte that the loop reads.
class QuitSignals {
public:
    QuitSignals()
    {
        if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        write_fd_ = fds_[1];
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    ~QuitSignals()
    {
        std::signal(SIGTERM, SIG_DFL);
        std::signal(SIGINT, SIG_DFL);
        write_fd_ = -1;
        for (int fd : fds_) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    int ReadFd() const { return fds_[0]; }
    void Drain() const
    {
        char bytes[16];
        while (::read(fds_[0], bytes, sizeof bytes) > 0) {
        }
    }

private:
    static void OnSignal(int)
    {
        const char byte = 1;
        if (write_fd_ < 0)
            return;
        const ssize_t written = ::write(write_fd_, &byte, 1);
        (void)written;
    }

    static inline volatile sig_atomic_t write_fd_ = -1;
    int fds_[2] = {-1, -1};
};

void PrintHelp()
{
    std::fputs("usage: qx-v9 [-hide]\n"
               "       qx-v9 --help | --version\n\n"
               "  -hide      start in the system tray without showing the window\n"
               "  --version  print the version of the mouse's description (config.xml)\n"
               "  --help     print this help\n\n"
               "A second start shows the window of the program already running.\n"
               "qxv9ctl sets the mouse up from a terminal.\n",
               stdout);
}

bool EnvSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Every reachable page, as the user would click through them.
void SaveScreenshots(DeviceMainDlg& dlg, const std::string& folder)
{
    static constexpr const char* kNames[] = {"home", "keys", "performance", "macros", "settings"};
    auto* tabs = dlg.GetControl<ORMUI::MTabCtrl>(ORMUI::kFrameTabs);
    const int first = tabs->GetSelectItem();
    for (int index = 0; index < tabs->GetItemCount(); ++index) {
        if (index != tabs->GetSelectItem() && !tabs->ClickItem(index))
            continue;
        dlg.grab().save(QString::fromStdString(folder + "/" + kNames[index] + ".png"));
    }
    tabs->ClickItem(first);
}

std::string RuntimeFolderMessage(const RuntimeFolderCheck& runtime)
{
    int reason = kTextRuntimeFolderNotOwned;
    switch (runtime.problem) {
    case RuntimeFolderProblem::CannotMake:
        reason = kTextRuntimeFolderCannotMake;
        break;
    case RuntimeFolderProblem::NotAFolder:
        reason = kTextRuntimeFolderNotAFolder;
        break;
    case RuntimeFolderProblem::OpenToOthers:
        reason = kTextRuntimeFolderOpenToOthers;
        break;
    default:
        break;
    }
    return FormatText(LanText(kTextRuntimeFolderUnsafe), {runtime.folder.string(), LanText(reason)});
}

// A start that cannot go on says why: on standard error, and in a message
// box, as the program is mostly started from the desktop.
int Refuse(int argc, char** argv, bool report, const std::string& message)
{
    std::fprintf(stderr, "qx-v9: %s\n", message.c_str());
    if (report) {
        std::printf("refused\n");
        std::fflush(stdout);
    }
    QApplication app(argc, argv);
    ORMUI::ShowMessageBox(message, nullptr, "QX-V9", ORMUI::kMessageBoxOk);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        const std::filesystem::path config = ResourceFolder() / "config.xml";
        const std::string version = LoadDeviceDescriptor(config).version;
        if (version.empty()) {
            std::fprintf(stderr, "qx-v9: %s gives no version\n", config.c_str());
            return 1;
        }
        std::printf("qx-v9 %s\n", version.c_str());
        return 0;
    }
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintHelp();
        return 0;
    }

    SetCurrentLanguage(ChooseStartupLanguage());
    if (!DisplayNamed()) {
        std::fprintf(stderr, "qx-v9: %s\n", LanText(kTextNoDisplay).c_str());
        return 1;
    }
    PreferFontLanguage(FontLanguage(CurrentLanguage()));
    const bool report = EnvSet("QXV9_REPORT");
    const RuntimeFolderCheck runtime = CheckRuntimeFolder();
    if (!runtime.usable())
        return Refuse(argc, argv, report, RuntimeFolderMessage(runtime));
    SingleInstance instance(runtime.folder / "qx-v9");
    if (!instance.IsFirst()) {
        if (instance.ActivateFirst(kActivationWaitMs))
            return 0;
        return Refuse(argc, argv, report, LanText(kTextOtherCopySilent));
    }
    RefreshAutostart();

    // Read while Qt and the store start; the window's first text waits for
    // it. A second start never needs it.
    FontConfigReadAhead fonts;
    // A Wayland session gets a Wayland window (XWayland only where Qt's
    // Wayland plugin is missing); the user's own choice stands.
    if (EnvSet("WAYLAND_DISPLAY") && !EnvSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "wayland;xcb");
    QApplication app(argc, argv);
    // The largest picture is read while everything else starts; not sooner,
    // as the first thread to use Qt becomes its main thread.
    const QScreen* screen = QGuiApplication::primaryScreen();
    auto background = std::make_shared<ORMUI::FrameBackground>(
        screen ? ORMUI::FrameBackground::ExpectedPixels(*screen) : ORMUI::FrameBackground::DesignPixels());
    // The window ends the run, not the last window closing: a message box
    // over a hidden window must not end the program.
    app.setQuitOnLastWindowClosed(false);

    SettingsStore& store = SettingsStore::Instance();
    const std::filesystem::path data_folder = SettingsStore::ModelFolder(DocumentsFolder());
    // A folder that cannot be made shows as a database that cannot be opened.
    static_cast<void>(store.EnsureFolder(data_folder / "db"));

    const bool show = !HasHideSwitch(std::vector<std::string>(argv + 1, argv + argc));
    const char* screenshots = std::getenv("QXV9_SCREENSHOT_DIR");

    // The mouse's emoji button types into whichever application has the focus.
    DesktopTextOutput text_output;
    DeviceMainParts parts;
    parts.store = &store;
    parts.manager = &HidDeviceManager::Instance();
    parts.clock = &SystemClock();
    parts.text_output = &text_output;
    parts.config_file = ResourceFolder() / "config.xml";
    parts.data_folder = data_folder;
    parts.background = background;
    parts.started_hidden = !show;
    DeviceMainDlg* window = nullptr;
    parts.report = [&window, report, screenshots](std::string_view event) {
        if (report) {
            std::printf("%.*s\n", int(event.size()), event.data());
            std::fflush(stdout);
        }
        if (screenshots && *screenshots && event == "ready" && window) {
            SaveScreenshots(*window, screenshots);
            window->ShutDown();
        }
    };
    fonts.Wait();
    ORMUI::Manager::SetFontName("Open Sans Semibold");
    DeviceMainDlg dlg(std::move(parts));
    window = &dlg;

    std::unique_ptr<QSocketNotifier> activations;
    if (instance.ListenFd() >= 0) {
        activations = std::make_unique<QSocketNotifier>(instance.ListenFd(), QSocketNotifier::Read);
        QObject::connect(activations.get(), &QSocketNotifier::activated, [&] {
            if (instance.TakeActivations() > 0)
                dlg.BringToFront();
        });
    }

    // Ending the run also ends any message box still open over the window.
    auto end = [&dlg] {
        dlg.ShutDown();
        QCoreApplication::exit(0);
    };
    QuitSignals quit_signals;
    std::unique_ptr<QSocketNotifier> quit;
    if (quit_signals.ReadFd() >= 0) {
        quit = std::make_unique<QSocketNotifier>(quit_signals.ReadFd(), QSocketNotifier::Read);
        QObject::connect(quit.get(), &QSocketNotifier::activated, [&] {
            quit_signals.Drain();
            end();
        });
    }
    QObject::connect(&app, &QGuiApplication::commitDataRequest, [&](QSessionManager&) { end(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&] { dlg.ShutDown(); });

    if (!dlg.CreateMain(false))
        return 1;
    if (screenshots && *screenshots)
        QTimer::singleShot(kScreenshotPatienceMs, &dlg, [&] {
            SaveScreenshots(dlg, screenshots);
            dlg.ShutDown();
        });
    dlg.ShowModal(show);
    dlg.ShutDown();
    // The window is gone: a later start must not wait on this process, which
    // may still be joining a worker a wedged mouse holds.
    activations.reset();
    instance.Release();
    return 0;
}
