// The program's icon in the desktop's tray: its picture, tooltip and menu as
// the tray model works them out. The menu exists with or without a tray, so
// the window and its tests see the same entries either way.
#pragma once

#include "app/tray_model.h"

#include <QMenu>

#include <functional>
#include <memory>
#include <string>

class QAction;
class QSystemTrayIcon;

struct TrayCalls {
    // A click on the icon.
    std::function<void()> toggle_window;
    // A menu entry was chosen.
    std::function<void(TrayAction action, int value)> choose;
};

class TrayIcon {
public:
    // With `on_desktop`, a real icon is put in the tray (Qt waits for one
    // that appears later); without, only the model and menu are kept.
    TrayIcon(TrayCalls calls, bool on_desktop);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    void Show(const TrayState& state);
    // Takes the icon out of the tray for good, at the program's end. The
    // object stays: a choice being handled may still be on the stack.
    void Remove();
    bool Removed() const { return removed_; }
    // A notice from the tray itself, where the desktop has no notice service.
    void ShowMessage(const std::string& title, const std::string& text);

    const std::string& ToolTip() const { return tooltip_; }
    const std::string& IconFile() const { return icon_file_; }
    const TrayMenu& Model() const { return model_; }
    QMenu& Menu();
    // The menu's action for `action` and `value`, as the user would find it.
    QAction* FindAction(TrayAction action, int value = 0);

private:
    // Builds the menu from the model when it changed since the last build.
    void UpdateMenu();
    void BuildMenu();
    QAction* AddEntry(QMenu& menu, const TrayEntry& entry);

    TrayCalls calls_;
    QMenu menu_;
    QMenu* profiles_menu_ = nullptr;  // children of menu_, kept across rebuilds
    QMenu* stages_menu_ = nullptr;
    std::unique_ptr<QSystemTrayIcon> icon_;
    TrayMenu model_;
    std::string tooltip_;
    std::string icon_file_;
    bool shown_ = false;
    bool menu_stale_ = false;
    bool removed_ = false;
};
