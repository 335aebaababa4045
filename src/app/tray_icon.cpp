/*
 * Keeps a Qt tray icon and its context menu in step with a TrayMenu model built by BuildTrayMenu.
 * Show() stores the new model, tooltip and picture file, marks the menu stale when the model
 * changed, and rebuilds it at once only when a real tray exists; otherwise Menu() and FindAction()
 * rebuild it on demand. Each entry's action carries its TrayAction and value as one number. A
 * chosen entry is posted to calls_.choose on the next event-loop turn, and Remove() silences
 * everything after it.
 */
#include "app/tray_icon.h"

#include "ui/menu_wnd.h"
#include "ui/skin.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

constexpr int kMenuFontPixels = 13;

QVariant EntryData(TrayAction action, int value)
{
    // Packs the action and value into one number, e.g. Profile (1) with profile 3 gives 103, Stage
    // (2) with stage 0 gives 200; FindAction looks an entry up by the same number.
    return QVariant(static_cast<int>(action) * 100 + value);
}

}  // namespace

TrayIcon::TrayIcon(TrayCalls calls, bool on_desktop) : calls_(std::move(calls))
{
    // Both submenus are children of menu_, so Qt deletes them with it; BuildMenu clears them and
    // adds them back after every clear of menu_.
    profiles_menu_ = new QMenu(&menu_);
    stages_menu_ = new QMenu(&menu_);
    for (QMenu* menu : {&menu_, profiles_menu_, stages_menu_})
        ORMUI::ApplyMenuStyle(*menu, kMenuFontPixels, ORMUI::kColorText);
    // Without a desktop tray no icon is made, but the menu and model are still kept.
    if (!on_desktop)
        return;
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setContextMenu(&menu_);
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only a plain click toggles the window; the context menu is opened by Qt itself.
        if (reason == QSystemTrayIcon::Trigger && calls_.toggle_window)
            calls_.toggle_window();
    });
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Show(const TrayState& state)
{
    if (removed_)
        return;
    TrayMenu model = BuildTrayMenu(state);
    tooltip_ = TrayTooltip(state);
    const std::string file = TrayIconFile(state);
    // The first Show() always builds, as does a choice that marked the menu stale, even when the
    // model is unchanged.
    if (!shown_ || menu_stale_ || model != model_) {
        menu_stale_ = true;
        model_ = std::move(model);
    }
    // The desktop's tray takes the menu as it stands; without a tray it is
    // built only when asked for, not at every change of the mouse.
    if (icon_)
        UpdateMenu();
    if (icon_) {
        // The picture is reloaded from the skin only when the file name changes.
        if (file != icon_file_)
            icon_->setIcon(QIcon(QString::fromStdString(ORMUI::SkinPath(file).string())));
        icon_->setToolTip(QString::fromStdString(tooltip_));
        // The icon is shown once; later calls only update it.
        if (!shown_)
            icon_->show();
    }
    icon_file_ = file;
    shown_ = true;
}

void TrayIcon::Remove()
{
    removed_ = true;
    // Closes the menu if it is open, so no further choice can be made from it.
    menu_.close();
    if (icon_)
        icon_->hide();
}

void TrayIcon::ShowMessage(const std::string& title, const std::string& text)
{
    if (icon_)
        icon_->showMessage(QString::fromStdString(title), QString::fromStdString(text));
}

QMenu& TrayIcon::Menu()
{
    UpdateMenu();
    return menu_;
}

void TrayIcon::UpdateMenu()
{
    if (!menu_stale_)
        return;
    menu_stale_ = false;
    BuildMenu();
}

void TrayIcon::BuildMenu()
{
    menu_.clear();
    profiles_menu_->clear();
    stages_menu_->clear();
    AddEntry(menu_, model_.show);
    menu_.addSeparator();
    profiles_menu_->setTitle(QString::fromStdString(model_.profiles_title));
    for (const TrayEntry& entry : model_.profiles)
        AddEntry(*profiles_menu_, entry);
    menu_.addMenu(profiles_menu_);
    stages_menu_->setTitle(QString::fromStdString(model_.stages_title));
    for (const TrayEntry& entry : model_.stages)
        AddEntry(*stages_menu_, entry);
    // With no stages read for the profile the submenu stays visible but greyed.
    stages_menu_->setEnabled(!model_.stages.empty());
    menu_.addMenu(stages_menu_);
    menu_.addSeparator();
    AddEntry(menu_, model_.quit);
}

QAction* TrayIcon::AddEntry(QMenu& menu, const TrayEntry& entry)
{
    QAction* action = menu.addAction(QString::fromStdString(entry.text));
    action->setData(EntryData(entry.action, entry.value));
    action->setEnabled(entry.enabled);
    if (entry.action == TrayAction::Profile || entry.action == TrayAction::Stage) {
        // One choice of each: shown as radio marks.
        auto* group = menu.findChild<QActionGroup*>(QString(), Qt::FindDirectChildrenOnly);
        if (!group)
            group = new QActionGroup(&menu);
        action->setCheckable(true);
        action->setChecked(entry.checked);
        group->addAction(action);
    }
    const TrayAction what = entry.action;
    const int value = entry.value;
    // Run after the menu has closed and its handler returned: a choice may
    // open a modal wait or rebuild this very menu. The marks are set anew
    // from the window's state, whether or not the choice succeeds.
    QObject::connect(action, &QAction::triggered, &menu_, [this, what, value] {
        menu_stale_ = true;
        // The check of removed_ happens when the deferred call runs, so a choice posted just
        // before Remove() is dropped.
        QTimer::singleShot(0, &menu_, [this, what, value] {
            if (!removed_ && calls_.choose)
                calls_.choose(what, value);
        });
    });
    return action;
}

QAction* TrayIcon::FindAction(TrayAction action, int value)
{
    UpdateMenu();
    const QVariant wanted = EntryData(action, value);
    // findChildren searches recursively, so entries inside the profile and stage submenus are
    // found too.
    for (QAction* candidate : menu_.findChildren<QAction*>()) {
        if (candidate->data() == wanted)
            return candidate;
    }
    return nullptr;
}
