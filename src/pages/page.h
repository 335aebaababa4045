// One page of the main window: built the first time it is shown, filled from
// the store for the window's current profile and link, re-texted after a
// language change, the only handler of its own control ids, and told what
// the mouse reports. The window keeps its pages in a PageSet.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "store/profile_config.h"
#include "store/records.h"
#include "worker/worker_observer.h"

namespace ORMUI {
class FileDialogs;
class MControl;
class MDialog;
}  // namespace ORMUI
class SettingsStore;

// What a page may ask of its window. Every member is set by the window; a
// test sets what its page uses.
struct PageHost {
    SettingsStore* store = nullptr;
    // The store's profile key (1..5) the pages show and edit.
    std::function<int()> current_profile;
    std::function<LinkState()> link;
    // Queues a task for the worker; its id, 0 when there is no worker.
    std::function<int(int code)> queue_task;
    // The window's lighting mode, which the lighting task sends; set before
    // that task is queued.
    std::function<void(int mode)> set_light_mode;
    // A two-button question; true only for the confirming button.
    std::function<bool(int title_key, int message_key)> confirm;
    // A one-button message box.
    std::function<void(int title_key, int message_key)> tell;
    // What the window shows about the mouse now.
    std::function<DeviceLook()> look;
    // Queues a task behind the modal wait dialog tied to it (apply, read,
    // reset); returns when the task has finished.
    std::function<void(int code)> run_with_wait;
    // Posts a window message to the main window (menus, file actions).
    std::function<void(unsigned msg, uintptr_t wparam, intptr_t lparam)> post_message;
    // Called after each edit a page stored that the mouse does not hold yet
    // (it gets it with the next apply).
    std::function<void()> edited;
    // Stores a change of the current profile's settings that the mouse gets
    // at once by task `code` (queued here), or holds already when `code` is
    // 0, so that it is not taken for a change the mouse lacks. False when
    // the store refused it.
    std::function<bool(const std::function<void(ConfigValues&)>& change, int code)> store_sent_at_once;
    // Every built page filled again from the store, after an edit that other
    // pages show too.
    std::function<void()> refill_pages;
    // Asks the user for files and folders (file_actions.h takes it).
    ORMUI::FileDialogs* file_dialogs = nullptr;
    // The key code the program's own typing presses (TextOutput); key capture
    // ignores that key. Unset: none.
    std::function<unsigned()> typing_key_code;
    // The program's typing reaches other programs on this desktop. Unset: it does.
    std::function<bool()> can_type;
    // A page started (true) or ended (false) recording input: the window
    // keeps the page selector, the profile list and the action buttons
    // disabled in between.
    std::function<void(bool recording)> recording_changed;
    // An edit the store did not take: the window says which file and why.
    // The page shows the stored value again itself.
    std::function<void()> store_refused;
};

class Page {
public:
    virtual ~Page() = default;

    // The frame's place of the page (its MTabLayout id).
    virtual int PlaceId() const = 0;
    // Creates the page's controls inside `place`. False when a control could
    // not be made (its id taken): the page then shows and handles nothing.
    virtual bool Build(ORMUI::MDialog& dlg, ORMUI::MControl& place) = 0;
    // Shows what the store holds for the current profile and link; runs no
    // handler and stores nothing.
    virtual void Fill() = 0;
    // Every text again, in the current language.
    virtual void ApplyTexts() = 0;
    // True for the control ids the page handles.
    virtual bool Owns(int id) const = 0;
    // A control event of one of its ids; false when the event is not one the
    // control acts on.
    virtual bool OnMessage(int id, int event, intptr_t p1, intptr_t p2) = 0;

    // What the mouse reported; the store already holds it.
    virtual void OnLook(const DeviceLook&) {}
    virtual void OnVersions(const std::string& /*device*/, const std::string& /*receiver*/) {}
    virtual void OnDpiStage(int /*stage_index*/) {}
    virtual void OnReportRate(int /*rate_code*/) {}
    virtual void OnLightMode(int /*mode*/) {}
    // The battery as the frame shows it (level 0..100; charge state of the mouse).
    virtual void OnBattery(int /*level*/, int /*state*/) {}
    // The current profile was reset to its defaults; the page is filled next.
    virtual void OnProfileReset() {}
    // A window message the page asked for (its popup menus' choices); false
    // when it is not one of the page's.
    virtual bool OnWindowMessage(unsigned /*msg*/, uintptr_t /*wparam*/, intptr_t /*lparam*/) { return false; }
};
